#include "cli/cli_options.h"
#include "cli/cli_run.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const CliParseResult parsed = parseCliArguments(app.arguments().mid(1));
    if (parsed.helpRequested) {
        std::fputs(cliUsage().toUtf8().constData(), stdout);
        return ExitRead;
    }
    if (!parsed.options) {
        const QString text = QStringLiteral("zuvgaz-cli: ") + parsed.error + u'\n' + u'\n' +
                             cliSynopsis() + QStringLiteral("Подробнее: zuvgaz-cli --help\n");
        std::fputs(text.toUtf8().constData(), stderr);
        return ExitUsage;
    }
    return runCli(*parsed.options);
}
