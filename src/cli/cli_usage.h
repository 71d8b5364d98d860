#pragma once

#include <QString>

// The help text: the synopsis, commands, options, exit codes, the replay format and examples.
QString cliUsage();
// The answer to --version: the program's name and version.
QString cliVersion();
