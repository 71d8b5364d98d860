/*
 * Works out each history report from a HistoryStore. devicesOf picks the analysers covered, and
 * each one's main data history goes into a calculator or finder. The store's record walks then
 * push every event or measurement record into it through callbacks that return true, so each walk
 * runs to its end. Any store call that gives nullopt or false ends the report at once with
 * nullopt, and the store's reason stays in *error. The alarm, peak and overdue reports loop over
 * the analysers and append each one's results in the store's device order.
 */
#include "commands/history_reports.h"

#include "decode/event_codes.h"

#include <algorithm>

namespace {

// The analysers a report covers: the one named, or every one the history holds.
std::optional<QList<HistoryStore::DeviceSummary>> devicesOf(HistoryStore &store,
                                                            const QString &device, QString *error) {
    // An empty name selects every analyser. Otherwise findDevice's failure gives nullopt, and a
    // match becomes a one-element list.
    if (device.isEmpty())
        return store.devices(error);
    const auto found = store.findDevice(device, error);
    if (!found)
        return std::nullopt;
    return QList<HistoryStore::DeviceSummary>{*found};
}

// The dates as ranges of consecutive days, ascending.
QList<std::pair<QDate, QDate>> dateRuns(const QList<QDate> &dates) {
    // Dates merge into the last run only when exactly one day after its end: 1, 2, 3 and 5 March
    // give 1–3 and 5–5. A repeated or out-of-order date starts a new run of its own.
    QList<std::pair<QDate, QDate>> runs;
    for (const QDate &date : dates) {
        if (!runs.isEmpty() && runs.back().second.addDays(1) == date)
            runs.back().second = date;
        else
            runs.append({date, date});
    }
    return runs;
}

} // namespace

std::optional<QList<CalibrationDate>> calibrationsDueReport(HistoryStore &store, const QDate &today,
                                                            std::optional<int> withinDays,
                                                            QString *error) {
    // All analysers' calibration main data come from one store call; the withinDays filter is left
    // to calibrationsDue.
    const std::optional<QList<MainDataRecord>> mainData = store.calibrationMainData(error);
    if (!mainData)
        return std::nullopt;
    return calibrationsDue(*mainData, today, withinDays);
}

std::optional<ExposureReport> exposureReport(HistoryStore &store, const QString &device,
                                             std::optional<QDate> from, std::optional<QDate> to,
                                             QString *error) {
    std::optional<QList<MainDataRecord>> mainData = store.mainDataHistory(device, error);
    if (!mainData)
        return std::nullopt;
    // The calculator takes over the main data history. Both archives are walked whole, with no
    // date bounds, events first; the && skips the measurement walk when the event walk fails.
    ExposureCalculator calculator(std::move(*mainData));
    const bool walked = store.forEachRecord(
                            ArchiveKind::Events, device, std::nullopt, std::nullopt,
                            [&calculator](QByteArrayView record) {
                                calculator.addEvent(record);
                                return true;
                            },
                            error) &&
                        store.forEachRecord(
                            ArchiveKind::Measurements, device, std::nullopt, std::nullopt,
                            [&calculator](QByteArrayView record) {
                                calculator.addMeasurement(record);
                                return true;
                            },
                            error);
    if (!walked)
        return std::nullopt;
    // The range only picks shifts afterwards, by the date each shift started. A shift from 31 May
    // to 1 June is kept for to = 31 May and dropped for from = 1 June. undatedRecords counts the
    // whole archive, not just the range.
    ExposureReport report{{}, calculator.undatedRecords()};
    for (const ExposureShift &shift : calculator.shifts()) {
        const QDate started = shift.start.date();
        if ((!from || started >= *from) && (!to || started <= *to))
            report.shifts.append(shift);
    }
    return report;
}

std::optional<QList<AlarmSummaryRow>> alarmReport(HistoryStore &store, const QString &device,
                                                  std::optional<QDate> from,
                                                  std::optional<QDate> to, QString *error) {
    const std::optional<QList<HistoryStore::DeviceSummary>> devices =
        devicesOf(store, device, error);
    if (!devices)
        return std::nullopt;
    // One AlarmSummary gathers every analyser's events, each tagged with its label, so rows()
    // returns them together. The from..to filtering is done by the store's walk.
    AlarmSummary summary;
    for (const HistoryStore::DeviceSummary &stored : *devices) {
        const bool walked = store.forEachRecord(
            ArchiveKind::Events, stored.reference(), from, to,
            [&](QByteArrayView record) {
                summary.add(stored.label, record);
                return true;
            },
            error);
        // A failed walk discards the rows of the analysers already summed.
        if (!walked)
            return std::nullopt;
    }
    return summary.rows();
}

std::optional<QList<AlarmPeak>> alarmPeaksReport(HistoryStore &store, const QString &device,
                                                 std::optional<QDate> from, std::optional<QDate> to,
                                                 QString *error) {
    const std::optional<QList<HistoryStore::DeviceSummary>> devices =
        devicesOf(store, device, error);
    if (!devices)
        return std::nullopt;
    QList<AlarmPeak> peaks;
    for (const HistoryStore::DeviceSummary &stored : *devices) {
        // An analyser without main data gets an empty history rather than being skipped, so its
        // alarm events are still read.
        std::optional<QList<MainDataRecord>> history =
            stored.identified ? store.mainDataHistory(stored.reference(), error)
                              : std::optional(QList<MainDataRecord>());
        if (!history)
            return std::nullopt;
        AlarmPeakFinder finder(stored.label, std::move(*history));
        const auto addEvent = [&finder](QByteArrayView record) {
            finder.addEvent(record);
            return true;
        };
        const auto addMeasurement = [&finder](QByteArrayView record) {
            finder.addMeasurement(record);
            return true;
        };
        // The alarm events are read first, so that the finder can tell which dates need
        // measurements. Its measurementDates are then grouped into consecutive runs, and each run
        // is read with one bounded walk: dates 2, 3, 4 and 9 March give walks over 2–4 and 9–9.
        if (!store.forEachEvent(stored.reference(), alarmEventCodes(), from, to, addEvent, error))
            return std::nullopt;
        for (const auto &[first, last] : dateRuns(finder.measurementDates()))
            if (!store.forEachRecord(ArchiveKind::Measurements, stored.reference(), first, last,
                                     addMeasurement, error))
                return std::nullopt;
        // Each analyser's peaks follow the previous analyser's.
        peaks.append(finder.peaks());
    }
    return peaks;
}

std::optional<QList<OverdueUsePeriod>> overdueUseReport(HistoryStore &store, const QString &device,
                                                        std::optional<QDate> from,
                                                        std::optional<QDate> to, QString *error) {
    const std::optional<QList<HistoryStore::DeviceSummary>> devices =
        devicesOf(store, device, error);
    if (!devices)
        return std::nullopt;
    QList<OverdueUsePeriod> periods;
    for (const HistoryStore::DeviceSummary &stored : *devices) {
        if (!stored.identified)
            continue; // without main data, no calibration dates
        std::optional<QList<MainDataRecord>> history =
            store.mainDataHistory(stored.reference(), error);
        if (!history)
            return std::nullopt;
        // This check must come before front(), which needs a non-empty list.
        if (history->isEmpty())
            continue;
        // No calibration before the first download renews anything.
        const QDate firstDownload = history->front().hostClock().date();
        // firstDownload is read before the history is moved into the finder.
        OverdueUseFinder finder(stored.label, std::move(*history));
        const std::optional<QDate> earliest = finder.earliestDueDate();
        if (!earliest)
            continue;
        // No day up to the earliest due date is overdue.
        const QDate after = earliest->addDays(1);
        // The first day read is the later of from and the day after the earliest due date. With a
        // due date of 10 March and from = 1 March, reading starts on 11 March. A to before that
        // day leaves no overdue day in range.
        const QDate first = from && *from > after ? *from : after;
        if (to && *to < first)
            continue;
        const auto addEvent = [&finder](QByteArrayView record) {
            finder.addEvent(record);
            return true;
        };
        // Record days are counted from that first day up to to, or without an end when to is
        // absent. Events are read from the earlier of the first download and that first day, so a
        // calibration made after the first download but before the due date still reaches the
        // finder.
        const std::optional<QList<HistoryStore::RecordDay>> days =
            store.recordDays(stored.reference(), first, to, error);
        // The alarms and calibrations in one walk of the events.
        if (!days ||
            !store.forEachEvent(stored.reference(), alarmEventCodes() << SensorCalibrationEventCode,
                                std::min(firstDownload, first), to, addEvent, error))
            return std::nullopt;
        // The counted days go to the finder only after the event walk has given it every alarm and
        // calibration.
        for (const HistoryStore::RecordDay &day : *days)
            finder.addDay(day);
        // Each analyser's periods follow the previous analyser's.
        periods.append(finder.periods());
    }
    return periods;
}
