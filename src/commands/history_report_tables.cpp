/*
 * Turns the results of the history reports into StringGrid tables, each a header row followed by
 * one row of cell texts per item, with a matching CellKind per column for the workbook. The
 * calibration, exposure, alarm, alarm-peak and overdue-use builders share small formatters for
 * analyser clock moments, due dates, durations and decimals held in thousandths. Each table's
 * header, per-row cells and column kinds must keep the same order and length; only the alarm
 * table's static_assert checks any of this. exceededExposureRows relies on the exposure grid's
 * rows following the shifts' order.
 */
#include "commands/history_report_tables.h"

#include "decode/date_texts.h"

#include <QStringList>

#include <vector>

namespace {

// The grid starts with the header's width and one row, the header row, which is filled cell by
// cell; data rows are appended after it as given.
std::unique_ptr<StringGrid> gridOf(const QString &name, const QStringList &header,
                                   const std::vector<QStringList> &rows) {
    auto grid = std::make_unique<StringGrid>(name, int(header.size()), 1);
    for (int c = 0; c < header.size(); ++c)
        grid->setCell(c, StringGrid::HeaderRow, header[c]);
    grid->appendRows(rows);
    return grid;
}

// A moment of the analyser's clock; an invalid date says so.
QString analyserMomentText(const std::optional<QDateTime> &moment, DateForm form) {
    // A nullopt moment stands for a record without a valid date, and it gets a placeholder text
    // instead of a time.
    return moment ? clockText(*moment, form) : QStringLiteral("без даты");
}
// A day of the analyser's clock with its time, when it has one.
QString analyserMomentText(const QDate &date, const std::optional<QTime> &time, DateForm form) {
    // The date and time are joined as a UTC QDateTime, which has no daylight-saving gaps, so every
    // stored pair combines; without a time, only the day is written.
    return time ? clockText(QDateTime(date, *time, Qt::UTC), form) : dateText(date, form);
}

// A calibration date, "не позднее …" for the latest date the sensor can have fallen due.
QString dueDateText(const QDate &date, bool notLater, DateForm form) {
    const QString text = dateText(date, form);
    return notLater ? QStringLiteral("не позднее ") + text : text;
}

// An average or a limit: at most three decimals (the finest resolution of a channel), trailing
// zeros dropped, no group separator, the locale's decimal separator, as the measurement table
// writes values.
QString decimalText(double value, const QLocale &locale) {
    // Fixed to three decimals, then trimmed: 1.5 gives 1.500, then 1.5; 2 gives 2.000, then 2. and
    // 2; -0.0004 rounds to -0.000 and ends as -0, which becomes 0. The point is swapped last, so a
    // Russian locale shows 1,5.
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == u"-0")
        text = QStringLiteral("0");
    text.replace(u'.', locale.decimalPoint());
    return text;
}

QString averageText(const std::optional<ExposureAverage> &average, const QLocale &locale) {
    // An average missing for the shift shows the no-readings text rather than a number.
    return average ? decimalText(average->value(), locale) : QStringLiteral("нет показаний");
}

// A limit held in thousandths of the unit.
QString limitText(const std::optional<qint64> &limit, const QLocale &locale) {
    // A stored limit of 1250 shows as 1.25, and 50 shows as 0.05.
    return limit ? decimalText(double(*limit) / 1000, locale) : QStringLiteral("не задан");
}

// The exceeded tests come first, so a shift over a limit says so even when its other average or
// limit is missing. No averages at all wins over limits not set, and a single limit that was kept
// is enough for within limits.
QString exposureVerdict(const ExposureShift &shift) {
    if (shift.twaExceeded() && shift.stelExceeded())
        return QStringLiteral("превышены TWA и STEL");
    if (shift.twaExceeded())
        return QStringLiteral("превышен TWA");
    if (shift.stelExceeded())
        return QStringLiteral("превышен STEL");
    if (!shift.twa && !shift.stel)
        return QStringLiteral("нет показаний");
    if (!shift.twaLimit && !shift.stelLimit)
        return QStringLiteral("пределы не заданы");
    return QStringLiteral("в пределах");
}

} // namespace

QString calibrationDueDateText(const CalibrationDate &date, DateForm form) {
    return dueDateText(date.dueDate, date.dueNotLater, form);
}

QString calibrationStateText(const CalibrationDate &date, const QDate &today) {
    // days is negative once the due date has passed and is negated for the text: due 3 March with
    // today 10 March gives -7, shown as 7 days overdue when isOverdue agrees. A not-later date
    // switches to the at-least and today-or-earlier wordings, since the sensor may have fallen due
    // earlier.
    const qint64 days = today.daysTo(date.dueDate);
    if (isOverdue(date, today))
        return date.dueNotLater ? QStringLiteral("просрочена не менее чем на %1 дн.").arg(-days)
                                : QStringLiteral("просрочена на %1 дн.").arg(-days);
    if (days == 0)
        return date.dueNotLater ? QStringLiteral("сегодня или раньше") : QStringLiteral("сегодня");
    return QStringLiteral("через %1 дн.").arg(days);
}

std::unique_ptr<StringGrid> calibrationDueGrid(const QList<CalibrationDate> &dates,
                                               const QDate &today, DateForm form) {
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(dates.size()));
    // One row per calibration date, in the list's order, with the cells in the header's column
    // order.
    for (const CalibrationDate &date : dates) {
        rows.push_back({date.device, date.type, QString::number(date.channel), date.gas,
                        date.sensorIdentifier, clockText(date.readAt, form),
                        QString::number(date.daysToCalibration), calibrationDueDateText(date, form),
                        calibrationStateText(date, today)});
    }
    // The header names nine columns, matching the nine cells per row above and the nine kinds in
    // calibrationDueColumnKinds.
    return gridOf(QStringLiteral("HistoryDue"),
                  {QStringLiteral("Газоанализатор"), QStringLiteral("Тип прибора"),
                   QStringLiteral("Канал"), QStringLiteral("Определяемый компонент"),
                   QStringLiteral("Идентификатор сенсора"), QStringLiteral("Считано"),
                   QStringLiteral("Дней до калибровки на дату загрузки"),
                   QStringLiteral("Дата калибровки"), QStringLiteral("Срок")},
                  rows);
}

std::vector<CellKind> calibrationDueColumnKinds() {
    using enum CellKind;
    return {Text, Text, Number, Text, Text, DateTime, Number, Date, Text};
}

std::unique_ptr<StringGrid> exposureGrid(const QList<ExposureShift> &shifts, const QLocale &locale,
                                         DateForm form) {
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(shifts.size()));
    // Start and end go through analyserMomentText, so an undated moment shows the placeholder;
    // averages and limits share decimalText, and the verdict closes the row.
    for (const ExposureShift &shift : shifts) {
        rows.push_back({analyserMomentText(shift.start, form), analyserMomentText(shift.end, form),
                        QString::number(shift.channel), shift.gas, shift.unit,
                        averageText(shift.twa, locale), limitText(shift.twaLimit, locale),
                        averageText(shift.stel, locale), limitText(shift.stelLimit, locale),
                        QString::number(shift.minutesCovered),
                        QString::number(shift.failedReadings),
                        QString::number(shift.missingReadings), exposureVerdict(shift)});
    }
    return gridOf(
        QStringLiteral("HistoryExposure"),
        {QStringLiteral("Начало смены"), QStringLiteral("Конец смены"), QStringLiteral("Канал"),
         QStringLiteral("Определяемый компонент"), QStringLiteral("Единицы измерения"),
         QStringLiteral("TWA"), QStringLiteral("Предел TWA"), QStringLiteral("STEL"),
         QStringLiteral("Предел STEL"), QStringLiteral("Минут с показаниями"),
         QStringLiteral("Отказов"), QStringLiteral("Без значения"), QStringLiteral("Итог")},
        rows);
}

std::vector<CellKind> exposureColumnKinds() {
    using enum CellKind;
    return {DateTime, DateTime, Number, Text,   Text,   Number, Number,
            Number,   Number,   Number, Number, Number, Text};
}

// Shift i is grid row FirstDataRow + i because exposureGrid writes one row per shift, in the
// list's order, after the header.
std::vector<int> exceededExposureRows(const QList<ExposureShift> &shifts) {
    std::vector<int> rows;
    for (qsizetype i = 0; i < shifts.size(); ++i)
        if (shifts[i].twaExceeded() || shifts[i].stelExceeded())
            rows.push_back(StringGrid::FirstDataRow + int(i));
    return rows;
}

// Failed and missing readings are summed over all shifts, and only positive counts get a clause.
// For example, 3 failed, 0 missing and 2 undated records give two clauses joined by a comma. With
// nothing left out, an empty string comes back and the caller adds no note.
QString exposureLeftOutText(const QList<ExposureShift> &shifts, int undatedRecords) {
    qint64 failed = 0;
    qint64 missing = 0;
    for (const ExposureShift &shift : shifts) {
        failed += shift.failedReadings;
        missing += shift.missingReadings;
    }
    QStringList parts;
    if (failed > 0)
        parts.append(QStringLiteral("показаний «Отказ» — %1").arg(failed));
    if (missing > 0)
        parts.append(QStringLiteral("показаний без значения — %1").arg(missing));
    if (undatedRecords > 0)
        parts.append(QStringLiteral("записей измерений без верной даты — %1").arg(undatedRecords));
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Не учтены: ") + parts.join(QStringLiteral(", ")) + u'.';
}

// Each summary row gives the device and gas, then one count per alarm kind in its order, then the
// total and the first and last alarm moments.
std::unique_ptr<StringGrid> alarmGrid(const QList<AlarmSummaryRow> &rows, DateForm form) {
    std::vector<QStringList> cells;
    cells.reserve(std::size_t(rows.size()));
    for (const AlarmSummaryRow &row : rows) {
        QStringList line{row.device, row.gas};
        for (const int count : row.counts)
            line.append(QString::number(count));
        line << QString::number(row.total()) << analyserMomentText(row.first, form)
             << analyserMomentText(row.last, form);
        cells.push_back(line);
    }
    // Adding an alarm kind changes AlarmKindCount and stops the build here until its heading is
    // added.
    static_assert(AlarmKindCount == 7, "one heading per alarm kind, in its order");
    return gridOf(QStringLiteral("HistoryAlarms"),
                  {QStringLiteral("Газоанализатор"), QStringLiteral("Канал измерения"),
                   QStringLiteral("Порог 1"), QStringLiteral("Порог 2"), QStringLiteral("STEL"),
                   QStringLiteral("TWA"), QStringLiteral("Вне диапазона"), QStringLiteral("SOS"),
                   QStringLiteral("Неподвижность"), QStringLiteral("Всего"),
                   QStringLiteral("Первая"), QStringLiteral("Последняя")},
                  cells);
}

std::vector<CellKind> alarmColumnKinds() {
    using enum CellKind;
    return {Text,   Text,   Number, Number, Number,   Number,
            Number, Number, Number, Number, DateTime, DateTime};
}

const QString AlarmPeaksTitle = QStringLiteral("Пики и длительность тревог");

// Hours are not wrapped at 24, and each part is padded to two digits: 3725 seconds give 01:02:05,
// and 90000 give 25:00:00.
QString durationText(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::unique_ptr<StringGrid> alarmPeakGrid(const QList<AlarmPeak> &peaks, const QLocale &locale,
                                          DateForm form) {
    const QString noMeasurements = QStringLiteral("нет измерений");
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(peaks.size()));
    for (const AlarmPeak &peak : peaks) {
        QStringList row{peak.device, analyserMomentText(peak.at, form), peak.eventText, peak.gas};
        // The readings state decides the last four columns. Not applicable gives dashes and no
        // unit; not covered gives the threshold with no-measurement texts; covered gives the
        // threshold, peak, unit and time above.
        switch (peak.readings) {
        case AlarmPeak::Readings::NotApplicable:
            row << QStringLiteral("-") << QStringLiteral("-") << QString() << QStringLiteral("-");
            break;
        case AlarmPeak::Readings::NotCovered:
            row << limitText(peak.threshold, locale) << noMeasurements << QString()
                << noMeasurements;
            break;
        case AlarmPeak::Readings::Covered: {
            // The time above is the stored duration, prefixed when only a lower bound is known.
            // Without a duration, a set threshold means the readings never reached it, and no
            // threshold leaves the default text.
            QString above = QStringLiteral("порог не задан");
            if (peak.secondsAbove)
                above = peak.atLeast
                            ? QStringLiteral("не менее ") + durationText(*peak.secondsAbove)
                            : durationText(*peak.secondsAbove);
            else if (peak.threshold)
                above = QStringLiteral("не достигали порога");
            // The peak is held in thousandths of the unit, like the limits.
            row << limitText(peak.threshold, locale)
                << (peak.peak ? decimalText(double(*peak.peak) / 1000, locale) : noMeasurements)
                << peak.unit << above;
            break;
        }
        }
        rows.push_back(row);
    }
    return gridOf(QStringLiteral("HistoryAlarmPeaks"),
                  {QStringLiteral("Газоанализатор"), QStringLiteral("Дата и время"),
                   QStringLiteral("Событие"), QStringLiteral("Канал измерения"),
                   QStringLiteral("Порог"), QStringLiteral("Пик"),
                   QStringLiteral("Единицы измерения"), QStringLiteral("Не ниже порога")},
                  rows);
}

std::vector<CellKind> alarmPeakColumnKinds() {
    using enum CellKind;
    return {Text, DateTime, Text, Text, Number, Number, Text, Text};
}

const QString OverdueUseTitle = QStringLiteral("Работа после срока калибровки");

const QString OverdueUseNoneText = QStringLiteral(
    "Газоанализаторы не использовались с просроченной калибровкой: в дни после сроков калибровки "
    "включённых каналов записей нет.");

std::unique_ptr<StringGrid> overdueUseGrid(const QList<OverdueUsePeriod> &periods, DateForm form) {
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(periods.size()));
    // One row per period; the first and last record show their time only when the period holds one
    // for them.
    for (const OverdueUsePeriod &period : periods) {
        rows.push_back({period.device, period.type, QString::number(period.channel), period.gas,
                        period.sensorIdentifier,
                        dueDateText(period.dueDate, period.dueNotLater, form),
                        analyserMomentText(period.firstDay, period.firstTime, form),
                        analyserMomentText(period.lastDay, period.lastTime, form),
                        QString::number(period.days), QString::number(period.records),
                        QString::number(period.alarms)});
    }
    return gridOf(QStringLiteral("HistoryOverdueUse"),
                  {QStringLiteral("Газоанализатор"), QStringLiteral("Тип прибора"),
                   QStringLiteral("Канал"), QStringLiteral("Определяемый компонент"),
                   QStringLiteral("Идентификатор сенсора"), QStringLiteral("Дата калибровки"),
                   QStringLiteral("Первая запись"), QStringLiteral("Последняя запись"),
                   QStringLiteral("Дней"), QStringLiteral("Записей"), QStringLiteral("Тревог")},
                  rows);
}

std::vector<CellKind> overdueUseColumnKinds() {
    using enum CellKind;
    return {Text, Text, Number, Text, Text, Date, DateTime, DateTime, Number, Number, Number};
}
