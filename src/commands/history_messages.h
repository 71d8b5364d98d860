#pragma once

#include "history/history_store.h"

#include <QString>

// The lines the history adds to the console, the same in the desktop program and the
// command-line tool.
namespace HistoryMessages {

// One download stored: %1 records the history did not hold before, %2 of them events, %3
// measurements; %4 the analyser (its identifier, or UnidentifiedText).
inline const QString StoredText =
    QStringLiteral("История: сохранено %1 новых записей (событий: %2, измерений: %3), "
                   "газоанализатор %4");
// The analyser of a download whose connection ended before its main data was read; %1: the
// Bluetooth address it is kept under until a later connection to that address reads them.
inline const QString UnidentifiedText =
    QStringLiteral("с адресом Bluetooth %1 (основные данные не считаны)");
// Added when the download shares no record with the previous one of the analyser and the record
// numbers show a jump: %1 records of the archive %2 were overwritten in between.
inline const QString OverwrittenText =
    QStringLiteral("; между загрузками прибор перезаписал около %1 записей архива %2");

// The console line of one store.
QString storedLine(const HistoryStore::StoreReport &report);

} // namespace HistoryMessages
