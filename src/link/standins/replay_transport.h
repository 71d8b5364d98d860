#pragma once

#include "link/clock.h"
#include "link/replay_script.h"
#include "link/standins/notification_queue.h"
#include "link/transport.h"

#include <array>

// Plays a replay script back as an analyser would: each request gets the next unused answer
// recorded for its command word, the first notification 20 ms after the write and the others
// 20 ms apart. "none", or a request whose answers are used up, gets no answer at all.
class ReplayTransport : public Transport {
    Q_OBJECT
public:
    static constexpr int NotificationIntervalMs = 20;

    ReplayTransport(const ReplayScript &script, Clock &clock, QObject *parent = nullptr);

    void write(const QByteArray &frame) override;

    // Answers of this command not yet played.
    int remaining(AnalyserCommand command) const;

private:
    ReplayScript m_script;
    std::array<qsizetype, 3> m_used{};
    NotificationQueue m_queue;
};
