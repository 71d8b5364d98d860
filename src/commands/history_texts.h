#pragma once

#include "history/download.h"
#include "history/history_store.h"

#include <QString>

// The history's words as both front ends show them.

// The console line of a stored download, e.g. "История: сохранено 12 новых записей (событий:
// 10, измерений: 2), газоанализатор 0.18.52.86", with what the analyser overwrote since the
// previous download, or that the download was already there.
QString storedDownloadText(const HistoryStore::StoreReport &report);
// The same in a few words for the desktop's status bar: "Сохранено в историю: 12 новых записей".
QString storedNoticeText(const HistoryStore::StoreReport &report);
// The console line of a download that could not be stored; the reason in words.
QString storeFailedText(const QString &reason);
// The console line of a download not stored because the analyser is not known: the main data
// did not come over the connection.
QString notStoredWithoutMainDataText();

// The command that made a download and how it ended, in words.
QString commandText(Download::Command command);
QString outcomeText(Download::Outcome outcome);
