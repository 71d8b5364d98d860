#pragma once

#include "decode/date_texts.h"
#include "history/history_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A cell with nothing to show.
inline const QString NoValueText = QStringLiteral("—");

// The computer's clock at the download as the operator saw it (as MainDataRecord::hostClock).
inline QDateTime downloadClock(const HistoryStore::DownloadSummary &download) {
    return download.hostTimeUtc.toUTC().addSecs(download.utcOffsetSeconds);
}
