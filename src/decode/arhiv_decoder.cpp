#include "decode/arhiv_decoder.h"

#include "decode/field_codecs.h"

#include <algorithm>

namespace {

constexpr qsizetype kCountAt = 5;
constexpr qsizetype kFirstRecordAt = 8;
constexpr qsizetype kRecordHeadSize = 3;
constexpr qsizetype kGroupSize = 5;
constexpr qsizetype kDateTimeSize = 6;
constexpr qsizetype kTableChannels = 5;
constexpr qsizetype kCells = 4 + 2 * kTableChannels;
constexpr int kFullBlock = 10;

QString valueText(QByteArrayView group, const QLocale &locale) {
    if (isNoValueAt(group, 3))
        return QStringLiteral("-");
    const unsigned word = wordAt(group, 3);
    // 0xEEEE is the analyser's mark of a failed sensor, whatever the resolution.
    if (word == 0xEEEE)
        return QStringLiteral("Отказ");
    return scaledValueText(word, TochnostToFactor(quint8(group[2])), locale);
}

// record holds exactly one whole record of `sensors` channel groups.
QStringList recordCells(QByteArrayView record, qsizetype sensors, const QLocale &locale) {
    QStringList cells(kCells);
    cells[0] = QString::number(wordAt(record, 0));
    const qsizetype dateAt = kRecordHeadSize + kGroupSize * sensors;
    cells[1] = dateText(record, dateAt);
    cells[2] = timeText(record, dateAt + 3);
    cells[3] = QString::number(sensors);
    for (qsizetype j = 0; j < std::min(sensors, kTableChannels); ++j) {
        const QByteArrayView group = record.sliced(kRecordHeadSize + kGroupSize * j, kGroupSize);
        cells[4 + 2 * j] = ShkalaToString(quint8(group[0])) + QStringLiteral(", ") +
                           EdIzmToString(quint8(group[1]));
        cells[5 + 2 * j] = valueText(group, locale);
    }
    return cells;
}

} // namespace

BlockDecodeResult
RazborArhivData(QByteArrayView answer, StringGrid &ArhivData, const QLocale &locale,
                const std::function<bool(const QStringList &cells)> &storeRecord) {
    if (answer.isEmpty())
        return {false, 0, false};
    if (answer.size() <= kCountAt)
        return {false, 0, false, true};

    const int announced = quint8(answer[kCountAt]);
    std::vector<QStringList> rows;
    qsizetype at = kFirstRecordAt;
    for (int k = 0; k < announced; ++k) {
        if (answer.size() - at < kRecordHeadSize)
            break;
        const qsizetype sensors = quint8(answer[at + 2]);
        const qsizetype size = kRecordHeadSize + kGroupSize * sensors + kDateTimeSize;
        if (answer.size() - at < size)
            break;
        rows.push_back(recordCells(answer.sliced(at, size), sensors, locale));
        at += size;
    }
    const bool truncated = qsizetype(rows.size()) < announced;
    return storeArchiveRows(std::move(rows), ArhivData, storeRecord, announced == kFullBlock,
                            truncated);
}
