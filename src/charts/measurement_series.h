#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class StringGrid;

// One measuring channel of the archive: a value for every dated record, aligned with
// MeasurementSeries::times.
struct ChannelSeries {
    int channel = 0; // 1 to 5
    // As the main data names them once it has been read, otherwise as the archive's records do.
    QString gas;
    QString unit;
    // NaN where the record holds no reading: "-" (no value), "Отказ" (sensor failure), an empty
    // cell (a record with fewer channels) or a text that is no number. A plot leaves a gap there.
    std::vector<double> values;
    // The records (indexes into values and MeasurementSeries::times) whose sensor failed
    // ("Отказ"), ascending: a plot marks them apart from readings that are merely missing.
    std::vector<size_t> failures;
    bool failedAt(size_t record) const {
        return std::binary_search(failures.begin(), failures.end(), record);
    }
    // "Нижний порог" and "Верхний порог" of the main data; none until it has been read, or when
    // the analyser has no such threshold ("-").
    std::optional<double> lowerThreshold;
    std::optional<double> upperThreshold;
};

// The measurement archive as series over time, read from the texts of the tables.
struct MeasurementSeries {
    // Milliseconds since the epoch of each dated record's date and time, taken as local time
    // (the analyser's clock), ascending; records of the same moment keep the table's order.
    std::vector<qint64> times;
    // The channels that at least one dated record carries, in channel order.
    std::vector<ChannelSeries> channels;
    // Records whose date or time cannot be read; they are in no series.
    int undatedRecords = 0;

    bool isEmpty() const { return times.empty() || channels.empty(); }
};

// Builds the series from ArhivData (date, time, then "gas, unit" and the value text of each
// channel) and, where read, the gas, unit and thresholds of each channel from OsnData. Values are
// read in the locale the decoders wrote them in. A record's date "DD . MM . YY" is of the years
// 2000 to 2099 and its time reads "HH : MM : SS"; the analyser's clock bytes are shown as they
// come, so a record can carry no valid date ("1F . 12 . 23", "31 . 04 . 24") and then counts as
// undated, as does a moment that a change to summer time skips.
MeasurementSeries measurementSeries(const StringGrid &ArhivData, const StringGrid &OsnData,
                                    const QLocale &locale);
// The same from rows of measurement-table cells handed over one at a time, each once:
// rowCells(i) for i from 0 to rows - 1 gives the cells ArhivData would hold in its row for the
// i-th record (as measurementRecordCells decodes a stored record).
MeasurementSeries measurementSeries(int rows, const std::function<QStringList(int row)> &rowCells,
                                    const StringGrid &OsnData, const QLocale &locale);
