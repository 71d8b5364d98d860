#pragma once

#include "link/clock.h"

// The real clock: timers run on QTimer with millisecond precision, now() is the local wall time.
class QtClock : public Clock {
public:
    std::unique_ptr<Timer> createTimer() override;
    QDateTime now() const override;
};
