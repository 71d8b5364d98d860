/*
 * Builds the record set column by column. For each record, append copies its bytes onto the end of
 * one buffer and stores its end offset. It also works out, once, the record's date as a Julian day
 * and its clock as epoch seconds, using each type's lowest value when there is none. record, date
 * and clock read these back by index. loadHistoryRecords walks every record of the kind for the
 * device, with no date bounds, then squeezes the vectors.
 */
#include "app/history/history_records.h"

#include "history/history_store.h"
#include "history/record_identity.h"

#include <limits>

namespace {

// These two values mark no date and no clock in m_days and m_clocks.
constexpr qint32 NoDay = std::numeric_limits<qint32>::min();
constexpr qint64 NoClock = std::numeric_limits<qint64>::min();

} // namespace

HistoryRecords::HistoryRecords(ArchiveKind kind)
    : m_kind(kind) {}

QByteArrayView HistoryRecords::record(int i) const {
    const size_t at = size_t(i);
    // With offsets {0, 12, 30}, record 1 is bytes 12 to 30, 18 long. i is not checked.
    return QByteArrayView(m_bytes).sliced(m_offsets[at], m_offsets[at + 1] - m_offsets[at]);
}

std::optional<QDate> HistoryRecords::date(int i) const {
    const qint32 day = m_days[size_t(i)];
    return day == NoDay ? std::nullopt : std::optional(QDate::fromJulianDay(day));
}

std::optional<QDateTime> HistoryRecords::clock(int i) const {
    const qint64 seconds = m_clocks[size_t(i)];
    // Reading back as UTC matches the seconds stored from the clock in append, so the wall time
    // comes back unchanged.
    return seconds == NoClock ? std::nullopt
                              : std::optional(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

void HistoryRecords::append(QByteArrayView record) {
    m_bytes.append(record);
    // The end of this record is also where the next one starts. With the leading 0, m_offsets
    // always holds size() + 1 entries.
    m_offsets.push_back(m_bytes.size());
    // A record the store would not have taken (a database changed by hand) is still listed, but
    // its fields are not read.
    const bool whole = !recordFault(m_kind, record);
    const std::optional<QDate> day = whole ? recordDate(m_kind, record) : std::nullopt;
    m_days.push_back(day ? qint32(day->toJulianDay()) : NoDay);
    const std::optional<QDateTime> clock = whole ? recordClock(m_kind, record) : std::nullopt;
    m_clocks.push_back(clock ? clock->toSecsSinceEpoch() : NoClock);
}

void HistoryRecords::squeeze() {
    m_bytes.squeeze();
    m_offsets.shrink_to_fit();
    m_days.shrink_to_fit();
    m_clocks.shrink_to_fit();
}

SharedHistoryRecords loadHistoryRecords(HistoryStore &store, ArchiveKind kind,
                                        const QString &device, QString *error) {
    auto records = std::make_shared<HistoryRecords>(kind);
    const bool walked = store.forEachRecord(
        kind, device, std::nullopt, std::nullopt,
        [&records](QByteArrayView record) {
            records->append(record);
            return true;
        },
        error);
    // A failed walk drops the partly filled set: the caller gets nullptr and the reason in error.
    if (!walked)
        return nullptr;
    // This is done only after the last append, since later appends would grow the vectors again.
    records->squeeze();
    return records;
}
