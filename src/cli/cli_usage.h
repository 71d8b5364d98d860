#pragma once

#include <QString>

// The command lines in brief, shown after a usage error.
QString cliSynopsis();
// The help text: the synopsis, commands, options, exit codes, the replay format and examples.
QString cliUsage();
// The answer to --version: the program's name and version.
QString cliVersion();
