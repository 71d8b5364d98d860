#pragma once

#include "cli/cli_options.h"

struct CliSource;
class Session;

// The read-all command over a session whose exchange runs: the same sequence as the desktop
// program's, then the workbook or the report (without --xlsx and --pdf, no file), then the four
// tables on standard output unless printTables is false. Replays run their pauses on virtual
// time; the export runs on its worker thread in real time. Returns 0 when the file (if one was
// asked for) was written after a complete read, 1 otherwise (message on standard error).
int runReadAll(Session &session, CliSource &source, const CliOptions &options, bool printTables);
