#pragma once

#include "link/clock.h"

#include <QDateTime>

#include <vector>

class VirtualTimer;

// A clock whose time moves only when told to. Due timers fire in order of due time, ties in the
// order they were (re)started; a periodic timer re-arms itself one interval after it fired, and
// a timer started inside a callback at virtual time t with interval i is due at t + i. Nothing
// ever sleeps, so a five-second answer window passes in microseconds.
class VirtualClock : public Clock {
public:
    // A fixed, ordinary local date-time, so log lines and file heads come out the same each run.
    static QDateTime defaultBase();

    explicit VirtualClock(const QDateTime &base = defaultBase());
    ~VirtualClock() override;
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    std::unique_ptr<Timer> createTimer() override;
    QDateTime now() const override { return m_base.addMSecs(m_elapsedMs); }

    qint64 elapsedMs() const { return m_elapsedMs; }
    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Moves time to the earliest due timer and fires every timer due then; false when no timer
    // is active (time does not move).
    bool advanceToNextTimer();

private:
    friend class VirtualTimer;
    VirtualTimer *nextDue() const;
    void unregisterTimer(VirtualTimer *timer);

    QDateTime m_base;
    qint64 m_elapsedMs = 0;
    quint64 m_startSequence = 0;
    std::vector<VirtualTimer *> m_timers;
};
