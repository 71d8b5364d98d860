/*
 * Decodes measurement-archive records into typed values and table cells, and reads table cells
 * back into the same values. measurementRecordValues is the shared core: it checks the record's
 * length against its own sensor count, then decodes date, time and up to five channel groups
 * through channelReading. measurementRecordCells formats those values for the table, and
 * RazborArhivData feeds each record of a block through it to storeArchiveRows.
 */
#include "decode/arhiv_decoder.h"

#include "decode/archive_records.h"
#include "decode/date_texts.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// The value cell of a channel.
QString valueText(const MeasurementValues::Channel &channel, const QLocale &locale) {
    switch (channel.kind) {
    case ChannelReading::Kind::NoValue:
        return QStringLiteral("-");
    case ChannelReading::Kind::SensorFailure:
        return SensorFailureText.toString();
    case ChannelReading::Kind::Value:
        break;
    }
    return readingValueText(channel.value, locale);
}

// The sensor count n of a record that is exactly 5n + 9 bytes for it.
std::optional<qsizetype> wholeRecordSensors(QByteArrayView record) {
    if (record.size() < MeasurementGroupsAt)
        return std::nullopt;
    const qsizetype sensors = quint8(record[MeasurementSensorCountAt]);
    // A two-sensor record must be exactly 5 * 2 + 9 = 19 bytes; any other length is refused.
    if (record.size() != measurementRecordSize(sensors))
        return std::nullopt;
    return sensors;
}

} // namespace

ChannelReading channelReading(QByteArrayView group) {
    if (isNoValueAt(group, GroupValueAt))
        return {};
    const unsigned word = wordAt(group, GroupValueAt);
    if (word == SensorFailureWord)
        return {ChannelReading::Kind::SensorFailure, word};
    // Only a real value keeps the decimal-point code that value() scales the word by.
    return {ChannelReading::Kind::Value, word, quint8(group[GroupResolutionAt])};
}

double ChannelReading::value() const {
    return scaledValue(word, resolutionCode);
}

std::optional<MeasurementValues> measurementRecordValues(QByteArrayView record) {
    const std::optional<qsizetype> sensors = wholeRecordSensors(record);
    if (!sensors)
        return std::nullopt;
    MeasurementValues values;
    // For two sensors the date starts at byte 13 and the time at byte 16.
    values.date = calendarDate(record, measurementDateAt(*sensors));
    values.time = clockTime(record, measurementTimeAt(*sensors));
    // Groups beyond the fifth are skipped, though the full sensor count still places the date and
    // time after all of them.
    for (int j = 0; j < std::min<qsizetype>(*sensors, MaxChannels); ++j) {
        const QByteArrayView group = record.sliced(measurementGroupAt(j), ChannelGroupSize);
        const ChannelReading reading = channelReading(group);
        MeasurementValues::Channel &channel = values.channels[std::size_t(j)].emplace();
        channel.gas = ShkalaToString(quint8(group[GroupGasAt]));
        channel.unit = EdIzmToString(quint8(group[GroupUnitAt]));
        channel.kind = reading.kind;
        if (reading.kind == ChannelReading::Kind::Value)
            channel.value = reading.value();
    }
    return values;
}

MeasurementValues measurementCellValues(const QStringList &cells, const QLocale &locale) {
    using namespace MeasurementColumn;
    MeasurementValues values;
    values.date = recordDateFromText(cells.value(Date));
    values.time = recordTimeFromText(cells.value(Time));
    for (int j = 0; j < MaxChannels; ++j) {
        const QString name = cells.value(gasAndUnit(j));
        const QString value = cells.value(MeasurementColumn::value(j));
        // Both cells empty means the row had no such channel, so that slot stays empty.
        if (name.isEmpty() && value.isEmpty())
            continue;
        MeasurementValues::Channel &channel = values.channels[std::size_t(j)].emplace();
        std::tie(channel.gas, channel.unit) = splitGasAndUnit(name);
        bool number = false;
        channel.value = locale.toDouble(value, &number);
        // The failure text is checked before parsing; any other text that is not a finite number,
        // such as the no-value dash, keeps the channel's default kind and a value of 0.
        if (value == SensorFailureText)
            channel.kind = ChannelReading::Kind::SensorFailure;
        else if (number && std::isfinite(channel.value))
            channel.kind = ChannelReading::Kind::Value;
        if (channel.kind != ChannelReading::Kind::Value)
            channel.value = 0;
    }
    return values;
}

std::optional<QStringList> measurementRecordCells(QByteArrayView record, const QLocale &locale) {
    using namespace MeasurementColumn;
    const std::optional<MeasurementValues> values = measurementRecordValues(record);
    if (!values)
        return std::nullopt;
    // The full count is shown even when it exceeds five and only five channels get cells.
    const qsizetype sensors = quint8(record[MeasurementSensorCountAt]);
    QStringList cells(MeasurementTableColumns);
    cells[Number] = QString::number(wordAt(record, MeasurementNumberAt));
    cells[Date] = dateText(record, measurementDateAt(sensors));
    cells[Time] = timeText(record, measurementTimeAt(sensors));
    cells[SensorCount] = QString::number(sensors);
    // Channel columns without a decoded group stay empty strings.
    for (int j = 0; j < MaxChannels; ++j)
        if (const std::optional<MeasurementValues::Channel> &channel =
                values->channels[std::size_t(j)]) {
            cells[gasAndUnit(j)] = gasAndUnitText(channel->gas, channel->unit);
            cells[value(j)] = valueText(*channel, locale);
        }
    return cells;
}

BlockDecodeResult
RazborArhivData(QByteArrayView answer, StringGrid &ArhivData, const QLocale &locale,
                const std::function<bool(const QStringList &cells)> &storeRecord) {
    if (answer.isEmpty())
        return {false, 0, false};
    const ArchiveRecords block = splitArchiveBlock(ArchiveKind::Measurements, answer);
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(block.records.size()));
    for (QByteArrayView record : block.records)
        rows.push_back(*measurementRecordCells(record, locale));
    // The block is full when it announced exactly ten records.
    return storeArchiveRows(std::move(rows), ArhivData, storeRecord,
                            block.announced == MeasurementsPerBlock, block.truncated);
}
