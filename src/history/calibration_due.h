#pragma once

#include "history/main_data_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// When one channel's sensor is due for calibration, as the analyser counted it at a download:
// the download's date on this computer's clock plus the channel's "Дней до калибровки".
struct CalibrationDate {
    QString device;  // the analyser's identifier text
    QString type;    // its type text
    int channel = 0; // from 1, in the analyser's order
    QString gas;     // the channel table's "Определяемый компонент" text
    QString sensorIdentifier;
    int daysToCalibration = 0; // as the analyser said at the download
    QDateTime readAt;          // the download's time, the computer's clock (hostClock)
    QDate dueDate;
};

inline bool isOverdue(const CalibrationDate &date, const QDate &today) {
    return date.dueDate < today;
}

// The calibration dates of the channels of one download's main data, in channel order.
QList<CalibrationDate> calibrationDates(const MainDataRecord &mainData);

// Across analysers (the newest main data of each): every channel's calibration date, soonest
// first, so overdue ones come first; ties by analyser, then channel. With withinDays, only those
// due on or before today + withinDays (overdue ones always).
QList<CalibrationDate> calibrationsDue(const QList<MainDataRecord> &newestMainData,
                                       const QDate &today, std::optional<int> withinDays);
