/*
 * Turns a request's write time into the connection events that its answer's notifications go out
 * in. The schedule remembers the latest event used and how many notifications it carried.
 * Successive answers therefore never put more than notificationsPerInterval into one event.
 */
#include "link/standins/link_timing.h"

#include <algorithm>

LinkSchedule::LinkSchedule(const LinkTiming &timing)
    : m_timing(timing) {
    m_timing.connectionIntervalUs = std::clamp(
        timing.connectionIntervalUs, LinkTiming::ShortestIntervalUs, LinkTiming::LongestIntervalUs);
    m_timing.notificationsPerInterval = std::max(timing.notificationsPerInterval, 1);
    m_timing.answerTimeMs = std::max(timing.answerTimeMs, 0);
}

qint64 LinkSchedule::nextEventAt(qint64 us) const {
    const qint64 interval = m_timing.connectionIntervalUs;
    // Rounds up to a multiple of the interval: with 15000 µs, 16000 gives 30000 and 30000 stays
    // 30000.
    return (us + interval - 1) / interval * interval;
}

std::vector<qint64> LinkSchedule::answerTimes(qint64 writtenUs, int count) {
    const qint64 received = nextEventAt(writtenUs);
    qint64 event = nextEventAt(received + qint64(m_timing.answerTimeMs) * 1000);
    std::vector<qint64> times;
    times.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        if (event < m_lastEventUs)
            event = m_lastEventUs;
        if (event == m_lastEventUs && m_usedInLastEvent >= m_timing.notificationsPerInterval)
            event += m_timing.connectionIntervalUs;
        if (event != m_lastEventUs) {
            m_lastEventUs = event;
            m_usedInLastEvent = 0;
        }
        ++m_usedInLastEvent;
        times.push_back(event);
    }
    return times;
}
