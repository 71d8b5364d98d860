/*
 * Gives the records a download adds their positions among the stored ones. placeNewRecords finds
 * each run of unmatched records and bounds it by the occupied positions around its anchor: the
 * match before it, the match after it, or the end of everything stored. spread then shares that
 * gap among the run, and the run's positions join Occupied before the next run is bounded.
 */
#include "history/record_placement.h"

#include <limits>
#include <set>

namespace {

// Positions stay within this bound, so that the arithmetic below cannot overflow; reaching it
// asks for a renumbering like a narrow gap does.
constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 4;

// The stored positions together with those already given to this download's new records.
struct Occupied {
    const StoredPositions &stored;
    // These are the positions given to earlier runs of this call; the stored lookups do not see
    // them until the records are inserted.
    std::set<qint64> placed;

    std::optional<qint64> before(qint64 p) const {
        std::optional<qint64> found = stored.before(p);
        const auto it = placed.lower_bound(p);
        if (it != placed.begin() && (!found || *std::prev(it) > *found))
            found = *std::prev(it);
        return found;
    }
    std::optional<qint64> after(qint64 p) const {
        std::optional<qint64> found = stored.after(p);
        const auto it = placed.upper_bound(p);
        if (it != placed.end() && (!found || *it < *found))
            found = *it;
        return found;
    }
    std::optional<qint64> last() const {
        std::optional<qint64> found = stored.last();
        if (!placed.empty() && (!found || *placed.rbegin() > *found))
            found = *placed.rbegin();
        return found;
    }
};

// count positions strictly between low and high (either open-ended), or nullopt.
std::optional<QList<qint64>> spread(std::optional<qint64> low, std::optional<qint64> high,
                                    qint64 count) {
    QList<qint64> positions;
    positions.reserve(count);
    if (low && high) {
        // Strictly between needs count free integers. For example, low 0, high 1048576 and count 3
        // give step 262144 and positions 262144, 524288 and 786432, while low 10 and high 12 fail
        // for count 2.
        if (*high - *low <= count)
            return std::nullopt;
        const qint64 step = (*high - *low) / (count + 1);
        for (qint64 k = 1; k <= count; ++k)
            positions.append(*low + step * k);
    } else if (high) {
        // When the run is open below, it ends PositionStep below high and runs upward, so high 0
        // and count 2 give -2097152 and -1048576.
        if (*high < -kLimit + PositionStep * count)
            return std::nullopt;
        for (qint64 k = count; k >= 1; --k)
            positions.append(*high - PositionStep * k);
    } else {
        const qint64 start = low.value_or(0);
        if (start > kLimit - PositionStep * count)
            return std::nullopt;
        for (qint64 k = 1; k <= count; ++k)
            positions.append(start + PositionStep * k);
    }
    return positions;
}

} // namespace

std::optional<QList<qint64>> placeNewRecords(const QList<std::optional<qint64>> &matched,
                                             const StoredPositions &stored) {
    Occupied occupied{stored, {}};
    QList<qint64> positions;
    const qsizetype n = matched.size();
    for (qsizetype i = 0; i < n;) {
        if (matched[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !matched[end])
            ++end;
        std::optional<qint64> low;
        std::optional<qint64> high;
        if (i > 0) {
            // matched[i - 1] is set here, because a run is entered only at 0 or right after the
            // match that ended the previous scan. The run then reaches up to the next occupied
            // position, or is open-ended when there is none.
            low = matched[i - 1];
            high = occupied.after(*low);
        } else if (end < n) {
            high = matched[end];
            low = occupied.before(*high);
        } else {
            // Nothing in the download matched, so all of it goes after the greatest occupied
            // position, or counts up from 0 when nothing is held.
            low = occupied.last();
        }
        const std::optional<QList<qint64>> run = spread(low, high, end - i);
        if (!run)
            return std::nullopt;
        positions += *run;
        occupied.placed.insert(run->begin(), run->end());
        i = end;
    }
    return positions;
}
