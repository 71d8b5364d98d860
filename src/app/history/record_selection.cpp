#include "app/history/record_selection.h"

#include "history/alarm_summary.h"

std::vector<int> selectRecords(const HistoryRecords &records, const RecordFilter &filter) {
    const bool alarmsOnly = filter.alarmsOnly && records.kind() == ArchiveKind::Events;
    const bool bounded = filter.from || filter.to;
    std::vector<int> selected;
    selected.reserve(size_t(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        if (bounded) {
            const std::optional<QDate> date = records.date(i);
            if (!date || (filter.from && *date < *filter.from) || (filter.to && *date > *filter.to))
                continue;
        }
        if (alarmsOnly && !isAlarmEvent(records.record(i)))
            continue;
        selected.push_back(i);
    }
    selected.shrink_to_fit();
    return selected;
}
