#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>

// The analyser writes its archive records at a steady interval while it is on. The typical
// interval and the longest time a reading stands are worked out the same way by the exposure
// arithmetic and by the charts, so that a gap in one is a gap in the other.

// The typical interval between records next to each other in time: the median of the positive
// differences between consecutive moments (momentAt(i) for i below count, ascending), doubled
// so that the median of an even number of them (the mean of the middle two) stays whole. None
// when no two moments differ.
std::optional<qint64> doubledTypicalInterval(std::size_t count,
                                             const std::function<qint64(std::size_t)> &momentAt);

// A reading stands until the next record, but no longer than this many typical intervals.
inline constexpr qint64 LongestStandIntervals = 2;

// Whether two records `interval` apart have a gap between them, a time no reading covers (a
// chart breaks its line there): the interval is longer than the longest stand.
constexpr bool isGapBetweenRecords(qint64 interval, qint64 doubledTypical) {
    return 2 * interval > LongestStandIntervals * doubledTypical;
}
