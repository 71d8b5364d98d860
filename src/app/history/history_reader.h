#pragma once

#include "app/history/history_records.h"
#include "commands/history_export.h"
#include "history/history_connection.h"
#include "history/history_store.h"
#include "history/main_data_record.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <utility>

// Reads the history for the history window on a thread of its own, so that the window never
// waits for the database. Each request names the database (the URL the desktop stores to, which
// may change while the window is open), read through the connection the reader keeps on its
// thread. Each request is answered by its signal, with the reason in words instead of the data
// when it failed. A history file that does not exist yet is an empty history: it is not created
// by reading.
class HistoryReader : public QObject {
    Q_OBJECT
public:
    // What a request answers when the history's SQLite file does not exist, %1 the file.
    static const QString MissingFileText;

    HistoryReader();
    ~HistoryReader() override;

    // Each runs on the reader's thread, through a queued call.
    // A device is named as HistoryStore::findDevice takes it.
    void readDevices(const QString &url);
    void readCalibrationMainData(const QString &url);
    void readDownloads(const QString &url, const QString &device);
    void readMainDataHistory(const QString &url, const QString &device);
    // Every stored record of the kind of the analyser (loadHistoryRecords).
    void readRecords(const QString &url, ArchiveKind kind, const QString &device);
    // The snapshot of an analyser and a range for the workbook or the report.
    void readExport(const QString &url, const HistoryExportRequest &request);
    // The reports of an analyser over a range of its records' dates: each alarm with its peak
    // (alarmPeaksReport) and the use with a calibration overdue (overdueUseReport), each as a
    // table with its notes.
    void readAlarmPeaks(const QString &url, const QString &device, std::optional<QDate> from,
                        std::optional<QDate> to, const QLocale &locale);
    void readOverdueUse(const QString &url, const QString &device, std::optional<QDate> from,
                        std::optional<QDate> to);
    // Closes the connection, on the reader's thread before it ends.
    void finish();

signals:
    void devicesRead(const QList<HistoryStore::DeviceSummary> &devices, const QString &error);
    void calibrationMainDataRead(const QList<MainDataRecord> &mainData, const QString &error);
    void downloadsRead(const QString &device, const QList<HistoryStore::DownloadSummary> &downloads,
                       const QString &error);
    void mainDataHistoryRead(const QString &device, const QList<MainDataRecord> &mainData,
                             const QString &error);
    void recordsRead(ArchiveKind kind, const QString &device, const SharedHistoryRecords &records,
                     const QString &error);
    void exportRead(const HistoryExport &snapshot, const QString &error);
    void alarmPeaksRead(const QString &device, const ReportTable &table, const QString &error);
    void overdueUseRead(const QString &device, const ReportTable &table, const QString &error);

private:
    // Runs read on the store of the database at url, connected on this thread: its result, or
    // the reason it failed. A file that does not exist is an empty history (T{}) when
    // emptyWhenMissing, otherwise a failure.
    template <typename T, typename Read>
    std::pair<T, QString> answer(const QString &url, bool emptyWhenMissing, Read read);

    HistoryConnection m_connection{HistoryStore::Access::Read};
};
