#include "link/qt_clock.h"

#include <QTimer>

namespace {

// Precise timers: the 10 ms tick and the 5 ms notification pacing of the simulated analyser
// would drift by several milliseconds on coarse timers.
class QtTimer final : public Timer {
public:
    QtTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    using Timer::start;
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    // QTimer restarts a running timer when its interval changes.
    void setInterval(int intervalMs) override { m_timer.setInterval(intervalMs); }
    int interval() const override { return m_timer.interval(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<Timer> QtClock::createTimer() {
    return std::make_unique<QtTimer>();
}

QDateTime QtClock::now() const {
    return QDateTime::currentDateTime();
}
