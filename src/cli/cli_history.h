#pragma once

#include "cli/cli_options.h"
#include "history/download.h"
#include "history/history_url.h"

#include <QList>

// zuvgaz-cli history …: creates or migrates the history, imports recordings (a recording with a
// header as the download it holds was read, one without exactly as "--replay FILE all --history
// URL" stores it), and prints the stored devices, downloads and records, the records in the
// form of the events and measurements commands, and the reports: calibrations due, exposures,
// alarms. Exit 0 done, 1 the history failed (the reason on
// standard error).
int runHistoryCommand(const CliOptions &options);

// Stores the downloads of a read into the history, a line each on standard error. A download
// whose analyser is not known (its main data was not read) is not stored, unless underAddress
// and it has a Bluetooth address, under which it is then kept. False when any was not stored.
bool storeDownloads(const HistoryUrl &url, const QList<Download> &downloads,
                    bool underAddress = false);
