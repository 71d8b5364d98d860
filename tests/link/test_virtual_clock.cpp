/*
 * Tests VirtualClock, the simulated time source whose timers fire only while advance or
 * advanceToNextTimer moves the clock forward. Timers that are due fire in order of due time, and
 * timers due at the same moment fire in the order they were started. Periodic timers re-arm
 * themselves, a timer started or destroyed inside another timer's callback joins or leaves the
 * schedule of the same advance, and setInterval on a running timer counts the new interval from
 * the moment it is called.
 */
#include "link/virtual_clock.h"

#include <QTest>

#include <vector>

class TestVirtualClock : public QObject {
    Q_OBJECT
private slots:
    void firesByDueTimeThenStartOrder();
    void periodicTimerReArmsAndRestartInsideCallback();
    void intervalChangeRestartsCount();
    void advanceToNextTimer();
    void timerDestroyedInsideCallback();
};

// Records which timer fired and at what simulated millisecond. The defaulted == lets QCOMPARE
// compare whole lists.
struct Fired {
    QString name;
    qint64 atMs;
    bool operator==(const Fired &) const = default;
};

void TestVirtualClock::firesByDueTimeThenStartOrder() {
    VirtualClock clock;
    std::vector<Fired> fired;
    auto late = clock.createTimer();
    auto tieSecond = clock.createTimer();
    auto tieFirst = clock.createTimer();
    for (auto [timer, name] : {std::pair{late.get(), "late"},
                               {tieSecond.get(), "tieSecond"},
                               {tieFirst.get(), "tieFirst"}}) {
        timer->setSingleShot(true);
        QObject::connect(timer, &Timer::timeout, [&fired, &clock, name = QString(name)] {
            fired.push_back({name, clock.elapsedMs()});
        });
    }
    late->start(50);
    clock.advance(10);
    tieFirst->start(20); // due at 30, started first
    tieSecond->start(20);
    // A single advance runs every timer that falls due within it, each at its own due time.
    clock.advance(100);

    const std::vector<Fired> expected{{"tieFirst", 30}, {"tieSecond", 30}, {"late", 50}};
    QCOMPARE(fired, expected);
    QCOMPARE(clock.elapsedMs(), 110);
    // now() is defaultBase() shifted by the elapsed milliseconds.
    QCOMPARE(clock.now(), VirtualClock::defaultBase().addMSecs(110));
    // A single-shot timer is no longer active once it has fired.
    QVERIFY(!late->isActive());
}

void TestVirtualClock::periodicTimerReArmsAndRestartInsideCallback() {
    VirtualClock clock;
    auto tick = clock.createTimer();
    auto oneShot = clock.createTimer();
    oneShot->setSingleShot(true);
    std::vector<Fired> fired;
    QObject::connect(tick.get(), &Timer::timeout, [&] {
        fired.push_back({"tick", clock.elapsedMs()});
        if (clock.elapsedMs() == 20)
            oneShot->start(15); // started at 20: due at 35
    });
    QObject::connect(oneShot.get(), &Timer::timeout, [&] {
        fired.push_back({"oneShot", clock.elapsedMs()});
    });
    tick->start(10);
    clock.advance(45);

    const std::vector<Fired> expected{
        {"tick", 10}, {"tick", 20}, {"tick", 30}, {"oneShot", 35}, {"tick", 40}};
    QCOMPARE(fired, expected);
    QVERIFY(tick->isActive());
}

void TestVirtualClock::intervalChangeRestartsCount() {
    VirtualClock clock;
    auto timer = clock.createTimer();
    timer->setSingleShot(true);
    qint64 firedAt = -1;
    QObject::connect(timer.get(), &Timer::timeout, [&] { firedAt = clock.elapsedMs(); });
    timer->start(1000);
    clock.advance(900);
    timer->setInterval(300); // running: counts again from 900
    clock.advance(250);
    QCOMPARE(firedAt, -1);
    clock.advance(50);
    // 900 + 300 = 1200, so the timer had not fired at 1150 and fires at 1200.
    QCOMPARE(firedAt, 1200);
}

void TestVirtualClock::advanceToNextTimer() {
    VirtualClock clock;
    // With no timer running, the call returns false and time stays at 0.
    QVERIFY(!clock.advanceToNextTimer());
    QCOMPARE(clock.elapsedMs(), 0);

    auto timer = clock.createTimer();
    timer->setSingleShot(true);
    int count = 0;
    QObject::connect(timer.get(), &Timer::timeout, [&] { ++count; });
    timer->start(5000);
    // The clock jumps straight to the due time, 5000, and fires the timer.
    QVERIFY(clock.advanceToNextTimer());
    QCOMPARE(clock.elapsedMs(), 5000);
    QCOMPARE(count, 1);
    QVERIFY(!clock.advanceToNextTimer());
}

void TestVirtualClock::timerDestroyedInsideCallback() {
    VirtualClock clock;
    auto first = clock.createTimer();
    auto second = clock.createTimer();
    int secondFired = 0;
    // Both timers are due at 10. first was started first, so it fires first and destroys second,
    // which must then not fire even though it was already due.
    QObject::connect(first.get(), &Timer::timeout, [&] { second.reset(); });
    QObject::connect(second.get(), &Timer::timeout, [&] { ++secondFired; });
    first->start(10);
    second->start(10);
    clock.advance(100);
    QCOMPARE(secondFired, 0);
}

QTEST_GUILESS_MAIN(TestVirtualClock)
#include "test_virtual_clock.moc"
