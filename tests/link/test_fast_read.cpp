/*
 * Compares fast reads with normal reads of the same scripted answers. ScriptedAnalyser plays back
 * one scripted answer per written request as timed notifications, and readWith runs one read to
 * idle on a fresh rig, gathering what the decoders received, the log, the write times and the
 * fallback reasons. A fast read ends a block once it is whole and its settle time has passed,
 * rather than after the quiet time; on anything unexpected it must fall back once, logging a
 * reason, so that the decoders still receive exactly what a normal read hands them.
 */
#include "engine_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Note {
    QByteArray bytes;
    int status = 0;
    // Delays add up, so the default 5 ms notes arrive at 5, 10, 15 ms and so on after the request.
    int afterMs = 5; // after the note before it, or after the request for the first
};
using Answer = QList<Note>;

// Answers each request with the next scripted answer, its notes paced as they say.
class ScriptedAnalyser : public Transport {
public:
    ScriptedAnalyser(Clock &clock, QList<Answer> answers)
        : m_clock(clock)
        , m_answers(std::move(answers)) {}

    void write(const QByteArray &) override {
        // Each written request takes the next scripted answer; requests beyond the script get no
        // reply.
        if (m_next >= m_answers.size())
            return;
        int dueMs = 0;
        // dueMs accumulates the gaps into delays from this write. The timers are kept in m_timers
        // so they outlive the call and fire later, and the lambda holds a copy of each note so its
        // bytes stay valid until then.
        for (const Note &note : m_answers[m_next++]) {
            dueMs += note.afterMs;
            auto timer = m_clock.createTimer();
            timer->setSingleShot(true);
            connect(timer.get(), &Timer::timeout, this,
                    [this, note] { emit chunkReceived(note.bytes, note.status); });
            timer->start(dueMs);
            m_timers.push_back(std::move(timer));
        }
    }

private:
    Clock &m_clock;
    QList<Answer> m_answers;
    qsizetype m_next = 0;
    std::vector<std::unique_ptr<Timer>> m_timers;
};

// The answer cut into notifications of `size` bytes, `gapMs` apart.
Answer chunked(const QByteArray &answer, int size = 20, int gapMs = 5) {
    Answer notes;
    for (qsizetype at = 0; at < answer.size(); at += size)
        notes.append({answer.mid(at, size), 0, at == 0 ? 20 : gapMs});
    return notes;
}

QByteArray eventBlock(int records) {
    return archiveBlock(records, 20);
}

// A measurement block whose records carry these sensor counts.
QByteArray measurementBlock(std::initializer_list<int> sensorCounts) {
    // Byte 5 carries the record count, taken from the number of sensor counts given.
    QByteArray block = bytes({0x03, 0x00, 0x00, 0x1F, 0x4D, int(sensorCounts.size()), 0, 1});
    for (int groups : sensorCounts) {
        // Each record is sized by measurementRecordSize for its groups, filled by pattern, and
        // carries its group count at MeasurementSensorCountAt.
        QByteArray record = pattern(int(measurementRecordSize(groups)), groups);
        record[MeasurementSensorCountAt] = char(groups);
        block += record;
    }
    return block;
}

QByteArray mainData(int sensors) {
    // Head plus one channel block per sensor, with the count written in; a count beyond what the
    // decoder accepts is allowed so that a fallback can be provoked.
    QByteArray answer = pattern(MainDataHeadSize + MainDataChannelSize * sensors);
    answer[MainDataSensorCountAt] = char(sensors);
    return answer;
}

// One read of `state` against the scripted answers, in one mode.
struct Read {
    QList<QByteArray> mainAnswers;
    QList<QPair<int, QByteArray>> archiveAnswers;
    QStringList log;
    qint64 endedAtMs = 0;
    QList<qint64> writeTimes;
    QStringList fallbacks; // the reasons the engine told of

    int linesOf(const QString &text) const { return int(log.filter(text).size()); }
};

Read readWith(bool fast, int state, const QList<Answer> &answers, int strayAtMs = -1) {
    // A fresh rig per call keeps the normal and fast runs from sharing any state; setTransport
    // below puts the analyser in place of the rig's own transport.
    EngineRig rig;
    ScriptedAnalyser analyser(rig.clock, answers);
    QList<qint64> writes;
    QObject::connect(&rig.engine, &ExchangeEngine::requestWritten, &rig.engine,
                     [&] { writes.append(rig.clock.elapsedMs()); });
    QStringList fallbacks;
    QObject::connect(&rig.engine, &ExchangeEngine::fastReadFellBack, &rig.engine,
                     [&](const QString &reason) { fallbacks.append(reason); });
    rig.engine.setTransport(&analyser);
    rig.engine.setFastRead(fast);
    rig.engine.setNextState(state);
    // The stray notification is emitted before the request goes out, which happens on the second
    // tick.
    if (strayAtMs >= 0) {
        rig.clock.advance(strayAtMs);
        analyser.chunkReceived(QByteArray("\x01\x02", 2), 0);
    }
    const bool idle = rig.runUntilIdle();
    // Checked only in debug builds; every scripted read must reach idle within the rig's time
    // limit.
    Q_ASSERT(idle);
    return {rig.answers.mainAnswers,
            rig.answers.archiveAnswers,
            rig.log.lines(),
            rig.clock.elapsedMs(),
            writes,
            fallbacks};
}

// The fallback line up to its reason.
QString fallbackPrefix() {
    // Text up to the first ':', so counting lines with this prefix counts fallback lines of any
    // reason.
    return ExchangeEngine::FastReadFallbackText.section(u':', 0, 0);
}

} // namespace

class TestFastRead : public QObject {
    Q_OBJECT
private slots:
    void wholeBlockEndsAfterTheSettleTimeAndTheNextGoesOutAtOnce();
    void fallsBackOnceOnAnythingUnexpected_data();
    void fallsBackOnceOnAnythingUnexpected();
    void settleTimeCoversTheLongestGapBetweenNotifications();
    void readUnderWayKeepsItsMode();
    void stopIsHonouredBetweenBlocks();
};

void TestFastRead::wholeBlockEndsAfterTheSettleTimeAndTheNextGoesOutAtOnce() {
    // A full block of 20 records and then a partial one of 3, so the read asks twice and stops.
    const QList<Answer> answers{chunked(eventBlock(20)), chunked(eventBlock(3))};
    const Read normal = readWith(false, StateEventArchive, answers);
    const Read fast = readWith(true, StateEventArchive, answers);

    QCOMPARE(fast.archiveAnswers, normal.archiveAnswers);
    QCOMPARE(fast.archiveAnswers.size(), 2);
    // The first line of the read says how it reads; normal reads keep the console as it was.
    QCOMPARE(fast.log.first(), ExchangeEngine::FastReadText);
    QCOMPARE(normal.linesOf(ExchangeEngine::FastReadText), 0);
    QCOMPARE(fast.linesOf(fallbackPrefix()), 0);

    // The full block's last notification comes 20 + 10 * 5 ms after its request; the next
    // request goes out the settle time later, not after 300 ms of quiet and a tick.
    QCOMPARE(fast.writeTimes.size(), 2);
    // The first note arrives 20 ms after the write and ten more follow 5 ms apart, so the block is
    // whole 70 ms in and the next request goes out DefaultSettleMs after that; the normal read
    // waits at least QuietTimeMs after those 70 ms.
    QCOMPARE(fast.writeTimes[1] - fast.writeTimes[0],
             20 + 10 * 5 + ExchangeEngine::DefaultSettleMs);
    QVERIFY(normal.writeTimes[1] - normal.writeTimes[0] >= 70 + ExchangeEngine::QuietTimeMs);
    QVERIFY(fast.endedAtMs < normal.endedAtMs);
}

void TestFastRead::fallsBackOnceOnAnythingUnexpected_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("strayAtMs");
    QTest::addColumn<QString>("reason");

    // Every row spoils the first answer in one way, followed by a clean short block where the read
    // would ask again.
    const int events = StateEventArchive;
    const QByteArray full = eventBlock(20);
    Answer trailingInLast = chunked(full);
    // Two extra bytes in the last notification and, in the next answer, one extra note 5 ms after
    // the last, well inside the settle time.
    trailingInLast.last().bytes += "\x5A\x5A";
    Answer trailingNotification = chunked(full);
    trailingNotification.append({QByteArray("\x5A", 1), 0, 5});
    Answer withError = chunked(full);
    // Both inserted after the third notification: one with status 1, one with no bytes.
    withError.insert(3, {QByteArray("\xEE\xEE", 2), 1, 5});
    Answer withEmpty = chunked(full);
    withEmpty.insert(3, {QByteArray(), 0, 5});
    // One record more than a full event block.
    QByteArray tooMany = archiveBlock(21, 20);

    QTest::newRow("trailing bytes in the last notification")
        << events << QList<Answer>{trailingInLast, chunked(eventBlock(2))} << -1
        << ExchangeEngine::MoreBytesThanAnnouncedText;
    QTest::newRow("a trailing notification within the settle time")
        << events << QList<Answer>{trailingNotification, chunked(eventBlock(2))} << -1
        << ExchangeEngine::MoreBytesThanAnnouncedText;
    QTest::newRow("more records than a full block")
        << events << QList<Answer>{chunked(tooMany), chunked(eventBlock(2))} << -1
        << ExchangeEngine::CountTooLargeText;
    QTest::newRow("a notification with an error status")
        << events << QList<Answer>{withError, chunked(eventBlock(2))} << -1
        << ExchangeEngine::ErrorStatusText;
    QTest::newRow("an empty notification")
        << events << QList<Answer>{withEmpty, chunked(eventBlock(2))} << -1
        << ExchangeEngine::EmptyNotificationText;
    QTest::newRow("a block cut short")
        << events << QList<Answer>{chunked(full.chopped(15)), chunked(eventBlock(2))} << -1
        << ExchangeEngine::AnswerNotWholeText;
    QTest::newRow("no answer after a full block")
        << events << QList<Answer>{chunked(full)} << -1 << ExchangeEngine::AnswerNotWholeText;
    QTest::newRow("a notification before the request")
        << events << QList<Answer>{chunked(eventBlock(4))} << 15
        << ExchangeEngine::StrayNotificationText;
    QTest::newRow("a measurement record past the block")
        << int(StateMeasurementArchive)
        << QList<Answer>{chunked(measurementBlock({5, 5, 5, 5, 5, 5, 5, 5, 5, 60}), 244)} << -1
        << ExchangeEngine::RecordPastBlockText;
    QTest::newRow("main data: six sensors")
        << int(StateMainData) << QList<Answer>{chunked(mainData(6))} << -1
        << ExchangeEngine::CountTooLargeText;
    QTest::newRow("main data: a channel block too many")
        << int(StateMainData) << QList<Answer>{chunked(mainData(3) + pattern(20))} << -1
        << ExchangeEngine::MoreBytesThanAnnouncedText;
}

// The faulty answer, and every answer after it in the read, reaches the decoder exactly as the
// quiet-time rule hands it over; the console says so once, with the reason.
void TestFastRead::fallsBackOnceOnAnythingUnexpected() {
    QFETCH(int, state);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, strayAtMs);
    QFETCH(QString, reason);

    // Both modes run the same script; the fast read may save time but never takes longer.
    const Read normal = readWith(false, state, answers, strayAtMs);
    const Read fast = readWith(true, state, answers, strayAtMs);
    QCOMPARE(fast.mainAnswers, normal.mainAnswers);
    QCOMPARE(fast.archiveAnswers, normal.archiveAnswers);
    QCOMPARE(fast.linesOf(fallbackPrefix()), 1);
    QCOMPARE(fast.linesOf(ExchangeEngine::FastReadFallbackText.arg(reason)), 1);
    // The engine reports exactly one reason, the expected one.
    QCOMPARE(fast.fallbacks, QStringList{reason});
    QCOMPARE(normal.linesOf(fallbackPrefix()), 0);
    QVERIFY(normal.fallbacks.isEmpty());
    QVERIFY(fast.endedAtMs <= normal.endedAtMs);
}

// Notifications one 50 ms connection interval apart: a trailing one is still caught.
void TestFastRead::settleTimeCoversTheLongestGapBetweenNotifications() {
    const QByteArray full = eventBlock(20);
    const QList<Answer> clean{chunked(full, 20, 50), chunked(eventBlock(1), 20, 50)};
    const Read fast = readWith(true, StateEventArchive, clean);
    // The last note comes 20 + 10 * 50 = 520 ms after the write, and the next write follows 75 ms
    // later, longer than the 50 ms gap between notes.
    QCOMPARE(fast.writeTimes[1] - fast.writeTimes[0], 20 + 10 * 50 + 75);

    Answer trailing = chunked(full, 20, 50);
    // A note 50 ms after the last one still falls inside those 75 ms, so it is caught and causes
    // the fallback rather than being missed.
    trailing.append({QByteArray("\x5A", 1), 0, 50});
    const QList<Answer> withTrailing{trailing, chunked(eventBlock(1), 20, 50)};
    const Read caught = readWith(true, StateEventArchive, withTrailing);
    QCOMPARE(caught.archiveAnswers,
             readWith(false, StateEventArchive, withTrailing).archiveAnswers);
    QCOMPARE(caught.linesOf(ExchangeEngine::FastReadFallbackText.arg(
                 ExchangeEngine::MoreBytesThanAnnouncedText)),
             1);
}

void TestFastRead::readUnderWayKeepsItsMode() {
    EngineRig rig;
    ScriptedAnalyser analyser(rig.clock, {chunked(eventBlock(20)), chunked(eventBlock(1))});
    rig.engine.setTransport(&analyser);
    rig.engine.setNextState(StateEventArchive);
    rig.clock.advance(40);
    // Fast read is turned on 40 ms in, after the read has begun, so this read stays normal and
    // logs no FastReadText.
    rig.engine.setFastRead(true);
    QVERIFY(rig.runUntilIdle());
    QVERIFY(!rig.log.lines().contains(ExchangeEngine::FastReadText));
    QCOMPARE(rig.answers.archiveAnswers.size(), 2);

    rig.engine.setNextState(StateMainData);
    rig.clock.advance(10);
    // A read that starts fast keeps going fast after fast read is turned off, so FastReadText is
    // logged once in all.
    QVERIFY(rig.engine.isReadingFast());
    rig.engine.setFastRead(false);
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.log.lines().count(ExchangeEngine::FastReadText), 1);
}

void TestFastRead::stopIsHonouredBetweenBlocks() {
    EngineRig rig;
    ScriptedAnalyser analyser(rig.clock, {chunked(eventBlock(20)), chunked(eventBlock(20))});
    rig.engine.setTransport(&analyser);
    rig.engine.setFastRead(true);
    rig.engine.setNextState(StateEventArchive);
    rig.clock.advance(50);
    // The stop is set while the first block is still arriving; the read ends after that block and
    // reports Aborted.
    rig.stopRequested = true;
    QVERIFY(rig.runUntilIdle());
    QCOMPARE(rig.answers.archiveAnswers.size(), 1);
    QCOMPARE(rig.lastEnd(), std::optional(ArchiveEnd::Aborted));
}

QTEST_GUILESS_MAIN(TestFastRead)
#include "test_fast_read.moc"
