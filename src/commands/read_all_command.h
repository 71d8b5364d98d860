#pragma once

#include "decode/archive_kind.h"
#include "link/answer_handler.h"
#include "reports/export_job.h"
#include "reports/report_snapshot.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

struct ArchiveState;
class ConsoleLog;
class ProgressBar;
class Session;
class Timer;
class WaitModel;

// The read-all command's sequence, shared by the desktop program and the command-line tool: the
// main data, the event archive and the measurement archive read one after the other into the
// tables (no CSV files), then handed to the Excel workbook or the PDF report (or to no file,
// for a read kept in the history only). Each step waits for the session's report that the
// exchange has ended, and the pauses the analyser needs between the reads are timers on the
// session's clock. The whole sequence is one download (see Session::beginDownload), failed when
// the file could not be written. The front end asks for the file and the operator details
// first and shows the message boxes this sequence asks for.
class ReadAllCommand : public QObject {
    Q_OBJECT
public:
    enum class Export { Workbook, Report };

    struct Request {
        Export kind = Export::Workbook;
        QString fileName;   // as the save dialog returned it; empty: the tables only, no file
        QString deviceText; // the device box's text, for the report's heading
        OperatorDetails user;
    };

    // Pauses between the steps; the analyser needs them.
    static constexpr int AfterMainDataMs = 2000;
    static constexpr int BeforeEventsMs = 100;
    static constexpr int BeforeMeasurementsMs = 4000;
    static constexpr int AnimationMs = 500;

    // The message when the link is not ready: the command does nothing else.
    static const QString NotConnectedText;
    // The message when the link went down during the read; %1: the file written all the same.
    static const QString LinkLostText;
    // What a written file lacks, one line each before the closing line: the main data never
    // answered; an archive (%1) the analyser stopped answering after %2 records; an archive
    // (%1) with records lost on the way (a block came with fewer than it announced).
    static const QString MainDataMissingText;
    static const QString ArchiveCutShortText;
    static const QString ArchiveRecordsLostText;
    // The closing line when the link stayed up; %1: the file.
    static const QString PartialFileText;
    // The closing line of a read without a file when the link went down.
    static const QString LinkLostWithoutFileText;
    // The save dialog's two entries, in this order, and the extensions they stand for.
    static const QString WorkbookFilter;
    static const QString ReportFilter;
    static QString extension(Export kind) {
        return kind == Export::Workbook ? QStringLiteral("xlsx") : QStringLiteral("pdf");
    }

    explicit ReadAllCommand(Session &session, QObject *parent = nullptr);
    ~ReadAllCommand() override;

    // "AllData_", the device text, "_", date, "_", time: the save dialog's proposal.
    QString defaultFileName(const QString &deviceText) const;
    // The file name with ".xlsx" or ".pdf" appended unless the name of the file itself (the
    // folders aside) holds that extension anywhere, letter case aside: what the workbook is
    // saved under and the console names.
    static QString targetName(Export kind, const QString &fileName);

    // Starts the sequence once the front end has found the link ready and asked for the file;
    // false (nothing done) while a run is under way.
    bool start(const Request &request);
    bool isRunning() const { return m_step != Step::Idle; }

signals:
    // The read has begun: the main window is to be disabled while the command runs.
    void started();
    // The export has begun (it runs on a worker thread; its progress comes through the
    // session's models).
    void exportStarted();
    // Something the operator must be told in a message box before the command ends: an export
    // that failed, or a file written with less than the analyser holds (no answer to the main
    // data, an archive the analyser stopped answering, a link lost during the read).
    void operatorMessage(const QString &text);
    // The command is over: the main window is to be enabled again and brought to the front.
    // exported tells whether the file was written (always true without a file); complete
    // whether everything was read.
    void finished(bool exported, bool complete);

private:
    enum class Step {
        Idle,
        MainData,
        AfterMainData,
        BeforeEvents,
        Events,
        BeforeMeasurements,
        Measurements,
        Exporting
    };

    void pause(int ms);
    void afterPause();
    void continueAfterMainData();
    void archiveStoppedAnswering(int recordsRead);
    void noteRecordsLost();
    void continueAfterArchive(ArchiveKind kind, ArchiveEnd how);
    QString archiveName() const;
    void startEvents();
    void startMeasurements(bool stopped);
    void startExport();
    void exportFinished(bool succeeded, const QString &message);
    void endWithoutLink();
    QString shortfallMessage() const;

    Session &m_session;
    ArchiveState &m_archive;
    ConsoleLog &m_log;
    ProgressBar &m_progress;
    WaitModel &m_wait;
    std::unique_ptr<Timer> m_pause;
    ExportJob m_job;
    Request m_request;
    Step m_step = Step::Idle;
    bool m_linkLost = false;
    // The archive under way has already lost records on the way (told once per archive).
    bool m_recordsLost = false;
    // What the read left out, one sentence each, in the order of the steps.
    QStringList m_gaps;
};
