/*
 * Runs each export's work function on a QThread made for that export, and carries its progress
 * calls back to the job's own thread as queued invocations, so the signals are emitted there in
 * the order they were reported. start() refuses while a worker exists; the worker's last act is to
 * queue workerDone(), which joins and releases the thread before emitting finished(), so
 * finished() comes after every progress signal posted before it.
 */
#include "reports/export_job.h"

#include "reports/pdf_report.h"
#include "reports/xlsx_export.h"

#include <QThread>

namespace {

// The worker's side of the progress: every report becomes a call queued to the job's thread,
// where it is emitted as the job's signal.
class PostedProgress final : public ExportProgress {
public:
    explicit PostedProgress(ExportJob *job)
        : m_job(job) {}

    void setTitle(const QString &text) override { post(&ExportJob::titleChanged, text); }
    void setCaption(const QString &text) override { post(&ExportJob::captionChanged, text); }
    void setCount(const QString &text) override { post(&ExportJob::countChanged, text); }
    void setButtonText(const QString &text) override { post(&ExportJob::buttonTextChanged, text); }
    void setProgressPosition(int position) override {
        post(&ExportJob::progressPositionChanged, position);
    }
    void appendConsoleLine(const QString &line) override { post(&ExportJob::consoleLine, line); }

private:
    // Value is the signal's parameter type, e.g. const QString &; std::decay_t turns it into a
    // plain value that the lambda captures by copy, so the queued call does not refer to the
    // worker's own variables.
    template <typename Value>
    void post(void (ExportJob::*signal)(Value), std::decay_t<Value> value) {
        QMetaObject::invokeMethod(
            m_job, [job = m_job, signal, value] { (job->*signal)(value); }, Qt::QueuedConnection);
    }

    ExportJob *m_job;
};

} // namespace

ExportJob::ExportJob(QObject *parent)
    : QObject(parent) {}

ExportJob::~ExportJob() {
    // Joining here keeps the worker from running on after the job it posts to has been destroyed.
    if (m_worker)
        m_worker->wait();
}

bool ExportJob::ExportToXLSX(ReportSnapshot snapshot, const QString &S) {
    return start([snapshot = std::move(snapshot), S](ExportProgress &progress) {
        return exportWorkbook(snapshot, S, progress);
    });
}

bool ExportJob::ExportToPDF(ReportSnapshot snapshot, const QString &FileName) {
    return start([snapshot = std::move(snapshot), FileName](ExportProgress &progress) {
        return exportReport(snapshot, FileName, progress);
    });
}

bool ExportJob::start(std::function<ExportOutcome(ExportProgress &)> work) {
    if (m_worker)
        return false;
    // The worker reaches the job only through queued calls; the snapshot and file name travel
    // inside work.
    m_worker.reset(QThread::create([this, work = std::move(work)] {
        PostedProgress progress(this);
        const ExportOutcome outcome = work(progress);
        QMetaObject::invokeMethod(
            this, [this, outcome] { workerDone(outcome); }, Qt::QueuedConnection);
    }));
    m_worker->start();
    return true;
}

void ExportJob::workerDone(const ExportOutcome &outcome) {
    // The worker queued this call as its last step, so wait() returns as soon as the thread
    // function has finished; resetting m_worker before the emit lets a slot connected to
    // finished() start the next export.
    m_worker->wait();
    m_worker.reset();
    emit finished(outcome.succeeded, outcome.message);
}
