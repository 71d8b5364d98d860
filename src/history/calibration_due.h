#pragma once

#include "history/main_data_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <span>

// When one channel's sensor is due for calibration, as the analyser counted it at a download:
// the download's date on this computer's clock plus the channel's "Дней до калибровки".
//
// The analyser counts no further down than 0, so a count of 0 does not say how long ago the
// sensor fell due. Its due date is then the one an earlier download of the same sensor gave by
// a positive count; when there is none, the date of the first download of that sensor that said
// 0, and the sensor fell due on that date or before it (dueNotLater).
struct CalibrationDate {
    QString device;  // the analyser's identifier text
    QString type;    // its type text
    int channel = 0; // from 1, in the analyser's order
    QString gas;     // the channel table's "Определяемый компонент" text
    QString sensorIdentifier;
    int daysToCalibration = 0; // as the analyser said at the download
    QDateTime readAt;          // the download's time, the computer's clock (hostClock)
    QDate dueDate;
    bool dueNotLater = false; // dueDate is the latest the sensor can have fallen due
};

inline bool isOverdue(const CalibrationDate &date, const QDate &today) {
    return date.dueDate < today;
}

// The calibration dates of the channels of an analyser's newest main data, in channel order.
// history is that analyser's main data oldest first (HistoryStore::mainDataHistory), its last
// the newest; the earlier ones date the channels whose newest count is 0.
QList<CalibrationDate> calibrationDates(std::span<const MainDataRecord> history);

// Across analysers (mainData: each analyser's main data together, oldest first, its newest
// last and before it at least those that date its counts of 0, as
// HistoryStore::calibrationMainData gives them): every channel's calibration date of each
// analyser's newest main data, soonest first, so overdue ones come first; ties by analyser,
// then channel. With withinDays, only those due on or before today + withinDays (overdue ones
// always).
QList<CalibrationDate> calibrationsDue(const QList<MainDataRecord> &mainData, const QDate &today,
                                       std::optional<int> withinDays);
