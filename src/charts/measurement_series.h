#pragma once

#include "decode/arhiv_decoder.h"

#include <QLocale>
#include <QString>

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

// The measurement archive as series over time, from the records' values.
struct MeasurementSeries {
    // Milliseconds since the epoch of each dated record's date and time, taken as local time
    // (the analyser's clock), ascending; records of the same moment keep the table's order.
    std::vector<qint64> times;
    // The channels that at least one dated record carries, in channel order.
    std::vector<ChannelSeries> channels;
    // Records whose date or time cannot be read; they are in no series.
    int undatedRecords = 0;
    // The records (indexes into times, ascending) that follow a gap: more time since the record
    // before than a reading stands (isGapBetweenRecords, as the exposure counts uncovered
    // time), as when the analyser was off overnight. A plot breaks its lines there.
    std::vector<size_t> gaps;

    bool isEmpty() const { return times.empty() || channels.empty(); }
};

// Builds the series from the values of records handed over one at a time, each once:
// recordValues(i) for i from 0 to records - 1 (measurementRecordValues of a stored record), and,
// where read, the gas, unit and thresholds of each channel from OsnData (in the locale the
// decoder wrote it in). A record without a date or time of the calendar counts as undated (the
// analyser's clock bytes come as they are: "1F . 12 . 23", "31 . 04 . 24"), as does a moment
// that a change to summer time skips.
MeasurementSeries
measurementSeries(int records, const std::function<MeasurementValues(int record)> &recordValues,
                  const StringGrid &OsnData, const QLocale &locale);
// The same from the rows of ArhivData, each read back by measurementCellValues.
MeasurementSeries measurementSeries(const StringGrid &ArhivData, const StringGrid &OsnData,
                                    const QLocale &locale);
