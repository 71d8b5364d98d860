/*
 * Turns the desktop program's command line into a ProgramArguments record and supplies the help
 * and version texts. parseProgramArguments walks the arguments left to right and stops at the
 * first help or version request or usage error. Qt's own options, with their values, are passed
 * over and left for the application to read. Anything else that is not --simulate is reported as
 * unknown.
 */
#include "app/program_arguments.h"

#include "commands/program_version.h"

#include <algorithm>

namespace {

// Qt's documented options for a widget application on Linux, written with one dash (two work
// as well): those that take the next argument, those that stand alone, and those written
// "-name=value".
const QStringList qtOptionsWithValue{
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("title"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("name"),
    QStringLiteral("visual"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
};
const QStringList qtFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                          QStringLiteral("sync"), QStringLiteral("testability")};
// Matched as prefixes of the name, so "-style=fusion" and "--qmljsdebugger=port:1234" pass with
// their value in the same argument.
const QStringList qtOptionsWithEquals{QStringLiteral("style="), QStringLiteral("stylesheet="),
                                      QStringLiteral("qmljsdebugger=")};

// "-platform" and "--platform" alike give "platform"; empty for what is no single-word option.
QString qtOptionName(const QString &argument) {
    // The two-dash form is tried first because it also starts with one dash; otherwise
    // "--platform" would give "-platform" and match nothing.
    if (argument.startsWith(QStringLiteral("--")))
        return argument.mid(2);
    if (argument.startsWith(u'-'))
        return argument.mid(1);
    // An empty name is in none of the lists and is no prefix match, so a plain word or a lone "-"
    // ends as an unknown parameter.
    return {};
}

} // namespace

ProgramArguments parseProgramArguments(const QStringList &arguments) {
    ProgramArguments result;
    // An index loop, so that an option taking a value can step over the next argument.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString qtName = qtOptionName(argument);
        // Help and version return at once, so later arguments go unchecked: "--help --bogus" gives
        // help, but "--bogus --help" gives an error first.
        if (argument == u"--help" || argument == u"-h") {
            result.helpRequested = true;
            return result;
        } else if (argument == u"--version") {
            result.versionRequested = true;
            return result;
        } else if (argument == u"--simulate") {
            result.simulate = true;
        } else if (qtOptionsWithValue.contains(qtName)) {
            // The value is skipped unread: for "-platform offscreen" i moves from 0 to 1 here and
            // the loop goes on at 2; "-platform --help" takes --help as the value. A value option
            // as the last argument is an error.
            if (++i >= arguments.size()) {
                result.error = QStringLiteral("после %1 нужно значение").arg(argument);
                return result;
            }
        } else if (qtFlags.contains(qtName) ||
                   std::any_of(
                       qtOptionsWithEquals.begin(), qtOptionsWithEquals.end(),
                       [&qtName](const QString &prefix) { return qtName.startsWith(prefix); })) {
            continue;
        } else {
            result.error = QStringLiteral("неизвестный параметр %1").arg(argument);
            return result;
        }
    }
    // No arguments at all give every flag false and an empty error, which lets the program start.
    return result;
}

QString programUsage() {
    return QStringLiteral(
        "Использование: zuvgaz [--simulate] [параметры Qt]\n"
        "Программа обработки данных с газоанализаторов ЗУВ-ЖЛ.\n"
        "\n"
        "  --simulate  поиск находит, кроме газоанализаторов в радиусе связи,\n"
        "              встроенный имитатор газоанализатора\n"
        "  -h, --help  эта справка\n"
        "  --version   версия программы\n"
        "\n"
        "Параметры Qt (-platform, -style, -reverse и другие) передаются библиотеке.\n"
        "Чтение из командной строки, без окон: zuvgaz-cli --help\n");
}

QString programVersionText() {
    return QStringLiteral("zuvgaz, версия ") + programVersion() + u'\n';
}
