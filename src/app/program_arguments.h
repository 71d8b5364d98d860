#pragma once

#include <QString>
#include <QStringList>

// What the desktop program is asked on its command line. It is read before the application
// connects to a display, so that help, the version and a usage error work without one.
struct ProgramArguments {
    bool simulate = false;
    bool helpRequested = false;
    bool versionRequested = false;
    QString error; // a usage error: the program does not start
};

// Parses the arguments after the program name: the program's own, and Qt's options
// (-platform, -style, ...), which are left to the application.
ProgramArguments parseProgramArguments(const QStringList &arguments);

// The help text, and the answer to --version.
QString programUsage();
QString programVersionText();
