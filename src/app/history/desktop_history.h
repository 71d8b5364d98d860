#pragma once

#include "app/history/unsaved_download.h"
#include "history/download.h"
#include "history/history_store.h"
#include "history/history_thread.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class DownloadCapture;
class HistoryWorker;
class Session;

// The history of the desktop program: while it is on, the download of each command the
// operator runs (begun and ended by the command itself) is captured from the session (the
// exchange itself is not touched) and, once
// its analyser is known, stored by a worker on a thread of its own, so that the windows never
// wait for the database. Each store leaves a console line and says that it committed. A store that
// fails leaves a console line and a notice, and the download is kept as a recording to be imported
// later; the read, its tables and its files are never touched.
class DesktopHistory : public QObject {
    Q_OBJECT
public:
    // A download that could not be stored: the notice, %1 the recording it is kept in; and
    // what the console line (commands' storeFailedText) adds, %1 the same.
    static const QString NotStoredNotice;
    static const QString KeptInFileText;
    // ... nor kept: the notice and what the console line adds, %1 why the recording could not
    // be written.
    static const QString LostNotice;
    static const QString FileFailedText;

    DesktopHistory(Session &session, const QString &defaultDatabase = defaultDatabasePath(),
                   const QString &unsavedFolder = UnsavedDownload::defaultFolder(),
                   QObject *parent = nullptr);
    // Hands over the downloads that wait for main data, under their Bluetooth address, and
    // waits (at most HistoryThread::QuitWaitMs) for the stores under way; what is left then is
    // kept as recordings.
    ~DesktopHistory() override;

    // history.sqlite under the user's data folder: $XDG_DATA_HOME/zuvgaz/history.sqlite.
    static QString defaultDatabasePath();
    const QString &defaultDatabase() const { return m_defaultDatabase; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_capture != nullptr; }
    // The database the next downloads go to: empty for the default file, otherwise a URL
    // ("sqlite:PATH" or "postgresql://..."), which may hold a password for this run.
    void setDatabase(const QString &url);
    const QString &database() const { return m_database; }
    // The URL of the database the next downloads go to, the default file's included.
    QString storeUrl() const;

    // Downloads handed to the worker and not yet stored or kept.
    qsizetype pendingStores() const { return m_pending.size(); }

signals:
    // The notice for the operator about the last download that could not be stored, with the
    // console line as details.
    void noticeChanged(const QString &notice, const QString &details);
    // A download was stored: its transaction has committed, so a reader sees it now.
    void storeCommitted(const HistoryStore::StoreReport &report);
    // Every download handed to the worker has been stored or kept.
    void settled();
    // To the worker's thread.
    void storeRequested(quint64 ticket, const QString &url, const Download &download);

private:
    void handOver(const Download &download);
    void reportStored(quint64 ticket, const HistoryStore::StoreReport &report);
    void reportNotStored(quint64 ticket, const QString &reason, const QString &recording,
                         const QString &recordingError);
    void settle(quint64 ticket);
    void keepPendingAsRecordings();

    Session &m_session;
    QString m_defaultDatabase;
    QString m_unsavedFolder;
    QString m_database;
    std::unique_ptr<DownloadCapture> m_capture;
    HistoryThread<HistoryWorker> m_worker;
    quint64 m_nextTicket = 1;
    QHash<quint64, Download> m_pending;
};
