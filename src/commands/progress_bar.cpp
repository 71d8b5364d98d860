/*
 * Keeps the bar's position within 0..100 and steps it by 5 on each timeout of a timer made by the
 * clock.
 */
#include "commands/progress_bar.h"

#include <algorithm>

ProgressBar::ProgressBar(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_animation(clock.createTimer()) {
    m_animation->setInterval(20);
    connect(m_animation.get(), &Timer::timeout, this, &ProgressBar::tmAnimateFindDevicesTimer);
}

void ProgressBar::setPosition(int position) {
    // An out-of-range value is clamped, so 103 becomes 100. An unchanged position emits no
    // positionChanged, so ticks at 100 are silent.
    position = std::clamp(position, 0, 100);
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}

void ProgressBar::startAnimation() {
    m_animation->start();
}

void ProgressBar::startAnimation(int intervalMs) {
    m_animation->start(intervalMs);
}

void ProgressBar::stopAnimation() {
    m_animation->stop();
}
