#include "cli_options.h"

namespace {

constexpr int maxArchiveRecords = 65535;
constexpr int maxChannels = 5;

std::optional<int> parseCount(const QString &text, int max) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > max || text.startsWith(u'+'))
        return std::nullopt;
    return value;
}

} // namespace

CliParseResult parseCliArguments(const QStringList &arguments) {
    CliParseResult result;
    CliOptions options;
    std::optional<QString> command;
    bool simulate = false;
    bool replay = false;

    const auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (arg == u"-h" || arg == u"--help") {
            result.helpRequested = true;
            return result;
        } else if (arg == u"--simulate") {
            simulate = true;
        } else if (arg == u"--replay") {
            const auto file = value();
            if (!file || file->isEmpty())
                return fail(QStringLiteral("после --replay нужно имя файла"));
            replay = true;
            options.replayFile = *file;
        } else if (arg == u"--csv") {
            const auto file = value();
            if (!file || file->isEmpty())
                return fail(QStringLiteral("после --csv нужно имя файла"));
            options.csvFile = *file;
        } else if (arg == u"--tsv") {
            options.tsv = true;
        } else if (arg == u"--log") {
            options.log = true;
        } else if (arg == u"--sim-events" || arg == u"--sim-measurements" ||
                   arg == u"--sim-channels") {
            const bool channels = arg == u"--sim-channels";
            const auto text = value();
            const auto count =
                text ? parseCount(*text, channels ? maxChannels : maxArchiveRecords) : std::nullopt;
            if (!count) {
                return fail(QStringLiteral("после %1 нужно число от 0 до %2")
                                .arg(arg)
                                .arg(channels ? maxChannels : maxArchiveRecords));
            }
            (arg == u"--sim-events"         ? options.simEvents
             : arg == u"--sim-measurements" ? options.simMeasurements
                                            : options.simChannels) = *count;
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return fail(QStringLiteral("неизвестный параметр %1").arg(arg));
        } else if (command) {
            return fail(QStringLiteral("лишний аргумент %1").arg(arg));
        } else {
            command = arg;
        }
    }

    if (simulate == replay)
        return fail(QStringLiteral("нужен ровно один источник: --simulate или --replay ФАЙЛ"));
    options.source = simulate ? CliOptions::Source::Simulate : CliOptions::Source::Replay;
    if (replay && (options.simEvents || options.simMeasurements || options.simChannels))
        return fail(QStringLiteral("параметры --sim-… действуют только вместе с --simulate"));

    if (!command)
        return fail(QStringLiteral("не указана команда: main, events или measurements"));
    if (*command == u"main")
        options.command = CliOptions::Command::Main;
    else if (*command == u"events")
        options.command = CliOptions::Command::Events;
    else if (*command == u"measurements")
        options.command = CliOptions::Command::Measurements;
    else
        return fail(QStringLiteral("неизвестная команда %1").arg(*command));
    if (options.command == CliOptions::Command::Main && !options.csvFile.isEmpty())
        return fail(QStringLiteral("--csv относится только к командам events и measurements"));

    result.options = options;
    return result;
}

QString cliUsage() {
    return QStringLiteral(
        "Использование:\n"
        "  zuvgaz-cli (--simulate | --replay ФАЙЛ) main [--tsv] [--log]\n"
        "  zuvgaz-cli (--simulate | --replay ФАЙЛ) (events | measurements) [--csv ФАЙЛ]\n"
        "             [--tsv] [--log]\n"
        "\n"
        "Считывает данные газоанализатора ЗУВ-ЖЛ и печатает их таблицами.\n"
        "\n"
        "Команды:\n"
        "  main            основные данные: таблицы прибора (OsnPribor) и каналов (OsnData)\n"
        "  events          архив событий (AlarmTable)\n"
        "  measurements    архив измерений (ArhivData)\n"
        "\n"
        "Источник (ровно один):\n"
        "  --simulate      встроенный имитатор газоанализатора, в реальном времени\n"
        "  --replay ФАЙЛ   ответы из файла записи; время идёт виртуально, без ожиданий\n"
        "\n"
        "Параметры:\n"
        "  --csv ФАЙЛ      записать архив ещё и в CSV-файл, как это делает программа\n"
        "                  (Windows-1251, строки CR LF); существующий файл заменяется\n"
        "  --tsv           вывод для программ: строка «[Таблица]», затем все строки\n"
        "                  таблицы, включая заголовок, ячейки через TAB\n"
        "                  (без --tsv: столбцы, выровненные пробелами)\n"
        "  --log           копировать каждую строку консоли (запросы, принятые байты)\n"
        "                  в стандартный поток ошибок\n"
        "  --sim-events N        событий в архиве имитатора (0–65535)\n"
        "  --sim-measurements N  записей в архиве измерений имитатора (0–65535)\n"
        "  --sim-channels N      каналов измерения имитатора (0–5)\n"
        "  -h, --help      эта справка\n"
        "\n"
        "Числа печатаются с десятичным разделителем системного языка (LC_ALL, LANG).\n"
        "\n"
        "Файл записи (--replay): по строке на ответ, по порядку для каждой команды:\n"
        "  # комментарий; пустые строки пропускаются\n"
        "  JregisterCMD 03 00 6D 1F 4A 00 ... | 02 05 13 ...   ответ на запрос основных данных\n"
        "  KrecordCMD none                                    на этот запрос нет ответа\n"
        "  MdataCMD 03 00 09 1F 4D 00 00 00 | ! | 0A 0B        «|» разделяет уведомления,\n"
        "                                                     «!» — уведомление с ошибкой\n"
        "Запрос, для которого строк не осталось, остаётся без ответа.\n"
        "\n"
        "Код завершения:\n"
        "  0  данные считаны (также если прибор перестал отвечать посреди архива:\n"
        "     тогда предупреждение сообщает, после скольких записей)\n"
        "  1  прибор не ответил на запрос основных данных, связь потеряна, файл записи\n"
        "     неверен или CSV-файл нельзя создать или дописать (сообщение в stderr)\n"
        "  2  неверные аргументы\n"
        "\n"
        "Примеры:\n"
        "  zuvgaz-cli --simulate main\n"
        "  zuvgaz-cli --simulate --sim-events 47 events --csv события.csv\n"
        "  zuvgaz-cli --replay запись.replay measurements --tsv > измерения.tsv\n"
        "  LC_ALL=C.UTF-8 zuvgaz-cli --replay запись.replay main --log 2> обмен.log\n");
}
