/*
 * Checks what the exchange feedback shows while the engine reads: the console log lines, the
 * progress bar position and the progress window's texts and visibility. Each case builds a
 * FeedbackRig on a virtual clock, gives the engine its next state and advances the clock so the
 * engine takes the state over and writes its request. It then feeds notifications through the
 * transport and lets runUntilIdle drain the engine before comparing. A stop reaches the engine
 * only through the archive's StopRequested flag, which the window's button and the tests both set.
 */
#include "commands/exchange_feedback.h"
#include "engine_rig.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The engine with the progress bar and the progress window that follow it; the engine stops at
// a block boundary when the window's button has been pressed.
struct FeedbackRig : EngineRig {
    FeedbackRig() {
        // The lambda reads the flag each time it is called, so a stop set after construction is
        // seen, whether it comes from the window or a test writes the flag directly.
        stopQuery = [this] { return archive.StopRequested; };
    }
    // Declared before wait and feedback, which are built with a reference to it; members are
    // initialised in declaration order, so moving it below them would hand them an unconstructed
    // object.
    ArchiveState archive;
    ProgressBar progress{clock};
    WaitModel wait{archive};
    // Declared last so that every object it is given is already constructed.
    ExchangeFeedback feedback{engine, archive, progress, wait};
};

} // namespace

// What the progress bar and the progress window show as the engine reads.
class TestExchangeFeedback : public QObject {
    Q_OBJECT
private slots:
    void mainDataReadConsoleLinesInOrder();
    void answerWindowWithoutAnswer_data();
    void answerWindowWithoutAnswer();
    void archiveBlocksUntilShortBlock();
    void stopHonouredBetweenBlocksOnly_data();
    void stopHonouredBetweenBlocksOnly();
    void failedBlockLeavesEngineIdle();
    void idleTickClosesProgressWindowOnStop_data();
    void idleTickClosesProgressWindowOnStop();
};

// The answer arrives in two notifications of 3 and 2 bytes, each logged with its size; only the
// joined answer is logged as received and handed over, once.
void TestExchangeFeedback::mainDataReadConsoleLinesInOrder() {
    FeedbackRig rig;
    rig.log.append(QStringLiteral("Отправлен запрос"));
    rig.engine.setNextState(ExchangeEngine::StateMainData);
    rig.clock.advance(20); // taken over at 10, written at 20
    QCOMPARE(rig.transport.writeTimes, QList<qint64>{20});
    rig.clock.advance(30);
    rig.transport.notify(bytes({0x03, 0x00, 0x6D}));
    rig.clock.advance(5);
    rig.transport.notify(bytes({0x1F, 0x4A}));
    QVERIFY(rig.runUntilIdle());

    // The line already in the log comes first, then the written frame with its time, one line per
    // notification, then the whole answer.
    const QStringList expected{
        QStringLiteral("Отправлен запрос"),
        QStringLiteral(" - Write 10:00:00 :  03 00 0D 1F 4A 72 65 67 69 73 74 65 72 43 4D 44"),
        QStringLiteral("resive - 3"),
        QStringLiteral("resive - 5"),
        QStringLiteral("Принято - 03 00 6D 1F 4A"),
    };
    QCOMPARE(rig.log.lines(), expected);
    QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{bytes({0x03, 0x00, 0x6D, 0x1F, 0x4A})});
    // Both counters are back at zero once the answer is handed over, so the next command starts
    // clean.
    QCOMPARE(rig.engine.RxCount, 0);
    QCOMPARE(rig.engine.RequestSent, 0);
    QCOMPARE(rig.progress.position(), 100);
}

// windowMs is how long the engine waits for an answer after its write: 1000 ms for the main data
// and 5000 ms for either archive.
void TestExchangeFeedback::answerWindowWithoutAnswer_data() {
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

void TestExchangeFeedback::answerWindowWithoutAnswer() {
    QFETCH(int, state);
    QFETCH(int, windowMs);
    QFETCH(bool, readAll);
    FeedbackRig rig;
    rig.archive.ReadAllActive = readAll;
    qint64 handedOverAt = -1;
    // Both signals write the same stamp, so the check below holds whichever of them the state
    // emits.
    const auto mark = [&] { handedOverAt = rig.clock.elapsedMs(); };
    connect(&rig.engine, &ExchangeEngine::mainDataHandedOver, this, mark);
    connect(&rig.engine, &ExchangeEngine::archiveEnded, this, mark);
    rig.engine.setNextState(state);
    rig.clock.advance(20);
    const qint64 written = rig.transport.writeTimes.value(0, -1);
    QCOMPARE(written, 20);

    // Stops one millisecond short of the window, for example 20 + 999 = 1019 ms for the main data,
    // when nothing may yet be handed over.
    rig.clock.advance(windowMs - 1);
    QCOMPARE(handedOverAt, -1);
    QVERIFY(!rig.log.lines().contains(QStringLiteral("No data")));
    QVERIFY(rig.runUntilIdle());
    // For the main data the stamp must fall between 1020 and 1030 ms.
    QVERIFY2(handedOverAt >= written + windowMs && handedOverAt <= written + windowMs + 10,
             qPrintable(QString::number(handedOverAt)));
    QCOMPARE(rig.log.lines().last(), QStringLiteral("No data"));
    QCOMPARE(rig.progress.position(), 100);
    // A silent window causes no second request.
    QCOMPARE(rig.transport.frames.size(), 1);
    if (state == 30) {
        QCOMPARE(rig.answers.mainAnswers, QList<QByteArray>{QByteArray()});
        QVERIFY(rig.ends.isEmpty());
    } else {
        // The decoder sees the empty answer and the archive ends as complete.
        QCOMPARE(rig.answers.archiveAnswers.size(), 1);
        QVERIFY(rig.answers.archiveAnswers[0].second.isEmpty());
        QCOMPARE(rig.ends, QList<ArchiveEnd>{ArchiveEnd::Complete});
        if (readAll) {
            QCOMPARE(rig.wait.title(), QStringLiteral("Label1"));
            QCOMPARE(rig.wait.buttonText(), QStringLiteral("Button1"));
            return;
        }
        QCOMPARE(rig.wait.title(), QStringLiteral("Считывание завершено..."));
        QCOMPARE(rig.wait.caption(), state == 31 ? QStringLiteral("Считано событий - ")
                                                 : QStringLiteral("Считано измерений - "));
        QCOMPARE(rig.wait.buttonText(), QStringLiteral("ЗАКРЫТЬ"));
    }
}

// Each block is fed only after the engine has written the request for it. The first argument of
// archiveBlock is the record count, and a block with fewer records than the second argument is the
// last, so the zero-record third block ends the archive.
void TestExchangeFeedback::archiveBlocksUntilShortBlock() {
    FeedbackRig rig;
    QSignalSpy ended(&rig.engine, &ExchangeEngine::archiveEnded);
    QList<int> barAtWrite;
    rig.progress.setPosition(95);
    rig.engine.setNextState(32);
    const QList<QByteArray> blocks{archiveBlock(10, 10), archiveBlock(10, 10), archiveBlock(0, 10)};
    for (const QByteArray &block : blocks) {
        // Waits for the next request: the frame count must reach one more than the number of
        // blocks already fed.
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
    // The ArchiveEnd travels as the signal's second argument.
    QCOMPARE(ended[0][1].value<ArchiveEnd>(), ArchiveEnd::Complete);
}

// 20 records fill a block of 20, so more would follow and the stop aborts the read; 7 records make
// the last block, and the read completes regardless.
void TestExchangeFeedback::stopHonouredBetweenBlocksOnly_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("aborted");
    QTest::newRow("stop during a full block") << 20 << true;
    QTest::newRow("stop during the last block") << 7 << false;
}

// The stop comes halfway through one block's bytes: the block is still collected and decoded
// whole, and the flag is honoured only after it.
void TestExchangeFeedback::stopHonouredBetweenBlocksOnly() {
    QFETCH(int, records);
    QFETCH(bool, aborted);
    FeedbackRig rig;
    // Only a modal window is closed by the idle tick; the read-all window is not.
    rig.archive.WaitModal = true;
    rig.wait.setTexts(QStringLiteral("title"), QStringLiteral("caption"), QStringLiteral("0"),
                      QStringLiteral("Прервать чтение..."));
    rig.wait.show();
    rig.engine.setNextState(31);
    rig.clock.advance(20);
    rig.transport.notify(archiveBlock(records, 20).left(100));
    rig.wait.requestStop(); // the operator stops while the block is being collected
    rig.clock.advance(50);
    rig.transport.notify(archiveBlock(records, 20).mid(100));
    QVERIFY(rig.runUntilIdle());

    QCOMPARE(rig.answers.archiveAnswers.size(), 1); // the block was decoded
    QCOMPARE(rig.answers.archiveAnswers[0].second, archiveBlock(records, 20));
    QCOMPARE(rig.transport.frames.size(), 1);
    QCOMPARE(rig.ends, QList<ArchiveEnd>{aborted ? ArchiveEnd::Aborted : ArchiveEnd::Complete});
    QCOMPARE(rig.progress.position(), 100);
    // An aborted read keeps the texts set above, while a completed one writes its closing title.
    QCOMPARE(rig.wait.title(),
             aborted ? QStringLiteral("title") : QStringLiteral("Считывание завершено..."));
    QVERIFY(rig.wait.isVisible());
    rig.clock.advance(ExchangeEngine::TickMs);
    QVERIFY(!rig.wait.isVisible()); // closed by the next idle tick
}

// A block the decoder rejects ends the archive as Failed with no further request and RequestSent
// cleared; the window keeps its initial title.
void TestExchangeFeedback::failedBlockLeavesEngineIdle() {
    FeedbackRig rig;
    QSignalSpy ended(&rig.engine, &ExchangeEngine::archiveEnded);
    rig.answers.decide = [](int, QByteArrayView) { return ArchiveBlock::Failed; };
    rig.progress.setPosition(40);
    rig.engine.setNextState(31);
    rig.clock.advance(20);
    rig.transport.notify(archiveBlock(20, 20));
    QVERIFY(rig.runUntilIdle());
    // Longer than any answer window, so a retry would show up as a second frame.
    rig.clock.advance(20000);

    QCOMPARE(rig.transport.frames.size(), 1);
    QVERIFY(rig.engine.isIdle());
    QCOMPARE(rig.engine.RequestSent, 0);
    QCOMPARE(rig.wait.title(), QStringLiteral("Label1"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][1].value<ArchiveEnd>(), ArchiveEnd::Failed);

    // The next command starts afresh.
    rig.answers.decide = nullptr;
    rig.engine.setNextState(31);
    rig.clock.advance(20);
    // A second frame shows the failure left nothing blocking the next command.
    QCOMPARE(rig.transport.frames.size(), 2);
}

// The window closes only when it is modal and a stop was requested.
void TestExchangeFeedback::idleTickClosesProgressWindowOnStop_data() {
    QTest::addColumn<bool>("waitModal");
    QTest::addColumn<bool>("stopRequested");
    QTest::addColumn<bool>("closed");
    QTest::newRow("modal and stopped") << true << true << true;
    QTest::newRow("read-all window") << false << true << false;
    QTest::newRow("not stopped") << true << false << false;
}

void TestExchangeFeedback::idleTickClosesProgressWindowOnStop() {
    QFETCH(bool, waitModal);
    QFETCH(bool, stopRequested);
    QFETCH(bool, closed);
    FeedbackRig rig;
    rig.wait.show();
    rig.archive.WaitModal = waitModal;
    rig.archive.StopRequested = stopRequested;
    rig.clock.advance(10);
    QCOMPARE(rig.wait.isVisible(), !closed);
}

QTEST_GUILESS_MAIN(TestExchangeFeedback)
#include "test_exchange_feedback.moc"
