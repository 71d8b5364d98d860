#include "engine_rig.h"
#include "link/standins/simulated_analyser.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <set>

// These declarations let the data tables carry optional and set columns through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::set<size_t>)

namespace {

struct ReadResult {
    // A value of -1 marks a block whose length did not match its records.
    QList<int> blockSizes; // records per answered block
    // The number of requests for this command that the analyser counted during this read only.
    int requests = 0;
    // True only if this read added exactly one end to the rig, and that end is Complete.
    bool done = false;
};

// Record count of a block, after checking that its length matches its records exactly.
int recordsOf(AnalyserCommand command, const QByteArray &answer) {
    // Answers shorter than the header return -1, just like a length mismatch does.
    if (answer.size() < ArchiveFirstRecordAt)
        return -1;
    // Byte 5 holds the record count. The walk then adds 10 bytes for each event record, or 9 plus
    // 5 per channel for a measurement record, taking the channel count from byte 2 of that record.
    // A measurement with 3 channels, for example, takes 24 bytes.
    const int records = quint8(answer[5]);
    qsizetype end = ArchiveFirstRecordAt;
    for (int k = 0; k < records; ++k)
        end += command == AnalyserCommand::EventArchive ? 10 : 9 + 5 * quint8(answer[end + 2]);
    return end == answer.size() ? records : -1;
}

// Reads one archive through the engine, as the archive commands do.
ReadResult readArchive(EngineRig &rig, SimulatedAnalyser &analyser, AnalyserCommand command) {
    // 31 is the engine state that reads events and 32 the one that reads measurements; the filter
    // below uses it to pick this read's answers.
    const int state = command == AnalyserCommand::EventArchive ? 31 : 32;
    const int requestsBefore = analyser.requestCount(command);
    // The counts are taken first so that a second read on the same rig looks only at the entries
    // it adds.
    const qsizetype answersBefore = rig.answers.archiveAnswers.size();
    const qsizetype endsBefore = rig.ends.size();
    rig.engine.setNextState(state);
    rig.runUntilIdle();
    ReadResult result;
    for (const auto &[readState, answer] : rig.answers.archiveAnswers.mid(answersBefore)) {
        // Empty answers are not counted as blocks.
        if (readState == state && !answer.isEmpty())
            result.blockSizes.append(recordsOf(command, answer));
    }
    result.requests = analyser.requestCount(command) - requestsBefore;
    result.done = rig.ends.mid(endsBefore) == QList<ArchiveEnd>{ArchiveEnd::Complete};
    return result;
}

} // namespace

Q_DECLARE_METATYPE(LinkTiming)

class TestSimulatedAnalyser : public QObject {
    Q_OBJECT
private slots:
    void archiveBlocks_data();
    void archiveBlocks();
    void mainDataAnswerLayout_data();
    void mainDataAnswerLayout();
    void measurementRecordsCarryTheMainDataChannels_data();
    void measurementRecordsCarryTheMainDataChannels();
    void notificationPacing();
    void linkModelPacing_data();
    void linkModelPacing();
    void demoArchivesCoverTheCodes();
    void answerFaults_data();
    void answerFaults();
    void stopsAnsweringMidArchive();
    void linkLossAfterBlocks();
};

void TestSimulatedAnalyser::archiveBlocks_data() {
    // Events come 20 to a block and measurements 10. An archive that fills its last block exactly
    // gets one more, empty block: 20 events read as {20, 0}, and 47 as {20, 20, 7}.
    QTest::addColumn<AnalyserCommand>("command");
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("blocks");
    const auto events = AnalyserCommand::EventArchive;
    const auto measurements = AnalyserCommand::MeasurementArchive;
    QTest::newRow("0 events") << events << 0 << QList<int>{0};
    QTest::newRow("19 events") << events << 19 << QList<int>{19};
    QTest::newRow("20 events") << events << 20 << QList<int>{20, 0};
    QTest::newRow("47 events") << events << 47 << QList<int>{20, 20, 7};
    QTest::newRow("0 measurements") << measurements << 0 << QList<int>{0};
    QTest::newRow("9 measurements") << measurements << 9 << QList<int>{9};
    QTest::newRow("10 measurements") << measurements << 10 << QList<int>{10, 0};
    QTest::newRow("23 measurements") << measurements << 23 << QList<int>{10, 10, 3};
}

void TestSimulatedAnalyser::archiveBlocks() {
    QFETCH(AnalyserCommand, command);
    QFETCH(int, records);
    QFETCH(QList<int>, blocks);
    EngineRig rig;
    SimulatedAnalyserConfig config;
    config.events = records;
    config.measurements = records;
    SimulatedAnalyser analyser(rig.clock, config);
    rig.engine.setTransport(&analyser);

    // A second read gets the whole archive again.
    for (int read = 0; read < 2; ++read) {
        const ReadResult result = readArchive(rig, analyser, command);
        QCOMPARE(result.blockSizes, blocks);
        // The analyser gets one request per block, the empty closing block included.
        QCOMPARE(result.requests, blocks.size());
        QVERIFY(result.done);
    }
}

void TestSimulatedAnalyser::mainDataAnswerLayout_data() {
    QTest::addColumn<int>("channels");
    for (int channels : {0, 1, 5})
        QTest::addRow("%d channels", channels) << channels;
}

void TestSimulatedAnalyser::mainDataAnswerLayout() {
    QFETCH(int, channels);
    EngineRig rig;
    SimulatedAnalyserConfig config;
    config.channels = channels;
    SimulatedAnalyser analyser(rig.clock, config);
    rig.engine.setTransport(&analyser);
    rig.engine.setNextState(30);
    QVERIFY(rig.runUntilIdle());

    QCOMPARE(rig.answers.mainAnswers.size(), 1);
    const QByteArray answer = rig.answers.mainAnswers[0];
    // The answer is 12 bytes plus 20 per channel. Byte 2 holds the length minus 3, which is 109
    // for five channels.
    QCOMPARE(answer.size(), 12 + 20 * channels);
    QCOMPARE(answer.left(5), QByteArray::fromHex("0300") + char(answer.size() - 3) + "\x1FJ");
    QCOMPARE(answer.mid(6, 4), QByteArray::fromHex("14180105")); // identifier 20240105
    QCOMPARE(int(answer[11]), channels);
    if (channels == 5) {
        QCOMPARE(answer.mid(12, 20), QByteArray::fromHex("1301F4040100140064006400140"
                                                         "0B415030011"
                                                         "00"));
        QCOMPARE(int(answer[12 + 20 * 4 + 19]), 1); // the last channel is switched off
    }
}

void TestSimulatedAnalyser::measurementRecordsCarryTheMainDataChannels_data() {
    QTest::addColumn<int>("channels");
    // When this is unset, each record carries every main-data channel. A number sets how many
    // channels each record carries, and MixedChannels spreads the sizes 0 to 5 over the 30
    // records.
    QTest::addColumn<std::optional<int>>("perRecord"); // as configured; unset: the main data's
    QTest::addColumn<std::set<size_t>>("sizes");       // channel groups the records carry
    for (int channels = 0; channels <= 5; ++channels)
        QTest::addRow("%d channels", channels)
            << channels << std::optional<int>() << std::set<size_t>{size_t(channels)};
    QTest::newRow("fewer chosen") << 4 << std::optional<int>(2) << std::set<size_t>{2};
    QTest::newRow("mixed") << 4 << std::optional<int>(SimulatedAnalyserConfig::MixedChannels)
                           << std::set<size_t>{0, 1, 2, 3, 4, 5};
}

void TestSimulatedAnalyser::measurementRecordsCarryTheMainDataChannels() {
    QFETCH(int, channels);
    QFETCH(std::optional<int>, perRecord);
    QFETCH(std::set<size_t>, sizes);
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.channels = channels;
    config.measurements = 30;
    config.measurementChannels = perRecord;
    const SimulatedAnalyser analyser(clock, config);
    std::set<size_t> carried;
    for (const MeasurementRecord &record : analyser.measurements()) {
        carried.insert(record.channels.size());
        // The channels of the main data, in its order.
        for (size_t j = 0; j < record.channels.size() && j < size_t(channels); ++j)
            QCOMPARE(record.channels[j].gas, analyser.mainData().channels[j].gas);
    }
    QCOMPARE(carried, sizes);
}

void TestSimulatedAnalyser::notificationPacing() {
    VirtualClock clock;
    SimulatedAnalyser analyser(clock);
    QList<qint64> times;
    QByteArray received;
    connect(&analyser, &Transport::chunkReceived, this, [&](const QByteArray &chunk, int status) {
        QCOMPARE(status, 0);
        QVERIFY(chunk.size() <= 20);
        times.append(clock.elapsedMs());
        received += chunk;
    });
    // The write lands at 7 ms and the first notification at 27 ms. The remaining ones follow 5 ms
    // apart, and each holds at most 20 bytes: 20·4 + 12 makes 92.
    clock.advance(7);
    analyser.write(requestFrame(AnalyserCommand::MainData));
    // Bytes that are not a request frame get no answer, so received holds exactly one main-data
    // answer.
    analyser.write(QByteArray("not a request"));
    clock.advance(1000);
    QCOMPARE(received, mainDataAnswer(analyser.mainData()));
    QCOMPARE(times.size(), 5); // 92 bytes of four channels
    QCOMPARE(times, (QList<qint64>{27, 32, 37, 42, 47}));
}

void TestSimulatedAnalyser::linkModelPacing_data() {
    QTest::addColumn<LinkTiming>("link");
    QTest::addColumn<qint64>("writtenAt");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("largest");
    // A full event block of 208 bytes. Written at 7 ms, the request is taken at the 15 ms event,
    // the answer is ready at 20 ms and goes out from the 30 ms event on.
    QTest::newRow("15 ms, four 20-byte notifications per event")
        << LinkTiming{15000, 4, 20, 5} << qint64(7)
        << QList<qint64>{30, 30, 30, 30, 45, 45, 45, 45, 60, 60, 60} << 20;
    QTest::newRow("15 ms, one per event")
        << LinkTiming{15000, 1, 20, 5} << qint64(7)
        << QList<qint64>{30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180} << 20;
    // 7.5 ms events fall on half milliseconds and are delivered at the next whole one.
    QTest::newRow("7.5 ms, 244 bytes: the block in one notification")
        << LinkTiming{7500, 6, 244, 5} << qint64(0) << QList<qint64>{8} << 208;
    QTest::newRow("50 ms, 182 bytes, answer 60 ms")
        << LinkTiming{50000, 1, 182, 60} << qint64(1) << QList<qint64>{150, 200} << 182;
}

// Answers go out at connection events, as many per event as the link allows.
void TestSimulatedAnalyser::linkModelPacing() {
    QFETCH(LinkTiming, link);
    QFETCH(qint64, writtenAt);
    QFETCH(QList<qint64>, times);
    QFETCH(int, largest);
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.events = 20;
    config.link = link;
    SimulatedAnalyser analyser(clock, config);
    QList<qint64> arrived;
    QByteArray received;
    int largestSeen = 0;
    connect(&analyser, &Transport::chunkReceived, this, [&](const QByteArray &chunk, int) {
        arrived.append(clock.elapsedMs());
        largestSeen = std::max(largestSeen, int(chunk.size()));
        received += chunk;
    });
    clock.advance(writtenAt);
    analyser.write(requestFrame(AnalyserCommand::EventArchive));
    clock.advance(1000);
    QCOMPARE(received, eventBlockAnswer(analyser.events(), 1));
    QCOMPARE(arrived, times);
    QCOMPARE(largestSeen, largest);
}

void TestSimulatedAnalyser::demoArchivesCoverTheCodes() {
    // The records must be numbered from 1 with no gaps. Ordered by date[2], date[1], date[0] and
    // then time, they must strictly increase, and together they must use every code from 0 to 34
    // as well as 255.
    const std::vector<EventRecord> events = SimulatedAnalyser::demoEvents(100);
    std::set<int> codes;
    for (size_t k = 0; k < events.size(); ++k) {
        codes.insert(events[k].code);
        QCOMPARE(events[k].number, k + 1);
        if (k > 0) {
            const auto key = [](const EventRecord &e) {
                return std::tuple(e.date[2], e.date[1], e.date[0], e.time);
            };
            QVERIFY(key(events[k - 1]) < key(events[k]));
        }
    }
    for (int code = 0; code <= 34; ++code)
        QVERIFY2(codes.count(code), qPrintable(QString::number(code)));
    QVERIFY(codes.count(255));
    // A request for more than 65535 records is cut to 65535.
    QCOMPARE(SimulatedAnalyser::demoEvents(70000).size(), size_t(65535));

    const auto measurements =
        SimulatedAnalyser::demoMeasurements(40, SimulatedAnalyserConfig::MixedChannels);
    std::set<size_t> sizes;
    bool noValue = false;
    bool failure = false;
    for (const MeasurementRecord &record : measurements) {
        sizes.insert(record.channels.size());
        for (const MeasurementChannel &channel : record.channels) {
            // The mixed set must contain a channel with either byte equal to 0xFF, and another
            // whose value is SensorFailureWord.
            noValue |= (channel.value >> 8) == 0xFF || (channel.value & 0xFF) == 0xFF;
            failure |= channel.value == SensorFailureWord;
        }
    }
    QCOMPARE(sizes, (std::set<size_t>{0, 1, 2, 3, 4, 5}));
    QVERIFY(noValue);
    QVERIFY(failure);
    // A fixed per-record count of 3 gives every record exactly 3 channels.
    for (const MeasurementRecord &record : SimulatedAnalyser::demoMeasurements(12, 3))
        QCOMPARE(record.channels.size(), size_t(3));
}

void TestSimulatedAnalyser::answerFaults_data() {
    QTest::addColumn<SimulatedAnalyserConfig::AnswerFaults>("faults");
    QTest::addColumn<int>("receivedBytes");
    QTest::addColumn<int>("errorNotifications");
    // The default configuration has four channels, so a whole answer is 92 bytes. In order, the
    // fault fields make the analyser silent, add an error status, cut the answer to a length (-1
    // leaves it alone) and pad it to a larger length.
    const int whole = 12 + 20 * 4;
    QTest::newRow("none") << SimulatedAnalyserConfig::AnswerFaults{} << whole << 0;
    QTest::newRow("silent") << SimulatedAnalyserConfig::AnswerFaults{true} << 0 << 0;
    QTest::newRow("error status") << SimulatedAnalyserConfig::AnswerFaults{false, true} << whole
                                  << 1;
    QTest::newRow("truncated") << SimulatedAnalyserConfig::AnswerFaults{false, false, 30} << 30
                               << 0;
    QTest::newRow("oversized") << SimulatedAnalyserConfig::AnswerFaults{false, false, -1, 1600}
                               << 1600 << 0;
}

void TestSimulatedAnalyser::answerFaults() {
    QFETCH(SimulatedAnalyserConfig::AnswerFaults, faults);
    QFETCH(int, receivedBytes);
    QFETCH(int, errorNotifications);
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.mainDataFaults = faults;
    SimulatedAnalyser analyser(clock, config);
    QByteArray received;
    int errors = 0;
    int errorAt = -1;
    connect(&analyser, &Transport::chunkReceived, this, [&](const QByteArray &chunk, int status) {
        if (status != 0) {
            // errorAt records how many good bytes came before the error notification, which places
            // it within the stream.
            ++errors;
            errorAt = int(received.size());
        } else {
            received += chunk;
        }
    });
    analyser.write(requestFrame(AnalyserCommand::MainData));
    clock.advance(2000);
    QCOMPARE(received.size(), receivedBytes);
    QCOMPARE(errors, errorNotifications);
    if (errors)
        QCOMPARE(errorAt, 20); // between the first and the second notification
    const QByteArray whole = mainDataAnswer(analyser.mainData());
    // For an oversized answer, the first 92 bytes must still be the real answer. For a truncated
    // one, the 30 bytes must be its start.
    QCOMPARE(received.left(whole.size()), whole.left(receivedBytes));
}

void TestSimulatedAnalyser::stopsAnsweringMidArchive() {
    EngineRig rig;
    SimulatedAnalyserConfig config;
    config.events = 47;
    // 47 events would need three requests. From the second one on, the analyser stops answering,
    // so only the first block of 20 arrives.
    config.silentFromArchiveRequest = 2;
    SimulatedAnalyser analyser(rig.clock, config);
    rig.engine.setTransport(&analyser);
    const ReadResult result = readArchive(rig, analyser, AnalyserCommand::EventArchive);
    QCOMPARE(result.blockSizes, QList<int>{20});
    QCOMPARE(result.requests, 2);
    // The engine logs "No data" as its last line and still records a Complete end.
    QVERIFY(result.done); // the missing block ends the read as complete
    QCOMPARE(rig.log.lines().last(), QStringLiteral("No data"));
}

void TestSimulatedAnalyser::linkLossAfterBlocks() {
    EngineRig rig;
    SimulatedAnalyserConfig config;
    config.events = 47;
    // One block is answered; then the link drops on the second request, which is counted but never
    // answered.
    config.linkLossAfterArchiveBlocks = 1;
    SimulatedAnalyser analyser(rig.clock, config);
    rig.engine.setTransport(&analyser);
    QSignalSpy lost(&analyser, &Transport::linkLost);
    // The test connects linkLost to stopExchange itself, and the checks that the engine stopped
    // ticking and recorded no end depend on this connection.
    connect(&analyser, &Transport::linkLost, &rig.engine, &ExchangeEngine::stopExchange);
    rig.engine.setNextState(31);
    // Plain time is advanced here, so the read runs only as far as the engine's timers take it
    // within 5000 ms.
    rig.clock.advance(5000);

    QCOMPARE(lost.size(), 1);
    QVERIFY(analyser.isLinkLost());
    QCOMPARE(analyser.requestCount(AnalyserCommand::EventArchive), 2);
    QCOMPARE(rig.answers.archiveAnswers.size(), 1);
    QVERIFY(!rig.engine.isTicking());
    QVERIFY(rig.ends.isEmpty());

    // A dropped link stays dropped.
    QSignalSpy chunks(&analyser, &Transport::chunkReceived);
    analyser.write(requestFrame(AnalyserCommand::MainData));
    rig.clock.advance(1000);
    QCOMPARE(chunks.size(), 0);
    QCOMPARE(lost.size(), 1);
}

QTEST_GUILESS_MAIN(TestSimulatedAnalyser)
#include "test_simulated_analyser.moc"
