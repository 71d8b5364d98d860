#pragma once

#include <QList>
#include <QPointF>

#include <limits>
#include <span>
#include <vector>

// What a plot needs of a series to draw it over one time range: per pixel column the lowest and
// the highest reading, in the order they were taken. The line through them covers the same
// pixels as the line through every reading, at no more than two points a column, so a plot of
// tens of thousands of readings draws as fast as one of a few hundred.
struct ReducedSeries {
    // Unbroken stretches of points (x: milliseconds since the epoch, y: reading) that reach
    // over more than one column.
    std::vector<QList<QPointF>> runs;
    // The points of stretches that lie within one column: readings between two gaps. A line
    // through them would be no longer than a pixel, so a plot marks each of them.
    QList<QPointF> lone;
    // The lowest and the highest reading within the range; when the range holds none, those of
    // the points just outside it that the lines come from. low > high: no reading at all.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    bool hasReadings() const { return low <= high; }
};

// Reduces the readings (values[i] taken at times[i], times ascending; NaN for none) to what a
// plot `columns` pixels wide over the times [from, to] shows. The last point before the range
// and the first after it are kept, so that lines run on to the plot's edges. A NaN starts a new
// stretch, except where the readings on either side of it fall into the same or neighbouring
// columns: a gap narrower than a pixel cannot be seen, and bridging it keeps a long archive with
// scattered sensor failures from falling apart into thousands of stretches. The readings at the
// indexes in `gaps` (ascending) follow a gap in time and start a new stretch the same way.
ReducedSeries reduceToColumns(std::span<const qint64> times, std::span<const double> values,
                              double from, double to, int columns,
                              std::span<const size_t> gaps = {});

// The moments of the marked records (indexes into times, ascending) within [from, to], one a
// column: where a plot `columns` pixels wide draws a mark for them.
std::vector<double> reduceMarks(std::span<const qint64> times, std::span<const size_t> marked,
                                double from, double to, int columns);
