// The exchange engine on virtual time, driven by a script the fuzzer writes: commands, answers
// cut into notifications of any size (none, one byte, more than the receive buffer holds),
// notifications with an error status, gaps that cross the quiet time and the answer windows,
// the link going away and coming back, the operator's stop, and how the decoders judge each
// archive block, in normal or in fast read. The target keeps its own account of what was written
// and received and checks the engine against it after every step: an answer is handed over
// before the quiet time only by a fast read that has not fallen back, when the bytes the answer
// announces are exactly in and the settle time has passed; a read falls back at most once.
#include "decode/analyser_protocol.h"
#include "decode/answer_extent.h"
#include "fuzz_check.h"
#include "link/exchange_engine.h"
#include "link/virtual_clock.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>

namespace {

constexpr int MaxSteps = 64;

class FuzzTransport : public Transport {
public:
    std::function<void(const QByteArray &)> written;
    void write(const QByteArray &frame) override { written(frame); }
    void deliver(const QByteArray &chunk, int status) { emit chunkReceived(chunk, status); }
};

// How the decoders judge the next archive blocks: by the record count as the session does, or
// forced.
enum class Verdict { ByCount, MoreFollow, Complete, Failed };

class Run : private AnswerHandler {
public:
    Run(bool fast, int settleMs)
        : m_fast(fast)
        , m_settleMs(settleMs) {
        engine.setLocale(QLocale::c());
        engine.setFastRead(fast, settleMs);
        QObject::connect(&log, &ConsoleLog::lineAppended, &engine,
                         [this](const QString &line) { onLine(line); });
        transport.written = [this](const QByteArray &frame) { onWrite(frame); };
        QObject::connect(&engine, &ExchangeEngine::archiveBlockHandedOver, &engine,
                         [this](int state) { onBlockHandedOver(state); });
        QObject::connect(&engine, &ExchangeEngine::archiveEnded, &engine,
                         [this](int state, ArchiveEnd how) { onArchiveEnded(state, how); });
        linkUp();
    }

    void command(int state) {
        if (exchangeOfState(state)->archive)
            stopRequested = false; // the progress window is made afresh for a read
        engine.setNextState(state);
    }
    void deliver(const QByteArray &chunk, int status) {
        if (m_attached && status == 0 && m_outstanding) {
            m_sinceWrite += chunk.left(ExchangeEngine::RxBufferSize - m_sinceWrite.size());
            m_lastChunkAt = clock.elapsedMs();
        }
        transport.deliver(chunk, status);
    }
    // What the session does when the link goes: the exchange stops, the transport is let go.
    void linkLost() {
        engine.stopExchange();
        engine.setTransport(nullptr);
        m_attached = false;
        m_outstanding.reset();
    }
    void linkUp() {
        if (m_attached)
            return;
        engine.setTransport(&transport);
        engine.startTick();
        m_attached = true;
    }
    void stopRequest() {
        stopRequested = true;
        engine.wake();
    }

    // Holds after every step.
    void checkState() const {
        FUZZ_CHECK(engine.RxCount >= 0 && engine.RxCount <= ExchangeEngine::RxBufferSize);
        FUZZ_CHECK(engine.ReadState == ExchangeEngine::StateIdle ||
                   exchangeOfState(engine.ReadState));
        FUZZ_CHECK(!m_verdictPending);
        FUZZ_CHECK(engine.isTicking() == m_attached);
    }

    // Once nothing more arrives, every exchange still owed (the one under way, the next block
    // after a full one, and a command still waiting) ends within its answer window, and then the
    // tick goes to sleep.
    void settle() {
        linkUp();
        verdict = Verdict::ByCount;
        constexpr int exchangeMs = ExchangeEngine::ArchiveWindowMs + 3 * ExchangeEngine::TickMs;
        const qint64 deadline = clock.elapsedMs() + 3 * exchangeMs;
        while (!(engine.isIdle() && !engine.isCollecting()) && clock.elapsedMs() < deadline) {
            clock.advance(ExchangeEngine::TickMs);
            checkState();
        }
        FUZZ_CHECK(engine.isIdle() && !engine.isCollecting());
        FUZZ_CHECK(!m_outstanding);
        clock.advance(2 * ExchangeEngine::TickMs);
        FUZZ_CHECK(!engine.isTickAwake());
    }

    VirtualClock clock;
    ConsoleLog log;
    bool stopRequested = false; // the progress window's button
    ExchangeEngine engine{clock, log, *this, [this] { return stopRequested; }};
    FuzzTransport transport;
    Verdict verdict = Verdict::ByCount;

private:
    struct Outstanding {
        int state;
        qint64 writtenAt;
    };

    // A fast read starts with its line and falls back at most once, with its line.
    void onLine(const QString &line) {
        if (line == ExchangeEngine::FastReadText) {
            FUZZ_CHECK(m_fast);
            m_fellBack = false;
        } else if (line.startsWith(ExchangeEngine::FastReadFallbackText.section(u':', 0, 0))) {
            FUZZ_CHECK(m_fast && !m_fellBack);
            m_fellBack = true;
        }
    }

    void onWrite(const QByteArray &frame) {
        // One request at a time, and only the request of the state the engine runs.
        FUZZ_CHECK(!m_outstanding);
        const std::optional<AnalyserCommand> command = commandOfFrame(frame);
        FUZZ_CHECK(command);
        FUZZ_CHECK(exchangeOfState(engine.ReadState)->command == *command);
        m_outstanding = Outstanding{engine.ReadState, clock.elapsedMs()};
        m_sinceWrite.clear();
        m_lastChunkAt.reset();
    }

    // The answer handed over is every byte received since its request, up to the buffer's size,
    // once the quiet time after the last notification or the whole window has passed; and it is
    // handed over once.
    void checkHandOver(int state, QByteArrayView answer, int windowMs) {
        FUZZ_CHECK(m_outstanding && m_outstanding->state == state);
        FUZZ_CHECK(answer.size() <= ExchangeEngine::RxBufferSize);
        FUZZ_CHECK(answer == m_sinceWrite);
        const qint64 now = clock.elapsedMs();
        const bool quietRule = m_lastChunkAt ? now - *m_lastChunkAt >= ExchangeEngine::QuietTimeMs
                                             : now - m_outstanding->writtenAt >= windowMs;
        if (!quietRule) {
            FUZZ_CHECK(m_fast && !m_fellBack && m_lastChunkAt);
            FUZZ_CHECK(now - *m_lastChunkAt >= m_settleMs);
            FUZZ_CHECK(
                answerExtent(*commandOfFrame(ExchangeEngine::requestFrame(state)), answer).status ==
                AnswerExtent::Status::Complete);
        }
        m_outstanding.reset();
    }

    void mainDataAnswer(QByteArrayView answer) override {
        checkHandOver(StateMainData, answer, ExchangeEngine::MainDataWindowMs);
    }

    ArchiveBlock archiveAnswer(int readState, QByteArrayView answer) override {
        checkHandOver(readState, answer, ExchangeEngine::ArchiveWindowMs);
        const int full = readState == StateEventArchive ? EventsPerBlock : MeasurementsPerBlock;
        switch (verdict) {
        case Verdict::ByCount:
            m_lastVerdict =
                answer.size() > ArchiveRecordCountAt && quint8(answer[ArchiveRecordCountAt]) == full
                    ? ArchiveBlock::MoreFollow
                    : ArchiveBlock::Complete;
            break;
        case Verdict::MoreFollow:
            m_lastVerdict = ArchiveBlock::MoreFollow;
            break;
        case Verdict::Complete:
            m_lastVerdict = ArchiveBlock::Complete;
            break;
        case Verdict::Failed:
            m_lastVerdict = ArchiveBlock::Failed;
            break;
        }
        m_verdictPending = true;
        return m_lastVerdict;
    }

    // A stop request is honoured at the block boundary: no block is passed on as one with more
    // to follow while it stands.
    void onBlockHandedOver(int state) {
        FUZZ_CHECK(m_verdictPending && m_lastVerdict == ArchiveBlock::MoreFollow);
        FUZZ_CHECK(!stopRequested);
        FUZZ_CHECK(engine.ReadState == state);
        m_verdictPending = false;
    }

    void onArchiveEnded(int state, ArchiveEnd how) {
        FUZZ_CHECK(m_verdictPending);
        FUZZ_CHECK(exchangeOfState(state)->archive);
        FUZZ_CHECK(engine.ReadState == ExchangeEngine::StateIdle);
        switch (how) {
        case ArchiveEnd::Aborted:
            FUZZ_CHECK(m_lastVerdict == ArchiveBlock::MoreFollow && stopRequested);
            break;
        case ArchiveEnd::Complete:
            FUZZ_CHECK(m_lastVerdict == ArchiveBlock::Complete);
            break;
        case ArchiveEnd::Failed:
            FUZZ_CHECK(m_lastVerdict == ArchiveBlock::Failed);
            break;
        }
        m_verdictPending = false;
    }

    std::optional<Outstanding> m_outstanding; // the request written and not yet answered
    QByteArray m_sinceWrite;                  // bytes received since, up to the buffer's size
    std::optional<qint64> m_lastChunkAt;      // of the last good notification since
    ArchiveBlock m_lastVerdict = ArchiveBlock::Complete;
    bool m_verdictPending = false;
    bool m_attached = false;
    bool m_fast;
    int m_settleMs;
    bool m_fellBack = false; // the fast read under way has fallen back
};

// Gaps on both sides of the tick, the quiet time and the two answer windows.
int gapMs(FuzzedDataProvider &input) {
    static constexpr int edges[] = {1, 9, 10, 11, 299, 300, 301, 999, 1000, 1001, 4999, 5000, 5001};
    const std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, std::size(edges) + 1);
    if (pick < std::size(edges))
        return edges[pick];
    return pick == std::size(edges) ? input.ConsumeIntegralInRange(0, 30)
                                    : input.ConsumeIntegralInRange(0, 12000);
}

QByteArray bytesOf(FuzzedDataProvider &input, std::size_t maxSize) {
    const std::vector<char> bytes =
        input.ConsumeBytes<char>(input.ConsumeIntegralInRange<std::size_t>(0, maxSize));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void step(Run &run, FuzzedDataProvider &input) {
    static constexpr int states[] = {StateMainData, StateEventArchive, StateMeasurementArchive};
    switch (input.ConsumeIntegralInRange(0, 10)) {
    case 0:
        run.command(states[input.ConsumeIntegralInRange(0, 2)]);
        break;
    case 1: // one notification of the answer's bytes
        run.deliver(bytesOf(input, 40), 0);
        break;
    case 2: { // one notification near or beyond the receive buffer's size
        static constexpr int sizes[] = {1, 1499, 1500, 1501, 3001};
        const std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, std::size(sizes));
        const int size =
            pick < std::size(sizes) ? sizes[pick] : input.ConsumeIntegralInRange(0, 4000);
        run.deliver(QByteArray(size, char(input.ConsumeIntegral<std::uint8_t>())), 0);
        break;
    }
    case 3:
        run.deliver(bytesOf(input, 20), input.ConsumeIntegralInRange(1, 255));
        break;
    case 4:
        run.clock.advance(gapMs(input));
        break;
    case 5:
        run.linkLost();
        break;
    case 6:
        run.linkUp();
        break;
    case 7:
        run.stopRequest();
        break;
    case 8:
        run.verdict = Verdict(input.ConsumeIntegralInRange(0, 3));
        break;
    case 9:
        run.engine.wake();
        break;
    case 10: { // a whole answer cut into notifications a few milliseconds apart
        const QByteArray answer = bytesOf(input, 300);
        const int size = input.ConsumeIntegralInRange(1, 25);
        const int gap = input.ConsumeIntegralInRange(0, 30);
        for (qsizetype at = 0; at < answer.size(); at += size) {
            run.deliver(answer.mid(at, size), 0);
            run.clock.advance(gap);
            run.checkState();
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool fast = input.ConsumeBool();
    Run run(fast, input.ConsumeIntegralInRange(0, ExchangeEngine::QuietTimeMs));
    for (int i = 0; i < MaxSteps && input.remaining_bytes() > 0; ++i) {
        step(run, input);
        run.checkState();
    }
    run.settle();
    return 0;
}
