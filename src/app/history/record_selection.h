#pragma once

#include "app/history/history_records.h"

#include <QDate>

#include <optional>
#include <vector>

// What the history window shows of an archive: the records of a date range (by the record's own
// date, both bounds inclusive, either one optional) and, for the event archive, possibly the
// alarms only, the faults only, or both of them. A record whose date bytes are not a date is
// shown only while neither bound is set.
struct RecordFilter {
    std::optional<QDate> from;
    std::optional<QDate> to;
    bool alarmsOnly = false; // events only: those isAlarmEvent picks
    bool faultsOnly = false; // events only: those isFaultEvent picks

    friend bool operator==(const RecordFilter &, const RecordFilter &) = default;
};

// Whether an event record is one of the analyser's faults (isFaultEventCode: sensor error, low
// battery, pump closed or failing). False for bytes that are not an event record.
bool isFaultEvent(QByteArrayView eventRecord);

// The indexes into records of those the filter lets through, ascending (the analyser's order).
std::vector<int> selectRecords(const HistoryRecords &records, const RecordFilter &filter);
