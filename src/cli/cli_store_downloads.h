#pragma once

#include "history/download.h"
#include "history/history_url.h"

#include <QList>

// Stores the downloads of a read into the history, a line each on standard error. A download
// whose analyser is not known (its main data was not read) is not stored, unless underAddress
// and it has a Bluetooth address, under which it is then kept. False when any was not stored.
bool storeDownloads(const HistoryUrl &url, const QList<Download> &downloads,
                    bool underAddress = false);
