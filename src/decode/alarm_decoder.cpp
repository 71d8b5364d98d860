#include "decode/alarm_decoder.h"

#include "decode/event_codes.h"
#include "decode/field_codecs.h"

#include <algorithm>

namespace {

constexpr qsizetype kCountAt = 5;
constexpr qsizetype kFirstRecordAt = 8;
constexpr qsizetype kRecordSize = 10;
constexpr int kFullBlock = 20;

QStringList recordCells(QByteArrayView record) {
    return {QString::number(wordAt(record, 0)), AlarmToString(quint8(record[2])),
            ShkalaToString(quint8(record[3])), dateText(record, 4), timeText(record, 7)};
}

} // namespace

BlockDecodeResult
RazborAlarmData(QByteArrayView answer, StringGrid &AlarmTable, const QLocale &locale,
                const std::function<bool(const QStringList &cells)> &storeRecord) {
    Q_UNUSED(locale) // event records carry no scaled values
    if (answer.isEmpty())
        return {false, 0, false};
    if (answer.size() <= kCountAt)
        return {false, 0, false, true};

    const int announced = quint8(answer[kCountAt]);
    const qsizetype received = std::max<qsizetype>(answer.size() - kFirstRecordAt, 0) / kRecordSize;
    const int count = int(std::min<qsizetype>(announced, received));

    std::vector<QStringList> rows;
    rows.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        rows.push_back(recordCells(answer.sliced(kFirstRecordAt + kRecordSize * k, kRecordSize)));
    return storeArchiveRows(std::move(rows), AlarmTable, storeRecord, announced == kFullBlock,
                            count < announced);
}
