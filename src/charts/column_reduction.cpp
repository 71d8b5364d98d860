/*
 * Reduces a time series to at most two points per pixel column for plotting. reduceToColumns picks
 * the index range with one extra point on each side, maps each time to a column and feeds Reducer.
 * Reducer keeps the lowest and highest reading of the current column and appends them in index
 * order to the current stretch. A NaN or a listed gap only marks a break as pending; the break
 * takes effect when the next reading lands more than one column past the last. Stretches confined
 * to one column end up as lone points. reduceMarks thins marked moments to one per column.
 */
#include "charts/column_reduction.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Gathers the readings of one pixel column and hands the stretches on.
class Reducer {
public:
    Reducer(std::span<const qint64> times, std::span<const double> values, ReducedSeries &out)
        : m_times(times)
        , m_values(values)
        , m_out(out) {}

    void add(size_t i, double column) {
        // Example: the last reading was in column 4. After a gap, a reading in column 5 continues
        // the stretch, but one in column 7 ends it.
        if (m_gapPending && column - m_lastColumn > 1)
            endRun();
        m_gapPending = false;
        // Leaving a column writes that column's extremes into the stretch before gathering the
        // next one.
        if (column != m_column) {
            flushColumn();
            m_column = column;
        }
        // An empty stretch with nothing gathered means this reading starts a new stretch.
        if (m_run.isEmpty() && !m_lowest)
            m_firstColumn = column;
        const double v = m_values[i];
        if (!m_lowest || v < m_values[*m_lowest])
            m_lowest = i;
        if (!m_highest || v > m_values[*m_highest])
            m_highest = i;
        m_lastColumn = column;
    }
    // A gap before any reading has been gathered has nothing to break, so it stays unset.
    void gap() { m_gapPending = m_lowest.has_value() || !m_run.isEmpty(); }
    void endRun() {
        flushColumn();
        if (m_run.isEmpty())
            return;
        // A stretch that never left one column goes to lone, whatever the number of points.
        if (m_lastColumn == m_firstColumn)
            m_out.lone << m_run;
        else
            m_out.runs.push_back(std::move(m_run));
        // Reset after the move so the next stretch starts empty.
        m_run = {};
    }

private:
    void flushColumn() {
        if (!m_lowest)
            return;
        // Index order is time order. If the lowest is at index 12 and the highest at 9, the
        // stretch gets 9 then 12; a column with one reading gives one point.
        const size_t first = std::min(*m_lowest, *m_highest);
        const size_t second = std::max(*m_lowest, *m_highest);
        m_run.append(point(first));
        if (second != first)
            m_run.append(point(second));
        m_lowest.reset();
        m_highest.reset();
    }
    QPointF point(size_t i) const { return {double(m_times[i]), m_values[i]}; }

    std::span<const qint64> m_times;
    std::span<const double> m_values;
    ReducedSeries &m_out;
    QList<QPointF> m_run;
    // Minus infinity matches no real column, so the first add always counts as a new column.
    double m_column = -std::numeric_limits<double>::infinity();
    double m_firstColumn = m_column; // of the stretch being gathered
    double m_lastColumn = m_column;
    std::optional<size_t> m_lowest;
    std::optional<size_t> m_highest;
    bool m_gapPending = false;
};

} // namespace

ReducedSeries reduceToColumns(std::span<const qint64> times, std::span<const double> values,
                              double from, double to, int columns, std::span<const size_t> gaps) {
    ReducedSeries out;
    const size_t count = std::min(times.size(), values.size());
    // An empty result keeps low above high, which hasReadings reports as no readings. A NaN bound
    // also fails to > from.
    if (count == 0 || columns < 1 || !(to > from))
        return out;

    // From the last point before the range to the first after it.
    const auto lessThan = [](qint64 t, double x) { return double(t) < x; };
    const auto greaterThan = [](double x, qint64 t) { return x < double(t); };
    size_t begin = size_t(std::lower_bound(times.begin(), times.begin() + count, from, lessThan) -
                          times.begin());
    size_t end = size_t(std::upper_bound(times.begin(), times.begin() + count, to, greaterThan) -
                        times.begin());
    // Widening by one each way keeps the neighbours outside the range, so the lines reach the
    // plot's edges.
    if (begin > 0)
        --begin;
    if (end < count)
        ++end;

    // Columns per millisecond. With 100 columns over 0..1000, t = 999 gives column 99, and t =
    // 1000 gives floor 100, which is clamped to 99.
    const double scale = columns / (to - from);
    double edgeLow = out.low;
    double edgeHigh = out.high;
    Reducer reducer(times, values, out);
    // gaps is ascending, so one forward-moving iterator finds each listed index as the loop
    // reaches it.
    auto nextGap = std::lower_bound(gaps.begin(), gaps.end(), begin);
    for (size_t i = begin; i < end; ++i) {
        if (nextGap != gaps.end() && *nextGap == i) {
            reducer.gap();
            ++nextGap;
        }
        const double v = values[i];
        // A missing reading breaks the stretch and counts toward neither low nor high.
        if (std::isnan(v)) {
            reducer.gap();
            continue;
        }
        const double t = double(times[i]);
        const bool inRange = t >= from && t <= to;
        // The reading at `to` itself belongs to the last column.
        const double column = std::floor((t - from) * scale);
        // The edge points are not clamped: a point before from gets a negative column and one
        // after to gets column 100 or more.
        reducer.add(i, inRange ? std::min(column, double(columns - 1)) : column);
        double &low = inRange ? out.low : edgeLow;
        double &high = inRange ? out.high : edgeHigh;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    reducer.endRun();
    // With no reading inside the range, the edge readings give the vertical extent instead.
    if (!out.hasReadings()) {
        out.low = edgeLow;
        out.high = edgeHigh;
    }
    return out;
}

std::vector<double> reduceMarks(std::span<const qint64> times, std::span<const size_t> marked,
                                double from, double to, int columns) {
    std::vector<double> out;
    if (columns < 1 || !(to > from))
        return out;
    const double scale = columns / (to - from);
    // Column -1 matches no in-range column, so the first mark is always kept.
    double lastColumn = -1;
    // The marked records are in time order too: the first in the range is found by halving.
    const auto first =
        std::lower_bound(marked.begin(), marked.end(), from, [&](size_t i, double x) {
            // Indexes past the end of times compare as not less than from, so they sort after
            // every valid one.
            return i < times.size() && double(times[i]) < x;
        });
    for (auto it = first; it != marked.end(); ++it) {
        const size_t i = *it;
        if (i >= times.size())
            break;
        const double t = double(times[i]);
        if (t > to)
            break;
        const double column = std::min(std::floor((t - from) * scale), double(columns - 1));
        // Only the earliest mark in each column is kept.
        if (column != lastColumn)
            out.push_back(t);
        lastColumn = column;
    }
    return out;
}
