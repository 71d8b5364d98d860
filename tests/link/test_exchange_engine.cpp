/*
 * Drives ExchangeEngine through EngineRig on a virtual clock and checks what reaches the
 * transport, the recording decoders and the console log. Every test builds its own rig, so the
 * only state shared between tests is the global allocation counter, which is read as a difference
 * around the code being measured. A written request leads to chunks being collected until a quiet
 * time passes with no chunk; only then is the collected answer handed to a decoder. The tests
 * cover frames per state, chunk collection, error and empty chunks, buffer overflow, command
 * queueing, disconnection, heap use per tick, and the tick sleeping while idle.
 */
#include "engine_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations so the test can check that the idle and collecting ticks make none.
namespace {
// Bumped by every call to the replacement operator new below, from any thread.
std::atomic<long> allocations{0};
}

// Replaces the global allocator for the whole test binary. A zero-size request asks malloc for one
// byte so a distinct non-null pointer still comes back, and a failed allocation throws bad_alloc
// rather than returning null.
void *operator new(std::size_t size) {
    ++allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory comes from malloc above, so both the unsized and the sized delete must release it with
// free.
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

class TestExchangeEngine : public QObject {
    Q_OBJECT
private slots:
    void requestFrames_data();
    void requestFrames();
    void chunksCollectedWholeAndHandedOverAfterQuietTime();
    void errorStatusAndEmptyChunks();
    void notificationsWhileIdleAreNeverDecoded();
    void oversizedAnswerStaysInsideBuffer();
    void laterCommandWaitsAndReplacesEarlierOne();
    void disconnectionMidExchangeKeepsPendingCommand();
    void idleAndCollectingTicksAllocateNothing();
    void tickSleepsWhileIdleAndWakesForACommand();
    void wakeReportsOneIdleTick();
};

// Each row pairs a read state with the frame requestFrame must build; the "idle" state 200 builds
// an empty frame.
void TestExchangeEngine::requestFrames_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("main data") << 30
                               << QByteArray::fromHex("03000D1F4A72656769737465724"
                                                      "34D44");
    QTest::newRow("events") << 31 << QByteArray::fromHex("03000B1F4B7265636F7264434D44");
    QTest::newRow("measurements") << 32 << QByteArray::fromHex("0300091F4D64617461434D44");
    QTest::newRow("idle") << 200 << QByteArray();
}

void TestExchangeEngine::requestFrames() {
    QFETCH(int, state);
    QFETCH(QByteArray, frame);
    QCOMPARE(ExchangeEngine::requestFrame(state), frame);
    if (frame.isEmpty())
        return;
    // The frame is also checked on the wire: the state is taken over on one tick and written on
    // the next, and 20 ms covers both.
    EngineRig rig;
    rig.engine.setNextState(state);
    rig.clock.advance(20);
    QCOMPARE(rig.transport.frames, QList<QByteArray>{frame});
    // TxFrame holds the frame last written.
    QCOMPARE(rig.engine.TxFrame, frame);
}

void TestExchangeEngine::chunksCollectedWholeAndHandedOverAfterQuietTime() {
    EngineRig rig;
    qint64 handedOverAt = -1;
    connect(&rig.engine, &ExchangeEngine::mainDataHandedOver, this,
            [&] { handedOverAt = rig.clock.elapsedMs(); });
    rig.engine.setNextState(30);
    rig.clock.advance(20);
    // 112 bytes go out as chunks of 40, 40 and 32, each 100 ms after the one before.
    const QByteArray answer = pattern(112);
    qint64 lastChunkAt = 0;
    for (int at = 0; at < answer.size(); at += 40) {
        rig.clock.advance(100); // far beyond a tick, far below the quiet time
        rig.transport.notify(answer.mid(at, 40));
        lastChunkAt = rig.clock.elapsedMs();
    }
    // 299 ms after the last chunk the quiet time has not run out, so nothing is handed over yet;
    // the check below allows up to one tick past 300 ms.
    rig.clock.advance(299);
    QCOMPARE(handedOverAt, -1);
    QVERIFY(rig.runUntilIdle());
    QVERIFY(handedOverAt >= lastChunkAt + 300 && handedOverAt <= lastChunkAt + 310);
    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{answer});
    // Each chunk logs the running total collected so far; after the third chunk it reaches 112.
    QVERIFY(rig.log.lines().contains(QStringLiteral("resive - 112")));
}

void TestExchangeEngine::errorStatusAndEmptyChunks() {
    EngineRig rig;
    qint64 handedOverAt = -1;
    connect(&rig.engine, &ExchangeEngine::mainDataHandedOver, this,
            [&] { handedOverAt = rig.clock.elapsedMs(); });
    rig.engine.setNextState(30);
    rig.clock.advance(20);
    rig.transport.notify(bytes({1, 2, 3}));
    rig.clock.advance(50);
    // A chunk with a non-zero status logs "Error reading Characteristic " in place of its total
    // and its bytes are not collected.
    rig.transport.notify(bytes({9, 9}), 3); // dropped; the quiet time is not restarted
    rig.clock.advance(50);
    rig.transport.notify(bytes({4, 5}));
    rig.clock.advance(200);
    // An empty chunk adds nothing but still logs the unchanged total.
    rig.transport.notify(QByteArray()); // restarts the quiet time
    const qint64 emptyAt = rig.clock.elapsedMs();
    QVERIFY(rig.runUntilIdle());

    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{bytes({1, 2, 3, 4, 5})});
    QVERIFY(handedOverAt >= emptyAt + 300);
    // The first log line comes before any chunk arrives and is skipped.
    const QStringList lines = rig.log.lines().mid(1);
    // One total per chunk that was not an error, the empty one included, then the collected bytes
    // as two-digit hex separated by spaces.
    const QStringList expected{QStringLiteral("resive - 3"),
                               QStringLiteral("Error reading Characteristic "),
                               QStringLiteral("resive - 5"), QStringLiteral("resive - 5"),
                               QStringLiteral("Принято - 01 02 03 04 05")};
    QCOMPARE(lines, expected);
}

void TestExchangeEngine::notificationsWhileIdleAreNeverDecoded() {
    EngineRig rig;
    rig.engine.setNextState(30);
    rig.clock.advance(20);
    rig.transport.notify(bytes({0xAA, 0xBB}));
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.answers.mainAnswers.size(), 1);

    // A late tail and bytes sent on the analyser's own: logged, never decoded.
    rig.transport.notify(bytes({0x01}));
    rig.clock.advance(20);
    rig.transport.notify(bytes({0x02}));
    rig.clock.advance(1000);
    QCOMPARE(rig.log.lines().mid(rig.log.lines().size() - 3),
             (QStringList{QStringLiteral("resive - 1"), QStringLiteral("resive - 2"),
                          QStringLiteral("Принято - 01 02")}));
    QCOMPARE(rig.answers.mainAnswers.size(), 1);
    QVERIFY(rig.answers.archiveAnswers.isEmpty());

    // The next request discards them.
    rig.engine.setNextState(31);
    rig.clock.advance(20);
    // Byte 5 is 0, not the 20 RecordingAnswers treats as a full event block, so this one block
    // completes the archive read and the earlier idle bytes are absent from it.
    rig.transport.notify(bytes({0x03, 0x00, 0x05, 0x1F, 0x4B, 0x00}));
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.answers.archiveAnswers.size(), 1);
    QCOMPARE(rig.answers.archiveAnswers[0].second, bytes({0x03, 0x00, 0x05, 0x1F, 0x4B, 0x00}));
}

void TestExchangeEngine::oversizedAnswerStaysInsideBuffer() {
    EngineRig rig;
    rig.engine.setNextState(30);
    rig.clock.advance(20);
    // 1600 bytes in 80 chunks of 20, 5 ms apart, so the quiet time never runs out mid-stream; only
    // the first 1500 bytes fit in the buffer.
    const QByteArray answer = pattern(1600, 3);
    for (int at = 0; at < answer.size(); at += 20) {
        rig.transport.notify(answer.mid(at, 20));
        rig.clock.advance(5);
    }
    QVERIFY(rig.runUntilIdle());
    // Under the address sanitizer a write past RxBuffer would already have failed the run.
    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{answer.left(1500)});
    const QStringList lines = rig.log.lines();
    // The 75th chunk brings the total to 1500, and the five later chunks add nothing, so each of
    // them logs 1500 again.
    QCOMPARE(lines.filter(QStringLiteral("resive - 1500")).size(), 6); // 1500 and 5 full ones
    QCOMPARE(lines.filter(QStringLiteral("Принято - ")).size(), 1);
    // 1500 bytes as two hex digits each with 1499 single spaces between them: 1500 * 3 - 1
    // characters after the prefix.
    QCOMPARE(lines.filter(QStringLiteral("Принято - "))[0].size(),
             QStringLiteral("Принято - ").size() + 1500 * 3 - 1);
    const QStringList overflow = lines.filter(QStringLiteral("приёмный буфер"));
    QCOMPARE(overflow.size(), 1);
    // The overflow line reports the 1600 - 1500 = 100 bytes dropped.
    QVERIFY2(overflow[0].contains(QStringLiteral("отброшено байт - 100")), qPrintable(overflow[0]));
    QCOMPARE(lines.indexOf(overflow[0]), lines.size() - 1); // after the "Принято - " line

    // The next answer starts with a clean count.
    rig.engine.setNextState(30);
    rig.clock.advance(20);
    rig.transport.notify(bytes({7}));
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.log.lines().filter(QStringLiteral("приёмный буфер")).size(), 1);
    QCOMPARE(rig.answers.mainAnswers.last(), bytes({7}));
}

void TestExchangeEngine::laterCommandWaitsAndReplacesEarlierOne() {
    EngineRig rig;
    rig.engine.setNextState(31);
    rig.clock.advance(20);
    // The first block is treated as full, so the engine requests the next block of the same
    // archive.
    rig.transport.notify(archiveBlock(20, 20));
    rig.clock.advance(100);
    // The later command replaces the earlier one, and it waits until the archive read ends.
    rig.engine.setNextState(30); // both given while the archive is being read
    rig.engine.setNextState(32);
    rig.clock.advance(400); // first block handed over, second request written
    QCOMPARE(rig.transport.frames.size(), 2);
    // Three records end the archive, after which the waiting command 32 is written; 30 is never
    // sent and NextState is left at 0.
    rig.transport.notify(archiveBlock(3, 20));
    QVERIFY(rig.runUntilIdle());

    const QList<QByteArray> expected{ExchangeEngine::requestFrame(31),
                                     ExchangeEngine::requestFrame(31),
                                     ExchangeEngine::requestFrame(32)};
    QCOMPARE(rig.transport.frames, expected);
    QVERIFY(rig.answers.mainAnswers.isEmpty());
    QCOMPARE(rig.engine.NextState, 0);
}

void TestExchangeEngine::disconnectionMidExchangeKeepsPendingCommand() {
    EngineRig rig;
    rig.engine.setNextState(31);
    rig.clock.advance(20);
    rig.transport.notify(pattern(50));
    rig.engine.setNextState(30);
    // Stopping mid-collection stops the tick, drops the collected chunks and clears ReadState and
    // RequestSent, but keeps the pending command.
    rig.engine.stopExchange();

    QVERIFY(!rig.engine.isTicking());
    QVERIFY(!rig.engine.isCollecting());
    QCOMPARE(rig.engine.ReadState, 200);
    QCOMPARE(rig.engine.RequestSent, 0);
    QCOMPARE(rig.engine.NextState, 30);
    // With the tick stopped, 10 s pass without decoding or writing anything.
    rig.clock.advance(10000);
    QVERIFY(rig.answers.archiveAnswers.isEmpty());
    QCOMPARE(rig.transport.frames.size(), 1);

    // On the next startTick the kept command goes out within 20 ms.
    rig.engine.startTick(); // the next connection
    rig.clock.advance(20);
    QCOMPARE(rig.transport.frames.size(), 2);
    QCOMPARE(rig.transport.frames.last(), ExchangeEngine::requestFrame(30));
}

void TestExchangeEngine::idleAndCollectingTicksAllocateNothing() {
    EngineRig rig;
    // Timer1Timer is called directly, so only the tick's own work is counted, first 1000 idle
    // ticks.
    long before = allocations;
    for (int i = 0; i < 1000; ++i)
        rig.engine.Timer1Timer();
    QCOMPARE(allocations - before, 0L);

    // Two ticks take the command over and write its request, leaving the engine collecting with no
    // chunk arriving for the next 1000 ticks.
    rig.engine.setNextState(32);
    rig.engine.Timer1Timer();
    rig.engine.Timer1Timer();
    QVERIFY(rig.engine.isCollecting());
    before = allocations;
    for (int i = 0; i < 1000; ++i)
        rig.engine.Timer1Timer();
    QCOMPARE(allocations - before, 0L);
}

// The tick runs only while something is pending, and a command still goes out on the second
// tick after it was given, as with a tick that never stops.
void TestExchangeEngine::tickSleepsWhileIdleAndWakesForACommand() {
    EngineRig rig;
    QSignalSpy idleTicks(&rig.engine, &ExchangeEngine::idleTick);
    rig.clock.advance(10);
    // The first tick after start reports one idleTick, then the tick sleeps: 5 s more bring no
    // other.
    QCOMPARE(idleTicks.size(), 1);
    QVERIFY(rig.engine.isTicking());
    QVERIFY(!rig.engine.isTickAwake());
    rig.clock.advance(5000);
    QCOMPARE(idleTicks.size(), 1);

    rig.engine.setNextState(30);
    // setNextState wakes the tick at once.
    QVERIFY(rig.engine.isTickAwake());
    rig.clock.advance(10);
    QCOMPARE(rig.engine.ReadState, 30); // taken over on the next tick
    QVERIFY(rig.transport.frames.isEmpty());
    rig.clock.advance(10);
    // 10 + 5000 + 10 + 10 = 5030: the request is written on the second tick after the command.
    QCOMPARE(rig.transport.writeTimes, QList<qint64>{5030}); // written on the tick after
    rig.transport.notify(bytes({1, 2}));
    QVERIFY(rig.runUntilIdle());
    rig.clock.advance(10);
    // One tick after the handover the engine is asleep again.
    QVERIFY(!rig.engine.isTickAwake());

    // Unlinked, a command waits without waking the tick; the next connection carries it out.
    rig.engine.stopExchange();
    // Without a link the command is kept but the tick is not woken; startTick then writes it
    // within 20 ms.
    rig.engine.setNextState(30);
    QVERIFY(!rig.engine.isTickAwake());
    rig.engine.startTick();
    rig.clock.advance(20);
    QCOMPARE(rig.transport.frames.size(), 2);
}

void TestExchangeEngine::wakeReportsOneIdleTick() {
    EngineRig rig;
    QSignalSpy idleTicks(&rig.engine, &ExchangeEngine::idleTick);
    rig.clock.advance(100);
    QCOMPARE(idleTicks.size(), 1);
    // Waking at 103 ms reports exactly one idle tick at 113 ms, not at 112 and never again after.
    rig.clock.advance(3);
    rig.engine.wake();
    rig.clock.advance(9);
    QCOMPARE(idleTicks.size(), 1);
    rig.clock.advance(1);
    QCOMPARE(idleTicks.size(), 2);
    rig.clock.advance(1000);
    QCOMPARE(idleTicks.size(), 2);
}

QTEST_GUILESS_MAIN(TestExchangeEngine)
#include "test_exchange_engine.moc"
