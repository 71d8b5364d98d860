#pragma once

#include "history/alarm_peaks.h"
#include "history/alarm_summary.h"
#include "history/calibration_due.h"
#include "history/exposure.h"
#include "history/history_store.h"
#include "history/overdue_use.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The history's reports worked out from a store, shared by the console program, the export and
// the windows. Each reports failure as nullopt with the reason in words in *error.

// Every channel of every identified analyser (its newest main data, a count of 0 dated by the
// earlier ones, see CalibrationDate), soonest due first; with withinDays, only those due by
// today + withinDays (overdue ones always).
std::optional<QList<CalibrationDate>> calibrationsDueReport(HistoryStore &store, const QDate &today,
                                                            std::optional<int> withinDays,
                                                            QString *error);

struct ExposureReport {
    QList<ExposureShift> shifts;
    int undatedRecords = 0; // measurement records without a valid date, left out
};
// One analyser's exposures by shift, worked out from its whole event and measurement archives
// (so that a shift's figures never depend on the range), of the shifts starting from..to (by
// the analyser's clock, both inclusive).
std::optional<ExposureReport> exposureReport(HistoryStore &store, const QString &device,
                                             std::optional<QDate> from, std::optional<QDate> to,
                                             QString *error);

// The alarms of one analyser, or of every analyser the history holds when device is empty, from
// the events dated from..to (both inclusive).
std::optional<QList<AlarmSummaryRow>> alarmReport(HistoryStore &store, const QString &device,
                                                  std::optional<QDate> from,
                                                  std::optional<QDate> to, QString *error);

// Each alarm event of one analyser, or of every analyser when device is empty, dated from..to
// (both inclusive), with the peak of its channel's readings and how long they stayed at or above
// its threshold (AlarmPeakFinder). Only the measurements of the alarms' dates and the days either
// side are read.
std::optional<QList<AlarmPeak>> alarmPeaksReport(HistoryStore &store, const QString &device,
                                                 std::optional<QDate> from, std::optional<QDate> to,
                                                 QString *error);

// The use of every identified analyser (or of one, when device names it) while a channel's
// calibration was overdue, on the days from..to (both inclusive), by analyser, channel and first
// day (OverdueUseFinder). The database counts the records of the days after the earliest due
// date; only the alarm and calibration events since the first download are read.
std::optional<QList<OverdueUsePeriod>> overdueUseReport(HistoryStore &store, const QString &device,
                                                        std::optional<QDate> from,
                                                        std::optional<QDate> to, QString *error);
