#pragma once

#include "history/history_store.h"
#include "reports/report_snapshot.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The export of one analyser's history over a range of dates, in the layout of the read-all
// export: its workbook and report are written from the snapshot by the same writers (ExportJob).

// What the export is asked for. from and to select records by their own date, both inclusive;
// either may be left open.
struct HistoryExportRequest {
    QString device; // as HistoryStore::findDevice takes it
    std::optional<QDate> from;
    std::optional<QDate> to;
    OperatorDetails user;
    QDateTime madeAt; // the time of the report; its date is also "today" for the calibrations
    QLocale locale;
};

struct HistoryExport {
    ReportSnapshot snapshot;
    // Stored records whose length does not fit their kind: left out of the tables.
    qint64 unreadableRecords = 0;
};

// The heading of the export, e.g. "История газоанализатора 0.18.52.86: с 01.03.2024 по
// 31.03.2024"; "за 01.03.2024" for a single day, "с …" or "по …" with one bound, "за всё время"
// without either. Dates in the people's form of the history (history_dates.h), whatever the
// locale.
QString historyExportHeading(const QString &device, std::optional<QDate> from,
                             std::optional<QDate> to);
// The report's note of the main data the device and channel tables show: "Таблицы прибора и
// каналов — по основным данным загрузки № 7 от 01.03.2026 12:00:00.", or that there are none.
QString mainDataSourceText(const MainDataRecord *shown);

// The file name the export proposes, without extension: the analyser and the range,
// "History_10203040_01_03_2026-31_03_2026", "History_10203040_01_03_2026" for a day,
// "…_с_01_03_2026", "…_по_31_03_2026" with one bound, "…_всё_время" without either; made
// safe for a file name.
QString historyExportFileName(const QString &device, std::optional<QDate> from,
                              std::optional<QDate> to);

// What to tell the operator when records were left out; %1 their count.
QString unreadableRecordsLeftOutText(qint64 count);

// Reads the snapshot from the store, on the thread that opened it:
// - the device and channel tables from the main data of the newest download dated (on this
//   computer's clock) on or before `to`: the newest within the range, else the newest before it;
//   the oldest download's when every download is later;
// - the event and measurement tables: the stored records of the range, as a read shows them;
// - its own tables: the exposures by shift and channel of the shifts starting in the range
//   (exposureReport; the method and what was left out as notes), the alarms by gas, each alarm
//   with its peak and time at or above its threshold (alarmPeaksReport), the channels'
//   calibration dates of that same main data, and the analyser's use with a calibration overdue
//   on the range's days (overdueUseReport), each with its method as a note; their columns'
//   kinds for the workbook and the shifts that exceeded a limit highlighted;
// - the report's dates in Russian whatever request.locale, under the heading where the device
//   and channel tables come from (mainDataSourceText).
// nullopt with the reason in words when the store fails or holds no such analyser. An analyser
// without main data (never identified) gets the device and channel tables with labels only.
std::optional<HistoryExport>
takeHistorySnapshot(HistoryStore &store, const HistoryExportRequest &request, QString *error);
