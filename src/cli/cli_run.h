#pragma once

#include "cli/cli_options.h"

// Exit codes of zuvgaz-cli.
enum CliExit { ExitRead = 0, ExitFailed = 1, ExitUsage = 2 };

// Runs one command of zuvgaz-cli to its end: opens the source, reads the main data or an
// archive through the same session the desktop program uses, and prints the tables to standard
// output. Messages and warnings go to standard error. Needs a QCoreApplication.
int runCli(const CliOptions &options);
