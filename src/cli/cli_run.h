#pragma once

#include "cli/cli_options.h"

struct RecordedDownload;

// A reading command (main, events, measurements, all): opens the source, reads the main data or
// an archive through the same session the desktop program uses, prints the tables to standard
// output (unless printTables is false) and, with a history, stores the download there (the main
// data read first when the command would not read it). Messages and warnings go to standard
// error. Exit 1 when the read or the store failed, or the analyser stayed unknown.
//
// With `recorded`, the header of the replay file being imported, the read is the download the
// file holds, read again as it was read then (the connection's main data first, when the header
// says so), and the download is stored as the header tells it, under its Bluetooth address when
// the file has no main data. Exit 0 when it was stored (or had been), whatever the read gave.
int runReading(const CliOptions &options, bool printTables,
               const RecordedDownload *recorded = nullptr);
