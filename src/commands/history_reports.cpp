#include "commands/history_reports.h"

std::optional<QList<CalibrationDate>> calibrationsDueReport(HistoryStore &store, const QDate &today,
                                                            std::optional<int> withinDays,
                                                            QString *error) {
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
    QList<HistoryStore::DeviceSummary> devices;
    if (device.isEmpty()) {
        const auto stored = store.devices(error);
        if (!stored)
            return std::nullopt;
        devices = *stored;
    } else {
        const auto found = store.findDevice(device, error);
        if (!found)
            return std::nullopt;
        devices = {*found};
    }
    AlarmSummary summary;
    for (const HistoryStore::DeviceSummary &stored : std::as_const(devices)) {
        const bool walked = store.forEachRecord(
            ArchiveKind::Events, stored.reference(), from, to,
            [&](QByteArrayView record) {
                summary.add(stored.label, record);
                return true;
            },
            error);
        if (!walked)
            return std::nullopt;
    }
    return summary.rows();
}
