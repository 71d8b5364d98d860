/*
 * Reads the main data and then both archives from a simulated analyser twice, once under the
 * quiet-time rule and once with fast read, and requires identical tables and CSV records. Each run
 * builds its own virtual clock, session and analyser, and moves the clock timer by timer until the
 * current read signals its end. The data rows vary the notification size, the link timing and the
 * faults injected into individual answers. Each row also gives how many fallback lines the fast
 * run must log.
 */
#include "commands/archive_read_command.h"
#include "commands/session.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets QTest carry a configuration in a data column.
Q_DECLARE_METATYPE(SimulatedAnalyserConfig)

namespace {

// Every row of a table, its header row included.
QList<QStringList> allRows(const StringGrid &grid) {
    QList<QStringList> rows;
    for (int r = 0; r < grid.rows(); ++r)
        rows << grid.row(r);
    return rows;
}

struct Outcome {
    QList<QStringList> mainDevice;
    QList<QStringList> mainChannels;
    QList<QStringList> events;
    QList<QStringList> measurements;
    QList<QByteArray> eventFile;       // the CSV lines after the first (which says when)
    QList<QByteArray> measurementFile; // as above
    QStringList log;
    qint64 elapsedMs = 0;

    int fallbacks() const {
        // Matches only the text before the first colon, so whatever follows it in a logged line
        // does not affect the count.
        return int(log.filter(ExchangeEngine::FastReadFallbackText.section(u':', 0, 0)).size());
    }
};

QList<QByteArray> fileRecords(const QString &path) {
    QFile file(path);
    // A file that cannot be opened yields no records.
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').mid(1) : QList<QByteArray>();
}

// The main data, then both archives (each into its table and CSV file), from a simulated
// analyser with this configuration, in one mode.
Outcome readEverything(const SimulatedAnalyserConfig &config, bool fast) {
    // The directory and its CSV files are removed when the function returns; the return expression
    // reads them before that happens.
    QTemporaryDir dir;
    VirtualClock clock;
    // A fixed locale makes both runs format numbers and dates alike.
    Session session(clock, QLocale(QLocale::Russian, QLocale::Russia));
    SimulatedAnalyser analyser(clock, config);
    session.attachTransport(analyser);
    session.engine().setFastRead(fast);
    ArchiveReadCommand command(session);
    bool ended = false;
    // Both end signals set one flag; run() clears it after each read, so the next read waits for
    // its own end.
    QObject::connect(&session, &Session::archiveEnded, [&] { ended = true; });
    QObject::connect(&session, &Session::mainDataRead, [&] { ended = true; });
    const auto run = [&] {
        // Jumps the virtual clock from timer to timer, leaving the loop once the read has ended or
        // the call returns false.
        while (!ended && clock.advanceToNextTimer()) {
        }
        ended = false;
    };
    QString error;
    session.readMainData();
    run();
    const QString eventCsv = dir.filePath(QStringLiteral("events.csv"));
    const QString measurementCsv = dir.filePath(QStringLiteral("measurements.csv"));
    // If the command does not start, the read is skipped and its file stays absent, giving no
    // records.
    if (command.readArchive(ArchiveKind::Events, eventCsv, &error))
        run();
    if (command.readArchive(ArchiveKind::Measurements, measurementCsv, &error))
        run();
    return {allRows(session.tables().OsnPribor),
            allRows(session.tables().OsnData),
            allRows(session.tables().AlarmTable),
            allRows(session.tables().ArhivData),
            fileRecords(eventCsv),
            fileRecords(measurementCsv),
            session.log().lines(),
            clock.elapsedMs()};
}

} // namespace

// Fast read and the quiet-time rule give the same tables and CSV files whatever the analyser
// sends, and a fast read that meets something unexpected says so once per read.
class TestFastReadTables : public QObject {
    Q_OBJECT
private slots:
    void sameTablesAndFiles_data();
    void sameTablesAndFiles();
};

void TestFastReadTables::sameTablesAndFiles_data() {
    QTest::addColumn<SimulatedAnalyserConfig>("config");
    QTest::addColumn<int>("fallbacks");

    SimulatedAnalyserConfig base;
    base.channels = 5;
    base.events = 65;
    base.measurements = 33;
    base.measurementChannels = SimulatedAnalyserConfig::MixedChannels;

    // From one byte per notification up to 400 bytes, so each answer is reassembled from very
    // different pieces.
    for (int size : {1, 20, 400}) {
        SimulatedAnalyserConfig config = base;
        config.notificationSize = size;
        QTest::addRow("notifications of %d bytes", size) << config << 0;
    }
    SimulatedAnalyserConfig link = base;
    // The link model with its default timing; the next row slows it to one notification per 50 ms
    // connection interval.
    link.link = LinkTiming{};
    QTest::newRow("over the link model") << link << 0;
    link.link->attPayload = 244;
    link.link->connectionIntervalUs = 50000;
    link.link->notificationsPerInterval = 1;
    QTest::newRow("over a slow link model, whole blocks") << link << 0;

    // Every answer to one command padded, cut short or with an error notification: one line
    // for each read that meets it (main data, events, measurements are three reads).
    SimulatedAnalyserConfig trailing = base;
    trailing.eventFaults.padTo = 215;
    trailing.mainDataFaults.padTo = 120;
    // Two faulty reads, the main data and the events, so two fallback lines.
    QTest::newRow("trailing bytes") << trailing << 2;
    SimulatedAnalyserConfig trailingLink = trailing;
    trailingLink.link = LinkTiming{};
    trailingLink.link->connectionIntervalUs = 50000;
    trailingLink.link->notificationsPerInterval = 1;
    // Padding that arrives a connection interval late must still be caught.
    QTest::newRow("trailing bytes a connection interval late") << trailingLink << 2;
    SimulatedAnalyserConfig cut = base;
    cut.measurementFaults.truncateTo = 100;
    // Only the measurements read is cut short, so one fallback line.
    QTest::newRow("fewer records than counted") << cut << 1;
    SimulatedAnalyserConfig errors = base;
    errors.eventFaults.errorNotification = true;
    errors.measurementFaults.errorNotification = true;
    QTest::newRow("error statuses") << errors << 2;
    SimulatedAnalyserConfig silent = base;
    silent.silentFromArchiveRequest = 2;
    QTest::newRow("analyser falls silent") << silent << 2;
}

void TestFastReadTables::sameTablesAndFiles() {
    QFETCH(SimulatedAnalyserConfig, config);
    QFETCH(int, fallbacks);
    const Outcome normal = readEverything(config, false);
    const Outcome fast = readEverything(config, true);
    // Guards against both runs reading nothing, which would make every comparison below pass
    // trivially.
    QVERIFY(normal.events.size() > 1);
    QCOMPARE(fast.mainDevice, normal.mainDevice);
    QCOMPARE(fast.mainChannels, normal.mainChannels);
    QCOMPARE(fast.events, normal.events);
    QCOMPARE(fast.measurements, normal.measurements);
    QCOMPARE(fast.eventFile, normal.eventFile);
    QCOMPARE(fast.measurementFile, normal.measurementFile);
    // Fast read announces itself once for each of the three reads.
    QCOMPARE(fast.log.count(ExchangeEngine::FastReadText), 3);
    QCOMPARE(fast.fallbacks(), fallbacks);
    QCOMPARE(normal.fallbacks(), 0);
    // Even with fallbacks, the fast run must finish earlier on the virtual clock.
    QVERIFY(fast.elapsedMs < normal.elapsedMs);
}

QTEST_GUILESS_MAIN(TestFastReadTables)
#include "test_fast_read_tables.moc"
