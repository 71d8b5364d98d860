/*
 * Turns one event-archive answer into AlarmTable rows: splitArchiveBlock cuts out the whole
 * records, eventRecordCells formats each, and storeArchiveRows offers them to storeRecord and
 * appends them to the table.
 */
#include "decode/alarm_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/archive_records.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

std::optional<QStringList> eventRecordCells(QByteArrayView record) {
    if (record.size() != EventRecordSize)
        return std::nullopt;
    QStringList cells(EventTableColumns);
    cells[EventColumn::Number] = QString::number(wordAt(record, EventNumberAt));
    cells[EventColumn::Type] = AlarmToString(quint8(record[EventCodeAt]));
    cells[EventColumn::Gas] = ShkalaToString(quint8(record[EventGasAt]));
    cells[EventColumn::Date] = dateText(record, EventDateAt);
    cells[EventColumn::Time] = timeText(record, EventTimeAt);
    return cells;
}

BlockDecodeResult
RazborAlarmData(QByteArrayView answer, StringGrid &AlarmTable, const QLocale &locale,
                const std::function<bool(const QStringList &cells)> &storeRecord) {
    Q_UNUSED(locale) // event records carry no scaled values
    if (answer.isEmpty())
        return {false, 0, false};
    const ArchiveRecords block = splitArchiveBlock(ArchiveKind::Events, answer);
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(block.records.size()));
    for (QByteArrayView record : block.records)
        rows.push_back(*eventRecordCells(record));
    // The block counts as full only when it announced exactly 20 records, even if fewer arrived.
    return storeArchiveRows(std::move(rows), AlarmTable, storeRecord,
                            block.announced == EventsPerBlock, block.truncated);
}
