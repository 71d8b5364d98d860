#include "cli_process.h"
#include "link/standins/analyser_answers.h"
#include "link/standins/replay_script.h"
#include "program_output.h"
#include "workbook_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using Run = CliRun;

// Runs zuvgaz-cli with the arguments in the given locale (LC_ALL).
Run runCli(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.remove(QStringLiteral("LANGUAGE"));
    return runCliProcess(arguments, env, 60000);
}

QString dataFile(const QString &name) {
    return QStringLiteral(ZUV_TEST_DATA "/") + name;
}

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::vector<EventRecord> events(int count) {
    std::vector<EventRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records[size_t(i)] = {std::uint16_t(i + 1), 2, 19, {0x15, 0x03, 0x24}, {0x09, 0x05, 0x00}};
    return records;
}

std::vector<MeasurementRecord> measurements(int count) {
    std::vector<MeasurementRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records[size_t(i)] = {std::uint16_t(i + 1), {{19, 1, 1, 125}}, {0x15, 0x03, 0x24}, {}};
    return records;
}

// The replay lines of a whole archive read of `count` records, in blocks as the analyser
// sends them: full blocks, then the block with the rest (possibly none).
QStringList archiveLines(bool eventArchive, int count) {
    const int blockSize = eventArchive ? EventsPerBlock : MeasurementsPerBlock;
    const auto all = events(count);
    const auto allMeasurements = measurements(count);
    QStringList lines;
    for (int first = 0;; first += blockSize) {
        const int n = std::min(blockSize, count - first);
        const QByteArray answer =
            eventArchive ? eventBlockAnswer(std::span(all).subspan(size_t(first), size_t(n)), 0)
                         : measurementBlockAnswer(
                               std::span(allMeasurements).subspan(size_t(first), size_t(n)), 0);
        lines.append(ReplayScript::lineFor(eventArchive ? AnalyserCommand::EventArchive
                                                        : AnalyserCommand::MeasurementArchive,
                                           answer));
        if (n < blockSize)
            return lines;
    }
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void printsTheTables_data();
    void printsTheTables();
    void requestsPerArchiveSize_data();
    void requestsPerArchiveSize();
    void blockThatNeverComes();
    void blockWithLostBytes();
    void mainDataWithoutAnswer();
    void malformedReplay();
    void csvFileThatCannotBeCreated();
    void simulatedAnalyser();
    void help();
    void readAllIntoAWorkbook();
    void recordingReplaysToTheSameOutput();
    void readAllIntoAReport();
    void usageErrors_data();
    void usageErrors();

private:
    QString writeReplay(const QString &name, const QStringList &lines) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(lines.join(u'\n').toUtf8() + '\n');
        return path;
    }
    QTemporaryDir m_dir;
};

void TestCli::printsTheTables_data() {
    QTest::addColumn<QString>("replay");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QString ru = QStringLiteral("ru_RU.UTF-8");
    const QString c = QStringLiteral("C.UTF-8");
    QTest::newRow("main, comma") << "cli_main.replay"
                                 << "main" << false << ru << "cli_main.ru.txt";
    QTest::newRow("main, full stop, tsv") << "cli_main.replay"
                                          << "main" << true << c << "cli_main.c.tsv";
    QTest::newRow("events, comma") << "cli_events.replay"
                                   << "events" << false << ru << "cli_events.ru.txt";
    QTest::newRow("measurements, comma, tsv")
        << "cli_measurements.replay"
        << "measurements" << true << ru << "cli_measurements.ru.tsv";
    QTest::newRow("measurements, full stop")
        << "cli_measurements.replay"
        << "measurements" << false << c << "cli_measurements.c.txt";
}

void TestCli::printsTheTables() {
    QFETCH(QString, replay);
    QFETCH(QString, command);
    QFETCH(bool, tsv);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QStringList arguments{QStringLiteral("--replay"), dataFile(replay), command};
    if (tsv)
        arguments.append(QStringLiteral("--tsv"));
    const Run run = runCli(arguments, locale);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, readText(dataFile(expected)));
}

void TestCli::requestsPerArchiveSize_data() {
    QTest::addColumn<bool>("eventArchive");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("requests");
    // A full last block costs one more request, answered with no records.
    QTest::newRow("0 events") << true << 0 << 1;
    QTest::newRow("19 events") << true << 19 << 1;
    QTest::newRow("20 events") << true << 20 << 2;
    QTest::newRow("40 events") << true << 40 << 3;
    QTest::newRow("47 events") << true << 47 << 3;
    QTest::newRow("0 measurements") << false << 0 << 1;
    QTest::newRow("9 measurements") << false << 9 << 1;
    QTest::newRow("10 measurements") << false << 10 << 2;
}

void TestCli::requestsPerArchiveSize() {
    QFETCH(bool, eventArchive);
    QFETCH(int, records);
    QFETCH(int, requests);
    const QString replay =
        writeReplay(QStringLiteral("archive.replay"), archiveLines(eventArchive, records));
    const QString csv = m_dir.filePath(QStringLiteral("archive.csv"));
    const Run run =
        runCli({QStringLiteral("--replay"), replay,
                eventArchive ? QStringLiteral("events") : QStringLiteral("measurements"),
                QStringLiteral("--csv"), csv, QStringLiteral("--tsv"), QStringLiteral("--log")});
    QCOMPARE(run.exitCode, 0);
    const QStringList log = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(log.filter(QStringLiteral(" - Write ")).size(), requests);
    QCOMPARE(log.first(), QStringLiteral("Создан файл - ") + csv);
    QVERIFY(log.filter(QStringLiteral("предупреждение")).isEmpty());
    // "[Name]", the header row, one row per record.
    QCOMPARE(run.out.count(u'\n'), 2 + records);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 2 + records);
}

void TestCli::blockThatNeverComes() {
    QStringList lines = archiveLines(true, 20).mid(0, 1);
    lines.append(QStringLiteral("KrecordCMD none"));
    const Run run =
        runCli({QStringLiteral("--replay"), writeReplay(QStringLiteral("silent.replay"), lines),
                QStringLiteral("events"), QStringLiteral("--tsv")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("перестал отвечать после 20 записей")),
             qPrintable(run.err));
    QCOMPARE(run.out.count(u'\n'), 2 + 20);
}

void TestCli::blockWithLostBytes() {
    // A block announcing 20 records of which the last five never arrived, then the rest.
    const QByteArray cut = eventBlockAnswer(events(20), 0).left(8 + 15 * 10);
    const QStringList lines{ReplayScript::lineFor(AnalyserCommand::EventArchive, cut),
                            archiveLines(true, 3).first()};
    const Run run =
        runCli({QStringLiteral("--replay"), writeReplay(QStringLiteral("cut.replay"), lines),
                QStringLiteral("events"), QStringLiteral("--tsv")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("не полностью")) &&
                 run.err.contains(QStringLiteral("15)")),
             qPrintable(run.err));
    QCOMPARE(run.out.count(u'\n'), 2 + 15 + 3);
}

void TestCli::mainDataWithoutAnswer() {
    // No answer at all, and an answer of nothing but an error-status notification.
    for (const QString &line :
         {QStringLiteral("JregisterCMD none"), QStringLiteral("JregisterCMD !")}) {
        const Run run =
            runCli({QStringLiteral("--replay"), writeReplay(QStringLiteral("none.replay"), {line}),
                    QStringLiteral("main")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("не ответил")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }
}

void TestCli::malformedReplay() {
    const QString replay =
        writeReplay(QStringLiteral("bad.replay"),
                    {QStringLiteral("# fine"), QStringLiteral("JregisterCMD 03 00"),
                     QStringLiteral("KrecordCMD 03 0G")});
    const Run run = runCli({QStringLiteral("--replay"), replay, QStringLiteral("events")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Строка 3")), qPrintable(run.err));
    QVERIFY2(run.err.contains(replay), qPrintable(run.err));
    QCOMPARE(run.out, QString());

    const Run missing = runCli(
        {QStringLiteral("--replay"), m_dir.filePath(QStringLiteral("no")), QStringLiteral("main")});
    QCOMPARE(missing.exitCode, 1);
}

void TestCli::csvFileThatCannotBeCreated() {
    const QString csv = m_dir.filePath(QStringLiteral("missing/e.csv"));
    const Run run =
        runCli({QStringLiteral("--replay"), dataFile(QStringLiteral("cli_events.replay")),
                QStringLiteral("events"), QStringLiteral("--csv"), csv});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(csv) && run.err.contains(QStringLiteral("No such file")),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void TestCli::simulatedAnalyser() {
    // Real time: one archive block of 12 records and the one with the rest, well under a second.
    const Run run =
        runCli({QStringLiteral("--simulate"), QStringLiteral("--sim-measurements"),
                QStringLiteral("12"), QStringLiteral("--sim-channels"), QStringLiteral("2"),
                QStringLiteral("measurements"), QStringLiteral("--tsv")});
    QCOMPARE(run.exitCode, 0);
    const QStringList rows = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 2 + 12);
    QCOMPARE(rows[0], QStringLiteral("[ArhivData]"));
    QCOMPARE(rows[13].split(u'\t').value(3), QStringLiteral("2"));
}

void TestCli::help() {
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run run = runCli({option});
        QCOMPARE(run.exitCode, 0);
        for (const char *word :
             {"main", "events", "measurements", "--simulate", "--replay", "--csv", "--tsv", "--log",
              "--sim-events", "--sim-measurements", "--sim-channels", "Код завершения", "Примеры"})
            QVERIFY2(run.out.contains(QString::fromUtf8(word)), word);
    }
}

void TestCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no source") << QStringList{"main"};
    QTest::newRow("two sources") << QStringList{"--simulate", "--replay", "x", "main"};
    QTest::newRow("no command") << QStringList{"--simulate"};
    QTest::newRow("unknown command") << QStringList{"--simulate", "scan-all"};
    QTest::newRow("two commands") << QStringList{"--simulate", "main", "events"};
    QTest::newRow("unknown option") << QStringList{"--simulate", "main", "--xlsx"};
    QTest::newRow("replay without file") << QStringList{"main", "--replay"};
    QTest::newRow("csv of the main data") << QStringList{"--simulate", "main", "--csv", "x.csv"};
    QTest::newRow("simulator size for a replay")
        << QStringList{"--replay", "x", "--sim-events", "5", "events"};
    QTest::newRow("size not a number") << QStringList{"--simulate", "--sim-events", "5k", "events"};
    QTest::newRow("size too large") << QStringList{"--simulate", "--sim-events", "65536", "events"};
    QTest::newRow("six channels") << QStringList{"--simulate", "--sim-channels", "6", "main"};
    QTest::newRow("all without a file") << QStringList{"--simulate", "all"};
    QTest::newRow("all with two files")
        << QStringList{"--simulate", "all", "--xlsx", "a", "--pdf", "b"};
    QTest::newRow("workbook of the main data") << QStringList{"--simulate", "main", "--xlsx", "a"};
    QTest::newRow("operator of an archive") << QStringList{"--simulate", "events", "--fio", "A"};
    QTest::newRow("recording a search") << QStringList{"scan", "--record", "x.replay"};
}

void TestCli::usageErrors() {
    QFETCH(QStringList, arguments);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Использование:")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

// The three replays of tests/data as one: main data, then the event and measurement blocks.
QString allDataReplay(const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("all.replay"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const char *name : {"cli_main.replay", "cli_events.replay", "cli_measurements.replay"}) {
        QFile part(dataFile(QString::fromLatin1(name)));
        if (part.open(QIODevice::ReadOnly))
            file.write(part.readAll());
    }
    return path;
}

// The same sequence as the desktop program's, its pauses on virtual time; the workbook is
// saved under the target name, and the four tables are printed.
void TestCli::readAllIntoAWorkbook() {
    QTemporaryDir dir;
    const Run run = runCli({"--replay", allDataReplay(dir), "all", "--xlsx",
                            dir.filePath(QStringLiteral("all")), "--tsv", "--log"});
    QCOMPARE(run.exitCode, 0);
    for (const char *table : {"[OsnPribor]", "[OsnData]", "[AlarmTable]", "[ArhivData]"})
        QVERIFY2(run.out.contains(QString::fromLatin1(table)), table);
    QCOMPARE(run.out.count(u'\n'), 5 + 1 + 12 + 1 + 1 + 38 + 1 + 1 + 18 + 1);
    QVERIFY2(run.err.contains(QStringLiteral("Операция Button5Click завершена.")),
             qPrintable(run.err));
    const Workbook book = readWorkbook(dir.filePath(QStringLiteral("all.xlsx")));
    QCOMPARE(book.sheets,
             (QStringList{QStringLiteral("Основные данные"), QStringLiteral("Архив событий"),
                          QStringLiteral("Архив измерений")}));
    QVERIFY(book.cells.contains(
        cellLine(QStringLiteral("Архив событий"), 39, 1, "s", false, QStringLiteral("38"))));
}

void TestCli::readAllIntoAReport() {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report.xlsx"));
    const Run run = runCli({"--replay", allDataReplay(dir), "all", "--pdf", report, "--fio",
                            "Петров П.П.", "--name", "ZUV-0815"});
    QCOMPARE(run.exitCode, 0);
    const QString page =
        programOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-l"), QStringLiteral("1"), report, QStringLiteral("-")});
    QVERIFY2(page.contains(QStringLiteral("Отчет по прибору: ZUV-0815")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("ФИО: Петров П.П.")), qPrintable(page));
}

// What --record wrote from the simulated analyser (in real time, answers in 20-byte
// notifications) replays to the same tables and CSV records.
void TestCli::recordingReplaysToTheSameOutput() {
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("run.replay"));
    const Run live = runCli({"--simulate", "--sim-events", "23", "events", "--tsv", "--record",
                             recording, "--csv", dir.filePath(QStringLiteral("live.csv"))});
    QCOMPARE(live.exitCode, 0);
    const Run replayed = runCli({"--replay", recording, "events", "--tsv", "--csv",
                                 dir.filePath(QStringLiteral("replayed.csv"))});
    QCOMPARE(replayed.exitCode, 0);
    QCOMPARE(replayed.out, live.out);
    // The first line of a CSV file holds when it was made.
    const auto records = [&](const QString &name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').mid(1)
                                              : QList<QByteArray>();
    };
    QCOMPARE(records(QStringLiteral("replayed.csv")), records(QStringLiteral("live.csv")));
    QCOMPARE(records(QStringLiteral("live.csv")).size(), 2 + 23);
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
