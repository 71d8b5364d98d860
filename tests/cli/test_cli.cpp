/*
 * Runs zuvgaz-cli as a child process and checks its exit code, standard output, standard error and
 * the files it writes. The analyser's side comes from replay files: recorded ones in the test data
 * folder, or ones built here with ReplayScript::lineFor from the eventBlockAnswer and
 * measurementBlockAnswer encoders. writeReplay puts the built ones in the fixture's temporary
 * folder. runCli fixes the locale and environment so that messages and decimal separators are
 * predictable, and it can run setup code in the child, used here to impose a file size limit or to
 * send standard output to /dev/full. Each data-driven test pairs a _data slot with the slot of the
 * same name, as QTest requires.
 */
#include "cli_process.h"
#include "file_size_limit.h"
#include "link/replay_script.h"
#include "link/standins/analyser_answers.h"
#include "program_output.h"
#include "workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Run = CliRun;

// Runs zuvgaz-cli with the arguments in the given locale (LC_ALL), with the variables given
// added to the environment and childSetup run in its process before it starts.
Run runCli(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"),
           const QList<QPair<QString, QString>> &variables = {},
           const std::function<void()> &childSetup = {}) {
    // Starting from the caller's environment keeps everything else the program may need; only the
    // locale variables are changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides every locale category, so the rows run in ru_RU.UTF-8 get comma decimals
    // and those in C.UTF-8 get full stops.
    env.insert(QStringLiteral("LC_ALL"), locale);
    // Dropped so that only the locale given here, and not a language list left in the caller's
    // environment, can decide the language of the output.
    env.remove(QStringLiteral("LANGUAGE"));
    // Inserted after LC_ALL, so a caller could still override it through these variables.
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    return runCliProcess(arguments, env, 60000, childSetup);
}

QString dataFile(const QString &name) {
    // ZUV_TEST_DATA is joined to the "/" literal at compile time, so the build must define it as a
    // string literal.
    return QStringLiteral(ZUV_TEST_DATA "/") + name;
}

QString readText(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty string, so a comparison against it fails
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of a replay file of tests/data.
QStringList replayLines(const char *name) {
    // Skipping empty parts drops the piece after the final newline, so lists from several files
    // can be added together into one replay with no blank lines between them.
    return readText(dataFile(QString::fromLatin1(name))).split(u'\n', Qt::SkipEmptyParts);
}

std::vector<EventRecord> events(int count) {
    // Every record is alike apart from its first field, numbered from 1, so any count of them can
    // be cut into blocks.
    std::vector<EventRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records[size_t(i)] = {std::uint16_t(i + 1), 2, 19, {0x15, 0x03, 0x24}, {0x09, 0x05, 0x00}};
    return records;
}

std::vector<MeasurementRecord> measurements(int count) {
    // Each record gets one inner entry and an empty last member; only the first field varies.
    std::vector<MeasurementRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records[size_t(i)] = {std::uint16_t(i + 1), {{19, 1, 1, 125}}, {0x15, 0x03, 0x24}, {}};
    return records;
}

// The replay lines of a whole archive read of `count` records, in blocks as the analyser
// sends them: full blocks, then the block with the rest (possibly none).
QStringList archiveLines(bool eventArchive, int count) {
    // Both record lists are built whichever archive is wanted, and only one is read. With 20 per
    // block, 47 events come out as blocks of 20, 20 and 7.
    const int blockSize = eventArchive ? EventsPerBlock : MeasurementsPerBlock;
    const auto all = events(count);
    const auto allMeasurements = measurements(count);
    QStringList lines;
    // The loop ends only after a block shorter than blockSize, so a whole multiple gets an extra
    // empty block: 40 events give 20, 20 and 0, three lines, as the "40 events" row expects; 0
    // records give one empty block.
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
    void helpExitCodesFilled();
    void version();
    void libraryMessagesOnlyWithLog();
    void readAllIntoAWorkbook();
    void readAllWithGaps_data();
    void readAllWithGaps();
    void workbookInAFolderNamedLikeOne();
    void recordingReplaysToTheSameOutput();
    void fastReadGivesTheSameOutput_data();
    void fastReadGivesTheSameOutput();
    void readAllIntoAReport();
    void exportCutByAFileSizeLimit_data();
    void exportCutByAFileSizeLimit();
    void usageErrors_data();
    void usageErrors();
    void tablesThatDoNotReachTheirFile();

private:
    // Joins the lines with a newline after the last one too. On failure to open, an empty path
    // comes back and ends up as the --replay argument.
    QString writeReplay(const QString &name, const QStringList &lines) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(lines.join(u'\n').toUtf8() + '\n');
        return path;
    }
    // One folder for the whole fixture: every slot writes into it, and a file of the same name is
    // overwritten by a later test.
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
    // Each row pairs a recorded replay with the exact output file it must produce in that locale,
    // with or without --tsv.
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
    // Nothing may reach standard error, and the output must match the expected file character for
    // character.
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
    // With --log the log goes to standard error; each line containing " - Write " is taken as one
    // request sent.
    const QStringList log = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(log.filter(QStringLiteral(" - Write ")).size(), requests);
    // The first log line announces the CSV file that was created.
    QCOMPARE(log.first(), QStringLiteral("Создан файл - ") + csv);
    // A complete read, however many blocks, logs no warning.
    QVERIFY(log.filter(QStringLiteral("предупреждение")).isEmpty());
    // "[Name]", the header row, one row per record.
    QCOMPARE(run.out.count(u'\n'), 2 + records);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // CSV lines end in CRLF, and the file holds as many of them as there are printed lines.
    QCOMPARE(file.readAll().count("\r\n"), 2 + records);
}

// An archive the analyser stopped answering in the middle of: what was read is printed and kept
// in the CSV file, and the run fails, for the archive holds more.
void TestCli::blockThatNeverComes() {
    // Only the first full block of 20 events is kept, and the request that follows is answered
    // with nothing.
    QStringList lines = archiveLines(true, 20).mid(0, 1);
    lines.append(QStringLiteral("KrecordCMD none"));
    const QString csv = m_dir.filePath(QStringLiteral("silent.csv"));
    const Run run =
        runCli({QStringLiteral("--replay"), writeReplay(QStringLiteral("silent.replay"), lines),
                QStringLiteral("events"), QStringLiteral("--tsv"), QStringLiteral("--csv"), csv});
    // Exit code 1 although all 20 records were printed and written.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("перестал отвечать после 20 записей")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("архив считан не полностью (считано записей: 20)")),
             qPrintable(run.err));
    QCOMPARE(run.out.count(u'\n'), 2 + 20);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 2 + 20);
}

// A block with records lost on the way: the rest is printed and kept, and the run fails.
void TestCli::blockWithLostBytes() {
    // A block announcing 20 records of which the last five never arrived, then the rest.
    const QByteArray cut = eventBlockAnswer(events(20), 0).left(8 + 15 * 10);
    // The next block holds 3 events, fewer than a full block, so the read ends after it with 15 +
    // 3 = 18 records.
    const QStringList lines{ReplayScript::lineFor(AnalyserCommand::EventArchive, cut),
                            archiveLines(true, 3).first()};
    const QString csv = m_dir.filePath(QStringLiteral("cut.csv"));
    const Run run =
        runCli({QStringLiteral("--replay"), writeReplay(QStringLiteral("cut.replay"), lines),
                QStringLiteral("events"), QStringLiteral("--tsv"), QStringLiteral("--csv"), csv});
    QCOMPARE(run.exitCode, 1);
    // The first message tells of the lost records and names 15; the second sums up the whole read.
    QVERIFY2(run.err.contains(QStringLiteral("не полностью")) &&
                 run.err.contains(QStringLiteral("15)")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("архив считан не полностью (считано записей: 18)")),
             qPrintable(run.err));
    QCOMPARE(run.out.count(u'\n'), 2 + 15 + 3);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 2 + 15 + 3);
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

    // A replay file that does not exist is a failed run, exit code 1, not a usage error.
    const Run missing = runCli(
        {QStringLiteral("--replay"), m_dir.filePath(QStringLiteral("no")), QStringLiteral("main")});
    QCOMPARE(missing.exitCode, 1);
}

void TestCli::csvFileThatCannotBeCreated() {
    // The folder "missing" does not exist, so the CSV file cannot be created; the error names the
    // path and the system's reason, and no table is printed.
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
    // The table name line, the header row and 12 records.
    QCOMPARE(rows.size(), 2 + 12);
    QCOMPARE(rows[0], QStringLiteral("[ArhivData]"));
    // The fourth field of the last record matches --sim-channels 2; value gives an empty string
    // for a short row, so the comparison fails instead of reading past the end.
    QCOMPARE(rows[13].split(u'\t').value(3), QStringLiteral("2"));
}

void TestCli::help() {
    // Both spellings must give the same help.
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run run = runCli({option});
        QCOMPARE(run.exitCode, 0);
        // Each command, option and section the help must mention; a missing one is reported by
        // name.
        for (const char *word : {"main",
                                 "events",
                                 "measurements",
                                 "--simulate",
                                 "--replay",
                                 "--csv",
                                 "--tsv",
                                 "--log",
                                 "--sim-events",
                                 "--sim-measurements",
                                 "--sim-channels",
                                 "--fast",
                                 "--fast-settle",
                                 "--sim-interval",
                                 "--sim-per-interval",
                                 "--sim-payload",
                                 "--sim-answer-ms",
                                 "--version",
                                 "Код завершения",
                                 "Примеры",
                                 "--history",
                                 "ZUV_HISTORY",
                                 "history import",
                                 "--from"})
            QVERIFY2(run.out.contains(QString::fromUtf8(word)), word);
        // The help is put together from the option table: every line stays as written.
        QCOMPARE(run.out, readText(dataFile(QStringLiteral("cli_help.ru.txt"))));
    }
}

// Each paragraph on the exit codes is filled to the width of a terminal: no line ends while the
// next word would still have fitted on it.
void TestCli::helpExitCodesFilled() {
    constexpr int width = 79;
    // Width 79: no help line may be longer.
    const QString help = runCli({QStringLiteral("--help")}).out;
    const qsizetype from = help.indexOf(QStringLiteral("Код завершения:"));
    // The section on exit codes runs up to the first blank line after its heading.
    const qsizetype to = help.indexOf(QStringLiteral("\n\n"), from);
    QVERIFY(from >= 0 && to > from);
    // The heading itself is left out; a paragraph's continuation lines begin with five spaces.
    const QStringList lines = help.mid(from, to - from).split(u'\n').mid(1);
    QVERIFY(lines.size() >= 3);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines[i].size() <= width, qPrintable(lines[i]));
        const bool continued =
            i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("     "));
        if (!continued)
            continue;
        const QString nextWord = lines[i + 1].trimmed().section(u' ', 0, 0);
        // A line of 70 characters followed by a word of 8 gives 70 + 1 + 8 = 79, not over 79, so
        // the word would have fitted and the check fails.
        QVERIFY2(lines[i].size() + 1 + nextWord.size() > width,
                 qPrintable(lines[i] + QStringLiteral(" | ") + nextWord));
    }
}

// The version is the project's, as CMake was given it.
void TestCli::version() {
    const Run run = runCli({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    // ZUV_VERSION is joined to the literals at compile time, so the build must define it as a
    // string literal.
    QCOMPARE(run.out, QStringLiteral("zuvgaz-cli, версия " ZUV_VERSION "\n"));
    QCOMPARE(run.err, QString());
}

// Without a Bluetooth service Qt writes its own English lines; only --log lets them through.
void TestCli::libraryMessagesOnlyWithLog() {
    // Points the system bus at a socket that does not exist, so no Bluetooth service can be
    // reached.
    const QList<QPair<QString, QString>> noBluez{
        {QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent")}};
    // A search over the simulated analyser never touches the radio: one name printed, nothing on
    // standard error.
    const Run simulated = runCli({QStringLiteral("--simulate"), QStringLiteral("scan")},
                                 QStringLiteral("C.UTF-8"), noBluez);
    QCOMPARE(simulated.exitCode, 0);
    QCOMPARE(simulated.out, QStringLiteral("ZUV-SIM-01\n"));
    QCOMPARE(simulated.err, QString());

    // A real search fails, and every line on standard error must carry the program's own prefix,
    // so nothing of Qt's gets through.
    const Run radio = runCli({QStringLiteral("scan")}, QStringLiteral("C.UTF-8"), noBluez);
    QCOMPARE(radio.exitCode, 1);
    const QStringList lines = radio.err.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("zuvgaz-cli: ")), qPrintable(radio.err));

    // With --log, lines of Qt's own logging categories come through.
    const Run logged = runCli({QStringLiteral("scan"), QStringLiteral("--log")},
                              QStringLiteral("C.UTF-8"), noBluez);
    QVERIFY2(logged.err.contains(QStringLiteral("qt.bluetooth")), qPrintable(logged.err));
}

void TestCli::exportCutByAFileSizeLimit_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("told");
    // The workbook would fit within its limit, the temporary files it is made of would not.
    QTest::newRow("workbook") << "--xlsx"
                              << "limited.xlsx" << 100 * 1024
                              << "Произошла ошибка при экспорте в Excel: ";
    // The report limit is 16 KB, below the size of the PDF itself, as the check after the first
    // run confirms.
    QTest::newRow("report") << "--pdf"
                            << "limited.pdf" << 16 * 1024
                            << "Произошла ошибка при экспорте в PDF: ";
}

// Run under a file size limit with SIGXFSZ ignored (by a service manager, say), the export
// fails in words and the run with it, and the file written before stays as it was.
void TestCli::exportCutByAFileSizeLimit() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(int, limit);
    QFETCH(QString, told);
    // A folder of its own, so the listing at the end can hold only the exported file.
    QTemporaryDir dir;
    // 1,000 events make a sheet of some 300 KB that packs into a few tens of KB.
    const QString replay = writeReplay(QStringLiteral("limit.replay"),
                                       replayLines("cli_main.replay") + archiveLines(true, 1000) +
                                           archiveLines(false, 300));
    const QString path = dir.filePath(file);
    const QStringList arguments{"--replay", replay, "all", format, path};
    // The first run has no limit and writes the file kept for comparison.
    QCOMPARE(runCli(arguments).exitCode, 0);
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    const QByteArray written = previous.readAll();
    previous.close();
    // The workbook must fit within its limit and the PDF must not, the condition each row is built
    // on.
    QCOMPARE(written.size() < limit, format == u"--xlsx");

    // fileSizeLimitInChild(limit) runs in the child before the program starts.
    const Run run = runCli(arguments, QStringLiteral("C.UTF-8"), {}, fileSizeLimitInChild(limit));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("zuvgaz-cli: ") + told) &&
                 run.err.contains(QStringLiteral("File too large")),
             qPrintable(run.err));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    // The earlier file must be byte for byte as it was.
    QCOMPARE(previous.readAll(), written);
    // Hidden files are listed too, so a partly written temporary file left beside the export would
    // be caught.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

void TestCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // what the error says, when it matters
    // An empty message means only the general form is checked, since every string starts with an
    // empty one.
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("no source") << QStringList{"main"} << QString();
    QTest::newRow("two sources") << QStringList{"--simulate", "--replay", "x", "main"} << QString();
    QTest::newRow("no command") << QStringList{"--simulate"} << QString();
    QTest::newRow("unknown command") << QStringList{"--simulate", "scan-all"} << QString();
    QTest::newRow("two commands") << QStringList{"--simulate", "main", "events"} << QString();
    QTest::newRow("unknown option") << QStringList{"--simulate", "main", "--xlsx"} << QString();
    QTest::newRow("replay without file") << QStringList{"main", "--replay"} << QString();
    QTest::newRow("csv of the main data")
        << QStringList{"--simulate", "main", "--csv", "x.csv"} << QString();
    QTest::newRow("simulator size for a replay")
        << QStringList{"--replay", "x", "--sim-events", "5", "events"} << QString();
    QTest::newRow("size not a number")
        << QStringList{"--simulate", "--sim-events", "5k", "events"} << QString();
    QTest::newRow("size too large")
        << QStringList{"--simulate", "--sim-events", "65536", "events"} << QString();
    QTest::newRow("six channels") << QStringList{"--simulate", "--sim-channels", "6", "main"}
                                  << QString();
    QTest::newRow("all without a file") << QStringList{"--simulate", "all"} << QString();
    QTest::newRow("all with two files")
        << QStringList{"--simulate", "all", "--xlsx", "a", "--pdf", "b"} << QString();
    QTest::newRow("workbook of the main data")
        << QStringList{"--simulate", "main", "--xlsx", "a"} << QString();
    QTest::newRow("operator of an archive")
        << QStringList{"--simulate", "events", "--fio", "A"} << QString();
    QTest::newRow("recording a search") << QStringList{"scan", "--record", "x.replay"} << QString();
    QTest::newRow("fast search") << QStringList{"scan", "--fast"} << QString();
    QTest::newRow("settle time too long")
        << QStringList{"--simulate", "events", "--fast", "--fast-settle", "301"} << QString();
    QTest::newRow("interval too short")
        << QStringList{"--simulate", "--sim-interval", "7.4", "events"} << QString();
    QTest::newRow("interval too long")
        << QStringList{"--simulate", "--sim-interval", "50.001", "events"} << QString();
    QTest::newRow("payload no link has")
        << QStringList{"--simulate", "--sim-payload", "100", "events"} << QString();
    QTest::newRow("no notification per interval")
        << QStringList{"--simulate", "--sim-per-interval", "0", "events"} << QString();
    QTest::newRow("link timing for a replay")
        << QStringList{"--replay", "x", "--sim-answer-ms", "5", "events"} << QString();
    // An option where a value belongs leaves the value out: no one named "--pdf".
    QTest::newRow("text followed by an option")
        << QStringList{"--simulate", "all", "--fio", "--pdf", "r.pdf"}
        << QStringLiteral("zuvgaz-cli: после --fio нужен текст\n");
    QTest::newRow("file followed by an option")
        << QStringList{"--simulate", "all", "--xlsx", "--tsv"}
        << QStringLiteral("zuvgaz-cli: после --xlsx нужно имя файла\n");
    QTest::newRow("source followed by an option")
        << QStringList{"--replay", "--simulate", "main"}
        << QStringLiteral("zuvgaz-cli: после --replay нужно имя файла\n");
}

void TestCli::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runCli(arguments);
    // Exit code 2 marks misuse, apart from 1 for a run that failed.
    QCOMPARE(run.exitCode, 2);
    // One line that says what is wrong, then where the usage is; not the usage itself.
    const QStringList lines = run.err.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("zuvgaz-cli: ")), qPrintable(run.err));
    QCOMPARE(lines[1], QStringLiteral("Подробнее: zuvgaz-cli --help"));
    QCOMPARE(lines[2], QString());
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

// Tables printed into a full disk are a failure in words, not a success.
void TestCli::tablesThatDoNotReachTheirFile() {
    // The setup runs in the child before the program starts: its standard output becomes
    // /dev/full, where every write fails for lack of space.
    const Run run = runCli({"--replay", dataFile(QStringLiteral("cli_main.replay")), "main"},
                           QStringLiteral("C.UTF-8"), {}, [] {
                               const int full = ::open("/dev/full", O_WRONLY);
                               ::dup2(full, STDOUT_FILENO);
                               ::close(full);
                           });
    // The program must notice that its tables never reached the output and fail with exit code 1.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.contains(QStringLiteral("zuvgaz-cli: стандартный вывод записан не полностью: ")),
        qPrintable(run.err));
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
    // The workbook is named without an extension; the program adds .xlsx, as the read back below
    // shows.
    const Run run = runCli({"--replay", allDataReplay(dir), "all", "--xlsx",
                            dir.filePath(QStringLiteral("all")), "--tsv", "--log"});
    QCOMPARE(run.exitCode, 0);
    for (const char *table : {"[OsnPribor]", "[OsnData]", "[AlarmTable]", "[ArhivData]"})
        QVERIFY2(run.out.contains(QString::fromLatin1(table)), table);
    // The 38 and 18 are the records of the event and measurement replays; the other terms are the
    // remaining lines of the four tables.
    QCOMPARE(run.out.count(u'\n'), 5 + 1 + 12 + 1 + 1 + 38 + 1 + 1 + 18 + 1);
    QVERIFY2(run.err.contains(QStringLiteral("Операция Button5Click завершена.")),
             qPrintable(run.err));
    const Workbook book = readWorkbook(dir.filePath(QStringLiteral("all.xlsx")));
    // Three sheets, in this order.
    QCOMPARE(book.sheets,
             (QStringList{QStringLiteral("Основные данные"), QStringLiteral("Архив событий"),
                          QStringLiteral("Архив измерений")}));
    // Row 39 of the event sheet holds 38, which fits one header row above the 38 records.
    QVERIFY(book.cells.contains(
        cellLine(QStringLiteral("Архив событий"), 39, 1, "s", false, QStringLiteral("38"))));
}

void TestCli::readAllIntoAReport() {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report.xlsx"));
    // The report keeps the very name given, .xlsx ending and all, since pdftotext reads it under
    // that name.
    const Run run = runCli({"--replay", allDataReplay(dir), "all", "--pdf", report, "--fio",
                            "Петров П.П.", "--name", "ZUV-0815"});
    QCOMPARE(run.exitCode, 0);
    // pdftotext with -l 1 extracts only the first page, and "-" sends the text to standard output.
    const QString page =
        programOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-l"), QStringLiteral("1"), report, QStringLiteral("-")});
    QVERIFY2(page.contains(QStringLiteral("Отчет по прибору: ZUV-0815")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("ФИО: Петров П.П.")), qPrintable(page));
}

void TestCli::readAllWithGaps_data() {
    QTest::addColumn<QStringList>("replay");
    QTest::addColumn<QString>("told");
    const QStringList main = replayLines("cli_main.replay");
    const QStringList events = replayLines("cli_events.replay");
    const QStringList measurements = replayLines("cli_measurements.replay");
    // With the main data unanswered, both archives are still read.
    QTest::newRow("main data unanswered")
        << QStringList{QStringLiteral("JregisterCMD none")} + events + measurements
        << QStringLiteral("прибор не ответил на запрос основных данных");
    // The event read stops after its first full block, and the measurements still follow.
    QTest::newRow("events stop after a full block")
        << main + archiveLines(true, 20).mid(0, 1) +
               QStringList{QStringLiteral("KrecordCMD none")} + measurements
        << QStringLiteral("Архив событий считан не полностью: прибор перестал отвечать (считано "
                          "записей: 20).");
    QTest::newRow("measurements never answered")
        << main + events + QStringList{QStringLiteral("MdataCMD none")}
        << QStringLiteral("Архив измерений считан не полностью");
    // A block announcing 20 events of which 15 arrived, then the last 3.
    QTest::newRow("event records lost on the way")
        << main +
               QStringList{
                   ReplayScript::lineFor(AnalyserCommand::EventArchive,
                                         eventBlockAnswer(::events(20), 0).left(8 + 15 * 10)),
                   archiveLines(true, 3).first()} +
               measurements
        << QStringLiteral("Архив событий считан не полностью: часть записей потеряна при "
                          "передаче.");
}

// What was read is written and printed all the same, but the run is not a success.
void TestCli::readAllWithGaps() {
    QFETCH(QStringList, replay);
    QFETCH(QString, told);
    const QString workbook = m_dir.filePath(QStringLiteral("gaps.xlsx"));
    // m_dir is shared by every row, so a workbook left by an earlier row is removed first; the
    // sheets counted then come only from this run.
    QFile::remove(workbook);
    const Run run = runCli({"--replay", writeReplay(QStringLiteral("gaps.replay"), replay), "all",
                            "--xlsx", workbook, "--tsv"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Файл ") + workbook +
                              QStringLiteral(" содержит только то, что удалось считать.")),
             qPrintable(run.err));
    for (const char *table : {"[OsnPribor]", "[OsnData]", "[AlarmTable]", "[ArhivData]"})
        QVERIFY2(run.out.contains(QString::fromLatin1(table)), table);
    // Even with a gap in the reading, the workbook has all three sheets.
    QCOMPARE(readWorkbook(workbook).sheets.size(), 3);
}

// Only the file's own name decides whether it has the extension, not a folder on its path.
void TestCli::workbookInAFolderNamedLikeOne() {
    QTemporaryDir dir;
    // A folder named like a workbook; the file's own name x has no extension, so .xlsx must be
    // added to it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a.xlsx")));
    const QString typed = dir.filePath(QStringLiteral("a.xlsx/x"));
    const Run run = runCli({"--replay", allDataReplay(dir), "all", "--xlsx", typed});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(typed + QStringLiteral(".xlsx")));
    QVERIFY(!QFile::exists(typed));
}

// What --record wrote from the simulated analyser (in real time, answers in 20-byte
// notifications) replays to the same tables and CSV records.
void TestCli::recordingReplaysToTheSameOutput() {
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("run.replay"));
    // A live run over the simulator records what it receives; replaying that file must give the
    // same output.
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
        // Splitting on '\n' and dropping the first piece leaves the records with their '\r' still
        // on them, which both files share.
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').mid(1)
                                              : QList<QByteArray>();
    };
    QCOMPARE(records(QStringLiteral("replayed.csv")), records(QStringLiteral("live.csv")));
    QCOMPARE(records(QStringLiteral("live.csv")).size(), 2 + 23);
}

void TestCli::fastReadGivesTheSameOutput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("writesCsv");
    QTest::newRow("replayed main data")
        << QStringList{"--replay", dataFile(QStringLiteral("cli_main.replay")), "main"} << false;
    QTest::newRow("replayed events")
        << QStringList{"--replay", dataFile(QStringLiteral("cli_events.replay")), "events"} << true;
    QTest::newRow("replayed measurements")
        << QStringList{"--replay", dataFile(QStringLiteral("cli_measurements.replay")),
                       "measurements"}
        << true;
    // In real time, over a quick link model: 42 events in three blocks of 244-byte
    // notifications.
    QTest::newRow("simulated events over a link model")
        << QStringList{"--simulate", "--sim-events",    "42",  "--sim-interval",
                       "7.5",        "--sim-payload",   "244", "--sim-per-interval",
                       "6",          "--sim-answer-ms", "2",   "events"}
        << true;
}

// --fast changes when an answer is taken as whole, never what is decoded: the tables and the
// CSV records come out the same, and the console's first line of the read says how it read.
void TestCli::fastReadGivesTheSameOutput() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, writesCsv);
    QTemporaryDir dir;
    // Both runs take the same arguments and differ only in the CSV name and the extra options.
    const auto run = [&](const QString &csv, const QStringList &extra) {
        QStringList all = arguments + QStringList{"--tsv", "--log"} + extra;
        if (writesCsv)
            all += QStringList{"--csv", dir.filePath(csv)};
        return runCli(all);
    };
    const Run normal = run(QStringLiteral("normal.csv"), {});
    const Run fast = run(QStringLiteral("fast.csv"), {QStringLiteral("--fast")});
    QCOMPARE(normal.exitCode, 0);
    QCOMPARE(fast.exitCode, 0);
    // --fast may change when an answer counts as complete, but never a line of the tables.
    QCOMPARE(fast.out, normal.out);
    if (writesCsv) {
        const auto records = [&](const QString &name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').mid(1)
                                                  : QList<QByteArray>();
        };
        // More than two pieces, so the comparison covers records and not only the lines before
        // them.
        QVERIFY(records(QStringLiteral("fast.csv")).size() > 2);
        QCOMPARE(records(QStringLiteral("fast.csv")), records(QStringLiteral("normal.csv")));
    }
    const QString modeLine = QStringLiteral(
        "Быстрое чтение: ответ принимается, как только пришли все объявленные в нём байты");
    QVERIFY2(!normal.err.contains(modeLine), qPrintable(normal.err));
    const QStringList lines = fast.err.split(u'\n');
    const qsizetype first = lines.indexOf(modeLine);
    QVERIFY2(first >= 0, qPrintable(fast.err));
    // No request may be logged before the mode line, so it is written before the read begins.
    QVERIFY2(!lines.mid(0, first).join(u'\n').contains(QStringLiteral(" - Write ")),
             qPrintable(fast.err));
    // The fast read must last to the end without being given up.
    QVERIFY2(!fast.err.contains(QStringLiteral("Быстрое чтение прекращено")), qPrintable(fast.err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
