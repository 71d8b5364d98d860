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

struct DatedRow {
    qint64 time;
    int row;
};

ChannelSeries channelSeries(int j, const std::vector<DatedRow> &dated, const StringGrid &ArhivData,
                            const StringGrid &OsnData, const QLocale &locale) {
    ChannelSeries series;
    series.channel = j + 1;
    series.values.reserve(dated.size());
    QString archiveName; // the latest record's "gas, unit": the sensor fitted now
    for (const DatedRow &d : dated) {
        const QString name = ArhivData.cell(MeasurementColumn::gasAndUnit(j), d.row);
        if (!name.isEmpty())
            archiveName = name;
        const QString value = ArhivData.cell(MeasurementColumn::value(j), d.row);
        if (value == SensorFailureText)
            series.failures.push_back(series.values.size());
        series.values.push_back(
            number(value, locale).value_or(std::numeric_limits<double>::quiet_NaN()));
    }

    const QString mainGas = OsnData.cell(channelCell(j, ChannelRow::Gas));
    if (isKnownGas(mainGas)) {
        series.gas = mainGas;
        series.unit = OsnData.cell(channelCell(j, ChannelRow::Unit));
    } else {
        std::tie(series.gas, series.unit) = splitGasAndUnit(archiveName);
    }
    series.lowerThreshold =
        number(OsnData.cell(channelCell(j, ChannelRow::LowerThreshold)), locale);
    series.upperThreshold =
        number(OsnData.cell(channelCell(j, ChannelRow::UpperThreshold)), locale);
    return series;
}

bool carriesChannel(int j, const std::vector<DatedRow> &dated, const StringGrid &ArhivData) {
    return std::any_of(dated.begin(), dated.end(), [&](const DatedRow &d) {
        return !ArhivData.cell(MeasurementColumn::gasAndUnit(j), d.row).isEmpty() ||
               !ArhivData.cell(MeasurementColumn::value(j), d.row).isEmpty();
    });
}

} // namespace

MeasurementSeries measurementSeries(const StringGrid &ArhivData, const StringGrid &OsnData,
                                    const QLocale &locale) {
    MeasurementSeries result;
    std::vector<DatedRow> dated;
    dated.reserve(size_t(std::max(ArhivData.rows() - StringGrid::FirstDataRow, 0)));
    LocalClock local;
    for (int row = StringGrid::FirstDataRow; row < ArhivData.rows(); ++row) {
        const std::optional<QDate> date = archiveDate(ArhivData.cell(MeasurementColumn::Date, row));
        const std::optional<QTime> time = archiveTime(ArhivData.cell(MeasurementColumn::Time, row));
        const std::optional<qint64> when = date && time ? local.msecs(*date, *time) : std::nullopt;
        if (when)
            dated.push_back({*when, row});
        else
            ++result.undatedRecords;
    }
    // The archive is read in the analyser's order, which need not be the order of time (a clock
    // set back, an archive that wrapped round).
    std::stable_sort(dated.begin(), dated.end(),
                     [](const DatedRow &a, const DatedRow &b) { return a.time < b.time; });

    result.times.reserve(dated.size());
    for (const DatedRow &d : dated)
        result.times.push_back(d.time);
    for (int j = 0; j < MaxChannels; ++j)
        if (carriesChannel(j, dated, ArhivData))
            result.channels.push_back(channelSeries(j, dated, ArhivData, OsnData, locale));
    return result;
}
