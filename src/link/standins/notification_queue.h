#pragma once

#include "link/clock.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <memory>

// Notifications waiting to be delivered on a Clock, one after another: each is delivered its
// delay after the one before it, the first of an idle queue its delay after it was queued. The
// simulated analyser and the replay transport pace their answers with it.
class NotificationQueue : public QObject {
    Q_OBJECT
public:
    struct Notification {
        QByteArray bytes;
        int status = 0;        // 0 for success
        int delayMs = 0;       // after the previous notification (or after queueing)
        bool linkLoss = false; // instead of bytes: the link goes away
    };

    explicit NotificationQueue(Clock &clock, QObject *parent = nullptr);
    ~NotificationQueue() override;

    void enqueue(Notification notification);
    void clear();
    bool isEmpty() const { return m_pending.empty(); }

signals:
    void notified(const QByteArray &bytes, int status);
    void linkLost();

private:
    void deliverNext();

    std::unique_ptr<Timer> m_timer;
    std::deque<Notification> m_pending;
};
