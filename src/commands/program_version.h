#pragma once

#include <QString>

// The program's version, "major.minor.patch": the project version the build was configured
// with, the same for the desktop program and the command-line tool.
QString programVersion();
