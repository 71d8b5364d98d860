#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// What one run of zuvgaz-cli printed and how it ended.
struct CliRun {
    int exitCode = -1; // -1: crashed or did not finish in time
    QString out;
    QString err;
};

// Runs the zuvgaz-cli built with the tests (ZUV_CLI) with the arguments in the environment, and
// kills it when it has not finished within timeoutMs; childSetup, if any, runs in the child
// before the program starts.
inline CliRun runCliProcess(const QStringList &arguments, const QProcessEnvironment &environment,
                            int timeoutMs, const std::function<void()> &childSetup = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(QStringLiteral(ZUV_CLI), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
