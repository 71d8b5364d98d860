#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a program (a reader such as pdftotext) printed on standard output; empty when it could
// not run, failed or took more than two minutes.
inline QString programOutput(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
