#pragma once

#include "decode/string_grid.h"
#include "history/alarm_peaks.h"
#include "history/alarm_summary.h"
#include "history/calibration_due.h"
#include "history/exposure.h"
#include "history/history_dates.h"
#include "history/overdue_use.h"
#include "reports/report_snapshot.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

// The history's reports as text tables with Russian headings (row 0), the same for the console,
// the workbook's sheets, the report's sections and the windows. Dates and times, of the
// analyser's clock and of this computer's alike, in the form asked for (history_dates.h);
// numbers with the locale's decimal separator, as the measurement table writes them. Each table
// tells the workbook which of its columns hold numbers and dates (…ColumnKinds).

// "HistoryDue": every channel's calibration date, in the order given, with its state as of
// today: "просрочена на N дн.", "сегодня" or "через N дн."; a date the sensor fell due on or
// before reads "не позднее 15.09.2025", "просрочена не менее чем на N дн." or "сегодня или
// раньше".
// The analyser's count as it was read, "Дней до калибровки на дату загрузки", is told apart from
// the state as of today.
std::unique_ptr<StringGrid> calibrationDueGrid(const QList<CalibrationDate> &dates,
                                               const QDate &today,
                                               DateForm form = DateForm::People);
std::vector<CellKind> calibrationDueColumnKinds();
// The date column's text of one calibration date.
QString calibrationDueDateText(const CalibrationDate &date, DateForm form = DateForm::People);
// The state column's text of one calibration date.
QString calibrationStateText(const CalibrationDate &date, const QDate &today);

// "HistoryExposure": one analyser's exposures by shift and channel, the shift's start and end
// on the analyser's clock, each average against its limit ("не задан" when the main data sets
// none) and a verdict ("превышен TWA", "в пределах", …).
std::unique_ptr<StringGrid> exposureGrid(const QList<ExposureShift> &shifts, const QLocale &locale,
                                         DateForm form = DateForm::People);
std::vector<CellKind> exposureColumnKinds();
// The rows of exposureGrid whose shift exceeded its TWA or STEL limit.
std::vector<int> exceededExposureRows(const QList<ExposureShift> &shifts);
// What the exposures left out, in words, to be shown with the table and ExposureMethodText:
// failed readings, readings without a value and records without a valid date; empty when none.
QString exposureLeftOutText(const QList<ExposureShift> &shifts, int undatedRecords);

// "HistoryAlarms": the alarms per analyser and gas, a column per kind (the gas limits, out of
// the measuring range, SOS, immobility) and their total, with the first and last occurrence.
std::unique_ptr<StringGrid> alarmGrid(const QList<AlarmSummaryRow> &rows,
                                      DateForm form = DateForm::People);
std::vector<CellKind> alarmColumnKinds();

// "HistoryAlarmPeaks": each alarm event on the analyser's clock with its threshold, the peak of
// its channel's readings and how long they stayed at or above the threshold ("00:12:00", "не
// менее 00:05:00" when the readings ended first, "не достигали порога", "порог не задан"); "нет
// измерений" when the measurement archive does not cover the moment, "-" for an alarm of no
// channel (SOS, immobility).
std::unique_ptr<StringGrid> alarmPeakGrid(const QList<AlarmPeak> &peaks, const QLocale &locale,
                                          DateForm form = DateForm::People);
std::vector<CellKind> alarmPeakColumnKinds();
// The report's title beside others (the export's sheet and section, the history window's tab).
extern const QString AlarmPeaksTitle;
// A duration of whole seconds as hours, minutes and seconds: "00:05:00", "27:00:00".
QString durationText(qint64 seconds);

// "HistoryOverdueUse": the periods of use with a channel's calibration overdue, each with its
// due date (as the due list writes it), its first and last record on the analyser's clock, and
// its days, records and alarms.
std::unique_ptr<StringGrid> overdueUseGrid(const QList<OverdueUsePeriod> &periods,
                                           DateForm form = DateForm::People);
std::vector<CellKind> overdueUseColumnKinds();
// Said instead of an empty overdue-use table.
extern const QString OverdueUseNoneText;
// The report's title where it stands beside others (the export's sheet and section, the
// history window's tab).
extern const QString OverdueUseTitle;
