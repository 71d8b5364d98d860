#pragma once

#include "history/history_store.h"
#include "history/main_data_record.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

// A stretch of one analyser's use while a channel's calibration was overdue: consecutive days
// after the channel's due date on each of which the analyser recorded events or measurements.
struct OverdueUsePeriod {
    QString device; // the analyser's identifier text, as lists show it
    QString type;
    int channel = 0; // from 1
    QString gas;
    QString sensorIdentifier;
    // The due date the days are judged by (see OverdueUseFinder), as the due list dates it.
    QDate dueDate;
    bool dueNotLater = false;
    // The first and the last record of the stretch on the analyser's clock; a time is nullopt
    // when no record of that day had a valid one.
    QDate firstDay;
    std::optional<QTime> firstTime;
    QDate lastDay;
    std::optional<QTime> lastTime;
    int days = 0;
    qint64 records = 0; // events and measurements of those days
    int alarms = 0;     // alarm events naming the channel's gas on those days
};

// How the days are judged, stated with every overdue-use report.
extern const QString OverdueUseMethodText;

// Works out one analyser's use with a channel's calibration overdue, from the dates of its
// records, its alarms and calibrations, and its main data history.
//
// A day is judged by the main data in force at its first record (the newest download at or
// before it, the first download for a day before every download): the channel's due date as
// the due list works it out from that download and those before it (calibrationDates), so that
// a count of 0 is dated by the sensor's earlier counts or «не позднее». A calibration of the
// channel's gas recorded in the event archive after that download and by the day's first
// record renews the date: the next download's date is used then, and after the newest download
// the day is not overdue. A channel switched off in that main data is not in use. Without a
// recorded calibration, the records before the download that shows a renewed date or a new
// sensor are judged by the old date: when the renewal happened is not known.
class OverdueUseFinder {
public:
    // history: the analyser's main data, oldest first; device: its label.
    OverdueUseFinder(const QString &device, QList<MainDataRecord> history);
    ~OverdueUseFinder();

    // The earliest due date of any channel in any download; none without main data. No day up
    // to it can be overdue.
    std::optional<QDate> earliestDueDate() const;
    // Events of the analyser: alarms and calibrations are kept, any other bytes passed over.
    void addEvent(QByteArrayView eventRecord);
    // The dates of its records, in any order.
    void addDay(const HistoryStore::RecordDay &day);
    // By channel, then first day.
    QList<OverdueUsePeriod> periods() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
