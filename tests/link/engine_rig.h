#pragma once

#include "exchange_engine.h"
#include "virtual_clock.h"

#include <QList>

#include <functional>

// A transport the test drives by hand: it records the frames written and their virtual time,
// and delivers the chunks the test hands it.
class ScriptedTransport : public Transport {
public:
    explicit ScriptedTransport(VirtualClock &clock)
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

// The engine with everything around it, on a virtual clock, tick running from time 0.
struct EngineRig {
    VirtualClock clock;
    ConsoleLog log;
    ProgressBar progress{clock};
    ArchiveState archive;
    WaitModel wait{archive};
    RecordingAnswers answers;
    ExchangeEngine engine{clock, log, progress, archive, wait, answers};
    ScriptedTransport transport{clock};

    explicit EngineRig(Transport *other = nullptr) {
        engine.setLocale(QLocale::c());
        engine.setTransport(other ? other : &transport);
        engine.startTick();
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
