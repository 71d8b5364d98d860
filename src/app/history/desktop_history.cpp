/*
 * Passes each captured download to a HistoryWorker on its own thread and tracks it under a ticket
 * until the worker reports it stored or not stored. handOver puts the download in m_pending and
 * emits storeRequested. The two report slots log the result, notify and settle the ticket. The
 * destructor writes any download still pending out as a recording.
 */
#include "app/history/desktop_history.h"

#include "app/history/history_worker.h"
#include "commands/download_capture.h"
#include "commands/history_texts.h"
#include "commands/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const QString DesktopHistory::NotStoredNotice =
    QStringLiteral("Загрузка не сохранена в историю, она записана в файл %1");
const QString DesktopHistory::KeptInFileText = QStringLiteral(". Она записана в файл %1");
const QString DesktopHistory::LostNotice =
    QStringLiteral("Загрузка не сохранена в историю и не записана в файл: %1");
const QString DesktopHistory::FileFailedText =
    QStringLiteral(". Записать её в файл не удалось: %1");

DesktopHistory::DesktopHistory(Session &session, const QString &defaultDatabase,
                               const QString &unsavedFolder, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_defaultDatabase(defaultDatabase)
    , m_unsavedFolder(unsavedFolder)
    , m_worker(std::make_unique<HistoryWorker>(unsavedFolder), QStringLiteral("history")) {
    HistoryWorker *worker = &m_worker.worker();
    connect(this, &DesktopHistory::storeRequested, worker, &HistoryWorker::store);
    connect(worker, &HistoryWorker::stored, this, &DesktopHistory::reportStored);
    connect(worker, &HistoryWorker::notStored, this, &DesktopHistory::reportNotStored);
}

DesktopHistory::~DesktopHistory() {
    // The capture is finished before the worker, so anything it hands over on finishing still
    // enters m_pending and ends in a store or a recording.
    if (m_capture) {
        m_capture->finish();
        m_capture.reset();
    }
    // When finish returns true, nothing pending is written out here.
    if (m_worker.finish())
        return;
    // A store that does not end (a server that stopped answering) is left to the end of the
    // process, where a transaction not committed by then is rolled back; whatever is not known
    // to be stored is kept as recordings (storing one of them again later adds nothing).
    m_worker.worker().giveUp();
    // Delivers the reports the worker has already posted to this object, so their tickets are
    // settled first and only unanswered downloads are written out below.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    keepPendingAsRecordings();
}

QString DesktopHistory::defaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zuvgaz/history.sqlite");
}

void DesktopHistory::setEnabled(bool enabled) {
    // Enabling twice keeps the first capture; disabling drops the capture without calling finish
    // on it, unlike the destructor.
    if (enabled == isEnabled())
        return;
    if (!enabled) {
        m_capture.reset();
        return;
    }
    m_capture = std::make_unique<DownloadCapture>(m_session);
    connect(m_capture.get(), &DownloadCapture::downloadReady, this, &DesktopHistory::handOver);
}

void DesktopHistory::setDatabase(const QString &url) {
    m_database = url;
}

QString DesktopHistory::storeUrl() const {
    return m_database.isEmpty() ? QStringLiteral("sqlite:") + m_defaultDatabase : m_database;
}

void DesktopHistory::handOver(const Download &download) {
    // Tickets start at 1 and only grow, so each pending download has its own key.
    const quint64 ticket = m_nextTicket++;
    m_pending.insert(ticket, download);
    // The default file's folder is the program's own; a chosen file's folder is left alone, so
    // that a share that is not mounted fails instead of starting a history underneath it.
    if (m_database.isEmpty())
        QDir().mkpath(QFileInfo(m_defaultDatabase).absolutePath());
    // The URL is read at hand-over, so a later setDatabase does not move a download already
    // requested.
    emit storeRequested(ticket, storeUrl(), download);
}

void DesktopHistory::reportStored(quint64 ticket, const HistoryStore::StoreReport &report) {
    m_session.log().append(storedDownloadText(report));
    emit storeCommitted(report);
    settle(ticket);
}

void DesktopHistory::reportNotStored(quint64 ticket, const QString &reason,
                                     const QString &recording, const QString &recordingError) {
    // The console line joins the store failure with either the recording's name or the reason it
    // could not be written; the notice says the same more briefly.
    const QString line =
        storeFailedText(reason) +
        (recording.isEmpty() ? FileFailedText.arg(recordingError) : KeptInFileText.arg(recording));
    m_session.log().append(line);
    emit noticeChanged(recording.isEmpty() ? LostNotice.arg(recordingError)
                                           : NotStoredNotice.arg(recording),
                       line);
    settle(ticket);
}

void DesktopHistory::settle(quint64 ticket) {
    m_pending.remove(ticket);
    // Each report removes its ticket, and settled is emitted each time pending becomes empty.
    if (m_pending.isEmpty())
        emit settled();
}

void DesktopHistory::keepPendingAsRecordings() {
    const QString reason = QStringLiteral("программа закрыта до конца сохранения");
    // Each remaining download is written as a recording, with the closing of the program as the
    // reason, and gets a console line like a failed store.
    for (const Download &download : std::as_const(m_pending)) {
        QString error;
        const QString recording = UnsavedDownload::write(download, m_unsavedFolder, &error);
        m_session.log().append(storeFailedText(reason) + (recording.isEmpty()
                                                              ? FileFailedText.arg(error)
                                                              : KeptInFileText.arg(recording)));
    }
    m_pending.clear();
}
