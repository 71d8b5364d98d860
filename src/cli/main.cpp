#include "cli/cli_exit.h"
#include "cli/cli_history.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_run.h"
#include "cli/cli_usage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CliParseResult parsed = parseCliArguments(arguments, qEnvironmentVariable("ZUV_HISTORY"));
    if (parsed.helpRequested || parsed.versionRequested) {
        std::fputs((parsed.helpRequested ? cliUsage() : cliVersion()).toUtf8().constData(), stdout);
        return ExitRead;
    }
    if (!parsed.options) {
        // One line that says what is wrong, and where the whole usage is.
        const QString text = QStringLiteral("zuvgaz-cli: ") + parsed.error +
                             QStringLiteral("\nПодробнее: zuvgaz-cli --help\n");
        std::fputs(text.toUtf8().constData(), stderr);
        return ExitUsage;
    }
    // Qt's own messages (no Bluetooth service found, platform notes) are in English and meant
    // for developers: the tool says in its own words what went wrong. With --log they go to
    // standard error beside the console lines.
    if (!parsed.options->log)
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // The PDF report lays its text out with the platform's fonts, which need a GUI application;
    // no display is used.
    std::unique_ptr<QCoreApplication> app;
    const CliOptions &options = *parsed.options;
    const bool exports = options.command == CliOptions::Command::All ||
                         (options.command == CliOptions::Command::History &&
                          options.historyCommand == CliOptions::HistoryCommand::Export);
    if (exports && options.exportKind == ReadAllCommand::Export::Report) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const int exit = options.command == CliOptions::Command::History ? runHistoryCommand(options)
                                                                     : runReading(options, true);
    if (const QString failure = standardOutputFailure(); !failure.isEmpty()) {
        printError(failure);
        return exit == ExitRead ? ExitFailed : exit;
    }
    return exit;
}
