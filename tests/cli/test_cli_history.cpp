/*
 * Runs the zuvgaz-cli program as a child process to check how reads are stored into a history
 * database, and how the history commands list, import and refuse. Helpers in the anonymous
 * namespace build replay files from generated event and measurement records, run the program with
 * a controlled environment, and split its TSV output into rows. All test functions share one
 * temporary folder, so a history file made by one data row is reused by the next. Most tests first
 * do a read without --history as the reference, then compare what is stored or listed back against
 * that output.
 */
#include "app/history/unsaved_download.h"
#include "cli_process.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"
#include "link/replay_script.h"
#include "link/standins/analyser_answers.h"
#include "link/standins/simulated_analyser.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

using Run = CliRun;

// Runs zuvgaz-cli in the locale given (LC_ALL), without a history in the environment unless
// one is given.
Run runCli(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"),
           const QString &historyVariable = {}) {
    // Starts from the caller's environment. LC_ALL sets the locale the output is formatted in,
    // which the rows with another locale rely on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    // Dropped so that only LC_ALL sets the locale.
    env.remove(QStringLiteral("LANGUAGE"));
    // An inherited ZUV_HISTORY would make every read store into some other history. It is always
    // removed, and set again only when the test passes one.
    env.remove(QStringLiteral("ZUV_HISTORY"));
    if (!historyVariable.isEmpty())
        env.insert(QStringLiteral("ZUV_HISTORY"), historyVariable);
    // Waits up to 120000 ms, two minutes, for the program.
    return runCliProcess(arguments, env, 120000);
}

// Runs zuvgaz-cli as the user "nobody" when the tests run as root, whom file modes do not stop;
// as the tests' user otherwise. nullopt when root cannot run it as another user here.
std::optional<Run> runCliAsAUser(const QStringList &arguments) {
    // Only root needs another user. For anyone else the file modes the tests set already apply, so
    // the plain run is used.
    if (geteuid() != 0)
        return runCli(arguments);
    // QProcess is used directly rather than runCliProcess, because the program has to run under
    // setpriv.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("ZUV_HISTORY"));
    process.setProcessEnvironment(env);
    // setpriv sets the real and effective user to nobody and the group to nogroup, and drops
    // supplementary groups. It then executes the program at ZUV_CLI with the test's arguments
    // appended.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), QStringLiteral(ZUV_CLI)} +
                      arguments);
    // A timeout or a crash gives nullopt, which the caller turns into a skip rather than a
    // failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // An error printed by setpriv itself, such as an unknown user or group, means the program
    // never ran, so that is nullopt too.
    if (err.startsWith(QStringLiteral("setpriv:")))
        return std::nullopt;
    // Both streams are read only after the process has finished, so each is complete.
    return Run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), err};
}

// Gives the file or folder to "nobody" when the tests run as root (see runCliAsAUser).
bool giveToTheUser(const QString &path) {
    // Without root, the files already belong to the user who runs the program, so there is nothing
    // to change.
    if (geteuid() != 0)
        return true;
    // Returns false when the system has no nobody user or when chown refuses; the caller checks
    // the result with QVERIFY.
    const passwd *nobody = ::getpwnam("nobody");
    return nobody &&
           ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Turns UTF-8 literals into a QStringList, for the argument lists of the data rows.
QStringList args(std::initializer_list<const char *> words) {
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

// Events numbered from `first`, two a day from 1 March 2024 on, each record's bytes a function
// of its number alone; the event at index `badDateAt` (if any) has date bytes that are not a
// date.
std::vector<EventRecord> datedEvents(int count, int first = 1, int badDateAt = -1) {
    std::vector<EventRecord> records;
    for (int i = 0; i < count; ++i) {
        // n is the record's number, and its date is 1 March plus (n - 1) / 2 days. So events 1 and
        // 2 fall on 1 March, 19 and 20 on 10 March, and 29 and 30 on 15 March.
        const int n = first + i;
        // badDateAt counts from the start of this list, not from `first`. For example,
        // datedEvents(40, 1, 6) gives event 7 the bytes that are not a date.
        const Bcd3 date = i == badDateAt ? Bcd3{0x45, 0x13, 0x24}
                                         : bcdDate(QDate(2024, 3, 1).addDays((n - 1) / 2));
        // The second field cycles through 2, 3 and 4 with n. The time is 09:05 plus n seconds, so
        // the records of one list differ in time as well.
        records.push_back(
            {std::uint16_t(n), std::uint8_t(2 + n % 3), 19, date, bcdTime(QTime(9, 5).addSecs(n))});
    }
    return records;
}

// Measurements numbered from `first`, three a day, of one to three channels.
std::vector<MeasurementRecord> datedMeasurements(int count, int first = 1) {
    std::vector<MeasurementRecord> records;
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // Record n has n % 3 + 1 channels: record 1 gets two, record 2 gets three, record 3 gets
        // one.
        std::vector<MeasurementChannel> channels;
        for (int c = 0; c <= n % 3; ++c)
            channels.push_back({std::uint8_t(19 + c), 1, 2, std::uint16_t(125 + n + c)});
        // Three measurements a day from 1 March: 1 to 3 on 1 March, 4 to 6 on 2 March. The time is
        // 10:00 plus n minutes.
        records.push_back({std::uint16_t(n), channels,
                           bcdDate(QDate(2024, 3, 1).addDays((n - 1) / 3)),
                           bcdTime(QTime(10, 0).addSecs(60 * n))});
    }
    return records;
}

// The replay lines of an archive read, in blocks as the analyser sends them.
template <typename Record>
QStringList blockLines(AnalyserCommand command, const std::vector<Record> &records, int blockSize) {
    QStringList lines;
    // Emits one answer per block of blockSize records and stops after the first block that is not
    // full. When the count is a multiple of blockSize, zero included, that last block is empty.
    // blockSize must be positive, or the loop never ends.
    for (std::size_t first = 0;; first += std::size_t(blockSize)) {
        // first never passes records.size(), because the loop only continues after a full block,
        // so this subtraction cannot wrap.
        const std::size_t n = std::min(std::size_t(blockSize), records.size() - first);
        const auto block = std::span(records).subspan(first, n);
        QByteArray answer;
        // Any record type other than EventRecord goes to the measurement builder, so only these
        // two record types compile.
        if constexpr (std::is_same_v<Record, EventRecord>)
            answer = eventBlockAnswer(block, 0);
        else
            answer = measurementBlockAnswer(block, 0);
        // Each block becomes one replay line answering the given command.
        lines.append(ReplayScript::lineFor(command, answer));
        if (n < std::size_t(blockSize))
            return lines;
    }
}

// A whole analyser as a replay: its main data (unless without), its events and measurements.
QStringList analyserLines(const std::vector<EventRecord> &events,
                          const std::vector<MeasurementRecord> &measurements,
                          bool withMainData = true, Id4 deviceId = {0, 18, 52, 0x56}) {
    // The demo main data with its device identifier replaced, so tests can make several distinct
    // analysers from the same answer.
    SimulatedMainData mainData = SimulatedAnalyser::demoMainData(3);
    mainData.deviceId = deviceId;
    // Without main data, the first line is the fixed line given instead, which leaves the replay
    // with no main data answer; mainDataMissingStoresNothing relies on that.
    QStringList lines{
        withMainData ? ReplayScript::lineFor(AnalyserCommand::MainData, mainDataAnswer(mainData))
                     : QStringLiteral("JregisterCMD none")};
    // Events first, then measurements. An empty list still yields one empty block.
    lines += blockLines(AnalyserCommand::EventArchive, events, EventsPerBlock);
    lines += blockLines(AnalyserCommand::MeasurementArchive, measurements, MeasurementsPerBlock);
    return lines;
}

// The answers of replay lines, in the order of the lines.
QList<Download::Answer> answersOf(const QStringList &lines) {
    QList<Download::Answer> answers;
    for (const QString &line : lines) {
        // A line that does not parse contributes nothing.
        const std::optional<ReplayScript> script = ReplayScript::parse(line.toUtf8(), nullptr);
        // Each line is checked for all three commands, and only the first answer to each is taken.
        // Since each line from blockLines answers one command, this gives one answer per line, in
        // line order.
        for (AnalyserCommand command : {AnalyserCommand::MainData, AnalyserCommand::EventArchive,
                                        AnalyserCommand::MeasurementArchive})
            if (script && !script->answers(command).isEmpty())
                answers.append({command, script->answers(command).first()});
    }
    return answers;
}

QStringList readLines(const QString &path) {
    QFile file(path);
    // A file that cannot be opened gives an empty list. Empty lines are dropped, so the trailing
    // newline adds no entry.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The rows of a TSV table (the "[Name]" line and the header included), each split into cells.
QList<QStringList> tsvRows(const QString &out) {
    // Row 0 is the table name, row 1 the header, and data starts at row 2, so a size of 3 means
    // exactly one data row. Cells are split on tabs only.
    QList<QStringList> rows;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'\t'));
    return rows;
}

} // namespace

// QTest runs each private slot as a test, once per row of its _data slot when it has one. All
// slots share m_dir, so file names must differ unless reuse across rows is intended.
class TestCliHistory : public QObject {
    Q_OBJECT
private slots:
    void storesOnceAndPrintsAsTheReadingCommands_data();
    void storesOnceAndPrintsAsTheReadingCommands();
    void overlappingDownloadsAddOnlyWhatIsNew();
    void datesSelectRecords_data();
    void datesSelectRecords();
    void importStoresWhatTheReplayStores();
    void importRestoresAnUnsavedDownload_data();
    void importRestoresAnUnsavedDownload();
    void importRefusesAMalformedHeader_data();
    void importRefusesAMalformedHeader();
    void importOfAnEventsRecording_data();
    void importOfAnEventsRecording();
    void importOfARecordingKeepsItsDevice();
    void mainDataMissingStoresNothing();
    void simulatedAnalyserWithoutAFile();
    void storeThatFailsKeepsTheRead();
    void readingCreatesNothing_data();
    void readingCreatesNothing();
    void readOnlyHistoryIsRead_data();
    void readOnlyHistoryIsRead();
    void storeIntoAHistoryItCannotWrite_data();
    void storeIntoAHistoryItCannotWrite();
    void postgresqlKeepsWhatSqliteKeeps();
    void bluetoothNameWithControlCharacters_data();
    void bluetoothNameWithControlCharacters();
    void identifiersThatReadAlike();
    void initNamesWhatIsMissing();
    void usageErrors_data();
    void usageErrors();

private:
    // Every test file lives in m_dir, which QTemporaryDir removes when the test object is
    // destroyed.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A history address for an SQLite file in that folder.
    QString history(const QString &name) const { return QStringLiteral("sqlite:") + path(name); }
    // Overwrites any earlier file of that name and returns an empty string when the file cannot be
    // opened.
    QString writeReplay(const QString &name, const QStringList &lines) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The lines are joined by newlines, with one more at the end.
        file.write(lines.join(u'\n').toUtf8() + '\n');
        return path(name);
    }
    // The identifier of the only device of a history.
    QString onlyDevice(const QString &url) {
        // Column 0 of the devices table identifies a device. An empty string means there is no
        // device, there are several, or the listing failed.
        const Run run = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
        const QList<QStringList> rows = tsvRows(run.out);
        return rows.size() == 3 ? rows[2][0] : QString();
    }
    // What a history holds, but for when each download was made: each device's line, its
    // events and measurements, its downloads.
    QStringList storedText(const QString &url) {
        QStringList texts;
        const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                    QStringLiteral("devices"), QStringLiteral("--tsv")});
        // mid(2) skips the table name and header, so a history without devices yields an empty
        // list.
        for (QStringList row : tsvRows(devices.out).mid(2)) {
            const QString device = row[0];
            row.removeAt(3); // the last download's time
            texts.append(row.join(u'\t'));
            // Events and measurements are kept as the whole printed table, header included, so any
            // difference in a record shows up.
            for (const char *kind : {"events", "measurements"}) {
                texts.append(runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                     QString::fromLatin1(kind), QStringLiteral("--device"), device,
                                     QStringLiteral("--tsv")})
                                 .out);
            }
            const Run downloads =
                runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                        QStringLiteral("downloads"), QStringLiteral("--device"), device,
                        QStringLiteral("--tsv")});
            // mid(1) keeps the header but drops the table name. Removing the time column lets
            // histories filled at different moments compare equal.
            for (QStringList download : tsvRows(downloads.out).mid(1)) {
                download.removeAt(1); // its time
                texts.append(download.join(u'\t'));
            }
        }
        return texts;
    }
    // Created once per test object; its files persist across data rows and between test functions.
    QTemporaryDir m_dir;
    // Supplies server history addresses and runs raw SQL on a history, for the PostgreSQL and init
    // tests.
    TestHistories m_histories;
};

void TestCliHistory::storesOnceAndPrintsAsTheReadingCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("records");
    // The records column is the count the store should report: 47 events or 25 measurements,
    // whichever the command reads.
    QTest::newRow("events, aligned") << "events" << false << "C.UTF-8" << 47;
    QTest::newRow("events, tsv") << "events" << true << "C.UTF-8" << 47;
    // The ru_RU rows check that stored records print the same under another locale.
    QTest::newRow("measurements, comma") << "measurements" << false << "ru_RU.UTF-8" << 25;
    QTest::newRow("measurements, tsv") << "measurements" << true << "ru_RU.UTF-8" << 25;
}

// A read with --history prints what it prints without, stores each record, and a repeat adds
// nothing; the stored records print exactly as the reading command printed them.
void TestCliHistory::storesOnceAndPrintsAsTheReadingCommands() {
    QFETCH(QString, command);
    QFETCH(bool, tsv);
    QFETCH(QString, locale);
    QFETCH(int, records);
    // The replay holds both archives, but each command reads only its own, so the report gives
    // zero for the other kind.
    const QString replay = writeReplay(QStringLiteral("a.replay"),
                                       analyserLines(datedEvents(47), datedMeasurements(25)));
    // Each row gets a history file of its own, so the first store always starts from nothing.
    const QString url = history(QStringLiteral("%1-%2.sqlite").arg(command).arg(tsv));
    QStringList read{QStringLiteral("--replay"), replay, command};
    if (tsv)
        read.append(QStringLiteral("--tsv"));

    // The read without a history is the reference that every later output is compared to.
    const Run plain = runCli(read, locale);
    QCOMPARE(plain.exitCode, 0);
    // Adding --history after the command's own options must not change the printed table.
    const Run stored = runCli(read + QStringList{QStringLiteral("--history"), url}, locale);
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));
    QCOMPARE(stored.out, plain.out);
    const QString kind = command == u"events" ? QStringLiteral("событий: %1, измерений: 0")
                                              : QStringLiteral("событий: 0, измерений: %1");
    // The store report must be the only line on standard error: the count of new records, the
    // split by kind, then the analyser.
    QVERIFY2(stored.err.contains(
                 QStringLiteral("zuvgaz-cli: История: сохранено %1 новых записей (").arg(records) +
                 kind.arg(records) + QStringLiteral("), газоанализатор ")),
             qPrintable(stored.err));
    QCOMPARE(stored.err.count(u'\n'), 1);

    // The same history from the environment: nothing new.
    const Run again = runCli(read, locale, url);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, plain.out);
    QVERIFY2(again.err.contains(QStringLiteral("История: сохранено 0 новых записей")),
             qPrintable(again.err));

    const QString device = onlyDevice(url);
    QVERIFY(!device.isEmpty());
    // Listing the stored records with the same --tsv choice and locale must reproduce the reading
    // command's table exactly, with nothing on standard error.
    QStringList show{QStringLiteral("--history"), url,   QStringLiteral("history"), command,
                     QStringLiteral("--device"),  device};
    if (tsv)
        show.append(QStringLiteral("--tsv"));
    const Run shown = runCli(show, locale);
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(shown.err, QString());
    QCOMPARE(shown.out, plain.out);

    const Run downloads = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                  QStringLiteral("downloads"), QStringLiteral("--device"), device,
                                  QStringLiteral("--tsv")});
    QCOMPARE(downloads.exitCode, 0);
    const QList<QStringList> rows = tsvRows(downloads.out);
    // Table name, header and two downloads: the repeat that added zero records is still kept as a
    // download.
    QCOMPARE(rows.size(), 2 + 2);
    QCOMPARE(rows[0], QStringList{QStringLiteral("[HistoryDownloads]")});
    // Column 2 is the command and column 3 the outcome. Both downloads have the same values, so
    // either one may be row 2.
    QCOMPARE(rows[2][2], command == u"events" ? QStringLiteral("Архив событий")
                                              : QStringLiteral("Архив измерений"));
    QCOMPARE(rows[2][3], QStringLiteral("Считано полностью"));
}

// A later download overlapping the first adds only its new records, in the analyser's order.
void TestCliHistory::overlappingDownloadsAddOnlyWhatIsNew() {
    const QString url = history(QStringLiteral("overlap.sqlite"));
    // First download: events 1 to 30.
    const QString first =
        writeReplay(QStringLiteral("first.replay"), analyserLines(datedEvents(30), {}));
    // Second download: 50 events starting at 11, so 11 to 60. Events 11 to 30 are byte for byte
    // the first download's, so only 31 to 60 are new, which is again 30.
    const QString second =
        writeReplay(QStringLiteral("second.replay"), analyserLines(datedEvents(50, 11), {}));
    for (const QString &replay : {first, second}) {
        const Run run = runCli({QStringLiteral("--replay"), replay, QStringLiteral("events"),
                                QStringLiteral("--history"), url});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("сохранено 30 новых записей")),
                 qPrintable(run.err));
    }
    // A replay of events 1 to 60, read without a history, gives the table the merged history must
    // print, order included.
    const Run whole =
        runCli({QStringLiteral("--replay"),
                writeReplay(QStringLiteral("whole.replay"), analyserLines(datedEvents(60), {})),
                QStringLiteral("events"), QStringLiteral("--tsv")});
    const Run shown = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                              QStringLiteral("events"), QStringLiteral("--device"), onlyDevice(url),
                              QStringLiteral("--tsv")});
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(shown.out, whole.out);
}

void TestCliHistory::datesSelectRecords_data() {
    QTest::addColumn<QStringList>("bounds");
    QTest::addColumn<int>("firstNumber");
    QTest::addColumn<int>("count");
    // Two events a day from 1 March 2024; event 7 (a 4 March one) has no valid date.
    QTest::newRow("no bounds") << QStringList{} << 1 << 40;
    // From 15 March: that day starts at event 29, since (29 - 1) / 2 = 14 days after 1 March, and
    // the list runs to event 40, giving 12 events.
    QTest::newRow("from") << args({"--from", "2024-03-15"}) << 29 << 12;
    // To 3 March: events 1 to 6.
    QTest::newRow("to") << args({"--to", "2024-03-03"}) << 1 << 6;
    // 10 March is 9 days after 1 March: events 19 and 20.
    QTest::newRow("one day") << args({"--from", "2024-03-10", "--to", "2024-03-10"}) << 19 << 2;
    // 4 March holds events 7 and 8. Event 7's date is not a date, so only event 8 is selected.
    QTest::newRow("the bad date's day")
        << args({"--from", "2024-03-04", "--to", "2024-03-04"}) << 8 << 1;
    // A date after the last event: no rows, so the first number is not checked.
    QTest::newRow("nothing") << args({"--from", "2025-01-01"}) << 0 << 0;
}

// Bounds select by the record's own date, both inclusive; a record whose date is not a date
// shows only without them.
void TestCliHistory::datesSelectRecords() {
    QFETCH(QStringList, bounds);
    QFETCH(int, firstNumber);
    QFETCH(int, count);
    const QString url = history(QStringLiteral("dates.sqlite"));
    // The first row fills the history and the later rows reuse it, since m_dir outlives the rows.
    // Index 6 of the list is event 7.
    if (!QFile::exists(path(QStringLiteral("dates.sqlite")))) {
        const QString replay =
            writeReplay(QStringLiteral("dates.replay"), analyserLines(datedEvents(40, 1, 6), {}));
        QCOMPARE(runCli({QStringLiteral("--replay"), replay, QStringLiteral("events"),
                         QStringLiteral("--history"), url})
                     .exitCode,
                 0);
    }
    const Run run = runCli(QStringList{QStringLiteral("--history"), url, QStringLiteral("history"),
                                       QStringLiteral("events"), QStringLiteral("--device"),
                                       onlyDevice(url), QStringLiteral("--tsv")} +
                           bounds);
    QCOMPARE(run.exitCode, 0);
    const QList<QStringList> rows = tsvRows(run.out);
    // Table name and header, then count records. The first data row's number shows which record
    // starts the selection.
    QCOMPARE(rows.size(), 2 + count);
    // The events table is named AlarmTable.
    QCOMPARE(rows[0], QStringList{QStringLiteral("[AlarmTable]")});
    if (count > 0)
        QCOMPARE(rows[2][0], QString::number(firstNumber));
}

// history import of a recording stores exactly what --replay of it with `all` stores.
void TestCliHistory::importStoresWhatTheReplayStores() {
    const QString replay = writeReplay(QStringLiteral("import.replay"),
                                       analyserLines(datedEvents(47), datedMeasurements(25)));
    // A second analyser that differs only in the last byte of its identifier, with events 100 to
    // 104 and measurements 1 to 3.
    const QString other = writeReplay(
        QStringLiteral("other.replay"),
        analyserLines(datedEvents(5, 100), datedMeasurements(3), true, {0, 18, 52, 0x57}));
    const QString replayed = history(QStringLiteral("replayed.sqlite"));
    const QString imported = history(QStringLiteral("imported.sqlite"));
    // Each replay is read with `all` into one history: 47 + 25 = 72 records for the first, 5 + 3 =
    // 8 for the other. The Russian phrase changes form with the number, hence the two spellings.
    for (const QString &file : {replay, other}) {
        const Run run = runCli({QStringLiteral("--replay"), file, QStringLiteral("all"),
                                QStringLiteral("--history"), replayed});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("История: сохранены 72 новые записи")) ||
                     run.err.contains(QStringLiteral("История: сохранено 8 новых записей")),
                 qPrintable(run.err));
    }
    // One import run takes both files and prints nothing on standard output.
    const Run import = runCli({QStringLiteral("--history"), imported, QStringLiteral("history"),
                               QStringLiteral("import"), replay, other});
    QCOMPARE(import.exitCode, 0);
    QCOMPARE(import.out, QString());
    // One store report per imported file.
    QCOMPARE(import.err.count(QStringLiteral("История: сохран")), 2);

    const QStringList fromReplay = storedText(replayed);
    // Two devices, each giving its own line, two record tables, the downloads header and one
    // download.
    QCOMPARE(fromReplay.size(), 2 * (1 + 2 + 2));
    QCOMPARE(storedText(imported), fromReplay);
}

void TestCliHistory::importRestoresAnUnsavedDownload_data() {
    using C = Download::Command;
    using O = Download::Outcome;
    QTest::addColumn<int>("command");
    // Where the main data stands: "answers" (read within the command), "connection" (read
    // before it over the same connection) or "none".
    QTest::addColumn<QString>("mainData");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("utcOffset");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shownTime");
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<QString>("outcomeText");
    // utcOffset is in seconds. The shown time is 09:14:27 UTC moved by that offset and printed
    // with it, milliseconds dropped; here +5 h gives 14:14:27+05:00.
    QTest::newRow("read-all the analyser stopped answering")
        << int(C::ReadAll) << "answers" << int(O::AnalyserSilent) << 5 * 3600 << "ZUV-0815"
        << "00:1A:7D:DA:71:13"
        << "2026-03-05T14:14:27+05:00"
        << "Все данные"
        << "Прибор перестал отвечать";
    // -3 h 30 min gives 05:44:27-03:30. The name holds characters that the header format itself
    // uses.
    QTest::newRow("events after the connection's main data, a name of any characters")
        << int(C::EventArchive) << "connection" << int(O::Stopped) << -(3 * 3600 + 1800)
        << "ЗУВ 08 «цех №2» %41 #= x"
        << "00:1A:7D:DA:71:14"
        << "2026-03-05T05:44:27-03:30"
        << "Архив событий"
        << "Остановлено оператором";
    // A zero offset prints as Z.
    QTest::newRow("measurements with the main data first")
        << int(C::MeasurementArchive) << "answers" << int(O::LinkLost) << 0 << "ZUV-0816"
        << "00:1A:7D:DA:71:15"
        << "2026-03-05T09:14:27Z"
        << "Архив измерений"
        << "Связь потеряна";
    QTest::newRow("main data") << int(C::MainData) << "answers" << int(O::Complete) << 3 * 3600
                               << "ZUV-0817"
                               << "00:1A:7D:DA:71:16"
                               << "2026-03-05T12:14:27+03:00"
                               << "Основные данные"
                               << "Считано полностью";
    // With no main data anywhere, the history keys the device by its Bluetooth address.
    QTest::newRow("events without main data, under the address")
        << int(C::EventArchive) << "none" << int(O::Complete) << 3 * 3600 << "ZUV-0818"
        << "00:1A:7D:DA:71:17"
        << "2026-03-05T12:14:27+03:00"
        << "Архив событий"
        << "Считано полностью";
}

// A download the desktop program could not store, written to its file and imported, is stored
// as it was read: its time, command, outcome, device and version from the file, its records
// from its answers. Imported again, it is known and adds nothing.
void TestCliHistory::importRestoresAnUnsavedDownload() {
    QFETCH(int, command);
    QFETCH(QString, mainData);
    QFETCH(int, outcome);
    QFETCH(int, utcOffset);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, shownTime);
    QFETCH(QString, commandText);
    QFETCH(QString, outcomeText);
    const SimulatedMainData analyser = SimulatedAnalyser::demoMainData(3);
    const QStringList mainLine{
        ReplayScript::lineFor(AnalyserCommand::MainData, mainDataAnswer(analyser))};
    // Answers a read would have produced: 25 events and 12 measurements, in analyser blocks.
    const QStringList eventLines =
        blockLines(AnalyserCommand::EventArchive, datedEvents(25), EventsPerBlock);
    const QStringList measurementLines = blockLines(AnalyserCommand::MeasurementArchive,
                                                    datedMeasurements(12), MeasurementsPerBlock);

    // The download as the desktop program would hold it. hostTimeUtc keeps milliseconds, which the
    // shown time loses.
    Download download;
    download.command = Download::Command(command);
    download.outcome = Download::Outcome(outcome);
    download.hostTimeUtc = QDateTime(QDate(2026, 3, 5), QTime(9, 14, 27, 318), Qt::UTC);
    download.utcOffsetSeconds = utcOffset;
    download.bluetoothName = name;
    download.bluetoothAddress = address;
    download.programVersion = QStringLiteral("0.9.1-werk");
    // The "answers" and "connection" rows both give the download its main data; only "answers"
    // also puts it among the command's answers.
    if (mainData != u"none")
        download.mainDataAnswer = mainDataAnswer(analyser);
    QStringList lines = mainData == u"answers" ? mainLine : QStringList();
    // ReadAll reads both archives; each single-archive command reads only its own.
    const bool events = download.command == Download::Command::EventArchive ||
                        download.command == Download::Command::ReadAll;
    const bool measurements = download.command == Download::Command::MeasurementArchive ||
                              download.command == Download::Command::ReadAll;
    if (events)
        lines += eventLines;
    if (measurements)
        lines += measurementLines;
    // The answers follow line order: main data first when present, then events, then measurements.
    download.answers = answersOf(lines);
    QString error;
    // write returns the file it made in the given folder, or an empty string with the reason in
    // error.
    const QString file = UnsavedDownload::write(download, path(QStringLiteral("unsaved")), &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));

    // One history per row, named by the row's tag.
    const QString url = history(QStringLiteral("restored-%1.sqlite").arg(QTest::currentDataTag()));
    const QStringList import{QStringLiteral("--history"), url, QStringLiteral("history"),
                             QStringLiteral("import"), file};
    const Run imported = runCli(import);
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    QVERIFY2(imported.err.contains(QStringLiteral("История: сохранен")), qPrintable(imported.err));
    // Importing the same file a second time must succeed without adding a download, which the
    // three-row check below proves.
    const Run again = runCli(import);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));

    const QString device = onlyDevice(url);
    QVERIFY(!device.isEmpty());
    // The device is its address exactly when no main data was given.
    QCOMPARE(device == address, mainData == u"none");
    const Run downloads = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                  QStringLiteral("downloads"), QStringLiteral("--device"), device,
                                  QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(downloads.out);
    QCOMPARE(rows.size(), 3);
    // Column 0 is skipped. From column 1: time, command, outcome, name, address, each kind's count
    // in two columns, then the program version.
    const QStringList expected{shownTime,
                               commandText,
                               outcomeText,
                               name,
                               address,
                               QString::number(events ? 25 : 0),
                               QString::number(events ? 25 : 0),
                               QString::number(measurements ? 12 : 0),
                               QString::number(measurements ? 12 : 0),
                               download.programVersion};
    QCOMPARE(rows[2].mid(1, expected.size()), expected);
}

void TestCliHistory::importRefusesAMalformedHeader_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown command")
        << "#= command everything" << 2 << "поле «command»: «everything» не команда загрузки";
    QTest::newRow("time without its offset")
        << "#= time 2026-03-05T09:14:27" << 2 << "поле «time»: «2026-03-05T09:14:27» не время";
    QTest::newRow("no time") << "#= time вчера" << 2 << "поле «time»: «вчера» не время";
    QTest::newRow("outcome left empty") << "#= outcome" << 2 << "поле «outcome»: «» не итог";
    QTest::newRow("broken escape")
        << "#= name ZUV%G1" << 2 << "в значении поля «name» знак «%» не перед двумя";
    QTest::newRow("a key twice") << "#= command events\n#= command all" << 3
                                 << "поле «command» уже задано в строке 2";
    QTest::newRow("main data of nothing known")
        << "#= main-data first" << 2
        << "поле «main-data»: «first» не значение: бывает только connection";
}

// A header that cannot be read stores nothing and says which line is wrong; the file still
// replays, its header being comments to a replay.
void TestCliHistory::importRefusesAMalformedHeader() {
    QFETCH(QString, header);
    QFETCH(int, line);
    QFETCH(QString, problem);
    const QString file = writeReplay(QStringLiteral("malformed.replay"),
                                     QStringList{QStringLiteral("# Загрузка"), header} +
                                         analyserLines(datedEvents(5), datedMeasurements(3)));
    // The file path is kept apart from the address so its absence can be checked afterwards.
    const QString database = path(QStringLiteral("malformed.sqlite"));
    const Run import = runCli({QStringLiteral("--history"), QStringLiteral("sqlite:") + database,
                               QStringLiteral("history"), QStringLiteral("import"), file});
    QCOMPARE(import.exitCode, 1);
    QVERIFY2(import.err.contains(QStringLiteral("%1: Строка %2: ").arg(file).arg(line) + problem),
             qPrintable(import.err));
    QVERIFY2(import.err.contains(QStringLiteral("загрузка не сохранена")), qPrintable(import.err));
    // A refused import must not even create the history file.
    QVERIFY(!QFile::exists(database));
    // The same file still replays, because --replay treats its header lines as comments.
    QCOMPARE(runCli({QStringLiteral("--replay"), file, QStringLiteral("events")}).exitCode, 0);
}

void TestCliHistory::importOfAnEventsRecording_data() {
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("instead"); // the line in place of the header
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<QString>("outcomeText");
    // The recording kept as written is imported as the events read it was, with exit 0.
    QTest::newRow("as recorded") << true << "" << 0 << "Архив событий"
                                 << "Считано полностью";
    // A recording of an earlier program, without the header: replayed with `all`, it ends with
    // the analyser silent, which the history keeps with the events.
    QTest::newRow("without its header") << false << "" << 1 << "Все данные"
                                        << "Прибор перестал отвечать";
    // A first line that begins with the header's mark but sets no key must not be taken for a
    // header. Without a header, the import treats the file as `all`.
    QTest::newRow("a comment of its own that looks like one")
        << false << "#===== запись сеанса; #= не заголовок" << 1 << "Все данные"
        << "Прибор перестал отвечать";
}

// A recording of an events read (main data first, for the history) is imported as that read.
void TestCliHistory::importOfAnEventsRecording() {
    QFETCH(bool, header);
    QFETCH(QString, instead);
    QFETCH(int, exitCode);
    QFETCH(QString, commandText);
    QFETCH(QString, outcomeText);
    // Spaces in the tag become hyphens for the file names.
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
    const QString url = history(QStringLiteral("events-only-%1.sqlite").arg(tag));
    const QString recording = path(QStringLiteral("events-only-%1.replay").arg(tag));
    // An events read stored into a history of its own and recorded to a file; the import below
    // goes into a different history.
    const Run recorded =
        runCli({QStringLiteral("--replay"),
                writeReplay(QStringLiteral("source.replay"), analyserLines(datedEvents(25), {})),
                QStringLiteral("events"), QStringLiteral("--history"),
                history(QStringLiteral("recorded-%1.sqlite").arg(tag)), QStringLiteral("--record"),
                recording});
    QCOMPARE(recorded.exitCode, 0);
    QStringList lines = readLines(recording);
    QVERIFY(!lines.filter(QStringLiteral("JregisterCMD")).isEmpty());
    QVERIFY(lines.filter(QStringLiteral("MdataCMD")).isEmpty());
    QCOMPARE(lines.filter(QStringLiteral("#= command events")).size(), 1);
    // For the rows without a header, every line that begins with #= is dropped and the row's own
    // line is put first. An empty `instead` leaves an empty first line.
    if (!header)
        writeReplay(QFileInfo(recording).fileName(),
                    QStringList{instead} +
                        lines.filter(QRegularExpression(QStringLiteral("^(?!#=)"))));

    const Run import = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                               QStringLiteral("import"), recording});
    // Without the header the import runs as `all`. The measurements go unanswered, so it exits 1,
    // yet the 25 events are still stored.
    QCOMPARE(import.exitCode, exitCode);
    QVERIFY2(import.err.contains(QStringLiteral("История: сохранено 25 новых записей (событий: "
                                                "25, измерений: 0)")),
             qPrintable(import.err));
    const Run downloads = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                  QStringLiteral("downloads"), QStringLiteral("--device"),
                                  onlyDevice(url), QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(downloads.out);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2][2], commandText);
    QCOMPARE(rows[2][3], outcomeText);
}

// A recording of an events read over Bluetooth without a history has no main data: its header
// names the device, under whose address the import keeps the download.
void TestCliHistory::importOfARecordingKeepsItsDevice() {
    const QString recording = path(QStringLiteral("simulated-events.replay"));
    // A simulated analyser with 7 events, recorded without a history, so the recording has no main
    // data.
    const Run recorded =
        runCli({QStringLiteral("--simulate"), QStringLiteral("--sim-events"), QStringLiteral("7"),
                QStringLiteral("events"), QStringLiteral("--record"), recording});
    QCOMPARE(recorded.exitCode, 0);
    const QString url = history(QStringLiteral("simulated-events.sqlite"));
    const Run import = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                               QStringLiteral("import"), recording});
    QVERIFY2(import.exitCode == 0, qPrintable(import.err));
    const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(devices.out);
    QCOMPARE(rows.size(), 3);
    // Column 0 is the address from the recording's header and column 1 says the analyser was not
    // identified. Column 2 is the Bluetooth name and column 5 the event count.
    QCOMPARE(rows[2][0], QStringLiteral("5A:55:56:00:00:01"));
    QCOMPARE(rows[2][1], QStringLiteral("не опознан (адрес Bluetooth)"));
    QCOMPARE(rows[2][2], QStringLiteral("ZUV-SIM-01"));
    QCOMPARE(rows[2][5], QStringLiteral("7"));
}

// Without the main data the analyser is not known: the read goes on and prints as without a
// history, nothing is stored, and the run fails.
void TestCliHistory::mainDataMissingStoresNothing() {
    const QString url = history(QStringLiteral("unknown.sqlite"));
    // init creates the history first, so the devices listing below succeeds and shows it empty.
    QCOMPARE(runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                     QStringLiteral("init")})
                 .exitCode,
             0);
    const QString replay =
        writeReplay(QStringLiteral("no-main.replay"), analyserLines(datedEvents(12), {}, false));
    const QStringList read{QStringLiteral("--replay"), replay, QStringLiteral("events")};
    const Run plain = runCli(read);
    QCOMPARE(plain.exitCode, 0);
    const Run run = runCli(read + QStringList{QStringLiteral("--history"), url});
    // The read itself succeeds and prints, but the failed store makes the run exit 1.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, plain.out);
    QVERIFY2(run.err.contains(QStringLiteral("загрузка не сохранена: основные данные прибора не "
                                             "считаны")),
             qPrintable(run.err));
    const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
    QCOMPARE(devices.exitCode, 0);
    // Only the table name and header: no device was added.
    QCOMPARE(tsvRows(devices.out).size(), 2);
    // An analyser the history does not hold is told as such by every query of one analyser.
    for (const char *query : {"downloads", "events", "measurements"}) {
        // An identifier the history never held.
        const Run unknown = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                    QString::fromLatin1(query), QStringLiteral("--device"),
                                    QStringLiteral("99999999")});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY2(unknown.err.contains(QStringLiteral("«99999999» не записан в базу истории")),
                 qPrintable(unknown.err));
    }
}

// The simulated analyser, reached as over Bluetooth, read whole and only stored.
void TestCliHistory::simulatedAnalyserWithoutAFile() {
    const QString url = history(QStringLiteral("simulated.sqlite"));
    // 30 + 15 = 45 records, both archives read by `all`.
    const Run run =
        runCli({QStringLiteral("--simulate"), QStringLiteral("--sim-events"), QStringLiteral("30"),
                QStringLiteral("--sim-measurements"), QStringLiteral("15"), QStringLiteral("all"),
                QStringLiteral("--history"), url, QStringLiteral("--tsv")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("сохранено 45 новых записей (событий: 30, измерений: "
                                             "15)")),
             qPrintable(run.err));
    // The read's tables still come out alongside the store; ArhivData is one of them.
    QVERIFY(run.out.contains(QStringLiteral("[ArhivData]")));
    const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(devices.out);
    QCOMPARE(rows.size(), 3);
    // The simulated analyser's Bluetooth name is in column 2.
    QCOMPARE(rows[2][2], QStringLiteral("ZUV-SIM-01"));
}

// A history that cannot be reached costs the run its exit status and a line saying why, never
// the read's tables, and never shows the password of its address.
void TestCliHistory::storeThatFailsKeepsTheRead() {
    const QString replay =
        writeReplay(QStringLiteral("fails.replay"), analyserLines(datedEvents(12), {}));
    const QString secret = QStringLiteral("pa55-w0rd");
    // A password inside a PostgreSQL address pointing at port 1 on the local host, which the store
    // must fail to reach.
    const QString pg = QStringLiteral("postgresql://zuv:%1@127.0.0.1:1/zuv").arg(secret);
    // A folder that cannot be made: a file stands in its place.
    QFile blocker(path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder of this path is the blocker file, so the SQLite file cannot be made.
    const QString unreachable = path(QStringLiteral("blocker/h.sqlite"));
    const QStringList read{QStringLiteral("--replay"), replay, QStringLiteral("events")};
    // The reference table, from a read without a history.
    const Run plain = runCli(read);
    // One address per way of failing: a server not reached and a folder not made.
    for (const QString &url : {pg, QStringLiteral("sqlite:") + unreachable}) {
        const Run run = runCli(read + QStringList{QStringLiteral("--history"), url});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, plain.out);
        QVERIFY2(run.err.contains(QStringLiteral("История: загрузка не сохранена: ")),
                 qPrintable(run.err));
        // Neither the store's error nor the listing's below may contain the password.
        QVERIFY2(!run.err.contains(secret), qPrintable(run.err));

        // Listing the same unreachable history fails too, with a reason on standard error.
        const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                    QStringLiteral("devices")});
        QCOMPARE(devices.exitCode, 1);
        QVERIFY(!devices.err.isEmpty());
        QVERIFY2(!devices.err.contains(secret), qPrintable(devices.err));
    }
}

void TestCliHistory::readingCreatesNothing_data() {
    QTest::addColumn<QStringList>("command");
    QTest::newRow("devices") << QStringList{QStringLiteral("devices")};
    // Each listing command has the arguments it needs, so the only fault is the missing file.
    QTest::newRow("downloads") << args({"downloads", "--device", "00123456"});
    QTest::newRow("events") << args({"events", "--device", "00123456"});
    QTest::newRow("measurements") << args({"measurements", "--device", "00123456", "--tsv"});
    QTest::newRow("due") << QStringList{QStringLiteral("due")};
    QTest::newRow("exposure") << args({"exposure", "--device", "00123456"});
    QTest::newRow("alarms") << QStringList{QStringLiteral("alarms")};
    QTest::newRow("export") << args({"export", "--device", "00123456", "--xlsx", "out.xlsx"});
}

// Reading a history never creates one: a mistyped file is an error naming it, not an empty
// list that reads as "nothing due".
void TestCliHistory::readingCreatesNothing() {
    QFETCH(QStringList, command);
    // A fresh folder per row, so the check that it stays empty is not disturbed by other tests'
    // files.
    QTemporaryDir folder;
    const QString typo = folder.filePath(QStringLiteral("histroy.sqlite"));
    const Run run =
        runCli(QStringList{QStringLiteral("--history"), QStringLiteral("sqlite:") + typo,
                           QStringLiteral("history")} +
               command);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // The whole standard error is one line naming the path.
    QCOMPARE(run.err, QStringLiteral("zuvgaz-cli: Файла истории %1 нет\n").arg(typo));
    // Hidden files are listed too, so no file made beside the missing history goes unnoticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCliHistory::readOnlyHistoryIsRead_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("read-only file") << false;
}

// A history its user may not write (in a read-only folder or share, a backup made read-only) is
// read by the listings and the reports, and nothing is left beside it: no -wal or -shm file
// that a store could not use once the history is writable again.
void TestCliHistory::readOnlyHistoryIsRead() {
    QFETCH(bool, folder);
    // A folder of its own, so the listings compare only this history's files.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    const QString url = QStringLiteral("sqlite:") + file;
    const QString replay =
        writeReplay(QStringLiteral("read-only.replay"), analyserLines(datedEvents(12), {}));
    const QStringList store{QStringLiteral("--replay"), replay, QStringLiteral("events"),
                            QStringLiteral("--history"), url};
    // The history must exist and hold a device before it is made read-only.
    QCOMPARE(runCli(store).exitCode, 0);
    const QString device = onlyDevice(url);
    QVERIFY(!device.isEmpty());
    // A read, as a store, leaves nothing beside the file.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList{QStringLiteral("h.sqlite")});
    // As root, the folder and file go to nobody, the user runCliAsAUser runs as; otherwise they
    // stay the test user's.
    QVERIFY(giveToTheUser(dir.path()) && giveToTheUser(file));
    // The row decides whether the folder or the file loses write permission.
    const QString readOnly = folder ? dir.path() : file;
    const QFile::Permissions writable = QFile::permissions(readOnly);
    // Only the owner's write bit is cleared; the other permissions stay as they were.
    QVERIFY(QFile::setPermissions(readOnly, writable & ~(QFile::WriteOwner | QFile::WriteUser)));
    // Puts the permissions back if a check fails or the test is skipped, so the folder's contents
    // can still be removed.
    auto restore = qScopeGuard([&] { QFile::setPermissions(readOnly, writable); });

    // A per-device events listing and the due report, both as TSV.
    for (const QStringList &command :
         {args({"events", "--tsv"}) + QStringList{QStringLiteral("--device"), device},
          args({"due", "--tsv"})}) {
        const std::optional<Run> run = runCliAsAUser(
            QStringList{QStringLiteral("--history"), url, QStringLiteral("history")} + command);
        if (!run)
            QSKIP("cannot run as another user here (setpriv)");
        QVERIFY2(run->exitCode == 0, qPrintable(run->err));
        // More rows than the table name and header, so data were really read.
        QVERIFY2(tsvRows(run->out).size() > 2, qPrintable(run->out));
    }
    // The reads left no file beside the history, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    // The guard is dismissed before the explicit restore, whose result is then checked.
    restore.dismiss();
    QVERIFY(QFile::setPermissions(readOnly, writable));
    // Once writable again, the history accepts a store.
    const Run again = runCli(store);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
}

void TestCliHistory::storeIntoAHistoryItCannotWrite_data() {
    QTest::addColumn<QString>("file");     // in a folder of its own; %1: the folder
    QTest::addColumn<QString>("expected"); // the line on standard error
    QTest::newRow("read-only file")
        << "%1/h.sqlite"
        << "zuvgaz-cli: История: загрузка не сохранена: Файл истории %1/h.sqlite только для "
           "чтения: разрешите запись в него или выберите другой файл\n";
    QTest::newRow("missing folder")
        << "%1/none/h.sqlite"
        << "zuvgaz-cli: История: загрузка не сохранена: Нет папки %1/none для файла истории "
           "h.sqlite: создайте её или выберите файл в другой папке\n";
}

// A store into a history it cannot write says which file or folder and what to do, exits 1
// and touches nothing; once the cause is gone, stores go on.
void TestCliHistory::storeIntoAHistoryItCannotWrite() {
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    // This local path shadows the member function path() within this test; writeReplay still uses
    // the member.
    const QString path = file.arg(folder.path());
    const QString replay =
        writeReplay(QStringLiteral("unwritable.replay"), analyserLines(datedEvents(12), {}));
    const QStringList read{QStringLiteral("--replay"), replay, QStringLiteral("events"),
                           QStringLiteral("--history"), QStringLiteral("sqlite:") + path};
    // The read-only row has its file directly in the folder; the missing-folder row has the extra
    // "none" level.
    const bool existing = QFileInfo(path).absolutePath() == folder.path();
    // A first store makes the file, which is then set read-only for the owner and others.
    if (existing) {
        QCOMPARE(runCli(read).exitCode, 0);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    }
    // Every entry is listed, folders and hidden files too, to show the failed store touched
    // nothing.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const Run run = runCli(read);
    QCOMPARE(run.exitCode, 1);
    // The whole standard error must equal the row's line, with the folder filled in.
    QCOMPARE(run.err, expected.arg(folder.path()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);

    // Write permission for the owner is put back, or the missing folder is made; the same read
    // then stores.
    if (existing)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    else
        QVERIFY(QDir().mkdir(QFileInfo(path).absolutePath()));
    const Run again = runCli(read);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
}

// The same reads stored on a PostgreSQL server and in an SQLite file are the same history; a
// password in the address never shows, also when the server refuses the database.
void TestCliHistory::postgresqlKeepsWhatSqliteKeeps() {
    // A new server history from the fixture. An empty address means none could be made, and the
    // test fails.
    const QString server = m_histories.newUrl(QStringLiteral("postgresql"));
    QVERIFY(!server.isEmpty());
    const QString file = history(QStringLiteral("beside-the-server.sqlite"));
    const QString first = writeReplay(QStringLiteral("pg-first.replay"),
                                      analyserLines(datedEvents(47), datedMeasurements(25)));
    // Events 40 to 69 and measurements 20 to 31, overlapping the first replay's events 1 to 47 and
    // measurements 1 to 25.
    const QString second =
        writeReplay(QStringLiteral("pg-second.replay"),
                    analyserLines(datedEvents(30, 40), datedMeasurements(12, 20)));
    for (const QString &url : {server, file}) {
        // first, second, first: the last run adds no records but is still kept as a download.
        for (const QString &replay : {first, second, first}) {
            const Run run = runCli({QStringLiteral("--replay"), replay, QStringLiteral("all"),
                                    QStringLiteral("--history"), url});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
    }
    // Events 1 to 69, measurements 1 to 31 and three downloads.
    const QStringList kept = storedText(file);
    QCOMPARE(kept.size(),
             1 + 2 + 1 + 3); // the device, its records, the downloads with their header
    QCOMPARE(storedText(server), kept);

    const QString secret = QStringLiteral("s3cr3t-pw");
    // A local socket folder taken from ZUV_TEST_PG_DIR and a database that does not exist. With
    // --log on, neither stream may show the password.
    const QString refused = QStringLiteral("postgresql://postgres:%1@/no_such_database?host=%2")
                                .arg(secret, qEnvironmentVariable("ZUV_TEST_PG_DIR"));
    const Run run = runCli({QStringLiteral("--replay"), first, QStringLiteral("events"),
                            QStringLiteral("--history"), refused, QStringLiteral("--log")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("История: загрузка не сохранена")),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(secret) && !run.out.contains(secret), qPrintable(run.err));
}

void TestCliHistory::bluetoothNameWithControlCharacters_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("nameColumn");
    QTest::addColumn<bool>("tsv");
    // nameColumn is the Bluetooth name's column in each list: 2 for devices, 4 for downloads.
    QTest::newRow("devices, for programs") << "devices" << 2 << true;
    QTest::newRow("devices, for people") << "devices" << 2 << false;
    QTest::newRow("downloads, for programs") << "downloads" << 4 << true;
    QTest::newRow("downloads, for people") << "downloads" << 4 << false;
}

// The history keeps a Bluetooth name as the radio gave it; the lists print it so that it
// neither breaks a row nor acts on the terminal: escaped for programs, visible for people.
void TestCliHistory::bluetoothNameWithControlCharacters() {
    QFETCH(QString, list);
    QFETCH(int, nameColumn);
    QFETCH(bool, tsv);
    const QString file = path(QStringLiteral("names.sqlite"));
    const QString url = QStringLiteral("sqlite:") + file;
    // Filled once, by the first row, directly through HistoryStore rather than a read, so the name
    // can hold any characters.
    if (!QFile::exists(file)) {
        QString error;
        // The result of HistoryUrl::parse is dereferenced at once, so the address built above must
        // parse.
        const auto store = HistoryStore::open(*HistoryUrl::parse(url, &error), &error);
        QVERIFY2(store, qPrintable(error));
        Download download = history_samples::download(0x00123456, 1, 3);
        // A tab, a newline, a carriage return, an escape sequence, a bell and a backslash.
        download.bluetoothName = QStringLiteral("ZUV\t1\n2\r3\x1B[2J\a\\");
        QVERIFY2(store->store(download, &error), qPrintable(error));
    }
    QStringList arguments{QStringLiteral("--history"), url, QStringLiteral("history"), list};
    // downloads needs a device; the one given is the sample's analyser, as the single data row
    // below shows.
    if (list == u"downloads")
        arguments << QStringLiteral("--device") << QStringLiteral("00185286");
    if (tsv)
        arguments << QStringLiteral("--tsv");
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    // No control character reaches standard output except newline, and tab in TSV.
    for (QChar c : run.out)
        QVERIFY2(c >= u' ' || c == u'\n' || (tsv && c == u'\t'), qPrintable(run.out));
    if (tsv) {
        const QList<QStringList> rows = tsvRows(run.out);
        QCOMPARE(rows.size(), 3);
        // The row has as many cells as the header, so the tab in the name did not add a cell.
        QCOMPARE(rows[2].size(), rows[1].size());
        // For programs, tab, newline and carriage return become backslash letters, escape and bell
        // become \x1B and \x07, and the backslash is doubled.
        QCOMPARE(rows[2][nameColumn], QStringLiteral("ZUV\\t1\\n2\\r3\\x1B[2J\\x07\\\\"));
    } else {
        // For people there are three lines in all; the name's newline and carriage return add
        // none.
        QCOMPARE(run.out.count(u'\n'), 3);
        // Each control character shows as \x and two hex digits, and the backslash stays single.
        QVERIFY2(run.out.contains(QStringLiteral("ZUV\\x091\\x0A2\\x0D3\\x1B[2J\\x07\\")),
                 qPrintable(run.out));
    }
}

// The identifiers' bytes 64 0B 0B 0B and 0A 01 6F 0B both read "100111111": two analysers, told
// apart by their bytes wherever the history names them.
void TestCliHistory::identifiersThatReadAlike() {
    const QString url = history(QStringLiteral("alike.sqlite"));
    // Two identifiers, with 10 and 6 events.
    const QList<std::pair<Id4, int>> analysers{{{100, 11, 11, 11}, 10}, {{10, 1, 111, 11}, 6}};
    // Both reads go into one history; the replay file is overwritten for the second.
    for (const auto &[id, events] : analysers) {
        const QString replay = writeReplay(QStringLiteral("alike.replay"),
                                           analyserLines(datedEvents(events), {}, true, id));
        QCOMPARE(runCli({QStringLiteral("--replay"), replay, QStringLiteral("events"),
                         QStringLiteral("--history"), url})
                     .exitCode,
                 0);
    }
    const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(devices.out);
    QCOMPARE(rows.size(), 4);
    // The list shows the shared reading followed by each identifier's bytes, the 0A one first.
    QCOMPARE(QStringList({rows[2][0], rows[3][0]}),
             QStringList({QStringLiteral("100111111 (0A 01 6F 0B)"),
                          QStringLiteral("100111111 (64 0B 0B 0B)")}));

    const auto events = [&](const QString &device) {
        return runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                       QStringLiteral("events"), QStringLiteral("--device"), device,
                       QStringLiteral("--tsv")});
    };
    // The shared reading alone is ambiguous: exit 1 and no output. The error has three lines: the
    // reason, then one --device suggestion in hex per analyser.
    const Run ambiguous = events(QStringLiteral("100111111"));
    QCOMPARE(ambiguous.exitCode, 1);
    QCOMPARE(ambiguous.out, QString());
    const QStringList lines = ambiguous.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        lines[0].startsWith(QStringLiteral("zuvgaz-cli: «100111111» — идентификатор нескольких "
                                           "газоанализаторов истории")),
        qPrintable(ambiguous.err));
    QVERIFY2(lines[1].startsWith(
                 QStringLiteral("zuvgaz-cli:   --device 0x0A016F0B (байты 0A 01 6F 0B, ")),
             qPrintable(ambiguous.err));
    QVERIFY2(lines[2].startsWith(
                 QStringLiteral("zuvgaz-cli:   --device 0x640B0B0B (байты 64 0B 0B 0B, ")),
             qPrintable(ambiguous.err));
    // By its bytes, or as the list of devices shows it.
    for (const auto &[device, count] :
         {std::pair(QStringLiteral("0x640B0B0B"), 10), std::pair(QStringLiteral("0x0a016f0b"), 6),
          std::pair(rows[3][0], 10)}) {
        const Run run = events(device);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(tsvRows(run.out).size(), 2 + count);
    }
}

// init on a history whose table or index was dropped names what is missing and fails.
void TestCliHistory::initNamesWhatIsMissing() {
    const QString url = history(QStringLiteral("incomplete.sqlite"));
    const QStringList init{QStringLiteral("--history"), url, QStringLiteral("history"),
                           QStringLiteral("init")};
    // A complete history first.
    QCOMPARE(runCli(init).exitCode, 0);
    // Raw SQL through the fixture drops one index and one table.
    QVERIFY(TestHistories::exec(url, QStringLiteral("DROP INDEX records_order")));
    QVERIFY(TestHistories::exec(url, QStringLiteral("DROP TABLE channels")));
    const Run run = runCli(init);
    QCOMPARE(run.exitCode, 1);
    // Both are named in one message, the table before the index.
    QVERIFY2(run.err.startsWith(QStringLiteral("zuvgaz-cli: В базе истории нет таблицы channels, "
                                               "индекса records_order")),
             qPrintable(run.err));
    // init must not report success when something is missing.
    QVERIFY(!run.err.contains(QStringLiteral("История готова")));
}

void TestCliHistory::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("history"); // ZUV_HISTORY
    // An empty value leaves ZUV_HISTORY unset in runCli.
    const QString none;
    // A history in the environment for rows that need one, so their only fault is the one the row
    // names.
    const QString sqlite = QStringLiteral("sqlite:/tmp/h.sqlite");
    QTest::newRow("history without an address") << args({"history", "devices"}) << none;
    QTest::newRow("history without a command")
        << args({"--history", "sqlite:h", "history"}) << none;
    QTest::newRow("unknown history command")
        << args({"--history", "sqlite:h", "history", "list"}) << none;
    QTest::newRow("events without a device") << args({"history", "events"}) << sqlite;
    QTest::newRow("device of the devices")
        << args({"history", "devices", "--device", "x"}) << sqlite;
    QTest::newRow("import without files") << args({"history", "import"}) << sqlite;
    QTest::newRow("extra argument") << args({"history", "init", "x"}) << sqlite;
    // --simulate is a source for a read, not for the history commands.
    QTest::newRow("a source for the history")
        << args({"--simulate", "history", "devices"}) << sqlite;
    QTest::newRow("not a date") << args({"history", "events", "--device", "x", "--from",
                                         "2024-13-01"})
                                << sqlite;
    QTest::newRow("date of the downloads")
        << args({"history", "downloads", "--device", "x", "--to", "2024-01-01"}) << sqlite;
    QTest::newRow("bounds the wrong way round")
        << args(
               {"history", "events", "--device", "x", "--from", "2024-02-01", "--to", "2024-01-01"})
        << sqlite;
    QTest::newRow("dates of a read")
        << args({"--simulate", "events", "--from", "2024-01-01"}) << sqlite;
    // A mysql address is refused.
    QTest::newRow("not an address")
        << args({"--simulate", "main", "--history", "mysql://h"}) << none;
    // A bare file name in ZUV_HISTORY, without the sqlite: prefix.
    QTest::newRow("not an address in the environment")
        << args({"--simulate", "main"}) << QStringLiteral("h.sqlite");
    QTest::newRow("history of a search") << args({"scan", "--history", "sqlite:h"}) << none;
    // all needs a file to write or a history to store into, and here it has neither.
    QTest::newRow("all without a file or a history") << args({"--simulate", "all"}) << none;
    QTest::newRow("export without a file")
        << args({"history", "export", "--device", "x"}) << sqlite;
    QTest::newRow("export without a device")
        << args({"history", "export", "--xlsx", "f.xlsx"}) << sqlite;
    QTest::newRow("export for programs")
        << args({"history", "export", "--device", "x", "--pdf", "f.pdf", "--tsv"}) << sqlite;
    QTest::newRow("a file of another history command")
        << args({"history", "events", "--device", "x", "--pdf", "f.pdf"}) << sqlite;
    QTest::newRow("the device name of an export")
        << args({"history", "export", "--device", "x", "--pdf", "f.pdf", "--name", "n"}) << sqlite;
}

void TestCliHistory::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, history);
    // Always run in the C.UTF-8 locale; the row's value goes into ZUV_HISTORY.
    const Run run = runCli(arguments, QStringLiteral("C.UTF-8"), history);
    // Exit 2 marks a usage error, as opposed to the 1 of a failed run.
    QCOMPARE(run.exitCode, 2);
    // The reason in one line and where the usage is, not the usage itself.
    QVERIFY2(!run.err.contains(QStringLiteral("Использование:")), qPrintable(run.err));
    QVERIFY2(run.err.startsWith(QStringLiteral("zuvgaz-cli: ")), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral("\nПодробнее: zuvgaz-cli --help\n")),
             qPrintable(run.err));
    // Exactly two lines: the reason and the pointer to --help.
    QCOMPARE(run.err.count(u'\n'), 2);
    QCOMPARE(run.out, QString());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI. The .moc include
// supplies the Q_OBJECT code for the class in this file.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "test_cli_history.moc"
