#pragma once

#include "cli/cli_options.h"

struct CliSource;
class Session;

// The read-all command over a session whose exchange runs: the same sequence as the desktop
// program's, then the workbook or the report, then the four tables on standard output. Replays
// run their pauses on virtual time; the export runs on its worker thread in real time. Exit 0
// when the file was written after a complete read, 1 otherwise (message on standard error).
int runReadAll(Session &session, CliSource &source, const CliOptions &options);
