/*
 * Stores each download through the connection kept on this thread and, when storing fails, writes
 * it to the unsaved folder as a recording instead. store answers each ticket with stored or
 * notStored, and finish closes the connection once the queued stores have run.
 */
#include "app/history/history_worker.h"

#include "app/history/unsaved_download.h"

HistoryWorker::HistoryWorker(const QString &unsavedFolder, QObject *parent)
    : QObject(parent)
    , m_unsavedFolder(unsavedFolder) {}

HistoryWorker::~HistoryWorker() = default;

void HistoryWorker::store(quint64 ticket, const QString &url, const Download &download) {
    // After giveUp no signal is emitted for this ticket.
    if (m_givenUp)
        return;
    QString reason;
    const std::optional<HistoryStore::StoreReport> report =
        m_connection.run(url, &reason, [&download](HistoryStore &store, QString *error) {
            return store.store(download, error);
        });
    if (report) {
        emit stored(ticket, *report);
        return;
    }
    QString recordingError;
    const QString recording = UnsavedDownload::write(download, m_unsavedFolder, &recordingError);
    emit notStored(ticket, reason, recording, recordingError);
}

void HistoryWorker::finish() {
    m_connection.close();
}
