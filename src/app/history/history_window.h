#pragma once

#include "app/history/history_reader.h"
#include "history/history_thread.h"
#include "reports/export_job.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DeviceListModel;
class DownloadListModel;
class DownloadListOrder;
class DownloadTimeline;
class HistoryEventsPanel;
class HistoryMeasurementsPanel;
class HistoryReportPanel;
class MainDataPane;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class ConsoleLog;
class StyleManager;
class UserPrompts;

// The window "История": the analysers the history holds, each with its calibration due first
// (red when overdue); for the chosen one its downloads on a timeline with the gaps where records
// were overwritten, its main data as of each download with the changes marked, its events and
// measurements over a range of dates, and the export of that analyser and range to a workbook
// or a report. Everything is read by a reader on a thread of its own; the window shows what is
// being loaded and says in words what could not be read.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // storeUrl: the database the desktop stores its downloads to, asked at each reading.
    HistoryWindow(ConsoleLog &log, const QLocale &locale, StyleManager &styles,
                  UserPrompts &prompts, std::function<QString()> storeUrl,
                  QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // Reads the list of analysers again (and the chosen analyser's history).
    void refresh();
    // Chooses the analyser in the list (DeviceListModel::rowOf); false when it is not listed.
    bool chooseDevice(const QString &device);
    // The analyser chosen, by its reference (HistoryStore::DeviceSummary::reference).
    const QString &device() const { return m_device; }
    // The range of the records' dates the event and measurement panels and the export use;
    // either end may be open.
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;
    // Exports the chosen analyser and range, asking for the file first.
    void exportClick();
    // Nothing is being read or exported.
    bool isIdle() const { return m_pending == 0 && !m_export.isRunning() && !m_exportAsked; }

    // What the window says: while reading; the list read (%1 the count); an empty history; a
    // failure, %1 what failed, %2 why; an export written, %1 the file.
    static const QString LoadingText;
    static const QString DevicesText;
    static const QString NoDevicesText;
    static const QString ReadFailedText;
    static const QString ExportedText;
    static const QString ExportingText;
    // The database shown, %1 as people may see it (a server's password is never shown).
    static const QString DatabaseText;
    // The size the window opens at when the screen has room for it.
    static constexpr QSize DefaultSize{1100, 760};

    DeviceListModel *deviceList() const { return m_deviceList; }
    DownloadListModel *downloadList() const { return m_downloadList; }
    // The analysers in the order the list shows them (sorted by the column clicked).
    QSortFilterProxyModel *deviceOrder() const { return m_deviceOrder; }

    QPushButton *Refresh = nullptr;
    QLabel *DatabaseLabel = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *Devices = nullptr;
    QLabel *DevicesStatus = nullptr;
    QLabel *DeviceTitle = nullptr;
    QLabel *DeviceStatus = nullptr;
    QCheckBox *FromOn = nullptr;
    QDateEdit *FromDate = nullptr;
    QCheckBox *ToOn = nullptr;
    QDateEdit *ToDate = nullptr;
    QPushButton *Export = nullptr;
    QTabWidget *Pages = nullptr;
    DownloadTimeline *Timeline = nullptr;
    QTableView *DownloadsView = nullptr;
    MainDataPane *MainData = nullptr;
    HistoryEventsPanel *Events = nullptr;
    HistoryMeasurementsPanel *Measurements = nullptr;
    HistoryReportPanel *AlarmPeaks = nullptr;
    HistoryReportPanel *OverdueUse = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void deviceChosen();
    // Shows no analyser: none is listed.
    void clearDevice();
    void downloadChosen(int download);
    void spanGapRows();
    void rangeChanged();
    void requestSent();
    void answered(const QString &what, const QString &error);
    void showDeviceStatus();
    void showDevicesStatus();
    // Keeps the window inside the screen's room for windows, at DefaultSize when it fits.
    void fitIntoScreen();
    // The unticked ends of the range show the chosen analyser's first and last record dates,
    // so that ticking one starts from there.
    void proposeRange(const SharedHistoryRecords &records);

    void showDevices(const QList<HistoryStore::DeviceSummary> &devices, const QString &error);
    void showCalibrationDates(const QList<MainDataRecord> &mainData, const QString &error);
    void showDownloads(const QString &device, const QList<HistoryStore::DownloadSummary> &downloads,
                       const QString &error);
    void showMainDataHistory(const QString &device, const QList<MainDataRecord> &mainData,
                             const QString &error);
    void showRecords(ArchiveKind kind, const QString &device, const SharedHistoryRecords &records,
                     const QString &error);
    void writeExport(const HistoryExport &snapshot, const QString &error);
    // Reads the chosen analyser's reports of the range again.
    void requestReports();
    void showReport(HistoryReportPanel *panel, const QString &what, const QString &device,
                    const ReportTable &table, const QString &error);
    void exportFinished(bool succeeded, const QString &message);

    ConsoleLog &m_log;
    QLocale m_locale;
    StyleManager &m_styles;
    UserPrompts &m_prompts;
    std::function<QString()> m_storeUrl;
    // Ends with the window; a read that does not end is left to the end of the process, and
    // with it nothing is lost, since it only reads.
    HistoryThread<HistoryReader> m_reader;
    ExportJob m_export;
    DeviceListModel *m_deviceList = nullptr;
    DownloadListModel *m_downloadList = nullptr;
    QSortFilterProxyModel *m_deviceOrder = nullptr;
    DownloadListOrder *m_downloadOrder = nullptr;
    int m_devicesScroll = 0; // the list's scroll position when it was read again
    std::optional<QDate> m_firstRecordDate;
    std::optional<QDate> m_lastRecordDate;
    // The list's state and the calibration dates' failure, shown one below the other.
    QString m_devicesText;
    QString m_calibrationFailure;
    QString m_device;       // the analyser chosen, as its reference names it alone
    QString m_deviceLabel;  // and as the list shows it
    int m_pending = 0;      // requests not answered yet
    QStringList m_failures; // of the chosen analyser's requests, in words
    // The chosen analyser's measurements and main data, for the measurement panel, which takes
    // both at once.
    SharedHistoryRecords m_measurements;
    QList<MainDataRecord> m_mainDataHistory;
    // The export asked for: the file, and whether it is the report; set from the save dialog
    // until the export has ended.
    QString m_exportFile;
    bool m_exportReport = false;
    qint64 m_unreadableRecords = 0;
    bool m_exportAsked = false;
    bool m_shownOnce = false;
};
