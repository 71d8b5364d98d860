#include "charts/measurement_series.h"

#include "decode/analyser_protocol.h"
#include "decode/record_intervals.h"
#include "decode/string_grid.h"
#include "decode/table_layouts.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

std::optional<double> number(const QString &text, const QLocale &locale) {
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The main data names a gas once it has been read; "-" is a gas code the program does not know.
bool isKnownGas(const QString &gas) {
    return !gas.isEmpty() && gas != u"-";
}

// Milliseconds since the epoch of local dates and times. Asking the time-zone rules is slow, and
// the clock changes for summer time on the hour, so the rules are asked once for each hour and
// records of the same hour, which come one after another, reuse the answer.
class LocalClock {
public:
    std::optional<qint64> msecs(const QDate &date, const QTime &time) {
        if (date != m_date || time.hour() != m_hour) {
            m_date = date;
            m_hour = time.hour();
            const QDateTime hour(date, QTime(m_hour, 0));
            m_hourStart = hour.isValid() ? std::optional(hour.toMSecsSinceEpoch()) : std::nullopt;
        }
        if (!m_hourStart)
            return std::nullopt;
        return *m_hourStart + (time.minute() * 60 + time.second()) * 1000;
    }

private:
    QDate m_date;
    int m_hour = -1;
    std::optional<qint64> m_hourStart;
};

// What one dated record gives the series: its moment and, per channel, its reading (NaN when
// none), whether the sensor failed and whether the record carries the channel at all.
struct DatedRow {
    qint64 time;
    std::array<double, MaxChannels> values;
    quint8 failed;  // bit j: channel j
    quint8 carried; // bit j: channel j
};

// Takes the records one at a time, each once, into what the series need.
class SeriesBuilder {
public:
    explicit SeriesBuilder(const QLocale &locale)
        : m_locale(locale) {}

    void add(const MeasurementValues &record) {
        const std::optional<qint64> when =
            record.date && record.time ? m_local.msecs(*record.date, *record.time) : std::nullopt;
        if (!when) {
            ++m_undated;
            return;
        }
        DatedRow row{*when, {}, 0, 0};
        row.values.fill(std::numeric_limits<double>::quiet_NaN());
        for (int j = 0; j < MaxChannels; ++j) {
            const size_t k = size_t(j);
            const std::optional<MeasurementValues::Channel> &channel = record.channels[k];
            if (!channel)
                continue;
            row.carried |= quint8(1 << j);
            // Records come in the archive's order, so of two at the same moment the later wins.
            const bool named = !channel->gas.isEmpty() || !channel->unit.isEmpty();
            if (named && (!m_named[k] || *when >= m_namedAt[k])) {
                m_latestGas[k] = channel->gas;
                m_latestUnit[k] = channel->unit;
                m_named[k] = true;
                m_namedAt[k] = *when;
            }
            if (channel->kind == ChannelReading::Kind::SensorFailure)
                row.failed |= quint8(1 << j);
            else if (channel->kind == ChannelReading::Kind::Value)
                row.values[k] = channel->value;
        }
        m_dated.push_back(row);
    }

    MeasurementSeries finish(const StringGrid &OsnData) {
        MeasurementSeries result;
        result.undatedRecords = m_undated;
        // The archive is read in the analyser's order, which need not be the order of time (a
        // clock set back, an archive that wrapped round).
        std::stable_sort(m_dated.begin(), m_dated.end(),
                         [](const DatedRow &a, const DatedRow &b) { return a.time < b.time; });
        result.times.reserve(m_dated.size());
        quint8 carried = 0;
        for (const DatedRow &d : m_dated) {
            result.times.push_back(d.time);
            carried |= d.carried;
        }
        const std::vector<qint64> &times = result.times;
        if (const std::optional<qint64> typical =
                doubledTypicalInterval(times.size(), [&times](size_t i) { return times[i]; }))
            for (size_t i = 1; i < times.size(); ++i)
                if (isGapBetweenRecords(times[i] - times[i - 1], *typical))
                    result.gaps.push_back(i);
        for (int j = 0; j < MaxChannels; ++j)
            if (carried & (1 << j))
                result.channels.push_back(channelSeries(j, OsnData));
        return result;
    }

private:
    ChannelSeries channelSeries(int j, const StringGrid &OsnData) const {
        ChannelSeries series;
        series.channel = j + 1;
        series.values.reserve(m_dated.size());
        for (const DatedRow &d : m_dated) {
            if (d.failed & (1 << j))
                series.failures.push_back(series.values.size());
            series.values.push_back(d.values[size_t(j)]);
        }
        const QString mainGas = OsnData.cell(channelCell(j, ChannelRow::Gas));
        if (isKnownGas(mainGas)) {
            series.gas = mainGas;
            series.unit = OsnData.cell(channelCell(j, ChannelRow::Unit));
        } else {
            // The latest record's gas and unit: the sensor fitted now.
            series.gas = m_latestGas[size_t(j)];
            series.unit = m_latestUnit[size_t(j)];
        }
        series.lowerThreshold =
            number(OsnData.cell(channelCell(j, ChannelRow::LowerThreshold)), m_locale);
        series.upperThreshold =
            number(OsnData.cell(channelCell(j, ChannelRow::UpperThreshold)), m_locale);
        return series;
    }

    QLocale m_locale;
    LocalClock m_local;
    std::vector<DatedRow> m_dated;
    std::array<QString, MaxChannels> m_latestGas;
    std::array<QString, MaxChannels> m_latestUnit;
    std::array<bool, MaxChannels> m_named{};
    std::array<qint64, MaxChannels> m_namedAt{};
    int m_undated = 0;
};

} // namespace

MeasurementSeries
measurementSeries(int records, const std::function<MeasurementValues(int record)> &recordValues,
                  const StringGrid &OsnData, const QLocale &locale) {
    SeriesBuilder builder(locale);
    for (int record = 0; record < records; ++record)
        builder.add(recordValues(record));
    return builder.finish(OsnData);
}

MeasurementSeries measurementSeries(const StringGrid &ArhivData, const StringGrid &OsnData,
                                    const QLocale &locale) {
    return measurementSeries(
        std::max(ArhivData.rows() - StringGrid::FirstDataRow, 0),
        [&](int row) {
            return measurementCellValues(ArhivData.row(StringGrid::FirstDataRow + row), locale);
        },
        OsnData, locale);
}
