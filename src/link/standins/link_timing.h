#pragma once

#include <QtGlobal>

#include <vector>

// How a Bluetooth LE link paces an analyser's answers. Central and analyser meet once per
// connection interval (a connection event); a request written by the central reaches the
// analyser at the next event, the analyser needs its own time to have the answer ready, and the
// answer then goes out in notifications of at most one ATT payload each, as many per event as
// the two radios manage.
struct LinkTiming {
    static constexpr int ShortestIntervalUs = 7500;
    static constexpr int LongestIntervalUs = 50000;
    static constexpr int AttPayloads[] = {20, 182, 244};

    int connectionIntervalUs = 15000; // 7.5 .. 50 ms in steps of 1.25 ms on a real link
    int notificationsPerInterval = 4;
    int attPayload = 20;  // bytes of one notification
    int answerTimeMs = 5; // from receiving a request to having its answer ready
};

// The connection events of one link, counted from its start, and which of them the analyser's
// notifications have used so far. Times are in microseconds since the link's start.
class LinkSchedule {
public:
    explicit LinkSchedule(const LinkTiming &timing);

    // When each of `count` notifications of the answer to a request written at writtenUs goes
    // out, in order: never before an event already used up by earlier notifications.
    std::vector<qint64> answerTimes(qint64 writtenUs, int count);

private:
    qint64 nextEventAt(qint64 us) const;

    LinkTiming m_timing;
    qint64 m_lastEventUs = -1; // the event the latest notification went out in
    int m_usedInLastEvent = 0;
};
