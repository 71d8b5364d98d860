#pragma once

#include "cli/cli_options.h"

struct CliSource;
class Session;

struct ReadAllResult {
    // 0 when the file (if one was asked for) was written after a complete read, 1 otherwise
    // (message on standard error).
    int exit;
    // The file asked for was written, or none was asked for.
    bool exported;
};

// The read-all command over a session whose exchange runs: the same sequence as the desktop
// program's, then the workbook or the report (without --xlsx and --pdf, no file), then the four
// tables on standard output unless printTables is false. Replays run their pauses on virtual
// time; the export runs on its worker thread in real time.
ReadAllResult runReadAll(Session &session, CliSource &source, const CliOptions &options,
                         bool printTables);
