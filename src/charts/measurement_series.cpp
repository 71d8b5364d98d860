#include "charts/measurement_series.h"

#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/string_grid.h"
#include "decode/table_layouts.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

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

// Three two-digit decimal numbers joined by the separator, as the archive shows the three clock
// bytes of a date or a time (a byte that is no decimal digit pair reads as, say, "1F").
std::optional<std::array<int, 3>> threeFields(QStringView text, QStringView separator) {
    const QList<QStringView> parts = text.split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    std::array<int, 3> fields{};
    for (size_t i = 0; i < fields.size(); ++i) {
        bool ok = false;
        fields[i] = parts[qsizetype(i)].toInt(&ok, 10);
        if (!ok || parts[qsizetype(i)].size() != 2)
            return std::nullopt;
    }
    return fields;
}

// "DD . MM . YY": day, month, then the year within this century.
std::optional<QDate> archiveDate(QStringView text) {
    const auto fields = threeFields(text, u" . ");
    if (!fields)
        return std::nullopt;
    const QDate day(2000 + (*fields)[2], (*fields)[1], (*fields)[0]);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// "HH : MM : SS".
std::optional<QTime> archiveTime(QStringView text) {
    const auto fields = threeFields(text, u" : ");
    if (!fields)
        return std::nullopt;
    const QTime clock((*fields)[0], (*fields)[1], (*fields)[2]);
    return clock.isValid() ? std::optional(clock) : std::nullopt;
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

// Reads the rows of a measurement table one at a time, each once, into what the series need.
class SeriesBuilder {
public:
    explicit SeriesBuilder(const QLocale &locale)
        : m_locale(locale) {}

    void add(const QStringList &cells) {
        const std::optional<QDate> date = archiveDate(cells.value(MeasurementColumn::Date));
        const std::optional<QTime> time = archiveTime(cells.value(MeasurementColumn::Time));
        const std::optional<qint64> when =
            date && time ? m_local.msecs(*date, *time) : std::nullopt;
        if (!when) {
            ++m_undated;
            return;
        }
        DatedRow row{*when, {}, 0, 0};
        for (int j = 0; j < MaxChannels; ++j) {
            const size_t k = size_t(j);
            const QString name = cells.value(MeasurementColumn::gasAndUnit(j));
            const QString value = cells.value(MeasurementColumn::value(j));
            if (!name.isEmpty() || !value.isEmpty())
                row.carried |= quint8(1 << j);
            // Rows come in the table's order, so of two at the same moment the later wins.
            if (!name.isEmpty() && (m_latestName[k].isEmpty() || *when >= m_namedAt[k])) {
                m_latestName[k] = name;
                m_namedAt[k] = *when;
            }
            if (value == SensorFailureText)
                row.failed |= quint8(1 << j);
            row.values[k] =
                number(value, m_locale).value_or(std::numeric_limits<double>::quiet_NaN());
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
            // The latest record's "gas, unit": the sensor fitted now.
            std::tie(series.gas, series.unit) = splitGasAndUnit(m_latestName[size_t(j)]);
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
    std::array<QString, MaxChannels> m_latestName;
    std::array<qint64, MaxChannels> m_namedAt{};
    int m_undated = 0;
};

} // namespace

MeasurementSeries measurementSeries(int rows, const std::function<QStringList(int row)> &rowCells,
                                    const StringGrid &OsnData, const QLocale &locale) {
    SeriesBuilder builder(locale);
    for (int row = 0; row < rows; ++row)
        builder.add(rowCells(row));
    return builder.finish(OsnData);
}

MeasurementSeries measurementSeries(const StringGrid &ArhivData, const StringGrid &OsnData,
                                    const QLocale &locale) {
    return measurementSeries(
        std::max(ArhivData.rows() - StringGrid::FirstDataRow, 0),
        [&ArhivData](int row) { return ArhivData.row(StringGrid::FirstDataRow + row); }, OsnData,
        locale);
}
