#pragma once

#include "link/exchange_engine.h"
#include "link/virtual_clock.h"

#include <QList>

#include <functional>
#include <optional>

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// size bytes of a repeating pattern that differs with the seed.
inline QByteArray pattern(int size, int seed = 0) {
    QByteArray result(size, '\0');
    for (int i = 0; i < size; ++i)
        result[i] = char((i * 7 + seed) & 0xFF);
    return result;
}

// An archive answer announcing `records` records of a block that holds fullSize when full
// (20 events of 10 bytes, or 10 measurements of 9), with pattern bytes as the records.
inline QByteArray archiveBlock(int records, int fullSize) {
    QByteArray block = bytes({0x03, 0x00, 0x00, 0x1F, 0x4B, records, 0x00, 0x01});
    block.append(pattern(records * (fullSize == 20 ? 10 : 9)));
    return block;
}

// A transport the test drives by hand: it records the frames written and their virtual time,
// and delivers the chunks the test hands it.
class HandDrivenTransport : public Transport {
public:
    explicit HandDrivenTransport(VirtualClock &clock)
        : m_clock(clock) {}
    void write(const QByteArray &frame) override {
        frames.append(frame);
        writeTimes.append(m_clock.elapsedMs());
    }
    void notify(const QByteArray &bytes, int status = 0) { emit chunkReceived(bytes, status); }

    QList<QByteArray> frames;
    QList<qint64> writeTimes;

private:
    VirtualClock &m_clock;
};

// Decoders that only record what they were given. Archive blocks end by the record count at
// byte 5 unless the test decides otherwise.
class RecordingAnswers : public AnswerHandler {
public:
    void mainDataAnswer(QByteArrayView answer) override {
        mainAnswers.append(answer.toByteArray());
    }
    ArchiveBlock archiveAnswer(int readState, QByteArrayView answer) override {
        archiveAnswers.append({readState, answer.toByteArray()});
        if (decide)
            return decide(readState, answer);
        const int full = readState == ExchangeEngine::StateEventArchive ? 20 : 10;
        return answer.size() > 5 && quint8(answer[5]) == full ? ArchiveBlock::MoreFollow
                                                              : ArchiveBlock::Complete;
    }

    QList<QByteArray> mainAnswers;
    QList<QPair<int, QByteArray>> archiveAnswers;
    std::function<ArchiveBlock(int, QByteArrayView)> decide;
};

// The engine with everything around it, on a virtual clock, tick running from time 0. The
// engine asks stopQuery at each block boundary (by default: stopRequested); every archive end it
// reports is kept in ends.
struct EngineRig {
    VirtualClock clock;
    ConsoleLog log;
    RecordingAnswers answers;
    bool stopRequested = false;
    ExchangeEngine::StopQuery stopQuery = [this] { return stopRequested; };
    ExchangeEngine engine{clock, log, answers, [this] { return stopQuery(); }};
    HandDrivenTransport transport{clock};
    QList<ArchiveEnd> ends;

    explicit EngineRig(Transport *other = nullptr) {
        engine.setLocale(QLocale::c());
        engine.setTransport(other ? other : &transport);
        engine.startTick();
        QObject::connect(&engine, &ExchangeEngine::archiveEnded, &engine,
                         [this](int, ArchiveEnd how) { ends.append(how); });
    }

    // How the last archive read ended, if one has.
    std::optional<ArchiveEnd> lastEnd() const {
        return ends.isEmpty() ? std::nullopt : std::optional(ends.last());
    }

    // Advances time until the engine has nothing to do and nothing pending; false if it still
    // has after limitMs.
    bool runUntilIdle(qint64 limitMs = 600000) {
        const qint64 end = clock.elapsedMs() + limitMs;
        do
            clock.advance(ExchangeEngine::TickMs);
        while ((!engine.isIdle() || engine.isCollecting()) && clock.elapsedMs() < end);
        return engine.isIdle();
    }
};
