#pragma once

#include "decode/archive_kind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class HistoryStore;

// Every stored record of one archive of one analyser, in the analyser's order, read once and
// then only read: the history window's reader thread fills it and hands it, shared and never
// changed again, to the window, whose tables and charts pick records from it by index. It holds
// the records' bytes back to back and, per record, where its bytes start, its own date and its
// clock, so that a date range or a filter is applied without going back to the database and a
// record is decoded only when shown.
class HistoryRecords {
public:
    explicit HistoryRecords(ArchiveKind kind);

    ArchiveKind kind() const { return m_kind; }
    int size() const { return int(m_days.size()); }
    bool isEmpty() const { return m_days.empty(); }

    // The i-th record's bytes, 0 <= i < size().
    QByteArrayView record(int i) const;
    // Its own date; nullopt when its date bytes are not a date.
    std::optional<QDate> date(int i) const;
    // Its date and time on the analyser's clock, held as UTC (see recordClock); nullopt when the
    // date or the time bytes are not one.
    std::optional<QDateTime> clock(int i) const;

    // Adds a record after the others (the loader's step).
    void append(QByteArrayView record);
    // Gives back the room reserved for growth once loading is over.
    void squeeze();

private:
    ArchiveKind m_kind;
    QByteArray m_bytes;
    std::vector<qsizetype> m_offsets{0}; // record i is m_bytes[m_offsets[i], m_offsets[i + 1])
    std::vector<qint32> m_days;          // Julian day of the record's date, or NoDay
    std::vector<qint64> m_clocks; // seconds since the epoch of the UTC-held clock, or NoClock
};

using SharedHistoryRecords = std::shared_ptr<const HistoryRecords>;

// Every stored record of the kind of the analyser (as HistoryStore::findDevice takes it), in
// the analyser's order, whatever their dates. Touches no widget: it
// runs on the history window's reader thread, on that thread's store. nullptr, with the reason
// in *error, when the store fails.
SharedHistoryRecords loadHistoryRecords(HistoryStore &store, ArchiveKind kind,
                                        const QString &device, QString *error);
