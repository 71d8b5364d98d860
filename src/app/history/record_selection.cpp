/*
 * Picks the indexes of the records the history window shows, testing each record against the
 * filter's date bounds and, for events, the alarm and fault kinds.
 */
#include "app/history/record_selection.h"

#include "decode/analyser_protocol.h"
#include "decode/event_codes.h"
#include "history/alarm_summary.h"

bool isFaultEvent(QByteArrayView eventRecord) {
    // The size is checked first, so EventCodeAt is read only inside a full event record.
    return eventRecord.size() == EventRecordSize &&
           isFaultEventCode(quint8(eventRecord[EventCodeAt]));
}

std::vector<int> selectRecords(const HistoryRecords &records, const RecordFilter &filter) {
    const bool events = records.kind() == ArchiveKind::Events;
    // The alarm and fault ticks count only for the event archive; for any other kind they are
    // ignored.
    const bool alarmsOnly = filter.alarmsOnly && events;
    const bool faultsOnly = filter.faultsOnly && events;
    const bool bounded = filter.from || filter.to;
    std::vector<int> selected;
    selected.reserve(size_t(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        if (bounded) {
            const std::optional<QDate> date = records.date(i);
            // A record whose date cannot be read fails any bound.
            if (!date || (filter.from && *date < *filter.from) || (filter.to && *date > *filter.to))
                continue;
        }
        // With both ticked, alarms and faults alike.
        if ((alarmsOnly || faultsOnly) && !(alarmsOnly && isAlarmEvent(records.record(i))) &&
            !(faultsOnly && isFaultEvent(records.record(i))))
            continue;
        selected.push_back(i);
    }
    selected.shrink_to_fit();
    return selected;
}
