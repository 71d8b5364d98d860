/*
 * Works out the typical spacing of a series of moments as the median of the positive gaps between
 * neighbours, doubled so that an even count needs no division.
 */
#include "decode/record_intervals.h"

#include <algorithm>
#include <vector>

std::optional<qint64> doubledTypicalInterval(std::size_t count,
                                             const std::function<qint64(std::size_t)> &momentAt) {
    std::vector<qint64> intervals;
    intervals.reserve(count);
    // Equal or falling moments give no interval, so duplicate records cannot pull the median down
    // to zero.
    for (std::size_t i = 1; i < count; ++i)
        if (const qint64 interval = momentAt(i) - momentAt(i - 1); interval > 0)
            intervals.push_back(interval);
    if (intervals.empty())
        return std::nullopt;
    const auto middle = intervals.begin() + std::ptrdiff_t(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    if (intervals.size() % 2 == 1)
        return *middle * 2;
    // With an even count, nth_element leaves the lower half before middle, so its largest is the
    // lower middle value: gaps 10, 20, 30, 40 give 20 + 30 = 50.
    return *std::max_element(intervals.begin(), middle) + *middle;
}
