/*
 * Finds the record nearest a moment that holds a reading or a sensor failure. A binary search
 * finds the first record at or after the moment. The search then walks outwards on each side,
 * stopping at the first record that holds something or once past maxDistance. The nearer of the
 * two wins.
 */
#include "charts/nearest_reading.h"

#include <algorithm>
#include <cmath>

namespace {

// A failed sensor leaves NaN in values, yet it still counts as something to point at.
bool holdsSomething(const ChannelSeries &channel, size_t record) {
    return !std::isnan(channel.values[record]) || channel.failedAt(record);
}

} // namespace

std::optional<size_t> nearestReading(const MeasurementSeries &series, const ChannelSeries &channel,
                                     double at, double maxDistance) {
    const std::vector<qint64> &times = series.times;
    // Both vectors may differ in length; capping at the shorter keeps every index valid in each.
    const size_t count = std::min(times.size(), channel.values.size());
    const auto distance = [&](size_t i) { return std::abs(double(times[i]) - at); };
    // Outwards from the first record at or after `at`, on both sides, while within reach.
    const size_t split =
        size_t(std::lower_bound(times.begin(), times.begin() + qsizetype(count), at,
                                [](qint64 t, double x) { return double(t) < x; }) -
               times.begin());
    std::optional<size_t> later;
    for (size_t i = split; i < count && distance(i) <= maxDistance; ++i)
        if (holdsSomething(channel, i)) {
            later = i;
            break;
        }
    std::optional<size_t> earlier;
    // Testing i - 1 with i > 0 keeps the unsigned index from wrapping below zero.
    for (size_t i = split; i > 0 && distance(i - 1) <= maxDistance; --i)
        if (holdsSomething(channel, i - 1)) {
            earlier = i - 1;
            break;
        }
    // A tie goes to the earlier record: at 1000 between records at 0 and 2000, the one at 0 is
    // returned.
    if (earlier && later)
        return distance(*earlier) <= distance(*later) ? earlier : later;
    return earlier ? earlier : later;
}
