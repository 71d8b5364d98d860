/*
 * Defines the command line's vocabulary: the commands, with the use flag each one stands for, and
 * one row per option. A row gives the option's argument placeholder, the commands that accept it,
 * the usage errors for commands that refuse it, its help section and text, its completion and the
 * setter that checks its argument. A setter gets the parsed line, the option's name as typed and
 * the argument if one followed, and returns an empty string on success or the usage error.
 * cliUseOf turns a parsed command back into the flag the rows are matched against, and
 * findCliOption looks a row up by name.
 */
#include "cli/cli_option_table.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace {

using U = CliUse;

// Upper bound for --sim-events and --sim-measurements, handed to parseCount.
constexpr int maxArchiveRecords = 65535;
// Upper bound for --sim-channels; setSimSize chooses it by the option's name.
constexpr int maxChannels = 5;
// Upper bound for --sim-per-interval; the setter refuses 0 separately, so the range is 1 to this.
constexpr int maxNotificationsPerInterval = 16;
// Upper bound in milliseconds for --sim-answer-ms.
constexpr int maxAnswerTimeMs = 1000;
// The analyser counts the days to a calibration in 16 bits.
constexpr int maxDaysToCalibration = 65535;

// The commands that read an analyser (or its simulator or a recording). Rows add U::NoCommand to
// them to accept the option with no command given.
const CliUses reading = U::Main | U::Events | U::Measurements | U::All;
// Every history subcommand, used as one group in the refusals.
const CliUses history = U::HistoryInit | U::HistoryImport | U::HistoryDevices |
                        U::HistoryDownloads | U::HistoryEvents | U::HistoryMeasurements |
                        U::HistoryDue | U::HistoryExposure | U::HistoryAlarms |
                        U::HistoryOverdueUse | U::HistoryExport;
// Export is left out because it accepts the report options (--xlsx, --pdf, --fio, …), which the
// other history commands refuse.
const CliUses historyButExport = history & ~CliUses(U::HistoryExport);
// The history commands that take the records' dates.
const CliUses ranged = U::HistoryEvents | U::HistoryMeasurements | U::HistoryExposure |
                       U::HistoryAlarms | U::HistoryOverdueUse | U::HistoryExport;
// Combined with ~ranged, this yields the commands for which --from and --to are usage errors.
const CliUses everyCommand = reading | U::Scan | history;

// The usage errors of options given to a command they do not apply to.
const QString notToHistory =
    QStringLiteral("--csv, --xlsx, --pdf, --fio, --position, --department, --name, --record и "
                   "--sim-… к команде history не относятся");
// Narrower than notToHistory because export takes --xlsx, --pdf, --fio, --position and
// --department.
const QString notToHistoryExport =
    QStringLiteral("--csv, --name, --record и --sim-… к команде history export не относятся");
// Shared by --simulate and --replay: no history command reads a device.
const QString notToAHistorySource =
    QStringLiteral("history работает с историей, а не с прибором: --simulate и --replay к ней не "
                   "относятся");
// Used by --device and --replay, which name a source that scan never reads.
const QString notToAScan =
    QStringLiteral("scan ищет газоанализаторы сам: --replay и --device к нему не относятся");
// The refusal text of both --from and --to.
const QString datesOfRecordsOnly =
    QStringLiteral("--from и --to относятся только к командам history events, measurements, "
                   "exposure, alarms, overdue-use и export");
// Refuses the report options for the reading commands other than all, and for scan.
const QString allOnly = QStringLiteral(
    "--xlsx, --pdf, --fio, --position, --department и --name относятся только к команде all");

// The usage errors of a report's file and header texts.
const QList<CliRefusal> reportRefusals{{U::Main | U::Events | U::Measurements | U::Scan, allOnly},
                                       {historyButExport, notToHistory}};
// What history refuses of a reading's options (--csv, --name, --record, --sim-…), in words that
// tell export, which takes the report's options, from the other commands.
const QList<CliRefusal> historyRefusals{{U::HistoryExport, notToHistoryExport},
                                        {historyButExport, notToHistory}};

// Parses a non-negative decimal count of at most max. The explicit '+' test refuses a signed form
// even when toInt would accept it. Example: "70000" against 65535 gives nullopt, and "300" against
// 300 gives 300.
std::optional<int> parseCount(const QString &text, int max) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0 || value > max || text.startsWith(u'+'))
        return std::nullopt;
    return value;
}

// A time in milliseconds with at most three decimals ("7.5"), as microseconds in [minUs, maxUs].
std::optional<int> parseMicroseconds(const QString &text, int minUs, int maxUs) {
    // The C locale fixes the decimal separator to '.', whatever the system's locale.
    bool ok = false;
    const double ms = QLocale::c().toDouble(text, &ok);
    if (!ok || text.startsWith(u'+'))
        return std::nullopt;
    // Example: "7.5" becomes 7500 µs. A value that does not come out as a whole number of
    // microseconds is refused by the last test below.
    const double us = ms * 1000;
    // The range tests come first in the ||, so a value far outside [minUs, maxUs] is refused
    // before it reaches the qint64 cast.
    if (us < minUs || us > maxUs || us != double(qint64(us)))
        return std::nullopt;
    return int(us);
}

// Accepts a valid calendar date in ISO form only when the text is exactly ten characters long,
// e.g. "2026-03-01"; the result is inclusive for --from and --to.
std::optional<QDate> parseDate(const QString &text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || text.size() != 10)
        return std::nullopt;
    return date;
}

// An argument that is present but empty counts as no file, so "--csv ''" is refused like a bare
// "--csv".
bool isFile(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

// The shared usage error of every option that takes a file.
QString needsFile(QStringView name) {
    return QStringLiteral("после %1 нужно имя файла").arg(name);
}

// The link's timing, at its defaults until an option changes one of them.
LinkTiming &simLink(CliLine &line) {
    // The timing stays unset until one of --sim-interval, --sim-per-interval, --sim-payload or
    // --sim-answer-ms is given. The first of them creates it, so the fields the others would set
    // keep their defaults.
    if (!line.options.simLink)
        line.options.simLink.emplace();
    return *line.options.simLink;
}

// A flag: the argument parameter is ignored.
QString setSimulate(CliLine &line, QStringView, const std::optional<QString> &) {
    line.simulate = true;
    return {};
}

// Sets both the replay flag and the file. Given twice, the last file wins, because nothing here
// checks for an earlier one.
QString setReplay(CliLine &line, QStringView name, const std::optional<QString> &file) {
    if (!isFile(file))
        return needsFile(name);
    line.replay = true;
    line.options.replayFile = *file;
    return {};
}

// Only the device-reading row of --device uses this setter; the history row has none. An empty
// name is refused like a missing one.
QString setDevice(CliLine &line, QStringView, const std::optional<QString> &device) {
    if (!device || device->isEmpty())
        return QStringLiteral("после --device нужно имя газоанализатора");
    line.device = true;
    line.options.deviceName = *device;
    return {};
}

// Stores the CSV file; which commands may take it is decided by the row's uses and refusals, not
// here.
QString setCsv(CliLine &line, QStringView name, const std::optional<QString> &file) {
    if (!isFile(file))
        return needsFile(name);
    line.options.csvFile = *file;
    return {};
}

// --xlsx and --pdf share this setter and one exportFile. A second report file is refused, whether
// it comes from the same option or the other one.
QString setExportFile(CliLine &line, QStringView name, const std::optional<QString> &file) {
    if (!isFile(file))
        return needsFile(name);
    if (!line.options.exportFile.isEmpty())
        return QStringLiteral("нужен ровно один файл: --xlsx ФАЙЛ или --pdf ФАЙЛ");
    // Any name other than --xlsx is taken as --pdf and gives the report kind.
    line.options.exportKind =
        name == u"--xlsx" ? ReadAllCommand::Export::Workbook : ReadAllCommand::Export::Report;
    line.options.exportFile = *file;
    return {};
}

// --fio, --position and --department share this setter. The conditional picks a reference to the
// field, and any name other than the first two writes department. Only a missing argument is
// refused; an empty one is stored.
QString setReportText(CliLine &line, QStringView name, const std::optional<QString> &text) {
    if (!text)
        return QStringLiteral("после %1 нужен текст").arg(name);
    (name == u"--fio"        ? line.options.fio
     : name == u"--position" ? line.options.position
                             : line.options.department) = *text;
    // An empty text is a header without that line, as without the option: no command refuses it.
    if (text->isEmpty())
        line.given.removeAll(name.toString());
    return {};
}

// Unlike --device, an empty text is accepted and stored as given.
QString setDeviceText(CliLine &line, QStringView, const std::optional<QString> &text) {
    if (!text)
        return QStringLiteral("после --name нужен текст");
    line.options.deviceText = *text;
    return {};
}

QString setRecord(CliLine &line, QStringView name, const std::optional<QString> &file) {
    if (!isFile(file))
        return needsFile(name);
    line.options.recordFile = *file;
    return {};
}

// The address is stored as text and only checked for being non-empty here.
QString setHistory(CliLine &line, QStringView, const std::optional<QString> &url) {
    if (!url || url->isEmpty())
        return QStringLiteral(
            "после --history нужен адрес истории: sqlite:ФАЙЛ или postgresql://…");
    line.historyText = *url;
    return {};
}

// Shared by --from and --to; the name chooses the field. Nothing here checks that --from is not
// later than --to.
QString setDate(CliLine &line, QStringView name, const std::optional<QString> &text) {
    const auto date = text ? parseDate(*text) : std::nullopt;
    if (!date)
        return QStringLiteral("после %1 нужна дата ГГГГ-ММ-ДД").arg(name);
    (name == u"--from" ? line.options.from : line.options.to) = date;
    return {};
}

QString setWithin(CliLine &line, QStringView, const std::optional<QString> &text) {
    // A missing argument and an unparsable one give the same message. Example: "90" gives 90 days,
    // and "-1" or "70000" are refused.
    const auto days = text ? parseCount(*text, maxDaysToCalibration) : std::nullopt;
    if (!days)
        return QStringLiteral("после --within нужно число дней от 0 до %1")
            .arg(maxDaysToCalibration);
    line.options.withinDays = *days;
    return {};
}

// A flag: the argument parameter is ignored.
QString setTsv(CliLine &line, QStringView, const std::optional<QString> &) {
    line.options.tsv = true;
    return {};
}

// A flag: the argument parameter is ignored.
QString setLog(CliLine &line, QStringView, const std::optional<QString> &) {
    line.options.log = true;
    return {};
}

// A flag: the argument parameter is ignored.
QString setFast(CliLine &line, QStringView, const std::optional<QString> &) {
    line.options.fast = true;
    return {};
}

QString setFastSettle(CliLine &line, QStringView, const std::optional<QString> &text) {
    // Bounded by ExchangeEngine::QuietTimeMs, so the settle time after --fast can never exceed the
    // quiet time it shortens.
    const auto ms = text ? parseCount(*text, ExchangeEngine::QuietTimeMs) : std::nullopt;
    if (!ms)
        return QStringLiteral("после --fast-settle нужно число миллисекунд от 0 до %1")
            .arg(ExchangeEngine::QuietTimeMs);
    line.options.fastSettleMs = *ms;
    return {};
}

// The bound is chosen by name first: --sim-channels allows at most maxChannels, and the two
// archive sizes allow maxArchiveRecords. Any name other than --sim-events and --sim-measurements
// then writes simChannels.
QString setSimSize(CliLine &line, QStringView name, const std::optional<QString> &text) {
    const int max = name == u"--sim-channels" ? maxChannels : maxArchiveRecords;
    const auto count = text ? parseCount(*text, max) : std::nullopt;
    if (!count)
        return QStringLiteral("после %1 нужно число от 0 до %2").arg(name).arg(max);
    (name == u"--sim-events"         ? line.options.simEvents
     : name == u"--sim-measurements" ? line.options.simMeasurements
                                     : line.options.simChannels) = *count;
    return {};
}

QString setSimInterval(CliLine &line, QStringView, const std::optional<QString> &text) {
    // The range comes from LinkTiming in microseconds, so the millisecond text is converted before
    // comparing.
    const auto us = text ? parseMicroseconds(*text, LinkTiming::ShortestIntervalUs,
                                             LinkTiming::LongestIntervalUs)
                         : std::nullopt;
    if (!us)
        return QStringLiteral("после --sim-interval нужно время в мс от 7.5 до 50");
    simLink(line).connectionIntervalUs = *us;
    return {};
}

QString setSimPerInterval(CliLine &line, QStringView, const std::optional<QString> &text) {
    const auto count = text ? parseCount(*text, maxNotificationsPerInterval) : std::nullopt;
    // parseCount accepts 0, so zero is refused here to keep at least one notification per
    // interval.
    if (!count || *count == 0)
        return QStringLiteral("после --sim-per-interval нужно число от 1 до %1")
            .arg(maxNotificationsPerInterval);
    simLink(line).notificationsPerInterval = *count;
    return {};
}

QString setSimPayload(CliLine &line, QStringView, const std::optional<QString> &text) {
    // The 1000 bound only limits the parse. The value must also be one of LinkTiming::AttPayloads,
    // and any other count gets the same message.
    const auto bytes = text ? parseCount(*text, 1000) : std::nullopt;
    if (!bytes || !std::ranges::count(LinkTiming::AttPayloads, *bytes))
        return QStringLiteral("после --sim-payload нужно 20, 182 или 244");
    simLink(line).attPayload = *bytes;
    return {};
}

QString setSimAnswerTime(CliLine &line, QStringView, const std::optional<QString> &text) {
    // Accepts 0 to maxAnswerTimeMs inclusive; 0 is a valid answer time.
    const auto ms = text ? parseCount(*text, maxAnswerTimeMs) : std::nullopt;
    if (!ms)
        return QStringLiteral("после --sim-answer-ms нужно число от 0 до %1").arg(maxAnswerTimeMs);
    simLink(line).answerTimeMs = *ms;
    return {};
}

} // namespace

const QList<CliCommand> &cliCommands() {
    using C = CliOptions::Command;
    using H = CliOptions::HistoryCommand;
    // Built once, on first call. "events" and "measurements" appear twice: the reading rows carry
    // only a command, while the history rows add the HistoryCommand that tells them apart.
    static const QList<CliCommand> commands{
        {u"main", U::Main, C::Main},
        {u"events", U::Events, C::Events},
        {u"measurements", U::Measurements, C::Measurements},
        {u"all", U::All, C::All},
        {u"scan", U::Scan, C::Scan},
        {u"init", U::HistoryInit, C::History, H::Init},
        {u"import", U::HistoryImport, C::History, H::Import},
        {u"devices", U::HistoryDevices, C::History, H::Devices},
        {u"downloads", U::HistoryDownloads, C::History, H::Downloads},
        {u"events", U::HistoryEvents, C::History, H::Events},
        {u"measurements", U::HistoryMeasurements, C::History, H::Measurements},
        {u"due", U::HistoryDue, C::History, H::Due},
        {u"exposure", U::HistoryExposure, C::History, H::Exposure},
        {u"alarms", U::HistoryAlarms, C::History, H::Alarms},
        {u"overdue-use", U::HistoryOverdueUse, C::History, H::OverdueUse},
        {u"export", U::HistoryExport, C::History, H::Export},
    };
    return commands;
}

CliUse cliUseOf(const CliOptions &options) {
    const auto &commands = cliCommands();
    // The history subcommand is compared only for Command::History. A reading command matches on
    // its command alone, whatever historyCommand holds.
    const bool inHistory = options.command == CliOptions::Command::History;
    const auto it = std::ranges::find_if(commands, [&](const CliCommand &command) {
        return command.command == options.command &&
               (!inHistory || command.historyCommand == options.historyCommand);
    });
    // Gives U::NoCommand when no row matches the parsed command.
    return it == commands.end() ? U::NoCommand : it->use;
}

const QList<CliOption> &cliOptionTable() {
    using C = CliCompletion;
    // Each row lists its name, argument placeholder, accepting uses, refusals, help section, help
    // text, completion kind, completion words and setter. A row with empty help text (--position,
    // --department, --to, -h) is described by the text of the row before it. A null setter means
    // the row stores nothing through this table.
    static const QList<CliOption> table{
        {u"--device",
         u"ИМЯ",
         U::NoCommand | reading,
         {{U::Scan, notToAScan},
          {U::HistoryInit | U::HistoryImport | U::HistoryDevices | U::HistoryDue,
           QStringLiteral("--device относится к history events, measurements, downloads, "
                          "exposure, alarms, overdue-use и export")}},
         CliHelpSection::Source,
         QStringLiteral("  --device ИМЯ    газоанализатор по Bluetooth: поиск, выбор устройства с "
                        "точно\n"
                        "                  таким именем (из нескольких одноимённых — последнего "
                        "найденного),\n"
                        "                  подключение, чтение, отключение\n"),
         C::Nothing,
         {},
         setDevice},
        {u"--simulate",
         {},
         U::NoCommand | reading | U::Scan,
         {{history, notToAHistorySource}},
         CliHelpSection::Source,
         QStringLiteral(
             "  --simulate      встроенный имитатор газоанализатора, в реальном времени; чтение\n"
             "                  идёт через те же поиск и подключение, что и по Bluetooth\n"),
         C::Nothing,
         {},
         setSimulate},
        {u"--replay",
         u"ФАЙЛ",
         U::NoCommand | reading,
         {{U::Scan, notToAScan}, {history, notToAHistorySource}},
         CliHelpSection::Source,
         QStringLiteral(
             "  --replay ФАЙЛ   ответы из файла записи; время идёт виртуально, без ожиданий\n"),
         C::Files,
         {},
         setReplay},
        {u"--csv", u"ФАЙЛ", U::Events | U::Measurements,
         QList<CliRefusal>{
             {U::Main | U::All | U::Scan,
              QStringLiteral("--csv относится только к командам events и measurements")}} +
             historyRefusals,
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --csv ФАЙЛ      записать архив ещё и в CSV-файл, как это делает программа\n"
             "                  (Windows-1251, строки CR LF); существующий файл заменяется\n"),
         C::FilesOfType, u"csv", setCsv},
        {u"--xlsx", u"ФАЙЛ", U::All | U::HistoryExport, reportRefusals, CliHelpSection::Parameters,
         QStringLiteral(
             "  --xlsx ФАЙЛ     (all, history export) книга Excel; без «.xlsx» в имени файла\n"
             "                  оно дописывается\n"),
         C::FilesOfType, u"xlsx", setExportFile},
        {u"--pdf", u"ФАЙЛ", U::All | U::HistoryExport, reportRefusals, CliHelpSection::Parameters,
         QStringLiteral(
             "  --pdf ФАЙЛ      (all, history export) отчёт PDF, сохраняется точно под этим\n"
             "                  именем\n"),
         C::FilesOfType, u"pdf", setExportFile},
        {u"--fio",
         u"ТЕКСТ",
         U::All | U::HistoryExport,
         reportRefusals,
         CliHelpSection::Parameters,
         QStringLiteral("  --fio ТЕКСТ, --position ТЕКСТ, --department ТЕКСТ\n"
                        "                  (all, history export) ФИО, должность и подразделение\n"
                        "                  в заголовке отчёта PDF\n"),
         C::Nothing,
         {},
         setReportText},
        {u"--position",
         u"ТЕКСТ",
         U::All | U::HistoryExport,
         reportRefusals,
         CliHelpSection::Parameters,
         {},
         C::Nothing,
         {},
         setReportText},
        {u"--department",
         u"ТЕКСТ",
         U::All | U::HistoryExport,
         reportRefusals,
         CliHelpSection::Parameters,
         {},
         C::Nothing,
         {},
         setReportText},
        {u"--name",
         u"ТЕКСТ",
         U::All,
         QList<CliRefusal>{{U::Main | U::Events | U::Measurements | U::Scan, allOnly}} +
             historyRefusals,
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --name ТЕКСТ    (all) имя прибора в отчёте и в строках консоли (иначе имя из\n"
             "                  --device, «ZUV-SIM-01» для --simulate, пусто для --replay)\n"),
         C::Nothing,
         {},
         setDeviceText},
        {u"--history",
         u"АДРЕС",
         U::NoCommand | reading,
         {{U::Scan, QStringLiteral("--history относится к командам чтения и к history")}},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --history АДРЕС сохранить загрузку ещё и в историю, где каждая запись архива\n"
             "                  хранится один раз (без этого параметра — адрес из переменной\n"
             "                  ZUV_HISTORY). events и measurements сначала считывают\n"
             "                  основные данные: по ним загрузка относится к газоанализатору;\n"
             "                  если они не пришли, чтение идёт как обычно, но ничего не\n"
             "                  сохраняется. Команде all с --history файл не нужен.\n"
             "                  АДРЕС: sqlite:ФАЙЛ (новый файл создаёт только сохранение,\n"
             "                  history init или history import, папку — никто) или\n"
             "                  postgresql://[имя[:пароль]@][узел][:порт][/база][?k=v]\n"
             "                  (как у libpq; недостающее берётся из PGHOST, PGPORT, PGUSER,\n"
             "                  PGDATABASE, пароль — из PGPASSWORD или ~/.pgpass; пароль из\n"
             "                  адреса нигде не выводится)\n"),
         C::HistoryUrl,
         {},
         setHistory},
        // --device for history's commands: the analyser in the history.
        {u"--device",
         u"ИДЕНТИФИКАТОР",
         U::HistoryDownloads | ranged,
         {},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --device ИДЕНТИФИКАТОР\n"
             "                  (history) газоанализатор по его идентификатору, как в таблице\n"
             "                  прибора («Идентификатор»), по байтам идентификатора\n"
             "                  в шестнадцатеричном виде (0x640B0B0B; с байтом кода типа\n"
             "                  после них — 0x640B0B0B02) или по адресу Bluetooth. Текст\n"
             "                  идентификатора — десятичные числа его байтов подряд, и у\n"
             "                  разных газоанализаторов он может совпасть: тогда программа\n"
             "                  перечисляет их с байтами, а выбрать один можно по байтам\n"
             "                  или по строке из history devices, где байты стоят после\n"
             "                  такого текста. Если так не записан ни один, годятся имя\n"
             "                  или адрес Bluetooth, с которыми газоанализатор загружался\n"),
         C::HistoryDevices,
         {},
         nullptr},
        {u"--from",
         u"ГГГГ-ММ-ДД",
         ranged,
         {{everyCommand & ~ranged, datesOfRecordsOnly}},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --from ГГГГ-ММ-ДД, --to ГГГГ-ММ-ДД\n"
             "                  (history events, measurements, exposure, alarms, overdue-use,\n"
             "                  export) только записи с датой в этих пределах, включительно;\n"
             "                  год записи читается как 20ГГ; записи с неверной датой\n"
             "                  показываются только без этих параметров (exposure их не\n"
             "                  учитывает, а смены выбирает по дате их начала)\n"),
         C::Nothing,
         {},
         setDate},
        {u"--to",
         u"ГГГГ-ММ-ДД",
         ranged,
         {{everyCommand & ~ranged, datesOfRecordsOnly}},
         CliHelpSection::Parameters,
         {},
         C::Nothing,
         {},
         setDate},
        {u"--within",
         u"ДНЕЙ",
         U::HistoryDue,
         {{everyCommand & ~CliUses(U::HistoryDue),
           QStringLiteral("--within относится только к команде history due")}},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --within ДНЕЙ   (history due) только сроки не позже чем через ДНЕЙ дней\n"
             "                  (0–65535); просроченные показываются всегда\n"),
         C::Nothing,
         {},
         setWithin},
        {u"--record",
         u"ФАЙЛ",
         U::NoCommand | reading,
         QList<CliRefusal>{
             {U::Scan, QStringLiteral("--record записывает обмен при чтении, а не поиск")}} +
             historyRefusals,
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --record ФАЙЛ   записать каждый ответ прибора так, как он пришёл, в формате\n"
             "                  файла записи: --replay ФАЙЛ той же команды даёт тот же вывод\n"),
         C::Files,
         {},
         setRecord},
        // Tables on standard output: scan lists names and takes it without offering it.
        {u"--tsv",
         {},
         U::NoCommand | reading | U::HistoryDevices | U::HistoryDownloads | U::HistoryEvents |
             U::HistoryMeasurements | U::HistoryDue | U::HistoryExposure | U::HistoryAlarms |
             U::HistoryOverdueUse,
         {{U::HistoryInit | U::HistoryImport | U::HistoryExport,
           QStringLiteral("--tsv относится к history devices, downloads, events, measurements, "
                          "due, exposure, alarms и overdue-use")}},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --tsv           вывод для программ: строка «[Таблица]», затем все строки\n"
             "                  таблицы, включая заголовок, ячейки через TAB; в ячейке \\\\,\n"
             "                  \\t, \\n, \\r вместо обратной косой черты, табуляции,\n"
             "                  перевода строки и возврата каретки, \\xNN вместо прочих\n"
             "                  управляющих символов (без --tsv: столбцы, выровненные\n"
             "                  пробелами, управляющие символы показаны как \\xNN); даты\n"
             "                  в отчётах истории — в ISO 8601 (2026-03-01T09:05:00)\n"),
         C::Nothing,
         {},
         setTsv},
        // The console of a reading or a search; history takes it without offering it, and so
        // the link's options below.
        {u"--log",
         {},
         U::NoCommand | reading | U::Scan,
         {},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --log           копировать каждую строку консоли (запросы, принятые байты)\n"
             "                  в стандартный поток ошибок\n"),
         C::Nothing,
         {},
         setLog},
        {u"--fast",
         {},
         U::NoCommand | reading,
         {{U::Scan, QStringLiteral("--fast относится к чтению, а не к поиску")}},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --fast          быстрое чтение: ответ прибора принимается, как только пришли\n"
             "                  все объявленные в нём байты (и ещё 20 мс на запоздалые байты),\n"
             "                  а не после 300 мс тишины; при любой неожиданности чтение\n"
             "                  до конца идёт обычным порядком и консоль говорит об этом\n"),
         C::Nothing,
         {},
         setFast},
        {u"--fast-settle",
         u"MS",
         U::NoCommand | reading,
         {},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --fast-settle MS  ожидание запоздалых байтов при --fast (0–300 мс, 20)\n"),
         C::Nothing,
         {},
         setFastSettle},
        {u"--sim-events",
         u"N",
         U::NoCommand | reading,
         historyRefusals,
         CliHelpSection::Parameters,
         QStringLiteral("  --sim-events N        событий в архиве имитатора (0–65535)\n"),
         C::Nothing,
         {},
         setSimSize},
        {u"--sim-measurements",
         u"N",
         U::NoCommand | reading,
         historyRefusals,
         CliHelpSection::Parameters,
         QStringLiteral("  --sim-measurements N  записей в архиве измерений имитатора (0–65535)\n"),
         C::Nothing,
         {},
         setSimSize},
        {u"--sim-channels",
         u"N",
         U::NoCommand | reading,
         historyRefusals,
         CliHelpSection::Parameters,
         QStringLiteral("  --sim-channels N      каналов измерения имитатора (0–5)\n"),
         C::Nothing,
         {},
         setSimSize},
        {u"--sim-interval",
         u"MS",
         U::NoCommand | reading,
         {},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --sim-interval MS     интервал соединения Bluetooth имитатора (7.5–50 мс);\n"
             "                        с ним или с тремя следующими имитатор отвечает в темпе\n"
             "                        связи Bluetooth LE (по умолчанию 15 мс, 4 уведомления\n"
             "                        за интервал, 20 байт, ответ через 5 мс)\n"),
         C::Nothing,
         {},
         setSimInterval},
        {u"--sim-per-interval",
         u"N",
         U::NoCommand | reading,
         {},
         CliHelpSection::Parameters,
         QStringLiteral("  --sim-per-interval N  уведомлений за интервал соединения (1–16)\n"),
         C::Nothing,
         {},
         setSimPerInterval},
        {u"--sim-payload",
         u"N",
         U::NoCommand | reading,
         {},
         CliHelpSection::Parameters,
         QStringLiteral("  --sim-payload N       байт в уведомлении: 20, 182 или 244\n"),
         C::Words,
         u"20 182 244",
         setSimPayload},
        {u"--sim-answer-ms",
         u"MS",
         U::NoCommand | reading,
         {},
         CliHelpSection::Parameters,
         QStringLiteral(
             "  --sim-answer-ms MS    время, за которое прибор готовит ответ (0–1000 мс)\n"),
         C::Nothing,
         {},
         setSimAnswerTime},
        // -h, --help and --version end the parsing before any of the rows' setters.
        {u"-h", {}, {}, {}, CliHelpSection::Parameters, {}, C::Nothing, {}, nullptr},
        {u"--help",
         {},
         U::NoCommand,
         {},
         CliHelpSection::Parameters,
         QStringLiteral("  -h, --help      эта справка\n"),
         C::Nothing,
         {},
         nullptr},
        {u"--version",
         {},
         U::NoCommand,
         {},
         CliHelpSection::Parameters,
         QStringLiteral("  --version       версия программы\n"),
         C::Nothing,
         {},
         nullptr},
    };
    // The function-local static lives until the program ends, so findCliOption can return pointers
    // into it.
    return table;
}

// std::ranges::find, projected on the name, returns the first row with that name. For "--device"
// that is the reading row, not the history row further down. The pointer is nullptr for an unknown
// name.
const CliOption *findCliOption(QStringView name) {
    const auto &table = cliOptionTable();
    const auto it = std::ranges::find(table, name, &CliOption::name);
    return it == table.end() ? nullptr : &*it;
}
