#include "cli_process.h"
#include "history_databases.h"
#include "link/standins/analyser_answers.h"
#include "link/standins/replay_script.h"
#include "link/standins/simulated_analyser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using Run = CliRun;

// Runs zuvgaz-cli in the locale given (LC_ALL), without a history in the environment unless
// one is given.
Run runCli(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"),
           const QString &historyVariable = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("ZUV_HISTORY"));
    if (!historyVariable.isEmpty())
        env.insert(QStringLiteral("ZUV_HISTORY"), historyVariable);
    return runCliProcess(arguments, env, 120000);
}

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
        const int n = first + i;
        const Bcd3 date = i == badDateAt ? Bcd3{0x45, 0x13, 0x24}
                                         : bcdDate(QDate(2024, 3, 1).addDays((n - 1) / 2));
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
        std::vector<MeasurementChannel> channels;
        for (int c = 0; c <= n % 3; ++c)
            channels.push_back({std::uint8_t(19 + c), 1, 2, std::uint16_t(125 + n + c)});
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
    for (std::size_t first = 0;; first += std::size_t(blockSize)) {
        const std::size_t n = std::min(std::size_t(blockSize), records.size() - first);
        const auto block = std::span(records).subspan(first, n);
        QByteArray answer;
        if constexpr (std::is_same_v<Record, EventRecord>)
            answer = eventBlockAnswer(block, 0);
        else
            answer = measurementBlockAnswer(block, 0);
        lines.append(ReplayScript::lineFor(command, answer));
        if (n < std::size_t(blockSize))
            return lines;
    }
}

// A whole analyser as a replay: its main data (unless without), its events and measurements.
QStringList analyserLines(const std::vector<EventRecord> &events,
                          const std::vector<MeasurementRecord> &measurements,
                          bool withMainData = true, Id4 deviceId = {0, 18, 52, 0x56}) {
    SimulatedMainData mainData = SimulatedAnalyser::demoMainData(3);
    mainData.deviceId = deviceId;
    QStringList lines{
        withMainData ? ReplayScript::lineFor(AnalyserCommand::MainData, mainDataAnswer(mainData))
                     : QStringLiteral("JregisterCMD none")};
    lines += blockLines(AnalyserCommand::EventArchive, events, EventsPerBlock);
    lines += blockLines(AnalyserCommand::MeasurementArchive, measurements, MeasurementsPerBlock);
    return lines;
}

QStringList readLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The rows of a TSV table (the "[Name]" line and the header included), each split into cells.
QList<QStringList> tsvRows(const QString &out) {
    QList<QStringList> rows;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'\t'));
    return rows;
}

} // namespace

class TestCliHistory : public QObject {
    Q_OBJECT
private slots:
    void storesOnceAndPrintsAsTheReadingCommands_data();
    void storesOnceAndPrintsAsTheReadingCommands();
    void overlappingDownloadsAddOnlyWhatIsNew();
    void datesSelectRecords_data();
    void datesSelectRecords();
    void importStoresWhatTheReplayStores();
    void importOfAnEventsRecording();
    void mainDataMissingStoresNothing();
    void simulatedAnalyserWithoutAFile();
    void storeThatFailsKeepsTheRead();
    void postgresqlKeepsWhatSqliteKeeps();
    void identifiersThatReadAlike();
    void initNamesWhatIsMissing();
    void usageErrors_data();
    void usageErrors();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString history(const QString &name) const { return QStringLiteral("sqlite:") + path(name); }
    QString writeReplay(const QString &name, const QStringList &lines) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(lines.join(u'\n').toUtf8() + '\n');
        return path(name);
    }
    // The identifier of the only device of a history.
    QString onlyDevice(const QString &url) {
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
        for (QStringList row : tsvRows(devices.out).mid(2)) {
            const QString device = row[0];
            row.removeAt(3); // the last download's time
            texts.append(row.join(u'\t'));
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
            for (QStringList download : tsvRows(downloads.out).mid(1)) {
                download.removeAt(1); // its time
                texts.append(download.join(u'\t'));
            }
        }
        return texts;
    }
    QTemporaryDir m_dir;
    TestHistories m_histories;
};

void TestCliHistory::storesOnceAndPrintsAsTheReadingCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("records");
    QTest::newRow("events, aligned") << "events" << false << "C.UTF-8" << 47;
    QTest::newRow("events, tsv") << "events" << true << "C.UTF-8" << 47;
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
    const QString replay = writeReplay(QStringLiteral("a.replay"),
                                       analyserLines(datedEvents(47), datedMeasurements(25)));
    const QString url = history(QStringLiteral("%1-%2.sqlite").arg(command).arg(tsv));
    QStringList read{QStringLiteral("--replay"), replay, command};
    if (tsv)
        read.append(QStringLiteral("--tsv"));

    const Run plain = runCli(read, locale);
    QCOMPARE(plain.exitCode, 0);
    const Run stored = runCli(read + QStringList{QStringLiteral("--history"), url}, locale);
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));
    QCOMPARE(stored.out, plain.out);
    const QString kind = command == u"events" ? QStringLiteral("событий: %1, измерений: 0")
                                              : QStringLiteral("событий: 0, измерений: %1");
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
    QCOMPARE(rows.size(), 2 + 2);
    QCOMPARE(rows[0], QStringList{QStringLiteral("[HistoryDownloads]")});
    QCOMPARE(rows[2][2], command == u"events" ? QStringLiteral("Архив событий")
                                              : QStringLiteral("Архив измерений"));
    QCOMPARE(rows[2][3], QStringLiteral("Считано полностью"));
}

// A later download overlapping the first adds only its new records, in the analyser's order.
void TestCliHistory::overlappingDownloadsAddOnlyWhatIsNew() {
    const QString url = history(QStringLiteral("overlap.sqlite"));
    const QString first =
        writeReplay(QStringLiteral("first.replay"), analyserLines(datedEvents(30), {}));
    const QString second =
        writeReplay(QStringLiteral("second.replay"), analyserLines(datedEvents(50, 11), {}));
    for (const QString &replay : {first, second}) {
        const Run run = runCli({QStringLiteral("--replay"), replay, QStringLiteral("events"),
                                QStringLiteral("--history"), url});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("сохранено 30 новых записей")),
                 qPrintable(run.err));
    }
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
    QTest::newRow("from") << args({"--from", "2024-03-15"}) << 29 << 12;
    QTest::newRow("to") << args({"--to", "2024-03-03"}) << 1 << 6;
    QTest::newRow("one day") << args({"--from", "2024-03-10", "--to", "2024-03-10"}) << 19 << 2;
    QTest::newRow("the bad date's day")
        << args({"--from", "2024-03-04", "--to", "2024-03-04"}) << 8 << 1;
    QTest::newRow("nothing") << args({"--from", "2025-01-01"}) << 0 << 0;
}

// Bounds select by the record's own date, both inclusive; a record whose date is not a date
// shows only without them.
void TestCliHistory::datesSelectRecords() {
    QFETCH(QStringList, bounds);
    QFETCH(int, firstNumber);
    QFETCH(int, count);
    const QString url = history(QStringLiteral("dates.sqlite"));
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
    QCOMPARE(rows.size(), 2 + count);
    QCOMPARE(rows[0], QStringList{QStringLiteral("[AlarmTable]")});
    if (count > 0)
        QCOMPARE(rows[2][0], QString::number(firstNumber));
}

// history import of a recording stores exactly what --replay of it with `all` stores.
void TestCliHistory::importStoresWhatTheReplayStores() {
    const QString replay = writeReplay(QStringLiteral("import.replay"),
                                       analyserLines(datedEvents(47), datedMeasurements(25)));
    const QString other = writeReplay(
        QStringLiteral("other.replay"),
        analyserLines(datedEvents(5, 100), datedMeasurements(3), true, {0, 18, 52, 0x57}));
    const QString replayed = history(QStringLiteral("replayed.sqlite"));
    const QString imported = history(QStringLiteral("imported.sqlite"));
    for (const QString &file : {replay, other}) {
        const Run run = runCli({QStringLiteral("--replay"), file, QStringLiteral("all"),
                                QStringLiteral("--history"), replayed});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("История: сохранены 72 новые записи")) ||
                     run.err.contains(QStringLiteral("История: сохранено 8 новых записей")),
                 qPrintable(run.err));
    }
    const Run import = runCli({QStringLiteral("--history"), imported, QStringLiteral("history"),
                               QStringLiteral("import"), replay, other});
    QCOMPARE(import.exitCode, 0);
    QCOMPARE(import.out, QString());
    QCOMPARE(import.err.count(QStringLiteral("История: сохран")), 2);

    const QStringList fromReplay = storedText(replayed);
    QCOMPARE(fromReplay.size(), 2 * (1 + 2 + 2));
    QCOMPARE(storedText(imported), fromReplay);
}

// A recording of an events read has no measurement answers: its import, as a replay with
// `all`, ends with the analyser silent, which the history keeps with the events.
void TestCliHistory::importOfAnEventsRecording() {
    const QString url = history(QStringLiteral("events-only.sqlite"));
    const QString recording = path(QStringLiteral("events-only.replay"));
    const Run recorded =
        runCli({QStringLiteral("--replay"),
                writeReplay(QStringLiteral("source.replay"), analyserLines(datedEvents(25), {})),
                QStringLiteral("events"), QStringLiteral("--history"),
                history(QStringLiteral("recorded.sqlite")), QStringLiteral("--record"), recording});
    QCOMPARE(recorded.exitCode, 0);
    QVERIFY(!readLines(recording).filter(QStringLiteral("JregisterCMD")).isEmpty());
    QVERIFY(readLines(recording).filter(QStringLiteral("MdataCMD")).isEmpty());

    const Run import = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                               QStringLiteral("import"), recording});
    QCOMPARE(import.exitCode, 1);
    QVERIFY2(import.err.contains(QStringLiteral("История: сохранено 25 новых записей (событий: "
                                                "25, измерений: 0)")),
             qPrintable(import.err));
    const Run downloads = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                  QStringLiteral("downloads"), QStringLiteral("--device"),
                                  onlyDevice(url), QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(downloads.out);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2][2], QStringLiteral("Все данные"));
    QCOMPARE(rows[2][3], QStringLiteral("Прибор перестал отвечать"));
}

// Without the main data the analyser is not known: the read goes on and prints as without a
// history, nothing is stored, and the run fails.
void TestCliHistory::mainDataMissingStoresNothing() {
    const QString url = history(QStringLiteral("unknown.sqlite"));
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
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, plain.out);
    QVERIFY2(run.err.contains(QStringLiteral("загрузка не сохранена: основные данные прибора не "
                                             "считаны")),
             qPrintable(run.err));
    const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
    QCOMPARE(devices.exitCode, 0);
    QCOMPARE(tsvRows(devices.out).size(), 2);
    // An analyser the history does not hold is told as such by every query of one analyser.
    for (const char *query : {"downloads", "events", "measurements"}) {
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
    const Run run =
        runCli({QStringLiteral("--simulate"), QStringLiteral("--sim-events"), QStringLiteral("30"),
                QStringLiteral("--sim-measurements"), QStringLiteral("15"), QStringLiteral("all"),
                QStringLiteral("--history"), url, QStringLiteral("--tsv")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("сохранено 45 новых записей (событий: 30, измерений: "
                                             "15)")),
             qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("[ArhivData]")));
    const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                QStringLiteral("devices"), QStringLiteral("--tsv")});
    const QList<QStringList> rows = tsvRows(devices.out);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2][2], QStringLiteral("ZUV-SIM-01"));
}

// A history that cannot be reached costs the run its exit status and a line saying why, never
// the read's tables, and never shows the password of its address.
void TestCliHistory::storeThatFailsKeepsTheRead() {
    const QString replay =
        writeReplay(QStringLiteral("fails.replay"), analyserLines(datedEvents(12), {}));
    const QString secret = QStringLiteral("pa55-w0rd");
    const QString pg = QStringLiteral("postgresql://zuv:%1@127.0.0.1:1/zuv").arg(secret);
    // A folder that cannot be made: a file stands in its place.
    QFile blocker(path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unreachable = path(QStringLiteral("blocker/h.sqlite"));
    const QStringList read{QStringLiteral("--replay"), replay, QStringLiteral("events")};
    const Run plain = runCli(read);
    for (const QString &url : {pg, QStringLiteral("sqlite:") + unreachable}) {
        const Run run = runCli(read + QStringList{QStringLiteral("--history"), url});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, plain.out);
        QVERIFY2(run.err.contains(QStringLiteral("История: загрузка не сохранена: ")),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(secret), qPrintable(run.err));

        const Run devices = runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                                    QStringLiteral("devices")});
        QCOMPARE(devices.exitCode, 1);
        QVERIFY(!devices.err.isEmpty());
        QVERIFY2(!devices.err.contains(secret), qPrintable(devices.err));
    }
}

// The same reads stored on a PostgreSQL server and in an SQLite file are the same history; a
// password in the address never shows, also when the server refuses the database.
void TestCliHistory::postgresqlKeepsWhatSqliteKeeps() {
    const QString server = m_histories.newUrl(QStringLiteral("postgresql"));
    QVERIFY(!server.isEmpty());
    const QString file = history(QStringLiteral("beside-the-server.sqlite"));
    const QString first = writeReplay(QStringLiteral("pg-first.replay"),
                                      analyserLines(datedEvents(47), datedMeasurements(25)));
    const QString second =
        writeReplay(QStringLiteral("pg-second.replay"),
                    analyserLines(datedEvents(30, 40), datedMeasurements(12, 20)));
    for (const QString &url : {server, file}) {
        for (const QString &replay : {first, second, first}) {
            const Run run = runCli({QStringLiteral("--replay"), replay, QStringLiteral("all"),
                                    QStringLiteral("--history"), url});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
    }
    const QStringList kept = storedText(file);
    QCOMPARE(kept.size(),
             1 + 2 + 1 + 3); // the device, its records, the downloads with their header
    QCOMPARE(storedText(server), kept);

    const QString secret = QStringLiteral("s3cr3t-pw");
    const QString refused = QStringLiteral("postgresql://postgres:%1@/no_such_database?host=%2")
                                .arg(secret, qEnvironmentVariable("ZUV_TEST_PG_DIR"));
    const Run run = runCli({QStringLiteral("--replay"), first, QStringLiteral("events"),
                            QStringLiteral("--history"), refused, QStringLiteral("--log")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("История: загрузка не сохранена")),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(secret) && !run.out.contains(secret), qPrintable(run.err));
}

// The identifiers' bytes 64 0B 0B 0B and 0A 01 6F 0B both read "100111111": two analysers, told
// apart by their bytes wherever the history names them.
void TestCliHistory::identifiersThatReadAlike() {
    const QString url = history(QStringLiteral("alike.sqlite"));
    const QList<std::pair<Id4, int>> analysers{{{100, 11, 11, 11}, 10}, {{10, 1, 111, 11}, 6}};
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
    QCOMPARE(QStringList({rows[2][0], rows[3][0]}),
             QStringList({QStringLiteral("100111111 (0A 01 6F 0B)"),
                          QStringLiteral("100111111 (64 0B 0B 0B)")}));

    const auto events = [&](const QString &device) {
        return runCli({QStringLiteral("--history"), url, QStringLiteral("history"),
                       QStringLiteral("events"), QStringLiteral("--device"), device,
                       QStringLiteral("--tsv")});
    };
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
    QCOMPARE(runCli(init).exitCode, 0);
    QVERIFY(TestHistories::exec(url, QStringLiteral("DROP INDEX records_order")));
    QVERIFY(TestHistories::exec(url, QStringLiteral("DROP TABLE channels")));
    const Run run = runCli(init);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("zuvgaz-cli: В базе истории нет таблицы channels, "
                                               "индекса records_order")),
             qPrintable(run.err));
    QVERIFY(!run.err.contains(QStringLiteral("История готова")));
}

void TestCliHistory::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("history"); // ZUV_HISTORY
    const QString none;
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
    QTest::newRow("not an address")
        << args({"--simulate", "main", "--history", "mysql://h"}) << none;
    QTest::newRow("not an address in the environment")
        << args({"--simulate", "main"}) << QStringLiteral("h.sqlite");
    QTest::newRow("history of a search") << args({"scan", "--history", "sqlite:h"}) << none;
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
    const Run run = runCli(arguments, QStringLiteral("C.UTF-8"), history);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Использование:")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(TestCliHistory)
#include "test_cli_history.moc"
