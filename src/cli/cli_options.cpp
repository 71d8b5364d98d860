#include "cli/cli_options.h"

#include "commands/program_version.h"

#include <QLocale>

#include <algorithm>

namespace {

constexpr int maxArchiveRecords = 65535;
constexpr int maxChannels = 5;
constexpr int maxNotificationsPerInterval = 16;
constexpr int maxAnswerTimeMs = 1000;
// The analyser counts the days to a calibration in 16 bits.
constexpr int maxDaysToCalibration = 65535;

QString datesOfRecordsOnlyText() {
    return QStringLiteral("--from и --to относятся только к командам history events, "
                          "measurements, exposure, alarms и export");
}

QString withinOfDueOnlyText() {
    return QStringLiteral("--within относится только к команде history due");
}

std::optional<int> parseCount(const QString &text, int max) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > max || text.startsWith(u'+'))
        return std::nullopt;
    return value;
}

// A time in milliseconds with at most three decimals ("7.5"), as microseconds in [minUs, maxUs].
std::optional<int> parseMicroseconds(const QString &text, int minUs, int maxUs) {
    bool ok = false;
    const double ms = QLocale::c().toDouble(text, &ok);
    if (!ok || text.startsWith(u'+'))
        return std::nullopt;
    const double us = ms * 1000;
    if (us < minUs || us > maxUs || us != double(qint64(us)))
        return std::nullopt;
    return int(us);
}

// What the parser takes for an option rather than a value: a lone "-" is a value.
bool isOption(const QString &argument) {
    return argument.startsWith(u'-') && argument.size() > 1;
}

std::optional<QDate> parseDate(const QString &text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || text.size() != 10)
        return std::nullopt;
    return date;
}

std::optional<CliOptions::HistoryCommand> historyCommandOf(const QString &word) {
    using H = CliOptions::HistoryCommand;
    static const QList<std::pair<QString, H>> words{
        {QStringLiteral("init"), H::Init},       {QStringLiteral("import"), H::Import},
        {QStringLiteral("devices"), H::Devices}, {QStringLiteral("downloads"), H::Downloads},
        {QStringLiteral("events"), H::Events},   {QStringLiteral("measurements"), H::Measurements},
        {QStringLiteral("due"), H::Due},         {QStringLiteral("exposure"), H::Exposure},
        {QStringLiteral("alarms"), H::Alarms},   {QStringLiteral("export"), H::Export}};
    for (const auto &[text, command] : words) {
        if (word == text)
            return command;
    }
    return std::nullopt;
}

// The rest of a `history` command line: its own options, and none of the reading commands'.
CliParseResult finishHistoryOptions(CliOptions options, const QStringList &words, bool source,
                                    bool device, CliParseResult result) {
    using H = CliOptions::HistoryCommand;
    const auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };
    if (!options.history)
        return fail(QStringLiteral("команде history нужна история: --history АДРЕС или "
                                   "переменная окружения ZUV_HISTORY"));
    if (source)
        return fail(QStringLiteral("history работает с историей, а не с прибором: --simulate и "
                                   "--replay к ней не относятся"));
    const H command = options.historyCommand;
    const bool exporting = command == H::Export;
    const bool reportOptions = !options.exportFile.isEmpty() || !options.fio.isEmpty() ||
                               !options.position.isEmpty() || !options.department.isEmpty();
    if (!options.csvFile.isEmpty() || (reportOptions && !exporting) || options.deviceText ||
        !options.recordFile.isEmpty() || options.simEvents || options.simMeasurements ||
        options.simChannels)
        return fail(exporting ? QStringLiteral("--csv, --name, --record и --sim-… к команде "
                                               "history export не относятся")
                              : QStringLiteral("--csv, --xlsx, --pdf, --fio, --position, "
                                               "--department, --name, --record и --sim-… к "
                                               "команде history не относятся"));
    if (exporting && options.exportFile.isEmpty())
        return fail(QStringLiteral("history export: нужен файл --xlsx ФАЙЛ или --pdf ФАЙЛ"));

    const bool ranged = command == H::Events || command == H::Measurements ||
                        command == H::Exposure || command == H::Alarms || exporting;
    if (command == H::Import) {
        if (words.isEmpty())
            return fail(QStringLiteral("history import: нужен хотя бы один файл записи"));
        options.importFiles = words;
    } else if (!words.isEmpty()) {
        return fail(QStringLiteral("лишний аргумент %1").arg(words.first()));
    }
    if (command == H::Events || command == H::Measurements || command == H::Downloads ||
        command == H::Exposure || exporting) {
        if (!device)
            return fail(QStringLiteral("history events, measurements, downloads, exposure и "
                                       "export: нужен --device ИДЕНТИФИКАТОР"));
        options.historyDevice = std::exchange(options.deviceName, {});
    } else if (command == H::Alarms) {
        options.historyDevice = std::exchange(options.deviceName, {});
    } else if (device) {
        return fail(QStringLiteral("--device относится к history events, measurements, "
                                   "downloads, exposure, alarms и export"));
    }
    if ((options.from || options.to) && !ranged)
        return fail(datesOfRecordsOnlyText());
    if (options.from && options.to && *options.from > *options.to)
        return fail(QStringLiteral("дата --from позже даты --to"));
    if (options.withinDays && command != H::Due)
        return fail(withinOfDueOnlyText());
    if (options.tsv && (command == H::Init || command == H::Import || exporting))
        return fail(QStringLiteral("--tsv относится к history devices, downloads, events, "
                                   "measurements, due, exposure и alarms"));
    result.options = options;
    return result;
}

} // namespace

CliParseResult parseCliArguments(const QStringList &arguments, const QString &historyVariable) {
    CliParseResult result;
    CliOptions options;
    QStringList words; // the command and what follows it
    std::optional<QString> historyText;
    bool simulate = false;
    bool replay = false;
    bool device = false;

    // The link's timing, at its defaults until an option changes one of them.
    const auto simLink = [&options]() -> LinkTiming & {
        if (!options.simLink)
            options.simLink.emplace();
        return *options.simLink;
    };
    const auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // An option in the place of the value leaves the value out: "--fio --pdf r.pdf" is
        // missing a name, not naming someone "--pdf".
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size() || isOption(arguments[i + 1]))
                return std::nullopt;
            return arguments[++i];
        };
        if (arg == u"-h" || arg == u"--help") {
            result.helpRequested = true;
            return result;
        } else if (arg == u"--version") {
            result.versionRequested = true;
            return result;
        } else if (arg == u"--simulate") {
            simulate = true;
        } else if (arg == u"--replay") {
            const auto file = value();
            if (!file || file->isEmpty())
                return fail(QStringLiteral("после --replay нужно имя файла"));
            replay = true;
            options.replayFile = *file;
        } else if (arg == u"--device") {
            const auto name = value();
            if (!name || name->isEmpty())
                return fail(QStringLiteral("после --device нужно имя газоанализатора"));
            device = true;
            options.deviceName = *name;
        } else if (arg == u"--csv") {
            const auto file = value();
            if (!file || file->isEmpty())
                return fail(QStringLiteral("после --csv нужно имя файла"));
            options.csvFile = *file;
        } else if (arg == u"--xlsx" || arg == u"--pdf") {
            const auto file = value();
            if (!file || file->isEmpty())
                return fail(QStringLiteral("после %1 нужно имя файла").arg(arg));
            if (!options.exportFile.isEmpty())
                return fail(QStringLiteral("нужен ровно один файл: --xlsx ФАЙЛ или --pdf ФАЙЛ"));
            options.exportKind = arg == u"--xlsx" ? ReadAllCommand::Export::Workbook
                                                  : ReadAllCommand::Export::Report;
            options.exportFile = *file;
        } else if (arg == u"--fio" || arg == u"--position" || arg == u"--department" ||
                   arg == u"--name") {
            const auto text = value();
            if (!text)
                return fail(QStringLiteral("после %1 нужен текст").arg(arg));
            if (arg == u"--name")
                options.deviceText = *text;
            else
                (arg == u"--fio"        ? options.fio
                 : arg == u"--position" ? options.position
                                        : options.department) = *text;
        } else if (arg == u"--record") {
            const auto file = value();
            if (!file || file->isEmpty())
                return fail(QStringLiteral("после --record нужно имя файла"));
            options.recordFile = *file;
        } else if (arg == u"--history") {
            const auto url = value();
            if (!url || url->isEmpty())
                return fail(QStringLiteral("после --history нужен адрес истории: sqlite:ФАЙЛ или "
                                           "postgresql://…"));
            historyText = *url;
        } else if (arg == u"--from" || arg == u"--to") {
            const auto text = value();
            const auto date = text ? parseDate(*text) : std::nullopt;
            if (!date)
                return fail(QStringLiteral("после %1 нужна дата ГГГГ-ММ-ДД").arg(arg));
            (arg == u"--from" ? options.from : options.to) = date;
        } else if (arg == u"--within") {
            const auto text = value();
            const auto days = text ? parseCount(*text, maxDaysToCalibration) : std::nullopt;
            if (!days)
                return fail(QStringLiteral("после --within нужно число дней от 0 до %1")
                                .arg(maxDaysToCalibration));
            options.withinDays = *days;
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
        } else if (arg == u"--fast") {
            options.fast = true;
        } else if (arg == u"--fast-settle") {
            const auto text = value();
            const auto ms = text ? parseCount(*text, ExchangeEngine::QuietTimeMs) : std::nullopt;
            if (!ms)
                return fail(QStringLiteral("после --fast-settle нужно число миллисекунд от 0 до %1")
                                .arg(ExchangeEngine::QuietTimeMs));
            options.fastSettleMs = *ms;
        } else if (arg == u"--sim-interval") {
            const auto text = value();
            const auto us = text ? parseMicroseconds(*text, LinkTiming::ShortestIntervalUs,
                                                     LinkTiming::LongestIntervalUs)
                                 : std::nullopt;
            if (!us)
                return fail(QStringLiteral("после --sim-interval нужно время в мс от 7.5 до 50"));
            simLink().connectionIntervalUs = *us;
        } else if (arg == u"--sim-per-interval") {
            const auto text = value();
            const auto count = text ? parseCount(*text, maxNotificationsPerInterval) : std::nullopt;
            if (!count || *count == 0)
                return fail(QStringLiteral("после --sim-per-interval нужно число от 1 до %1")
                                .arg(maxNotificationsPerInterval));
            simLink().notificationsPerInterval = *count;
        } else if (arg == u"--sim-payload") {
            const auto text = value();
            const auto bytes = text ? parseCount(*text, 1000) : std::nullopt;
            if (!bytes || !std::ranges::count(LinkTiming::AttPayloads, *bytes))
                return fail(QStringLiteral("после --sim-payload нужно 20, 182 или 244"));
            simLink().attPayload = *bytes;
        } else if (arg == u"--sim-answer-ms") {
            const auto text = value();
            const auto ms = text ? parseCount(*text, maxAnswerTimeMs) : std::nullopt;
            if (!ms)
                return fail(QStringLiteral("после --sim-answer-ms нужно число от 0 до %1")
                                .arg(maxAnswerTimeMs));
            simLink().answerTimeMs = *ms;
        } else if (isOption(arg)) {
            return fail(QStringLiteral("неизвестный параметр %1").arg(arg));
        } else {
            words.append(arg);
        }
    }

    const std::optional<QString> command =
        words.isEmpty() ? std::nullopt : std::optional(words.takeFirst());
    if (!command)
        return fail(QStringLiteral("не указана команда: main, events, measurements, all или scan"));
    if (*command == u"main")
        options.command = CliOptions::Command::Main;
    else if (*command == u"events")
        options.command = CliOptions::Command::Events;
    else if (*command == u"measurements")
        options.command = CliOptions::Command::Measurements;
    else if (*command == u"scan")
        options.command = CliOptions::Command::Scan;
    else if (*command == u"all")
        options.command = CliOptions::Command::All;
    else if (*command == u"history")
        options.command = CliOptions::Command::History;
    else
        return fail(QStringLiteral("неизвестная команда %1").arg(*command));

    // The history: --history, else the environment's for the commands that store or query.
    const bool history = options.command == CliOptions::Command::History;
    if (!historyText && !historyVariable.isEmpty() && options.command != CliOptions::Command::Scan)
        historyText = historyVariable;
    if (historyText) {
        if (options.command == CliOptions::Command::Scan)
            return fail(QStringLiteral("--history относится к командам чтения и к history"));
        QString error;
        options.history = HistoryUrl::parse(*historyText, &error);
        if (!options.history)
            return fail(error);
    }

    if (history) {
        if (words.isEmpty())
            return fail(QStringLiteral("после history нужна команда: init, import, devices, "
                                       "downloads, events, measurements, due, exposure, "
                                       "alarms или export"));
        const QString word = words.takeFirst();
        const auto historyCommand = historyCommandOf(word);
        if (!historyCommand)
            return fail(QStringLiteral("неизвестная команда history %1").arg(word));
        options.historyCommand = *historyCommand;
        return finishHistoryOptions(std::move(options), words, simulate || replay, device,
                                    std::move(result));
    }
    if (!words.isEmpty())
        return fail(QStringLiteral("лишний аргумент %1").arg(words.first()));
    if (options.from || options.to)
        return fail(datesOfRecordsOnlyText());
    if (options.withinDays)
        return fail(withinOfDueOnlyText());

    if (options.command == CliOptions::Command::Scan) {
        // A search always uses the radio; --simulate adds the simulated analyser to it.
        if (replay || device)
            return fail(QStringLiteral("scan ищет газоанализаторы сам: --replay и --device "
                                       "к нему не относятся"));
        options.source = simulate ? CliOptions::Source::Simulate : CliOptions::Source::Device;
    } else if (int(simulate) + int(replay) + int(device) != 1) {
        return fail(QStringLiteral(
            "нужен ровно один источник: --simulate, --replay ФАЙЛ или --device ИМЯ"));
    } else {
        options.source = simulate ? CliOptions::Source::Simulate
                         : replay ? CliOptions::Source::Replay
                                  : CliOptions::Source::Device;
    }
    if (!simulate &&
        (options.simEvents || options.simMeasurements || options.simChannels || options.simLink))
        return fail(QStringLiteral("параметры --sim-… действуют только вместе с --simulate"));
    if (!options.csvFile.isEmpty() && (options.command == CliOptions::Command::Main ||
                                       options.command == CliOptions::Command::Scan ||
                                       options.command == CliOptions::Command::All))
        return fail(QStringLiteral("--csv относится только к командам events и measurements"));
    if (options.command == CliOptions::Command::Scan && options.fast)
        return fail(QStringLiteral("--fast относится к чтению, а не к поиску"));
    if (!options.recordFile.isEmpty() && options.command == CliOptions::Command::Scan)
        return fail(QStringLiteral("--record записывает обмен при чтении, а не поиск"));
    const bool all = options.command == CliOptions::Command::All;
    if (all && options.exportFile.isEmpty() && !options.history)
        return fail(QStringLiteral("команде all нужен файл: --xlsx ФАЙЛ или --pdf ФАЙЛ "
                                   "(или --history АДРЕС: считать и сохранить в историю)"));
    if (!all && (!options.exportFile.isEmpty() || options.deviceText || !options.fio.isEmpty() ||
                 !options.position.isEmpty() || !options.department.isEmpty()))
        return fail(QStringLiteral("--xlsx, --pdf, --fio, --position, --department и --name "
                                   "относятся только к команде all"));

    result.options = options;
    return result;
}

QString cliSynopsis() {
    return QStringLiteral(
        "Использование:\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) main [--record ФАЙЛ] [--tsv]\n"
        "             [--log] [--fast] [--history АДРЕС]\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) (events | measurements)\n"
        "             [--csv ФАЙЛ] [--record ФАЙЛ] [--tsv] [--log] [--fast]\n"
        "             [--history АДРЕС]\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) all (--xlsx ФАЙЛ | --pdf ФАЙЛ)\n"
        "             [--fio ТЕКСТ] [--position ТЕКСТ] [--department ТЕКСТ] [--name ТЕКСТ]\n"
        "             [--record ФАЙЛ] [--tsv] [--log] [--fast]\n"
        "             [--history АДРЕС]\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) --history АДРЕС all\n"
        "             [--record ФАЙЛ] [--tsv] [--log] [--fast]\n"
        "  zuvgaz-cli [--simulate] scan [--log]\n"
        "  zuvgaz-cli --history АДРЕС history init\n"
        "  zuvgaz-cli --history АДРЕС history import ФАЙЛ...\n"
        "  zuvgaz-cli --history АДРЕС history devices [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history downloads --device ИДЕНТИФИКАТОР [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history (events | measurements | exposure)\n"
        "             --device ИДЕНТИФИКАТОР [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД]\n"
        "             [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history alarms [--device ИДЕНТИФИКАТОР]\n"
        "             [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД] [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history due [--within ДНЕЙ] [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history export --device ИДЕНТИФИКАТОР\n"
        "             [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД] (--xlsx ФАЙЛ | --pdf ФАЙЛ)\n"
        "             [--fio ТЕКСТ] [--position ТЕКСТ] [--department ТЕКСТ]\n");
}

QString cliUsage() {
    return cliSynopsis() +
           QStringLiteral(
               "\n"
               "Считывает данные газоанализатора ЗУВ-ЖЛ и печатает их таблицами.\n"
               "\n"
               "Команды:\n"
               "  main            основные данные: таблицы прибора (OsnPribor) и каналов "
               "(OsnData)\n"
               "  events          архив событий (AlarmTable)\n"
               "  measurements    архив измерений (ArhivData)\n"
               "  all             всё по очереди (основные данные, события, измерения, с паузами,\n"
               "                  которые нужны прибору), затем книга Excel или отчёт PDF;\n"
               "                  печатает все четыре таблицы\n"
               "  scan            поиск по Bluetooth (2 с): имена найденных газоанализаторов,\n"
               "                  по одному в строке\n"
               "  history init    создать в истории таблицы или обновить их до версии программы\n"
               "  history import ФАЙЛ...\n"
               "                  сохранить в историю записи обмена (--record или программы),\n"
               "                  каждую так же, как --replay ФАЙЛ all --history АДРЕС\n"
               "  history devices газоанализаторы в истории\n"
               "  history downloads --device ИДЕНТИФИКАТОР\n"
               "                  загрузки газоанализатора: когда, чем и как закончились\n"
               "  history events --device ИДЕНТИФИКАТОР, history measurements --device ...\n"
               "                  сохранённые события или измерения газоанализатора в том же\n"
               "                  виде, что у events и measurements, от старых к новым\n"
               "  history exposure --device ИДЕНТИФИКАТОР\n"
               "                  воздействие газа по сменам и каналам, рассчитанное по\n"
               "                  архивам событий и измерений: TWA (сумма за смену, делённая\n"
               "                  на 8 часов) и наибольшее среднее за 15 минут (STEL) против\n"
               "                  пределов из основных данных; после таблицы — способ\n"
               "                  расчёта и что не учтено (с --tsv — в stderr)\n"
               "  history alarms  тревоги (Порог 1, Порог 2, STEL, TWA) по газоанализаторам и\n"
               "                  газам, с первой и последней; с --device — одного\n"
               "                  газоанализатора\n"
               "  history due     сроки калибровки сенсоров всех газоанализаторов по последним\n"
               "                  основным данным каждого, ближайшие первыми; просроченные\n"
               "                  отмечены словом «просрочена»\n"
               "  history export --device ИДЕНТИФИКАТОР (--xlsx ФАЙЛ | --pdf ФАЙЛ)\n"
               "                  книга Excel или отчёт PDF, как у all, по истории\n"
               "                  газоанализатора: таблицы прибора и каналов по последней\n"
               "                  загрузке в пределах дат (если в них загрузок нет — по\n"
               "                  последней до них), события и измерения с датой в этих\n"
               "                  пределах, затем воздействие газа, тревоги и сроки калибровки;\n"
               "                  в заголовке — газоанализатор и пределы дат\n"
               "\n"
               "Источник (ровно один):\n"
               "  --device ИМЯ    газоанализатор по Bluetooth: поиск, выбор устройства с точно\n"
               "                  таким именем (из нескольких одноимённых — последнего "
               "найденного),\n"
               "                  подключение, чтение, отключение\n"
               "  --simulate      встроенный имитатор газоанализатора, в реальном времени; чтение\n"
               "                  идёт через те же поиск и подключение, что и по Bluetooth\n"
               "  --replay ФАЙЛ   ответы из файла записи; время идёт виртуально, без ожиданий\n"
               "\n"
               "Параметры:\n"
               "  --csv ФАЙЛ      записать архив ещё и в CSV-файл, как это делает программа\n"
               "                  (Windows-1251, строки CR LF); существующий файл заменяется\n"
               "  --xlsx ФАЙЛ     (all, history export) книга Excel; без «.xlsx» в имени файла\n"
               "                  оно дописывается\n"
               "  --pdf ФАЙЛ      (all, history export) отчёт PDF, сохраняется точно под этим\n"
               "                  именем\n"
               "  --fio ТЕКСТ, --position ТЕКСТ, --department ТЕКСТ\n"
               "                  (all, history export) ФИО, должность и подразделение\n"
               "                  в заголовке отчёта PDF\n"
               "  --name ТЕКСТ    (all) имя прибора в отчёте и в строках консоли (иначе имя из\n"
               "                  --device, «ZUV-SIM-01» для --simulate, пусто для --replay)\n"
               "  --history АДРЕС сохранить загрузку ещё и в историю, где каждая запись архива\n"
               "                  хранится один раз (без этого параметра — адрес из переменной\n"
               "                  ZUV_HISTORY). events и measurements сначала считывают\n"
               "                  основные данные: по ним загрузка относится к газоанализатору;\n"
               "                  если они не пришли, чтение идёт как обычно, но ничего не\n"
               "                  сохраняется. Команде all с --history файл не нужен.\n"
               "                  АДРЕС: sqlite:ФАЙЛ (файл создаётся, если его нет) или\n"
               "                  postgresql://[имя[:пароль]@][узел][:порт][/база][?k=v]\n"
               "                  (как у libpq; недостающее берётся из PGHOST, PGPORT, PGUSER,\n"
               "                  PGDATABASE, пароль — из PGPASSWORD или ~/.pgpass; пароль из\n"
               "                  адреса нигде не выводится)\n"
               "  --device ИДЕНТИФИКАТОР\n"
               "                  (history) газоанализатор по его идентификатору, как в таблице\n"
               "                  прибора («Идентификатор»), по байтам идентификатора\n"
               "                  в шестнадцатеричном виде (0x640B0B0B; с байтом кода типа\n"
               "                  после них — 0x640B0B0B02) или по адресу Bluetooth. Текст\n"
               "                  идентификатора — десятичные числа его байтов подряд, и у\n"
               "                  разных газоанализаторов он может совпасть: тогда программа\n"
               "                  перечисляет их с байтами, а выбрать один можно по байтам\n"
               "                  или по строке из history devices, где байты стоят после\n"
               "                  такого текста\n"
               "  --from ГГГГ-ММ-ДД, --to ГГГГ-ММ-ДД\n"
               "                  (history events, measurements, exposure, alarms, export) только\n"
               "                  записи с датой в этих пределах, включительно; год записи\n"
               "                  читается как 20ГГ; записи с неверной датой показываются\n"
               "                  только без этих параметров (exposure их не учитывает,\n"
               "                  а смены выбирает по дате их начала)\n"
               "  --within ДНЕЙ   (history due) только сроки не позже чем через ДНЕЙ дней\n"
               "                  (0–65535); просроченные показываются всегда\n"
               "  --record ФАЙЛ   записать каждый ответ прибора так, как он пришёл, в формате\n"
               "                  файла записи: --replay ФАЙЛ той же команды даёт тот же вывод\n"
               "  --tsv           вывод для программ: строка «[Таблица]», затем все строки\n"
               "                  таблицы, включая заголовок, ячейки через TAB; в ячейке \\\\,\n"
               "                  \\t, \\n, \\r вместо обратной косой черты, табуляции,\n"
               "                  перевода строки и возврата каретки, \\xNN вместо прочих\n"
               "                  управляющих символов (без --tsv: столбцы, выровненные\n"
               "                  пробелами, управляющие символы показаны как \\xNN)\n"
               "  --log           копировать каждую строку консоли (запросы, принятые байты)\n"
               "                  в стандартный поток ошибок\n"
               "  --fast          быстрое чтение: ответ прибора принимается, как только пришли\n"
               "                  все объявленные в нём байты (и ещё 20 мс на запоздалые байты),\n"
               "                  а не после 300 мс тишины; при любой неожиданности чтение\n"
               "                  до конца идёт обычным порядком и консоль говорит об этом\n"
               "  --fast-settle MS  ожидание запоздалых байтов при --fast (0–300 мс, 20)\n"
               "  --sim-events N        событий в архиве имитатора (0–65535)\n"
               "  --sim-measurements N  записей в архиве измерений имитатора (0–65535)\n"
               "  --sim-channels N      каналов измерения имитатора (0–5)\n"
               "  --sim-interval MS     интервал соединения Bluetooth имитатора (7.5–50 мс);\n"
               "                        с ним или с тремя следующими имитатор отвечает в темпе\n"
               "                        связи Bluetooth LE (по умолчанию 15 мс, 4 уведомления\n"
               "                        за интервал, 20 байт, ответ через 5 мс)\n"
               "  --sim-per-interval N  уведомлений за интервал соединения (1–16)\n"
               "  --sim-payload N       байт в уведомлении: 20, 182 или 244\n"
               "  --sim-answer-ms MS    время, за которое прибор готовит ответ (0–1000 мс)\n"
               "  -h, --help      эта справка\n"
               "  --version       версия программы\n"
               "\n"
               "Числа печатаются с десятичным разделителем системного языка (LC_ALL, LANG).\n"
               "\n"
               "Файл записи (--replay): по строке на ответ, по порядку для каждой команды:\n"
               "  # комментарий; пустые строки пропускаются\n"
               "  JregisterCMD 03 00 6D 1F 4A 00 ... | 02 05 13 ...   ответ на запрос основных "
               "данных\n"
               "  KrecordCMD none                                    на этот запрос нет ответа\n"
               "  MdataCMD 03 00 09 1F 4D 00 00 00 | ! | 0A 0B        «|» разделяет уведомления,\n"
               "                                                     «!» — уведомление с ошибкой\n"
               "Запрос, для которого строк не осталось, остаётся без ответа.\n"
               "\n"
               "Код завершения:\n"
               "  0  всё считано; для all также записан файл\n"
               "  1  сбой (сообщение в stderr; записи, считанные до сбоя, всё равно напечатаны,\n"
               "     CSV-файл остаётся): прибор не ответил на запрос основных данных, прибор\n"
               "     перестал отвечать посреди архива, блок архива пришёл без части записей,\n"
               "     устройство не найдено или у него нет службы газоанализатора, связь не\n"
               "     установлена или потеряна, адаптер Bluetooth недоступен (scan), файл записи\n"
               "     неверен, CSV-файл нельзя создать или дописать; для all также: файл не\n"
               "     записан либо содержит не всё, что хранит прибор; с --history также:\n"
               "     основные данные не считаны или загрузку не удалось сохранить (таблицы всё\n"
               "     равно напечатаны, файлы записаны, история не изменена); для history:\n"
               "     история недоступна, её нельзя создать или прочитать; для history export\n"
               "     также: газоанализатора нет в истории, файл не записан или в него не попали\n"
               "     записи неверной длины\n"
               "  2  неверные аргументы\n"
               "\n"
               "Примеры:\n"
               "  zuvgaz-cli scan\n"
               "  zuvgaz-cli --device ZUV-0815 events --csv события.csv\n"
               "  zuvgaz-cli --simulate main\n"
               "  zuvgaz-cli --simulate --sim-events 47 events --csv события.csv\n"
               "  zuvgaz-cli --device ZUV-0815 events --fast --log 2> обмен.log\n"
               "  zuvgaz-cli --replay запись.replay measurements --tsv > измерения.tsv\n"
               "  zuvgaz-cli --simulate all --pdf отчёт.pdf --fio \"Иванов И. И.\"\n"
               "  zuvgaz-cli --device ZUV-0815 --history sqlite:история.sqlite all\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history import *.replay\n"
               "  zuvgaz-cli --history postgresql://оператор@сервер/zuvgaz history events \\\n"
               "             --device 0.18.52.86 --from 2026-01-01 --tsv > события.tsv\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history due --within 30\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history alarms --from 2026-01-01 \\\n"
               "             --to 2026-03-31\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history export --device 20240105 "
               "\\\n"
               "             --from 2026-01-01 --to 2026-03-31 --pdf квартал.pdf\n"
               "  LC_ALL=C.UTF-8 zuvgaz-cli --replay запись.replay main --log 2> обмен.log\n");
}

QString cliVersion() {
    return QStringLiteral("zuvgaz-cli, версия ") + programVersion() + u'\n';
}
