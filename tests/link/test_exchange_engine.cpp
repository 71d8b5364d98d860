#include "engine_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations so the test can check that the idle and collecting ticks make none.
namespace {
std::atomic<long> allocations{0};
}

void *operator new(std::size_t size) {
    ++allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

QByteArray pattern(int size, int seed = 0) {
    QByteArray result(size, '\0');
    for (int i = 0; i < size; ++i)
        result[i] = char((i * 7 + seed) & 0xFF);
    return result;
}

QByteArray archiveBlock(int records, int fullSize) {
    QByteArray block = bytes({0x03, 0x00, 0x00, 0x1F, 0x4B, records, 0x00, 0x01});
    block.append(pattern(records * (fullSize == 20 ? 10 : 9)));
    return block;
}

} // namespace

class TestExchangeEngine : public QObject {
    Q_OBJECT
private slots:
    void requestFrames_data();
    void requestFrames();
    void mainDataReadConsoleLinesInOrder();
    void answerWindowWithoutAnswer_data();
    void answerWindowWithoutAnswer();
    void chunksCollectedWholeAndHandedOverAfterQuietTime();
    void errorStatusAndEmptyChunks();
    void notificationsWhileIdleAreNeverDecoded();
    void oversizedAnswerStaysInsideBuffer();
    void laterCommandWaitsAndReplacesEarlierOne();
    void archiveBlocksUntilShortBlock();
    void stopHonouredBetweenBlocksOnly_data();
    void stopHonouredBetweenBlocksOnly();
    void failedBlockLeavesEngineIdleWithoutFlags();
    void idleTickClosesProgressWindowOnStop_data();
    void idleTickClosesProgressWindowOnStop();
    void disconnectionMidExchangeKeepsPendingCommand();
    void idleAndCollectingTicksAllocateNothing();
};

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
    EngineRig rig;
    rig.engine.NextState = state;
    rig.clock.advance(20);
    QCOMPARE(rig.transport.frames, QList<QByteArray>{frame});
    QCOMPARE(rig.engine.TxFrame, frame);
}

void TestExchangeEngine::mainDataReadConsoleLinesInOrder() {
    EngineRig rig;
    rig.log.append(QStringLiteral("Отправлен запрос"));
    rig.engine.NextState = ExchangeEngine::StateMainData;
    rig.clock.advance(20); // taken over at 10, written at 20
    QCOMPARE(rig.transport.writeTimes, QList<qint64>{20});
    rig.clock.advance(30);
    rig.transport.notify(bytes({0x03, 0x00, 0x6D}));
    rig.clock.advance(5);
    rig.transport.notify(bytes({0x1F, 0x4A}));
    QVERIFY(rig.runUntilIdle());

    const QStringList expected{
        QStringLiteral("Отправлен запрос"),
        QStringLiteral(" - Write 10:00:00 :  03 00 0D 1F 4A 72 65 67 69 73 74 65 72 43 4D 44"),
        QStringLiteral("resive - 3"),
        QStringLiteral("resive - 5"),
        QStringLiteral("Принято - 03 00 6D 1F 4A"),
    };
    QCOMPARE(rig.log.lines(), expected);
    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{bytes({0x03, 0x00, 0x6D, 0x1F, 0x4A})});
    QCOMPARE(rig.engine.RxCount, 0);
    QCOMPARE(rig.engine.RequestSent, 0);
    QCOMPARE(rig.progress.position(), 100);
}

void TestExchangeEngine::answerWindowWithoutAnswer_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<bool>("readAll");
    QTest::newRow("main data") << 30 << 1000 << false;
    QTest::newRow("events") << 31 << 5000 << false;
    QTest::newRow("measurements") << 32 << 5000 << false;
    // The read-all command shows its own texts: the archive ends without the closing ones.
    QTest::newRow("events during read-all") << 31 << 5000 << true;
    QTest::newRow("measurements during read-all") << 32 << 5000 << true;
}

void TestExchangeEngine::answerWindowWithoutAnswer() {
    QFETCH(int, state);
    QFETCH(int, windowMs);
    QFETCH(bool, readAll);
    EngineRig rig;
    rig.archive.ReadAllActive = readAll;
    qint64 handedOverAt = -1;
    const auto mark = [&] { handedOverAt = rig.clock.elapsedMs(); };
    connect(&rig.engine, &ExchangeEngine::mainDataHandedOver, this, mark);
    connect(&rig.engine, &ExchangeEngine::archiveEnded, this, mark);
    rig.engine.NextState = state;
    rig.clock.advance(20);
    const qint64 written = rig.transport.writeTimes.value(0, -1);
    QCOMPARE(written, 20);

    rig.clock.advance(windowMs - 1);
    QCOMPARE(handedOverAt, -1);
    QVERIFY(!rig.log.lines().contains(QStringLiteral("No data")));
    QVERIFY(rig.runUntilIdle());
    QVERIFY2(handedOverAt >= written + windowMs && handedOverAt <= written + windowMs + 10,
             qPrintable(QString::number(handedOverAt)));
    QCOMPARE(rig.log.lines().last(), QStringLiteral("No data"));
    QCOMPARE(rig.progress.position(), 100);
    QCOMPARE(rig.transport.frames.size(), 1);
    if (state == 30) {
        QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{QByteArray()});
        QVERIFY(!rig.archive.ArchiveDone);
    } else {
        // The decoder sees the empty answer and the archive ends as complete.
        QCOMPARE(rig.answers.archiveAnswers.size(), 1);
        QVERIFY(rig.answers.archiveAnswers[0].second.isEmpty());
        QVERIFY(rig.archive.ArchiveDone);
        QVERIFY(!rig.archive.ArchiveAborted);
        if (readAll) {
            QCOMPARE(rig.wait.label1(), QStringLiteral("Label1"));
            QCOMPARE(rig.wait.button1(), QStringLiteral("Button1"));
            return;
        }
        QCOMPARE(rig.wait.label1(), QStringLiteral("Считывание завершено..."));
        QCOMPARE(rig.wait.label2(), state == 31 ? QStringLiteral("Считано событий - ")
                                                : QStringLiteral("Считано измерений - "));
        QCOMPARE(rig.wait.button1(), QStringLiteral("ЗАКРЫТЬ"));
    }
}

void TestExchangeEngine::chunksCollectedWholeAndHandedOverAfterQuietTime() {
    EngineRig rig;
    qint64 handedOverAt = -1;
    connect(&rig.engine, &ExchangeEngine::mainDataHandedOver, this,
            [&] { handedOverAt = rig.clock.elapsedMs(); });
    rig.engine.NextState = 30;
    rig.clock.advance(20);
    const QByteArray answer = pattern(112);
    qint64 lastChunkAt = 0;
    for (int at = 0; at < answer.size(); at += 40) {
        rig.clock.advance(100); // far beyond a tick, far below the quiet time
        rig.transport.notify(answer.mid(at, 40));
        lastChunkAt = rig.clock.elapsedMs();
    }
    rig.clock.advance(299);
    QCOMPARE(handedOverAt, -1);
    QVERIFY(rig.runUntilIdle());
    QVERIFY(handedOverAt >= lastChunkAt + 300 && handedOverAt <= lastChunkAt + 310);
    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{answer});
    QVERIFY(rig.log.lines().contains(QStringLiteral("resive - 112")));
}

void TestExchangeEngine::errorStatusAndEmptyChunks() {
    EngineRig rig;
    qint64 handedOverAt = -1;
    connect(&rig.engine, &ExchangeEngine::mainDataHandedOver, this,
            [&] { handedOverAt = rig.clock.elapsedMs(); });
    rig.engine.NextState = 30;
    rig.clock.advance(20);
    rig.transport.notify(bytes({1, 2, 3}));
    rig.clock.advance(50);
    rig.transport.notify(bytes({9, 9}), 3); // dropped; the quiet time is not restarted
    rig.clock.advance(50);
    rig.transport.notify(bytes({4, 5}));
    rig.clock.advance(200);
    rig.transport.notify(QByteArray()); // restarts the quiet time
    const qint64 emptyAt = rig.clock.elapsedMs();
    QVERIFY(rig.runUntilIdle());

    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{bytes({1, 2, 3, 4, 5})});
    QVERIFY(handedOverAt >= emptyAt + 300);
    const QStringList lines = rig.log.lines().mid(1);
    const QStringList expected{QStringLiteral("resive - 3"),
                               QStringLiteral("Error reading Characteristic "),
                               QStringLiteral("resive - 5"), QStringLiteral("resive - 5"),
                               QStringLiteral("Принято - 01 02 03 04 05")};
    QCOMPARE(lines, expected);
}

void TestExchangeEngine::notificationsWhileIdleAreNeverDecoded() {
    EngineRig rig;
    rig.engine.NextState = 30;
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
    rig.engine.NextState = 31;
    rig.clock.advance(20);
    rig.transport.notify(bytes({0x03, 0x00, 0x05, 0x1F, 0x4B, 0x00}));
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.answers.archiveAnswers.size(), 1);
    QCOMPARE(rig.answers.archiveAnswers[0].second, bytes({0x03, 0x00, 0x05, 0x1F, 0x4B, 0x00}));
}

void TestExchangeEngine::oversizedAnswerStaysInsideBuffer() {
    EngineRig rig;
    rig.engine.NextState = 30;
    rig.clock.advance(20);
    const QByteArray answer = pattern(1600, 3);
    for (int at = 0; at < answer.size(); at += 20) {
        rig.transport.notify(answer.mid(at, 20));
        rig.clock.advance(5);
    }
    QVERIFY(rig.runUntilIdle());
    // Under the address sanitizer a write past RxBuffer would already have failed the run.
    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{answer.left(1500)});
    const QStringList lines = rig.log.lines();
    QCOMPARE(lines.filter(QStringLiteral("resive - 1500")).size(), 6); // 1500 and 5 full ones
    QCOMPARE(lines.filter(QStringLiteral("Принято - ")).size(), 1);
    QCOMPARE(lines.filter(QStringLiteral("Принято - "))[0].size(),
             QStringLiteral("Принято - ").size() + 1500 * 3 - 1);
    const QStringList overflow = lines.filter(QStringLiteral("приёмный буфер"));
    QCOMPARE(overflow.size(), 1);
    QVERIFY2(overflow[0].contains(QStringLiteral("отброшено байт - 100")), qPrintable(overflow[0]));
    QCOMPARE(lines.indexOf(overflow[0]), lines.size() - 1); // after the "Принято - " line

    // The next answer starts with a clean count.
    rig.engine.NextState = 30;
    rig.clock.advance(20);
    rig.transport.notify(bytes({7}));
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.log.lines().filter(QStringLiteral("приёмный буфер")).size(), 1);
    QCOMPARE(rig.answers.mainAnswers.last(), bytes({7}));
}

void TestExchangeEngine::laterCommandWaitsAndReplacesEarlierOne() {
    EngineRig rig;
    rig.engine.NextState = 31;
    rig.clock.advance(20);
    rig.transport.notify(archiveBlock(20, 20));
    rig.clock.advance(100);
    rig.engine.NextState = 30; // both given while the archive is being read
    rig.engine.NextState = 32;
    rig.clock.advance(400); // first block handed over, second request written
    QCOMPARE(rig.transport.frames.size(), 2);
    rig.transport.notify(archiveBlock(3, 20));
    QVERIFY(rig.runUntilIdle());

    const QList<QByteArray> expected{ExchangeEngine::requestFrame(31),
                                     ExchangeEngine::requestFrame(31),
                                     ExchangeEngine::requestFrame(32)};
    QCOMPARE(rig.transport.frames, expected);
    QVERIFY(rig.answers.mainAnswers.isEmpty());
    QCOMPARE(rig.engine.NextState, 0);
}

void TestExchangeEngine::archiveBlocksUntilShortBlock() {
    EngineRig rig;
    QSignalSpy ended(&rig.engine, &ExchangeEngine::archiveEnded);
    QList<int> barAtWrite;
    rig.progress.setPosition(95);
    rig.engine.NextState = 32;
    const QList<QByteArray> blocks{archiveBlock(10, 10), archiveBlock(10, 10), archiveBlock(0, 10)};
    for (const QByteArray &block : blocks) {
        while (rig.transport.frames.size() < barAtWrite.size() + 1)
            rig.clock.advance(10);
        barAtWrite.append(rig.progress.position());
        rig.transport.notify(block);
    }
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.transport.frames.size(), 3);
    QCOMPARE(barAtWrite, (QList<int>{95, 80, 80})); // capped at 80 while more may follow
    QCOMPARE(rig.progress.position(), 100);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][1].value<ArchiveBlock>(), ArchiveBlock::Complete);
    QVERIFY(rig.archive.ArchiveDone);
}

void TestExchangeEngine::stopHonouredBetweenBlocksOnly_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("aborted");
    QTest::newRow("stop during a full block") << 20 << true;
    QTest::newRow("stop during the last block") << 7 << false;
}

void TestExchangeEngine::stopHonouredBetweenBlocksOnly() {
    QFETCH(int, records);
    QFETCH(bool, aborted);
    EngineRig rig;
    rig.archive.WaitModal = true;
    rig.wait.setTexts(QStringLiteral("title"), QStringLiteral("caption"), QStringLiteral("0"),
                      QStringLiteral("Прервать чтение..."));
    rig.wait.show();
    rig.engine.NextState = 31;
    rig.clock.advance(20);
    rig.transport.notify(archiveBlock(records, 20).left(100));
    rig.wait.Button1Click(); // the operator stops while the block is being collected
    rig.clock.advance(50);
    rig.transport.notify(archiveBlock(records, 20).mid(100));
    QVERIFY(rig.runUntilIdle());

    QCOMPARE(rig.answers.archiveAnswers.size(), 1); // the block was decoded
    QCOMPARE(rig.answers.archiveAnswers[0].second, archiveBlock(records, 20));
    QCOMPARE(rig.transport.frames.size(), 1);
    QCOMPARE(rig.archive.ArchiveAborted, aborted);
    QCOMPARE(rig.archive.ArchiveDone, !aborted);
    QCOMPARE(rig.progress.position(), 100);
    QCOMPARE(rig.wait.label1(),
             aborted ? QStringLiteral("title") : QStringLiteral("Считывание завершено..."));
    QVERIFY(rig.wait.isVisible());
    rig.clock.advance(ExchangeEngine::TickMs);
    QVERIFY(!rig.wait.isVisible()); // closed by the next idle tick
}

void TestExchangeEngine::failedBlockLeavesEngineIdleWithoutFlags() {
    EngineRig rig;
    QSignalSpy ended(&rig.engine, &ExchangeEngine::archiveEnded);
    rig.answers.decide = [](int, QByteArrayView) { return ArchiveBlock::Failed; };
    rig.progress.setPosition(40);
    rig.engine.NextState = 31;
    rig.clock.advance(20);
    rig.transport.notify(archiveBlock(20, 20));
    QVERIFY(rig.runUntilIdle());
    rig.clock.advance(20000);

    QCOMPARE(rig.transport.frames.size(), 1);
    QVERIFY(rig.engine.isIdle());
    QCOMPARE(rig.engine.RequestSent, 0);
    QVERIFY(!rig.archive.ArchiveDone);
    QVERIFY(!rig.archive.ArchiveAborted);
    QCOMPARE(rig.wait.label1(), QStringLiteral("Label1"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][1].value<ArchiveBlock>(), ArchiveBlock::Failed);

    // The next command starts afresh.
    rig.answers.decide = nullptr;
    rig.engine.NextState = 31;
    rig.clock.advance(20);
    QCOMPARE(rig.transport.frames.size(), 2);
}

void TestExchangeEngine::idleTickClosesProgressWindowOnStop_data() {
    QTest::addColumn<bool>("waitModal");
    QTest::addColumn<bool>("stopRequested");
    QTest::addColumn<bool>("closed");
    QTest::newRow("modal and stopped") << true << true << true;
    QTest::newRow("read-all window") << false << true << false;
    QTest::newRow("not stopped") << true << false << false;
}

void TestExchangeEngine::idleTickClosesProgressWindowOnStop() {
    QFETCH(bool, waitModal);
    QFETCH(bool, stopRequested);
    QFETCH(bool, closed);
    EngineRig rig;
    rig.wait.show();
    rig.archive.WaitModal = waitModal;
    rig.archive.StopRequested = stopRequested;
    rig.clock.advance(10);
    QCOMPARE(rig.wait.isVisible(), !closed);
}

void TestExchangeEngine::disconnectionMidExchangeKeepsPendingCommand() {
    EngineRig rig;
    rig.engine.NextState = 31;
    rig.clock.advance(20);
    rig.transport.notify(pattern(50));
    rig.engine.NextState = 30;
    rig.engine.stopExchange();

    QVERIFY(!rig.engine.isTicking());
    QVERIFY(!rig.engine.isCollecting());
    QCOMPARE(rig.engine.ReadState, 200);
    QCOMPARE(rig.engine.RequestSent, 0);
    QCOMPARE(rig.engine.NextState, 30);
    rig.clock.advance(10000);
    QVERIFY(rig.answers.archiveAnswers.isEmpty());
    QCOMPARE(rig.transport.frames.size(), 1);

    rig.engine.startTick(); // the next connection
    rig.clock.advance(20);
    QCOMPARE(rig.transport.frames.size(), 2);
    QCOMPARE(rig.transport.frames.last(), ExchangeEngine::requestFrame(30));
}

void TestExchangeEngine::idleAndCollectingTicksAllocateNothing() {
    EngineRig rig;
    rig.archive.WaitModal = true; // the flags are looked at, the window is not up
    long before = allocations;
    for (int i = 0; i < 1000; ++i)
        rig.engine.Timer1Timer();
    QCOMPARE(allocations - before, 0L);

    rig.engine.NextState = 32;
    rig.engine.Timer1Timer();
    rig.engine.Timer1Timer();
    QVERIFY(rig.engine.isCollecting());
    before = allocations;
    for (int i = 0; i < 1000; ++i)
        rig.engine.Timer1Timer();
    QCOMPARE(allocations - before, 0L);
}

QTEST_GUILESS_MAIN(TestExchangeEngine)
#include "test_exchange_engine.moc"
