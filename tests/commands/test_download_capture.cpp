/*
 * Checks DownloadCapture, which listens to a Session and builds one Download for each command
 * between beginDownload and endDownload: the records read, the raw answers grouped by analyser
 * command, the main-data answer, host time with offset, program version and link details, handed
 * over through downloadReady. A Rig drives a Session on a VirtualClock against a
 * SimulatedAnalyser, advancing time in engine ticks, and helper functions turn records and table
 * grids into rows that can be compared. Downloads read before the connection has main data wait
 * until it is read or the connection ends. The tests cover outcomes, ordering across connections,
 * and what the commands announce.
 */
#include "commands/archive_read_command.h"
#include "commands/download_capture.h"
#include "commands/read_all_command.h"
#include "commands/session.h"
#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "link/exchange_recorder.h"
#include "link/replay_script.h"
#include "link/standins/simulated_analyser.h"
#include "link/standins/simulated_le_device_layer.h"
#include "link/virtual_clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <functional>

// Registered so QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(SimulatedAnalyserConfig)
Q_DECLARE_METATYPE(Download::Outcome)

namespace {

using Outcome = Download::Outcome;
using Command = Download::Command;

// A session on virtual time, reading the simulated analyser through a transport, with the
// capture listening and every answer also recorded as the recording option writes it.
struct Rig {
    // Members are built in declaration order, so the clock exists before the session and analyser
    // that take it, and the capture is built after the session it listens to.
    explicit Rig(const SimulatedAnalyserConfig &config = {})
        : analyser(clock, config) {
        // The lambda captures this, so a Rig must stay where it was built while connected; the
        // capture as context object ends the connection with it.
        QObject::connect(&capture, &DownloadCapture::downloadReady, &capture,
                         [this](const Download &download) { ready.append(download); });
        // Attached after the capture is connected, so the capture sees every exchange from the
        // start.
        session.attachTransport(analyser);
    }

    // Runs virtual time until `done` holds (or ten minutes have passed).
    void runUntil(const std::function<bool()> &done) {
        // done is checked before each tick, so when it already holds no virtual time passes at
        // all.
        const qint64 end = clock.elapsedMs() + 600000;
        while (!done() && clock.elapsedMs() < end)
            clock.advance(ExchangeEngine::TickMs);
    }

    // The main data read as a step of the download under way (none of its own).
    void readMainData() {
        // The spy exists before the request, so an emission during requestMainData is counted too.
        QSignalSpy read(&session, &Session::mainDataRead);
        session.requestMainData();
        runUntil([&] { return !read.isEmpty(); });
    }

    void readArchive(ArchiveKind kind, StoreRecord storeRecord = {},
                     const std::function<void()> &during = {}) {
        QSignalSpy ended(&session, &Session::archiveEnded);
        // Emptying first leaves only this read's rows in the table, which tests compare record for
        // record with the download.
        session.emptyArchive(kind);
        session.requestArchive(kind, std::move(storeRecord));
        runUntil([&] {
            if (during)
                during();
            // Also stops once the session is no longer linked, so link-loss cases end without
            // running to the ten-minute limit.
            return !ended.isEmpty() || !session.isLinked();
        });
    }

    // One command from its beginning to its end, as the command announces them.
    void command(Command command, const std::function<void()> &read,
                 std::optional<Outcome> outcome = std::nullopt) {
        // A nullopt outcome leaves the ending to what the session saw; a given outcome is passed
        // on, and the outcomes rows show a lost link still wins over a given Failed.
        session.beginDownload(command);
        read();
        session.endDownload(command, outcome);
    }

    // Local time at UTC+3, which downloadDescribesItsCommand expects to find as utcOffsetSeconds.
    VirtualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone(3 * 3600))};
    // The same Russian locale that rowsOf passes to measurementRecordCells, so decoded numbers are
    // formatted alike on both sides.
    Session session{clock, QLocale(QLocale::Russian, QLocale::Russia)};
    SimulatedAnalyser analyser;
    DownloadCapture capture{session};
    QList<Download> ready;
};

// The table's rows as the records' own cells give them.
QList<QStringList> rowsOf(ArchiveKind kind, const QList<QByteArray> &records) {
    QList<QStringList> rows;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QByteArray &record : records) {
        // A record that does not decode becomes an empty row, so it shows up as a mismatch against
        // the table instead of being skipped.
        rows.append(kind == ArchiveKind::Events
                        ? eventRecordCells(record).value_or(QStringList())
                        : measurementRecordCells(record, russian).value_or(QStringList()));
    }
    return rows;
}

QList<QStringList> tableRows(const StringGrid &grid) {
    QList<QStringList> rows;
    // Starts at FirstDataRow, skipping the grid's header rows that records have no counterpart
    // for.
    for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
        rows.append(grid.row(r));
    return rows;
}

// The answers to one command, as a recording of the same exchange holds them.
QList<ReplayScript::Answer> answersTo(const Download &download, AnalyserCommand command) {
    QList<ReplayScript::Answer> answers;
    // Keeps the order of the answers, which the comparison with the recording depends on.
    for (const Download::Answer &answer : download.answers) {
        if (answer.command == command)
            answers.append(answer.notifications);
    }
    return answers;
}

// What the session announced, in order: "began <command>", "ended" or "ended <outcome>".
struct Announcements {
    explicit Announcements(Session &session) {
        QObject::connect(&session, &Session::downloadBegan, &session, [this](Command command) {
            // Indexed by the enum's value, so this order must match Command's enumerators; outcome
            // names below follow Outcome the same way.
            const char *names[] = {"MainData", "EventArchive", "MeasurementArchive", "ReadAll"};
            told.append(QStringLiteral("began ") + QLatin1String(names[int(command)]));
        });
        QObject::connect(
            &session, &Session::downloadEnded, &session, [this](std::optional<Outcome> outcome) {
                const char *names[] = {"Complete", "Stopped", "LinkLost", "AnalyserSilent",
                                       "Failed"};
                // Announcements without an outcome are recorded as plain "ended", which the data
                // rows expect for normal ends.
                told.append(outcome ? QStringLiteral("ended ") + QLatin1String(names[int(*outcome)])
                                    : QStringLiteral("ended"));
            });
    }
    // filter matches substrings, so both "ended" and "ended <outcome>" count.
    bool ended() const { return !told.filter(QStringLiteral("ended")).isEmpty(); }

    QStringList told;
};

// The requests a download's answers answer, each once, in the order they were first made.
QList<AnalyserCommand> requestsOf(const Download &download) {
    QList<AnalyserCommand> requests;
    for (const Download::Answer &answer : download.answers) {
        // Deduplicates while keeping first-seen order, e.g. answers MainData, EventArchive,
        // EventArchive give MainData, EventArchive.
        if (!requests.contains(answer.command))
            requests.append(answer.command);
    }
    return requests;
}

SimulatedAnalyserConfig withConfig(const std::function<void(SimulatedAnalyserConfig &)> &change) {
    // Starts from the default configuration, so each row states only what it changes.
    SimulatedAnalyserConfig config;
    change(config);
    return config;
}

} // namespace

class TestDownloadCapture : public QObject {
    Q_OBJECT

private slots:
    // The records kept are the table's rows, byte for byte, and the answers are those a
    // recording of the same exchange holds, faults of the radio included.
    void recordsAreTheTableAndAnswersTheRecording_data() {
        QTest::addColumn<SimulatedAnalyserConfig>("config");
        QTest::addColumn<int>("kind");
        QTest::newRow("events") << SimulatedAnalyserConfig{} << int(ArchiveKind::Events);
        // Mixed channel counts give measurement records of different sizes within one archive.
        QTest::newRow("measurements of every size") << withConfig([](auto &c) {
            c.measurements = 57;
            c.measurementChannels = SimulatedAnalyserConfig::MixedChannels;
        }) << int(ArchiveKind::Measurements);
        // The block is cut at a byte count, so decoding meets a record cut short while the
        // recording must still match.
        QTest::newRow("event block cut short")
            << withConfig([](auto &c) { c.eventFaults.truncateTo = 8 + 10 * 7 + 4; })
            << int(ArchiveKind::Events);
        QTest::newRow("measurement block cut short")
            << withConfig([](auto &c) { c.measurementFaults.truncateTo = 8 + 29 * 3 + 11; })
            << int(ArchiveKind::Measurements);
        QTest::newRow("error notifications")
            << withConfig([](auto &c) { c.eventFaults.errorNotification = true; })
            << int(ArchiveKind::Events);
        // With no events both the record list and the table's data rows are empty, and the
        // comparison still holds.
        QTest::newRow("empty archive")
            << withConfig([](auto &c) { c.events = 0; }) << int(ArchiveKind::Events);
    }
    void recordsAreTheTableAndAnswersTheRecording() {
        QFETCH(SimulatedAnalyserConfig, config);
        QFETCH(int, kind);
        const auto archive = ArchiveKind(kind);
        QTemporaryDir dir;
        Rig rig(config);
        // Records the session engine's exchanges into r.replay in the temporary folder while the
        // commands run.
        ExchangeRecorder recorder(rig.session.engine(), dir.filePath(QStringLiteral("r.replay")),
                                  {});

        rig.command(Command::MainData, [&] { rig.readMainData(); });
        rig.command(archive == ArchiveKind::Events ? Command::EventArchive
                                                   : Command::MeasurementArchive,
                    [&] { rig.readArchive(archive); });
        // Finished before loading, so the replay file is complete when it is read back.
        recorder.finish();

        // One download for the main-data command and one for the archive command.
        QCOMPARE(rig.ready.size(), 2);
        const Download &download = rig.ready[1];
        const StringGrid &table = archive == ArchiveKind::Events ? rig.session.tables().AlarmTable
                                                                 : rig.session.tables().ArhivData;
        const QList<QByteArray> &records =
            archive == ArchiveKind::Events ? download.events : download.measurements;
        QCOMPARE(rowsOf(archive, records), tableRows(table));
        QVERIFY(
            (archive == ArchiveKind::Events ? download.measurements : download.events).isEmpty());

        QString error;
        const std::optional<ReplayScript> recording =
            ReplayScript::load(dir.filePath(QStringLiteral("r.replay")), &error);
        QVERIFY2(recording, qPrintable(error));
        const AnalyserCommand request = archive == ArchiveKind::Events
                                            ? AnalyserCommand::EventArchive
                                            : AnalyserCommand::MeasurementArchive;
        // Main-data answers are taken from the first download, since the archive download does not
        // carry them in its answers.
        QCOMPARE(answersTo(rig.ready[0], AnalyserCommand::MainData),
                 recording->answers(AnalyserCommand::MainData));
        QCOMPARE(answersTo(download, request), recording->answers(request));
        // The archive download holds no answers besides those to its own request, so the counts
        // match exactly.
        QCOMPARE(download.answers.size(), recording->answers(request).size());
    }

    // Both downloads carry the main-data answer as handed to its decoder, the host time of the
    // command's start with its offset, the program's version and the command.
    void downloadDescribesItsCommand() {
        Rig rig;
        rig.command(Command::MainData, [&] { rig.readMainData(); });
        // A minute later, so the event command's start time differs from the main-data command's
        // and the check below can tell them apart.
        rig.clock.advance(60000);
        const QDateTime eventsStart = rig.clock.now();
        rig.command(Command::EventArchive, [&] { rig.readArchive(ArchiveKind::Events); });

        QCOMPARE(rig.ready.size(), 2);
        // Built from the analyser's main data, so both downloads must carry the same answer the
        // decoder was handed.
        const QByteArray mainData = mainDataAnswer(rig.analyser.mainData());
        for (const Download &download : rig.ready) {
            QCOMPARE(download.mainDataAnswer, mainData);
            QCOMPARE(download.outcome, Outcome::Complete);
            QCOMPARE(download.utcOffsetSeconds, 3 * 3600);
            QVERIFY(!download.programVersion.isEmpty());
            // The Rig uses a plain transport, so there is no Bluetooth address.
            QVERIFY(download.bluetoothAddress.isEmpty());
        }
        QCOMPARE(rig.ready[0].command, Command::MainData);
        QCOMPARE(rig.ready[1].command, Command::EventArchive);
        // The host time is the command's start converted to UTC, with a UTC time spec rather than
        // only equal instants.
        QCOMPARE(rig.ready[1].hostTimeUtc, eventsStart.toUTC());
        QCOMPARE(rig.ready[1].hostTimeUtc.timeSpec(), Qt::UTC);
        QCOMPARE(rig.ready[1].events.size(), 47);
    }

    void outcomes_data() {
        QTest::addColumn<SimulatedAnalyserConfig>("config");
        QTest::addColumn<bool>("stopAfterFirstBlock");
        // 0 never matches the counter, which starts at 1.
        QTest::addColumn<int>("refuseRecord"); // 0: every record stored
        QTest::addColumn<std::optional<Outcome>>("frontEndSays");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("records");

        const std::optional<Outcome> none;
        QTest::newRow("complete") << SimulatedAnalyserConfig{} << false << 0 << none
                                  << Outcome::Complete << 47;
        // The stop is honoured at the end of the block under way.
        QTest::newRow("operator's stop")
            << SimulatedAnalyserConfig{} << true << 0 << none << Outcome::Stopped << 40;
        QTest::newRow("link lost") << withConfig([](auto &c) { c.linkLossAfterArchiveBlocks = 1; })
                                   << false << 0 << none << Outcome::LinkLost << 20;
        QTest::newRow("analyser silent")
            << withConfig([](auto &c) { c.silentFromArchiveRequest = 2; }) << false << 0 << none
            << Outcome::AnalyserSilent << 20;
        // The refused record's row stays in the table, so it is kept too.
        QTest::newRow("record not stored")
            << SimulatedAnalyserConfig{} << false << 5 << none << Outcome::Failed << 5;
        QTest::newRow("front end's failure")
            << SimulatedAnalyserConfig{} << false << 0 << std::optional(Outcome::Failed)
            << Outcome::Failed << 47;
        // The front end's Failed is passed on, but the lost link decides the outcome.
        QTest::newRow("link lost outweighs a failure")
            << withConfig([](auto &c) { c.linkLossAfterArchiveBlocks = 1; }) << false << 0
            << std::optional(Outcome::Failed) << Outcome::LinkLost << 20;
    }
    void outcomes() {
        QFETCH(SimulatedAnalyserConfig, config);
        QFETCH(bool, stopAfterFirstBlock);
        QFETCH(int, refuseRecord);
        QFETCH(std::optional<Outcome>, frontEndSays);
        QFETCH(Outcome, outcome);
        QFETCH(int, records);

        Rig rig(config);
        rig.command(Command::MainData, [&] { rig.readMainData(); });
        int offered = 0;
        // Counts every record offered and refuses only the refuseRecord-th one.
        const StoreRecord store = [&](const QStringList &) { return ++offered != refuseRecord; };
        rig.command(
            Command::EventArchive,
            [&] {
                rig.readArchive(ArchiveKind::Events, store, [&] {
                    // Checked before every tick: once any record is read the stop is requested,
                    // and the block under way still finishes.
                    if (stopAfterFirstBlock && rig.session.archive().RecordsRead > 0)
                        rig.session.archive().StopRequested = true;
                });
            },
            frontEndSays);

        QCOMPARE(rig.ready.size(), 2);
        QCOMPARE(rig.ready[1].outcome, outcome);
        QCOMPARE(rig.ready[1].events.size(), records);
        // Holds in every row, so the download's records follow the table also when the read stops,
        // fails or loses the link.
        QCOMPARE(rowsOf(ArchiveKind::Events, rig.ready[1].events),
                 tableRows(rig.session.tables().AlarmTable));
        QVERIFY(!rig.ready[1].mainDataAnswer.isEmpty());
    }

    void mainDataNotAnswered() {
        Rig rig(withConfig([](auto &c) { c.mainDataFaults.silent = true; }));
        rig.command(Command::MainData, [&] { rig.readMainData(); });
        // With no main-data answer nothing is handed over at the command's end; the download waits
        // for the connection.
        QVERIFY(rig.ready.isEmpty());
        rig.capture.endConnection();
        QCOMPARE(rig.ready.size(), 1);
        // Ending the connection releases the waiting download as AnalyserSilent, with one answer
        // entry whose notifications are empty: the request is kept though nothing answered it.
        QCOMPARE(rig.ready[0].outcome, Outcome::AnalyserSilent);
        QVERIFY(rig.ready[0].mainDataAnswer.isEmpty());
        QCOMPARE(rig.ready[0].answers.size(), 1);
        QVERIFY(rig.ready[0].answers[0].notifications.isEmpty());
    }

    // Archives read before the main data wait for it, in the order they were read, and take
    // the main data the connection then reads.
    void downloadsWaitForTheMainData() {
        Rig rig;
        rig.command(Command::EventArchive, [&] { rig.readArchive(ArchiveKind::Events); });
        rig.command(Command::MeasurementArchive,
                    [&] { rig.readArchive(ArchiveKind::Measurements); });
        QVERIFY(rig.ready.isEmpty());
        // Both archive downloads are held, in the order their commands ran.
        QCOMPARE(rig.capture.waitingCount(), 2);

        rig.session.beginDownload(Command::MainData);
        rig.readMainData();
        // The waiting downloads are released as soon as main data arrives, before the main-data
        // command itself has ended.
        QCOMPARE(rig.ready.size(), 2); // handed over as soon as the main data is known
        rig.session.endDownload(Command::MainData);

        // The main-data command's own download comes last, after endDownload.
        QCOMPARE(rig.ready.size(), 3);
        const QByteArray mainData = mainDataAnswer(rig.analyser.mainData());
        QCOMPARE(rig.ready[0].command, Command::EventArchive);
        QCOMPARE(rig.ready[1].command, Command::MeasurementArchive);
        QCOMPARE(rig.ready[2].command, Command::MainData);
        for (const Download &download : rig.ready)
            QCOMPARE(download.mainDataAnswer, mainData);
        QCOMPARE(rig.ready[0].events.size(), 47);
        QCOMPARE(rig.ready[1].measurements.size(), 25);
    }

    // A connection that ends without main data hands its downloads over without it; the next
    // connection's main data is never given to them, and a connection's main data is forgotten
    // when it ends.
    void connectionEndsWithoutMainData() {
        Rig rig(withConfig([](auto &c) { c.linkLossAfterArchiveBlocks = 1; }));
        // Begins and ends a main-data command without reading, so no main-data download is handed
        // over.
        rig.command(Command::MainData, [&] {}); // nothing sent: dropped
        rig.command(Command::EventArchive, [&] { rig.readArchive(ArchiveKind::Events); });
        QCOMPARE(rig.ready.size(), 1);
        // The link is lost after the first archive block, which ends the connection and releases
        // the download without main data, holding the 20 records read.
        QCOMPARE(rig.ready[0].outcome, Outcome::LinkLost);
        QVERIFY(rig.ready[0].mainDataAnswer.isEmpty());
        QCOMPARE(rig.ready[0].events.size(), 20);
        // After the connection's end the capture holds no main data for the next one.
        QCOMPARE(rig.capture.connectionMainData(), std::nullopt);
    }

    void mainDataForgottenWithTheConnection() {
        Rig rig;
        rig.command(Command::MainData, [&] { rig.readMainData(); });
        QVERIFY(rig.capture.connectionMainData());
        rig.session.beginDownload(Command::EventArchive);
        rig.readArchive(ArchiveKind::Events);
        // Ended during the event command; the command's download still keeps the main data read on
        // this connection.
        rig.capture.endConnection(); // during the command: it keeps this connection's main data
        // Two channels make this analyser's main data differ from the first one's, so the checks
        // below can tell them apart.
        SimulatedAnalyser other(rig.clock, withConfig([](auto &c) { c.channels = 2; }));
        rig.session.attachTransport(other);
        rig.session.endDownload(Command::EventArchive);
        QCOMPARE(rig.ready.size(), 2);
        QCOMPARE(rig.ready[1].mainDataAnswer, mainDataAnswer(rig.analyser.mainData()));

        rig.command(Command::EventArchive, [&] { rig.readArchive(ArchiveKind::Events); });
        // A new connection has no main data yet, so the next event download waits.
        QCOMPARE(rig.capture.waitingCount(), 1);
        rig.command(Command::MainData, [&] { rig.readMainData(); });
        QCOMPARE(rig.ready.size(), 4);
        // The waiting download takes the main data the new connection reads, never the earlier
        // connection's.
        QCOMPARE(rig.ready[2].mainDataAnswer, mainDataAnswer(other.mainData()));
        QVERIFY(rig.ready[2].mainDataAnswer != rig.ready[1].mainDataAnswer);
    }

    // Each command announces its own download once, however many exchanges it runs; a command
    // that does not start announces nothing, and one that fails after its download began ends
    // it as failed.
    void commandsAnnounceTheirDownloads_data() {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("announced");
        // The list is empty where no download is expected.
        QTest::addColumn<QList<AnalyserCommand>>("requests"); // of the download, if any
        using A = AnalyserCommand;
        const QList<A> all = {A::MainData, A::EventArchive, A::MeasurementArchive};
        QTest::newRow("main data")
            << "main data" << QStringList{"began MainData", "ended"} << QList<A>{A::MainData};
        QTest::newRow("events") << "events" << QStringList{"began EventArchive", "ended"}
                                << QList<A>{A::EventArchive};
        QTest::newRow("events stopped")
            << "events stopped" << QStringList{"began EventArchive", "ended Stopped"}
            << QList<A>{A::EventArchive};
        // readArchive returns false when the file cannot be created, so neither an announcement
        // nor a download follows.
        QTest::newRow("events whose file cannot be created")
            << "events without a file" << QStringList() << QList<A>();
        QTest::newRow("main data first, then the events")
            << "main data first" << QStringList{"began EventArchive", "ended"}
            << QList<A>{A::MainData, A::EventArchive};
        // Here the download had already begun with the main-data step, so the failing file ends it
        // as Failed with only the MainData answers.
        QTest::newRow("main data first, then a file that cannot be created")
            << "main data first without a file" << QStringList{"began EventArchive", "ended Failed"}
            << QList<A>{A::MainData};
        QTest::newRow("read-all, asked again while it runs")
            << "read-all" << QStringList{"began ReadAll", "ended"} << all;
        QTest::newRow("read-all whose export fails")
            << "read-all export fails" << QStringList{"began ReadAll", "ended Failed"} << all;
    }
    void commandsAnnounceTheirDownloads() {
        QFETCH(QString, run);
        QFETCH(QStringList, announced);
        QFETCH(QList<AnalyserCommand>, requests);
        QTemporaryDir dir;
        // Its folders do not exist, so creating the file fails.
        const QString unwritable = dir.filePath(QStringLiteral("missing/folder/file"));
        Rig rig;
        Announcements told(rig.session);
        ArchiveReadCommand archiveRead(rig.session);
        ReadAllCommand readAll(rig.session);
        const auto runToTheEnd = [&] { rig.runUntil([&] { return told.ended(); }); };

        if (run == u"main data") {
            rig.session.readMainData();
            runToTheEnd();
        } else if (run.startsWith(u"events")) {
            const QString file = run.endsWith(u"without a file") ? unwritable : QString();
            if (archiveRead.readArchive(ArchiveKind::Events, file, nullptr)) {
                rig.runUntil([&] {
                    if (run == u"events stopped" && rig.session.archive().RecordsRead > 0)
                        rig.session.archive().StopRequested = true;
                    return told.ended();
                });
            }
        } else if (run.startsWith(u"main data first")) {
            QSignalSpy read(&rig.session, &Session::mainDataRead);
            archiveRead.readMainDataFirst(ArchiveKind::Events);
            rig.runUntil([&] { return !read.isEmpty(); });
            // Waits the same gap ReadAllCommand keeps after main data before starting the archive
            // read.
            rig.clock.advance(ReadAllCommand::AfterMainDataMs);
            const QString file = run.endsWith(u"without a file") ? unwritable : QString();
            if (archiveRead.readArchive(ArchiveKind::Events, file, nullptr))
                runToTheEnd();
        } else {
            ReadAllCommand::Request request;
            if (run.endsWith(u"export fails"))
                request.fileName = unwritable;
            QVERIFY(readAll.start(request));
            // A second start while the first runs is refused, so only one ReadAll is announced.
            QVERIFY(!readAll.start(request));
            runToTheEnd();
            // Then spins the real Qt event loop for up to 30 seconds of wall time until the end is
            // announced.
            QVERIFY(QTest::qWaitFor([&] { return told.ended(); }, 30000));
        }

        QCOMPARE(told.told, announced);
        rig.capture.finish();
        // Each run hands over at most one download: the command's own.
        QCOMPARE(rig.ready.size(), announced.isEmpty() ? 0 : 1);
        if (!rig.ready.isEmpty())
            QCOMPARE(requestsOf(rig.ready[0]), requests);
    }

    // A Bluetooth link lost during a command is told before the connection's end, which ends
    // the command's download: the download was lost with the link.
    void linkLostDuringACommand() {
        VirtualClock clock;
        Session session(clock);
        SimulatedAnalyser analyser(clock,
                                   withConfig([](auto &c) { c.linkLossAfterArchiveBlocks = 2; }));
        SimulatedLeDeviceLayer layer(clock, analyser, QStringLiteral("ZUV-0815"));
        DownloadCapture capture(session);
        QList<Download> ready;
        QObject::connect(&capture, &DownloadCapture::downloadReady, &capture,
                         [&](const Download &download) { ready.append(download); });
        Announcements told(session);
        Link &link = session.attachDevices(layer);
        link.search();
        // Waits past the scan time so the search has found the device before connectTo.
        clock.advance(Link::ScanTimeMs + 100);
        QVERIFY(link.connectTo(QStringLiteral("ZUV-0815")));
        // At most 200 steps of 10 ms, two seconds of virtual time, for the link to come up.
        for (int i = 0; i < 200 && !session.isLinked(); ++i)
            clock.advance(10);
        QVERIFY(session.isLinked());

        ArchiveReadCommand archiveRead(session);
        QVERIFY(archiveRead.readArchive(ArchiveKind::Events, QString(), nullptr));
        // Up to 600 seconds of virtual time, ending early once the link drops.
        for (int i = 0; i < 60000 && session.isLinked(); ++i)
            clock.advance(10);

        // The command's end is announced without an outcome, while the download itself is marked
        // LinkLost.
        QCOMPARE(told.told, (QStringList{"began EventArchive", "ended"}));
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready[0].outcome, Outcome::LinkLost);
        // The link is lost after two archive blocks, so 40 events were read.
        QCOMPARE(ready[0].events.size(), 40);
    }

    // Over a Bluetooth link the download names the device it was reached by; when the link is
    // lost before the main data, the download is handed over under that device.
    void bluetoothDevice() {
        VirtualClock clock;
        Session session(clock);
        SimulatedAnalyser analyser(clock,
                                   withConfig([](auto &c) { c.linkLossAfterArchiveBlocks = 2; }));
        SimulatedLeDeviceLayer layer(clock, analyser, QStringLiteral("ZUV-0815"));
        DownloadCapture capture(session);
        QList<Download> ready;
        QObject::connect(&capture, &DownloadCapture::downloadReady, &capture,
                         [&](const Download &download) { ready.append(download); });
        Link &link = session.attachDevices(layer);
        link.search();
        clock.advance(Link::ScanTimeMs + 100);
        QVERIFY(link.connectTo(QStringLiteral("ZUV-0815")));
        for (int i = 0; i < 200 && !session.isLinked(); ++i)
            clock.advance(10);
        QVERIFY(session.isLinked());

        session.beginDownload(Command::EventArchive);
        QSignalSpy lost(&session, &Session::linkLost);
        // The download is begun by hand, so the link is lost while it is still open.
        session.requestArchive(ArchiveKind::Events);
        for (int i = 0; i < 60000 && lost.isEmpty(); ++i)
            clock.advance(10);
        QCOMPARE(lost.size(), 1);
        // Ended only after the link-loss signal, so the download is handed over under the device
        // the link used.
        session.endDownload(Command::EventArchive);

        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready[0].bluetoothName, QStringLiteral("ZUV-0815"));
        // The address comes from the layer's device, and the next check shows it is filled.
        QCOMPARE(ready[0].bluetoothAddress, layer.device().address);
        QVERIFY(!ready[0].bluetoothAddress.isEmpty());
        QCOMPARE(ready[0].outcome, Outcome::LinkLost);
        QCOMPARE(ready[0].events.size(), 40);
    }
};

QTEST_GUILESS_MAIN(TestDownloadCapture)
#include "test_download_capture.moc"
