#include "app/history/history_worker.h"

#include "app/history/unsaved_download.h"

#include <QThread>

HistoryWorker::HistoryWorker(const QString &unsavedFolder, QObject *parent)
    : QObject(parent)
    , m_unsavedFolder(unsavedFolder) {}

HistoryWorker::~HistoryWorker() = default;

void HistoryWorker::store(quint64 ticket, const QString &url, const Download &download) {
    if (m_givenUp)
        return;
    QString error;
    std::optional<HistoryStore::StoreReport> report;
    if (open(url, &error))
        report = m_store->store(download, &error);
    if (report) {
        emit stored(ticket, *report);
        return;
    }
    // The connection may be what failed (a server gone away): the next store connects anew.
    m_store.reset();
    QString recordingError;
    const QString recording = UnsavedDownload::write(download, m_unsavedFolder, &recordingError);
    emit notStored(ticket, error, recording, recordingError);
}

void HistoryWorker::finish() {
    m_store.reset();
    thread()->quit();
}

bool HistoryWorker::open(const QString &url, QString *error) {
    if (m_store && m_storeUrl == url)
        return true;
    m_store.reset();
    const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, error);
    if (!parsed)
        return false;
    m_store = HistoryStore::open(*parsed, error, HistoryStore::Access::Write);
    m_storeUrl = url;
    return m_store != nullptr;
}
