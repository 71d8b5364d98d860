#include "decode/alarm_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

#include <algorithm>

namespace {

QStringList recordCells(QByteArrayView record) {
    QStringList cells(EventTableColumns);
    cells[EventColumn::Number] = QString::number(wordAt(record, EventNumberAt));
    cells[EventColumn::Type] = AlarmToString(quint8(record[EventCodeAt]));
    cells[EventColumn::Gas] = ShkalaToString(quint8(record[EventGasAt]));
    cells[EventColumn::Date] = dateText(record, EventDateAt);
    cells[EventColumn::Time] = timeText(record, EventTimeAt);
    return cells;
}

} // namespace

BlockDecodeResult
RazborAlarmData(QByteArrayView answer, StringGrid &AlarmTable, const QLocale &locale,
                const std::function<bool(const QStringList &cells)> &storeRecord) {
    Q_UNUSED(locale) // event records carry no scaled values
    if (answer.isEmpty())
        return {false, 0, false};
    if (answer.size() <= ArchiveRecordCountAt)
        return {false, 0, false, true};

    const int announced = quint8(answer[ArchiveRecordCountAt]);
    const qsizetype received =
        std::max<qsizetype>(answer.size() - ArchiveFirstRecordAt, 0) / EventRecordSize;
    const int count = int(std::min<qsizetype>(announced, received));

    std::vector<QStringList> rows;
    rows.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        rows.push_back(recordCells(
            answer.sliced(ArchiveFirstRecordAt + EventRecordSize * k, EventRecordSize)));
    return storeArchiveRows(std::move(rows), AlarmTable, storeRecord, announced == EventsPerBlock,
                            count < announced);
}
