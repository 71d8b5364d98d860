/*
 * Holds notifications in order and delivers them one per single-shot timer timeout. The timer is
 * armed with the next entry's delay before the current entry is emitted.
 */
#include "link/standins/notification_queue.h"

NotificationQueue::NotificationQueue(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_timer(clock.createTimer()) {
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &Timer::timeout, this, &NotificationQueue::deliverNext);
}

NotificationQueue::~NotificationQueue() = default;

void NotificationQueue::enqueue(Notification notification) {
    m_pending.push_back(std::move(notification));
    // Only an idle queue starts the timer here; otherwise the new entry waits its turn, and its
    // delay counts from the delivery before it.
    if (!m_timer->isActive())
        m_timer->start(m_pending.front().delayMs);
}

void NotificationQueue::clear() {
    m_pending.clear();
    m_timer->stop();
}

void NotificationQueue::deliverNext() {
    if (m_pending.empty())
        return;
    const Notification next = std::move(m_pending.front());
    m_pending.pop_front();
    // The next one is timed before this one is delivered: a receiver may queue more meanwhile.
    if (!m_pending.empty())
        m_timer->start(m_pending.front().delayMs);
    if (next.linkLoss)
        emit linkLost();
    else
        emit notified(next.bytes, next.status);
}
