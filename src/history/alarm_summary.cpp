/*
 * Maps the event table's codes to alarm kinds and tallies alarm records by analyser and gas.
 * eventCode reads a code only from a record of the event size, so every function here passes over
 * other bytes. alarmKind then decides whether that code is an alarm. AlarmSummary::add keeps one
 * row per device and gas text, counting the kind and widening the row's first-to-last span by the
 * record's clock.
 */
#include "history/alarm_summary.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"
#include "history/record_identity.h"

#include <numeric>

namespace {

// Event codes of the analyser's event table.
constexpr int kThreshold1Code = 2;
constexpr int kThreshold2Code = 3;
constexpr int kStelCode = 4;
constexpr int kTwaCode = 5;
constexpr int kOutOfRangeCode = 15;
constexpr int kSosCode = 16;
constexpr int kImmobilityCode = 18;

std::optional<int> eventCode(QByteArrayView record) {
    if (record.size() != EventRecordSize)
        return std::nullopt;
    return quint8(record[EventCodeAt]);
}

} // namespace

std::optional<AlarmKind> alarmKind(int eventCode) {
    switch (eventCode) {
    case kThreshold1Code:
        return AlarmKind::Threshold1;
    case kThreshold2Code:
        return AlarmKind::Threshold2;
    case kStelCode:
        return AlarmKind::Stel;
    case kTwaCode:
        return AlarmKind::Twa;
    case kOutOfRangeCode:
        return AlarmKind::OutOfRange;
    case kSosCode:
        return AlarmKind::Sos;
    case kImmobilityCode:
        return AlarmKind::Immobility;
    default:
        return std::nullopt;
    }
}

QList<int> alarmEventCodes() {
    return {kThreshold1Code, kThreshold2Code, kStelCode,      kTwaCode,
            kOutOfRangeCode, kSosCode,        kImmobilityCode};
}

bool isGasAlarm(AlarmKind kind) {
    return kind != AlarmKind::Sos && kind != AlarmKind::Immobility;
}

bool isAlarmEvent(QByteArrayView eventRecord) {
    const std::optional<int> code = eventCode(eventRecord);
    return code && alarmKind(*code);
}

int AlarmSummaryRow::total() const {
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

void AlarmSummary::add(const QString &device, QByteArrayView eventRecord) {
    const std::optional<int> code = eventCode(eventRecord);
    const std::optional<AlarmKind> kind = code ? alarmKind(*code) : std::nullopt;
    if (!kind)
        return;
    const QString gas = ShkalaToString(quint8(eventRecord[EventGasAt]));
    // operator[] creates the row the first time the pair is seen, which is why device and gas are
    // set on every call; the map's key order gives rows() its order by device, then gas.
    AlarmSummaryRow &row = m_rows[{device, gas}];
    row.device = device;
    row.gas = gas;
    ++row.counts[std::size_t(*kind)];
    // A record without a valid clock is still counted but leaves first and last as they are.
    if (const std::optional<QDateTime> at = recordClock(ArchiveKind::Events, eventRecord)) {
        if (!row.first || *at < *row.first)
            row.first = at;
        if (!row.last || *at > *row.last)
            row.last = at;
    }
}

QList<AlarmSummaryRow> AlarmSummary::rows() const {
    return m_rows.values();
}
