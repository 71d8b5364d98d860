#pragma once

#include <QDateTime>
#include <QObject>

#include <memory>

// A single-shot-or-periodic timer whose notion of time comes from a Clock. Changing the interval
// of a running timer restarts its count, as the end-of-answer timer of the exchange relies on.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    void start(int intervalMs) {
        setInterval(intervalMs);
        start();
    }
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

signals:
    void timeout();
};

// Source of timers and of the wall-clock time printed in log lines and file heads. The real
// clock runs on QTimer; the virtual clock lets tests and replays advance time at will.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    virtual QDateTime now() const = 0;
};
