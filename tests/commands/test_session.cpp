/*
 * Checks a Session against scripted analyser answers on a virtual clock. Each test either uses a
 * SessionRig or builds sessions by hand, queues answers, starts a main-data or archive read and
 * advances time until idle. It then compares the session's tables, console lines, progress state,
 * archive flags, signals and CSV files. The transport must hold its answers before the session
 * sends a request, because each request is answered from that queue.
 */
#include "commands/archive_read_command.h"
#include "decode/table_layouts.h"
#include "session_rig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The session: the main-data command, the hand-over of archive blocks to the decoders and the
// record of how an archive read ended.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    void mainDataCommand();
    void archiveEndRecordedFromTheEngine_data();
    void archiveEndRecordedFromTheEngine();
    void recordsOfferedToTheReadsStore();
    void incompleteArchiveToldInTheConsole_data();
    void incompleteArchiveToldInTheConsole();
    void sessionsRunSideBySide();
};

void TestSession::mainDataCommand() {
    SimulatedMainData record;
    record.deviceId = {100, 5, 255, 0};
    record.channels.resize(2);
    SessionRig rig;
    rig.connectTransport({mainDataAnswer(record)});
    Session &s = rig.session;

    s.readMainData();
    QCOMPARE(s.engine().NextState, 30);
    // Right after the request, before any answer, the console holds only the sent-request line.
    QCOMPARE(s.log().lines(), QStringList{QStringLiteral("Отправлен запрос")});
    QCOMPARE(s.progress().position(), 0);
    QVERIFY(s.progress().isAnimating());
    QCOMPARE(s.progress().animationInterval(), 1600);

    rig.runUntilIdle();
    // The identifier cell joins the four id bytes as decimals with no separator: 100, 5, 255 and 0
    // give "1000525500".
    QCOMPARE(s.tables().OsnPribor.cell(deviceCell(DeviceRow::Identifier)),
             QStringLiteral("1000525500"));
    QCOMPARE(s.tables().OsnPribor.cell(deviceCell(DeviceRow::SensorCount)), QStringLiteral("2"));
    // The expected answer size is a 12-byte head plus 20 bytes for each of the two channels, which
    // is 52.
    QCOMPARE(s.lastAnswerSize(), 12 + 2 * 20);
    QCOMPARE(s.progress().position(), 100);
}

void TestSession::archiveEndRecordedFromTheEngine_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("how");
    QTest::newRow("complete") << false << false << int(ArchiveEnd::Complete);
    QTest::newRow("stopped at a block boundary") << true << false << int(ArchiveEnd::Aborted);
    QTest::newRow("record refused") << false << true << int(ArchiveEnd::Failed);
}

// ArchiveDone and ArchiveAborted say how the last read ended, as the engine reported it, before
// the session passes the report on; both are clear while a read runs.
void TestSession::archiveEndRecordedFromTheEngine() {
    QFETCH(bool, stop);
    QFETCH(bool, refuse);
    QFETCH(int, how);
    SessionRig rig;
    // eventBlock(count, first) gives blocks of 20, 20 and 7 records numbered from 1, 21 and 41.
    // The short last block ends a read that is not stopped.
    rig.connectTransport({eventBlock(20, 1), eventBlock(20, 21), eventBlock(7, 41)});
    Session &s = rig.session;
    // Both flags are set before the read, so the check after requestArchive shows that starting a
    // read clears them.
    s.archive().ArchiveDone = true; // from an earlier read
    s.archive().ArchiveAborted = true;
    // With StopRequested set, the engine stops at the first block boundary, which the table
    // expects as Aborted.
    s.archive().StopRequested = stop;
    QList<QPair<bool, bool>> flagsAtReport;
    QList<ArchiveEnd> ends;
    // The slot samples the flags at the moment of the report, to show they are already set when
    // archiveEnded is emitted.
    connect(&s, &Session::archiveEnded, this, [&](ArchiveKind kind, ArchiveEnd end) {
        QCOMPARE(kind, ArchiveKind::Events);
        flagsAtReport.append({s.archive().ArchiveDone, s.archive().ArchiveAborted});
        ends.append(end);
    });

    // The store returns false to refuse a record, and a refused record ends the read as Failed.
    s.requestArchive(ArchiveKind::Events, [refuse](const QStringList &) { return !refuse; });
    QVERIFY(!s.archive().ArchiveDone && !s.archive().ArchiveAborted);
    rig.runUntilIdle();

    QCOMPARE(ends, QList<ArchiveEnd>{ArchiveEnd(how)});
    // Complete maps to (true, false), Aborted to (false, true) and Failed to (false, false).
    const QPair<bool, bool> expected{how == int(ArchiveEnd::Complete),
                                     how == int(ArchiveEnd::Aborted)};
    QCOMPARE(flagsAtReport.first(), expected);
    QCOMPARE(s.archive().ArchiveDone, expected.first);
    QCOMPARE(s.archive().ArchiveAborted, expected.second);
}

// Each record reaches the read's store in order; the store of one read is not offered the
// records of the next.
void TestSession::recordsOfferedToTheReadsStore() {
    SessionRig rig;
    // The first read takes blocks of 20 and 3, ending on the short block with 23 records. The
    // block of 5 is left for the second read.
    rig.connectTransport({eventBlock(20, 1), eventBlock(3, 21), eventBlock(5, 1)});
    Session &s = rig.session;
    QStringList stored;
    s.requestArchive(ArchiveKind::Events, [&](const QStringList &cells) {
        stored.append(cells.value(EventColumn::Number));
        return true;
    });
    rig.runUntilIdle();
    QCOMPARE(stored.size(), 23);
    QCOMPARE(stored.first(), QStringLiteral("1"));
    QCOMPARE(stored.last(), QStringLiteral("23"));

    s.emptyArchive(ArchiveKind::Events);
    // The second read has no store, so `stored` stays at 23. The table holds a header row plus
    // only the 5 new rows, because emptyArchive cleared the earlier ones.
    s.requestArchive(ArchiveKind::Events);
    rig.runUntilIdle();
    QCOMPARE(stored.size(), 23);
    QCOMPARE(s.tables().AlarmTable.rows(), 1 + 5);
    QCOMPARE(s.archive().RecordsRead, 5);
}

void TestSession::incompleteArchiveToldInTheConsole_data() {
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("recordsRead");
    QTest::newRow("block with records missing")
        << eventBlock(5, 21).chopped(15) << QStringLiteral("Блок архива пришёл не полностью") << 23;
    QTest::newRow("no answer after a full block")
        << QByteArray() << QStringLiteral("Прибор перестал отвечать после 20 записей") << 20;
}

// The operator learns from the console what the CLI warns of: an archive that may be incomplete.
void TestSession::incompleteArchiveToldInTheConsole() {
    QFETCH(QByteArray, secondAnswer);
    QFETCH(QString, line);
    QFETCH(int, recordsRead);
    SessionRig rig;
    rig.connectTransport({eventBlock(20, 1), secondAnswer});
    Session &s = rig.session;
    QSignalSpy truncated(&s, &Session::archiveBlockTruncated);
    QSignalSpy stopped(&s, &Session::analyserStoppedAnswering);
    ArchiveReadCommand command(s);
    // An empty path and a null error pointer ask for no CSV file.
    QVERIFY(command.readArchive(ArchiveKind::Events, QString(), nullptr));
    rig.runUntilIdle();

    QVERIFY(s.archive().ArchiveDone);
    QCOMPARE(s.archive().RecordsRead, recordsRead);
    const QStringList told = s.log().lines().filter(line);
    QCOMPARE(told.size(), 1);
    // The console line must carry the number of records read.
    QVERIFY2(told[0].contains(QString::number(recordsRead)), qPrintable(told[0]));
    // Each row expects exactly one of the two signals, depending on how the read fell short.
    QCOMPARE(truncated.size() + stopped.size(), 1);
    // The progress window's texts stay as for any complete read.
    QCOMPARE(s.wait().title(), QStringLiteral("Считывание завершено..."));
}

// Two analysers read at the same time in one process, on one clock: each session's main data,
// archive, CSV file, counter and console are its own, whatever the other one does meanwhile.
void TestSession::sessionsRunSideBySide() {
    QTemporaryDir dir;
    // Both sessions and both transports share this clock, so one advance drives both exchanges in
    // step.
    VirtualClock clock(QDateTime(QDate(2025, 12, 9), QTime(13, 7, 45)));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    struct Side {
        std::uint8_t idByte;
        int records;
        int firstNumber;
        QString identifier;
    };
    // One side has 47 records from number 1, split into blocks of 20, 20 and 7. The other has 26
    // records from number 500, split into 20 and 6. The id bytes 7 and 9 end the identifiers.
    const std::array<Side, 2> sides{
        {{7, 47, 1, QStringLiteral("1000525507")}, {9, 26, 500, QStringLiteral("1000525509")}}};
    std::array<std::unique_ptr<Session>, 2> sessions;
    std::array<std::unique_ptr<QueuedAnswerTransport>, 2> transports;
    std::array<std::unique_ptr<ArchiveReadCommand>, 2> commands;
    for (size_t i = 0; i < sides.size(); ++i) {
        SimulatedMainData record;
        record.deviceId = {100, 5, 255, sides[i].idByte};
        record.channels.resize(2);
        std::deque<QByteArray> answers{mainDataAnswer(record)};
        // Each pass adds a block of at most 20 records. For 47 records, done takes 0, 20 and 40,
        // which gives counts of 20, 20 and 7.
        for (int done = 0; done < sides[i].records; done += 20)
            answers.push_back(
                eventBlock(std::min(20, sides[i].records - done), sides[i].firstNumber + done));
        sessions[i] = std::make_unique<Session>(clock, russian);
        transports[i] = std::make_unique<QueuedAnswerTransport>(clock, std::move(answers));
        sessions[i]->attachTransport(*transports[i]);
        commands[i] = std::make_unique<ArchiveReadCommand>(*sessions[i]);
        sessions[i]->readMainData();
    }
    // Two seconds of virtual time pass between the main-data requests and the archive commands.
    clock.advance(2000);
    for (size_t i = 0; i < sides.size(); ++i) {
        QString error;
        QVERIFY2(commands[i]->readArchive(ArchiveKind::Events,
                                          dir.filePath(QString::number(i) + QStringLiteral(".csv")),
                                          &error),
                 qPrintable(error));
    }
    // The loop caps the wait at 6000 steps of 10 ms, which is 60 s of virtual time. It ends early
    // once both reads are done.
    for (int step = 0;
         step < 6000 && !(sessions[0]->archive().ArchiveDone && sessions[1]->archive().ArchiveDone);
         ++step)
        clock.advance(10);

    for (size_t i = 0; i < sides.size(); ++i) {
        const Session &s = *sessions[i];
        QVERIFY(s.archive().ArchiveDone);
        QCOMPARE(s.tables().OsnPribor.cell(deviceCell(DeviceRow::Identifier)), sides[i].identifier);
        QCOMPARE(s.archive().RecordsRead, sides[i].records);
        const StringGrid &table = s.tables().AlarmTable;
        QCOMPARE(table.rows(), 1 + sides[i].records);
        QCOMPARE(table.cell(EventColumn::Number, StringGrid::FirstDataRow),
                 QString::number(sides[i].firstNumber));
        QCOMPARE(table.cell(EventColumn::Number, table.rows() - 1),
                 QString::number(sides[i].firstNumber + sides[i].records - 1));
        const QStringList lines =
            fileLines(dir.filePath(QString::number(i) + QStringLiteral(".csv")));
        // Each file has two lines before its records, so the first record is lines[2]. It starts
        // with its number and a space.
        QCOMPARE(lines.size(), 2 + sides[i].records);
        QVERIFY2(lines[2].startsWith(QString::number(sides[i].firstNumber) + u' '),
                 qPrintable(lines[2]));
        // Each session's own console reports creating a file exactly once, so neither session's
        // message appears in the other's console.
        QCOMPARE(sessions[i]->log().lines().filter(QStringLiteral("Создан файл - ")).size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
