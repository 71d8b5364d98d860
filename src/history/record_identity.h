#pragma once

#include "decode/archive_kind.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A download's archive records as the history identifies them: the bytes and the ordinal of
// their occurrence among the download's records of that kind (0 for the first), so that k
// copies of the same bytes in one download stay k records.
struct IdentifiedRecord {
    QByteArray bytes;
    int ordinal = 0;
};

// The records in order, each with its ordinal.
QList<IdentifiedRecord> identifiedRecords(const QList<QByteArray> &records);

// Why these bytes cannot be a record of this archive (an event is 10 bytes, a measurement
// record 5n + 9 for its n channel groups); nullopt when they can.
std::optional<QString> recordFault(ArchiveKind kind, QByteArrayView record);

// The record's number, which runs 0..65535 and wraps; the caller has checked recordFault.
int recordNumber(const QByteArray &record);
// The record's own date, nullopt when its date bytes are not a date.
std::optional<QDate> recordDate(ArchiveKind kind, QByteArrayView record);
// The record's own date and time as the analyser's clock showed them, held as UTC so that
// arithmetic over them (durations, days) is not bent by daylight-saving changes of this
// computer; nullopt when the date or the time bytes are not one. The caller has checked
// recordFault.
std::optional<QDateTime> recordClock(ArchiveKind kind, QByteArrayView record);
