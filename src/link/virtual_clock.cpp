#include "link/virtual_clock.h"

#include <algorithm>

class VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(VirtualClock &clock)
        : m_clock(&clock) {}
    ~VirtualTimer() override {
        if (m_clock)
            m_clock->unregisterTimer(this);
    }

    using Timer::start;
    void start() override { arm((m_clock ? m_clock->m_elapsedMs : 0) + m_intervalMs); }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setInterval(int intervalMs) override {
        m_intervalMs = std::max(intervalMs, 0);
        if (m_active)
            start();
    }
    int interval() const override { return m_intervalMs; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

private:
    friend class VirtualClock;

    void arm(qint64 dueMs) {
        m_active = true;
        m_dueMs = dueMs;
        m_sequence = m_clock ? ++m_clock->m_startSequence : 0;
    }

    // Called by the clock when the timer is due at the current virtual time.
    void fire() {
        if (m_singleShot)
            m_active = false;
        else
            // A zero interval would keep a periodic timer due for ever at one instant.
            arm(m_dueMs + std::max(m_intervalMs, 1));
        emit timeout();
    }

    VirtualClock *m_clock;
    int m_intervalMs = 0;
    bool m_singleShot = false;
    bool m_active = false;
    qint64 m_dueMs = 0;
    quint64 m_sequence = 0;
};

QDateTime VirtualClock::defaultBase() {
    return QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0));
}

VirtualClock::VirtualClock(const QDateTime &base)
    : m_base(base) {}

VirtualClock::~VirtualClock() {
    // Timers may outlive the clock in tests that tear down in any order; they then stay idle.
    for (VirtualTimer *timer : m_timers) {
        timer->m_clock = nullptr;
        timer->m_active = false;
    }
}

std::unique_ptr<Timer> VirtualClock::createTimer() {
    auto timer = std::make_unique<VirtualTimer>(*this);
    m_timers.push_back(timer.get());
    return timer;
}

void VirtualClock::unregisterTimer(VirtualTimer *timer) {
    std::erase(m_timers, timer);
}

VirtualTimer *VirtualClock::nextDue() const {
    VirtualTimer *next = nullptr;
    for (VirtualTimer *timer : m_timers) {
        if (!timer->m_active)
            continue;
        if (!next || timer->m_dueMs < next->m_dueMs ||
            (timer->m_dueMs == next->m_dueMs && timer->m_sequence < next->m_sequence))
            next = timer;
    }
    return next;
}

void VirtualClock::advance(qint64 ms) {
    const qint64 target = m_elapsedMs + std::max<qint64>(ms, 0);
    // The earliest timer is looked up afresh after every callback: callbacks start, stop and
    // destroy timers, including the one that just fired.
    while (VirtualTimer *timer = nextDue()) {
        if (timer->m_dueMs > target)
            break;
        m_elapsedMs = std::max(m_elapsedMs, timer->m_dueMs);
        timer->fire();
    }
    m_elapsedMs = target;
}

bool VirtualClock::advanceToNextTimer() {
    const VirtualTimer *timer = nextDue();
    if (!timer)
        return false;
    advance(std::max<qint64>(timer->m_dueMs - m_elapsedMs, 0));
    return true;
}
