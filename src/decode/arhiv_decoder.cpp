#include "decode/arhiv_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/archive_records.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

#include <algorithm>

namespace {

QString valueText(QByteArrayView group, const QLocale &locale) {
    const ChannelReading reading = channelReading(group);
    switch (reading.kind) {
    case ChannelReading::Kind::NoValue:
        return QStringLiteral("-");
    case ChannelReading::Kind::SensorFailure:
        return SensorFailureText.toString();
    case ChannelReading::Kind::Value:
        break;
    }
    return scaledValueText(reading.word, reading.factor, locale);
}

} // namespace

ChannelReading channelReading(QByteArrayView group) {
    if (isNoValueAt(group, GroupValueAt))
        return {};
    const unsigned word = wordAt(group, GroupValueAt);
    if (word == SensorFailureWord)
        return {ChannelReading::Kind::SensorFailure, word};
    return {ChannelReading::Kind::Value, word, TochnostToFactor(quint8(group[GroupResolutionAt]))};
}

std::optional<QStringList> measurementRecordCells(QByteArrayView record, const QLocale &locale) {
    using namespace MeasurementColumn;
    if (record.size() < MeasurementGroupsAt)
        return std::nullopt;
    const qsizetype sensors = quint8(record[MeasurementSensorCountAt]);
    if (record.size() != measurementRecordSize(sensors))
        return std::nullopt;
    QStringList cells(MeasurementTableColumns);
    cells[Number] = QString::number(wordAt(record, MeasurementNumberAt));
    cells[Date] = dateText(record, measurementDateAt(sensors));
    cells[Time] = timeText(record, measurementTimeAt(sensors));
    cells[SensorCount] = QString::number(sensors);
    for (int j = 0; j < std::min<qsizetype>(sensors, MaxChannels); ++j) {
        const QByteArrayView group = record.sliced(measurementGroupAt(j), ChannelGroupSize);
        cells[gasAndUnit(j)] = gasAndUnitText(ShkalaToString(quint8(group[GroupGasAt])),
                                              EdIzmToString(quint8(group[GroupUnitAt])));
        cells[value(j)] = valueText(group, locale);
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
    return storeArchiveRows(std::move(rows), ArhivData, storeRecord,
                            block.announced == MeasurementsPerBlock, block.truncated);
}
