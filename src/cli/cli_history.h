#pragma once

#include "cli/cli_options.h"

// zuvgaz-cli history …: creates or migrates the history, imports recordings (a recording with a
// header as the download it holds was read, one without exactly as "--replay FILE all --history
// URL" stores it), and prints the stored devices, downloads and records, the records in the
// form of the events and measurements commands, and the reports: calibrations due, exposures,
// alarms with their peaks, use with a calibration overdue. Exit 0 done, 1 the history failed (the
// reason on standard error).
int runHistoryCommand(const CliOptions &options);
