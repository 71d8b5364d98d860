#include "decode/arhiv_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

#include <algorithm>

namespace {

QString valueText(QByteArrayView group, const QLocale &locale) {
    if (isNoValueAt(group, GroupValueAt))
        return QStringLiteral("-");
    const unsigned word = wordAt(group, GroupValueAt);
    if (word == SensorFailureWord)
        return SensorFailureText.toString();
    return scaledValueText(word, TochnostToFactor(quint8(group[GroupResolutionAt])), locale);
}

// record holds exactly one whole record of `sensors` channel groups.
QStringList recordCells(QByteArrayView record, qsizetype sensors, const QLocale &locale) {
    using namespace MeasurementColumn;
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

} // namespace

BlockDecodeResult
RazborArhivData(QByteArrayView answer, StringGrid &ArhivData, const QLocale &locale,
                const std::function<bool(const QStringList &cells)> &storeRecord) {
    if (answer.isEmpty())
        return {false, 0, false};
    if (answer.size() <= ArchiveRecordCountAt)
        return {false, 0, false, true};

    const int announced = quint8(answer[ArchiveRecordCountAt]);
    std::vector<QStringList> rows;
    qsizetype at = ArchiveFirstRecordAt;
    for (int k = 0; k < announced; ++k) {
        // The record's size is known once its sensor count has arrived.
        if (answer.size() - at < MeasurementGroupsAt)
            break;
        const qsizetype sensors = quint8(answer[at + MeasurementSensorCountAt]);
        const qsizetype size = measurementRecordSize(sensors);
        if (answer.size() - at < size)
            break;
        rows.push_back(recordCells(answer.sliced(at, size), sensors, locale));
        at += size;
    }
    const bool truncated = qsizetype(rows.size()) < announced;
    return storeArchiveRows(std::move(rows), ArhivData, storeRecord,
                            announced == MeasurementsPerBlock, truncated);
}
