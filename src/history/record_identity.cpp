/*
 * Helpers for archive records. They give byte-identical records distinct identities, check a
 * record's length against its kind, and read its number, date and clock at offsets that depend on
 * the kind. For a measurement record those offsets come from its sensor-count byte.
 */
#include "history/record_identity.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"

#include <QHash>

// This lets recordNumber read events and measurements at one offset.
static_assert(EventNumberAt == MeasurementNumberAt);

QList<IdentifiedRecord> identifiedRecords(const QList<QByteArray> &records) {
    QList<IdentifiedRecord> identified;
    identified.reserve(records.size());
    QHash<QByteArray, int> seen;
    seen.reserve(records.size());
    for (const QByteArray &record : records)
        identified.append({record, seen[record]++});
    return identified;
}

std::optional<QString> recordFault(ArchiveKind kind, QByteArrayView record) {
    if (kind == ArchiveKind::Events) {
        if (record.size() == EventRecordSize)
            return std::nullopt;
        return QStringLiteral("запись событий длиной %1 байт вместо %2")
            .arg(record.size())
            .arg(EventRecordSize);
    }
    // The count byte is read only once the record is long enough to hold it; the expected size
    // then follows from that count.
    if (record.size() > MeasurementSensorCountAt &&
        record.size() == measurementRecordSize(quint8(record[MeasurementSensorCountAt])))
        return std::nullopt;
    return QStringLiteral("запись измерений длиной %1 байт не сходится с числом своих каналов")
        .arg(record.size());
}

int recordNumber(const QByteArray &record) {
    return int(wordAt(record, EventNumberAt));
}

namespace {

// For measurements the date's offset depends on the sensor count, so the record must already reach
// that byte.
qsizetype dateAt(ArchiveKind kind, QByteArrayView record) {
    return kind == ArchiveKind::Events
               ? EventDateAt
               : measurementDateAt(quint8(record[MeasurementSensorCountAt]));
}

} // namespace

std::optional<QDate> recordDate(ArchiveKind kind, QByteArrayView record) {
    return calendarDate(record, dateAt(kind, record));
}

std::optional<QDateTime> recordClock(ArchiveKind kind, QByteArrayView record) {
    const qsizetype at = dateAt(kind, record);
    // This makes the time start right after the date, so at + DateSize is the time's offset.
    static_assert(EventDateAt + DateSize == EventTimeAt);
    const std::optional<QDate> date = calendarDate(record, at);
    // The time is read only after a valid date; if either is invalid the result is nullopt.
    const std::optional<QTime> time = date ? clockTime(record, at + DateSize) : std::nullopt;
    if (!time)
        return std::nullopt;
    // The analyser's clock is held as UTC so that it compares with MainDataRecord::hostClock.
    return QDateTime(*date, *time, Qt::UTC);
}
