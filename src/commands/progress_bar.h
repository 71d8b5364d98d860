#pragma once

#include "link/clock.h"

#include <QObject>

// The thin progress bar across the top of the main window (range 0 to 100) and its animation
// timer tmAnimateFindDevices, which adds 5 per tick. The timer keeps the interval
// it was last given: 20 ms as designed, 1600 ms after a reading command.
class ProgressBar : public QObject {
    Q_OBJECT
public:
    explicit ProgressBar(Clock &clock, QObject *parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position); // clamped to 0..100

    void startAnimation(); // interval untouched
    void startAnimation(int intervalMs);
    void stopAnimation();
    bool isAnimating() const { return m_animation->isActive(); }
    int animationInterval() const { return m_animation->interval(); }

    // One animation step (tmAnimateFindDevicesTimer).
    void tmAnimateFindDevicesTimer() { setPosition(m_position + 5); }

signals:
    void positionChanged(int position);

private:
    std::unique_ptr<Timer> m_animation;
    int m_position = 0;
};
