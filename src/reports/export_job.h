#pragma once

#include "reports/export_progress.h"
#include "reports/report_snapshot.h"

#include <QObject>

#include <functional>
#include <memory>

class QThread;

// Runs one export at a time on a worker thread, so that the caller's windows repaint and its
// event loop (the desktop program's or the command-line tool's) goes on meanwhile. The worker
// sees only the snapshot it was given and the file system; it never touches a window or a live
// table. Everything it reports is posted to the thread that owns the job and emitted there as
// the signals below, in the order the export reported it, and finished() comes last.
class ExportJob : public QObject {
    Q_OBJECT
public:
    explicit ExportJob(QObject *parent = nullptr);
    // Waits for a running export to end; its signals are then no longer emitted.
    ~ExportJob() override;

    // The two exports, of the read-all command and of the history alike. The workbook is saved
    // under S, the target name the command derived from the save dialog's name; the report
    // under FileName, the name as the save dialog returned it. Each returns false, and starts
    // nothing, while an export is running.
    bool ExportToXLSX(ReportSnapshot snapshot, const QString &S);
    // Needs a QGuiApplication (fonts).
    bool ExportToPDF(ReportSnapshot snapshot, const QString &FileName);

    bool isRunning() const { return bool(m_worker); }

signals:
    void titleChanged(const QString &text);
    void captionChanged(const QString &text);
    void countChanged(const QString &text);
    void buttonTextChanged(const QString &text);
    void progressPositionChanged(int position);
    void consoleLine(const QString &line);
    // The export has ended; on failure message is the message box's text.
    void finished(bool succeeded, const QString &message);

private:
    bool start(std::function<ExportOutcome(ExportProgress &)> work);
    void workerDone(const ExportOutcome &outcome);

    std::unique_ptr<QThread> m_worker;
};
