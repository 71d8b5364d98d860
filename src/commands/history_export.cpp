/*
 * Builds the history export's ReportSnapshot from a HistoryStore, along with its heading, file
 * name and notes. takeHistorySnapshot finds the analyser and loads its main-data history. It picks
 * one download with mainDataOfRange for the device and channel tables, then walks the stored event
 * and measurement records of the range into row grids while summing alarms. It then appends five
 * extra tables from the store's reports and the calibration dates, and the first failing store
 * call ends it with nullopt. The heading and file-name helpers split the date range into the same
 * five cases.
 */
#include "commands/history_export.h"

#include "commands/archive_file_names.h"
#include "commands/history_report_tables.h"
#include "commands/history_reports.h"
#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/field_codecs.h"
#include "decode/osn_decoder.h"
#include "history/alarm_summary.h"
#include "history/calibration_due.h"
#include "history/history_dates.h"

#include <vector>

namespace {

// The main data the device and channel tables show: the newest download dated on or before the
// range's end, or the oldest one when all of them are later. history is oldest first.
const MainDataRecord *mainDataOfRange(const QList<MainDataRecord> &history,
                                      std::optional<QDate> to) {
    // An empty history gives nullptr, which takeHistorySnapshot treats as an analyser without main
    // data.
    if (history.isEmpty())
        return nullptr;
    // Starting at the front makes the oldest download the answer when no download passes the test
    // below.
    const MainDataRecord *chosen = &history.front();
    // The loop never breaks, and history is oldest first, so the last record that passes is the
    // newest one dated on or before to. Downloads dated 1, 10 and 20 March with to on 15 March
    // leave the 10 March one; with to on 28 February none passes and 1 March stays.
    for (const MainDataRecord &record : history)
        if (!to || record.hostClock().date() <= *to)
            chosen = &record;
    return chosen;
}

} // namespace

QString historyExportHeading(const QString &device, std::optional<QDate> from,
                             std::optional<QDate> to) {
    const auto date = [](const QDate &d) { return dateText(d, DateForm::People); };
    QString range;
    // Equal bounds are tested before the pair case; otherwise a one-day range would read as a
    // from-to pair of the same date.
    if (from && to && *from == *to)
        range = QStringLiteral("за ") + date(*from);
    else if (from && to)
        range = QStringLiteral("с %1 по %2").arg(date(*from), date(*to));
    else if (from)
        range = QStringLiteral("с ") + date(*from);
    else if (to)
        range = QStringLiteral("по ") + date(*to);
    else
        range = QStringLiteral("за всё время");
    return QStringLiteral("История газоанализатора %1: %2").arg(device, range);
}

// Built like the heading, with underscores in the dates; the whole name, device label included,
// goes through fileNameSafe once assembled.
QString historyExportFileName(const QString &device, std::optional<QDate> from,
                              std::optional<QDate> to) {
    const auto date = [](const QDate &d) { return d.toString(QStringLiteral("dd_MM_yyyy")); };
    QString range;
    if (from && to && *from == *to)
        range = date(*from);
    else if (from && to)
        range = date(*from) + u'-' + date(*to);
    else if (from)
        range = QStringLiteral("с_") + date(*from);
    else if (to)
        range = QStringLiteral("по_") + date(*to);
    else
        range = QStringLiteral("всё_время");
    return fileNameSafe(QStringLiteral("History_") + device + u'_' + range);
}

QString mainDataSourceText(const MainDataRecord *shown) {
    if (!shown)
        return QStringLiteral("Основных данных этого газоанализатора в истории нет: в таблицах "
                              "прибора и каналов только названия строк.");
    return QStringLiteral("Таблицы прибора и каналов — по основным данным загрузки № %1 от %2.")
        .arg(shown->downloadId)
        .arg(clockText(shown->hostClock(), DateForm::People));
}

QString unreadableRecordsLeftOutText(qint64 count) {
    return QStringLiteral("в истории записей неверной длины: %1; в файл они не попали").arg(count);
}

// Each store call below gets the same error pointer, and any nullopt from them is passed straight
// up, so the snapshot is either whole or absent.
std::optional<HistoryExport>
takeHistorySnapshot(HistoryStore &store, const HistoryExportRequest &request, QString *error) {
    const std::optional<HistoryStore::DeviceSummary> device =
        store.findDevice(request.device, error);
    if (!device)
        return std::nullopt;
    const std::optional<QList<MainDataRecord>> mainData =
        store.mainDataHistory(device->reference(), error);
    if (!mainData)
        return std::nullopt;

    HistoryExport result;
    ReportSnapshot &snapshot = result.snapshot;
    snapshot.device = device->label;
    snapshot.user = request.user;
    snapshot.madeAt = request.madeAt;
    // The report's own dates read alike whatever the system locale; the tables' cells follow
    // request.locale as a read shows them.
    snapshot.locale = QLocale(QLocale::Russian, QLocale::Russia);
    snapshot.heading = historyExportHeading(device->label, request.from, request.to);

    // An analyser never identified (stored under its Bluetooth address) has no main data: its
    // tables keep their labels only.
    DataTables tables;
    // Only request.to chooses the download, so one dated before the range is used when none falls
    // within it.
    const MainDataRecord *shown = mainDataOfRange(*mainData, request.to);
    snapshot.headingNotes = {mainDataSourceText(shown)};
    // RazborOsnData decodes the stored answer into both tables with the request's cell locale;
    // GridTexts then copies them whether or not they were filled.
    if (shown)
        RazborOsnData(shown->answer, tables.OsnPribor, tables.OsnData, request.locale);
    snapshot.OsnPribor = GridTexts(tables.OsnPribor);
    snapshot.OsnData = GridTexts(tables.OsnData);

    // The records' rows as the read's tables hold them; the alarms are counted on the same walk.
    AlarmSummary alarms;
    // walk starts each grid with the layout's header row and adds one row of cell texts per stored
    // record of the range. A record whose cells cannot be decoded is counted in
    // result.unreadableRecords and skipped, and the callback returns true in every case. Only
    // event records feed alarms. The grid is replaced even when the walk fails; the return value
    // carries the failure.
    const auto walk = [&](ArchiveKind kind, const StringGrid &layout, GridTexts &grid) {
        std::vector<QStringList> rows{layout.row(StringGrid::HeaderRow)};
        const bool walked = store.forEachRecord(
            kind, device->reference(), request.from, request.to,
            [&](QByteArrayView record) {
                const std::optional<QStringList> cells =
                    kind == ArchiveKind::Events ? eventRecordCells(record)
                                                : measurementRecordCells(record, request.locale);
                if (!cells) {
                    ++result.unreadableRecords;
                    return true;
                }
                rows.push_back(*cells);
                if (kind == ArchiveKind::Events)
                    alarms.add(device->label, record);
                return true;
            },
            error);
        grid = GridTexts(layout.columns(), std::move(rows));
        return walked;
    };
    // Events are walked first, and || skips the measurement walk once the event walk has failed.
    // The alarm table further down reads alarms, so it must come after the event walk.
    if (!walk(ArchiveKind::Events, tables.AlarmTable, snapshot.AlarmTable) ||
        !walk(ArchiveKind::Measurements, tables.ArhivData, snapshot.ArhivData))
        return std::nullopt;

    // The shifts come from the whole archive; those starting in the range are shown.
    const std::optional<ExposureReport> exposures =
        exposureReport(store, device->reference(), request.from, request.to, error);
    if (!exposures)
        return std::nullopt;
    // The method text always leads; the left-out sentence follows only when exposureLeftOutText
    // returns a non-empty string.
    QStringList exposureNotes{ExposureMethodText};
    const QString leftOut = exposureLeftOutText(exposures->shifts, exposures->undatedRecords);
    if (!leftOut.isEmpty())
        exposureNotes.append(leftOut);
    // exceededExposureRows must get the same shifts as exposureGrid, so that its row numbers land
    // on the matching grid rows.
    snapshot.extraTables.emplace_back(QStringLiteral("Воздействие газа по сменам"),
                                      GridTexts(*exposureGrid(exposures->shifts, request.locale)),
                                      exposureNotes, exposureColumnKinds(),
                                      exceededExposureRows(exposures->shifts));
    snapshot.extraTables.emplace_back(QStringLiteral("Тревоги по газам"),
                                      GridTexts(*alarmGrid(alarms.rows())), QStringList(),
                                      alarmColumnKinds());
    const std::optional<QList<AlarmPeak>> peaks =
        alarmPeaksReport(store, device->reference(), request.from, request.to, error);
    if (!peaks)
        return std::nullopt;
    snapshot.extraTables.emplace_back(AlarmPeaksTitle,
                                      GridTexts(*alarmPeakGrid(*peaks, request.locale)),
                                      QStringList{AlarmPeakMethodText}, alarmPeakColumnKinds());
    // The main data shown and those before it, which date its counts of 0.
    const QList<CalibrationDate> calibrations =
        shown ? calibrationDates({mainData->constData(), shown + 1}) : QList<CalibrationDate>();
    // calibrations covers the stored main data from the oldest through shown, as a span built from
    // pointers into mainData; this holds because shown points into that list. With no shown, the
    // table has only its header.
    snapshot.extraTables.emplace_back(
        QStringLiteral("Сроки калибровки"),
        GridTexts(*calibrationDueGrid(calibrations, request.madeAt.date())), QStringList(),
        calibrationDueColumnKinds());
    const std::optional<QList<OverdueUsePeriod>> overdue =
        overdueUseReport(store, device->reference(), request.from, request.to, error);
    if (!overdue)
        return std::nullopt;
    QStringList overdueNotes{OverdueUseMethodText};
    // With no overdue periods, the statement that there were none is put before the method text.
    if (overdue->isEmpty())
        overdueNotes.prepend(OverdueUseNoneText);
    snapshot.extraTables.emplace_back(OverdueUseTitle, GridTexts(*overdueUseGrid(*overdue)),
                                      overdueNotes, overdueUseColumnKinds());
    return result;
}
