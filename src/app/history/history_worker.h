#pragma once

#include "history/download.h"
#include "history/history_connection.h"
#include "history/history_store.h"

#include <QObject>
#include <QString>

#include <atomic>

// Stores downloads into the history on the history thread of the desktop program, through the
// connection it keeps there. A download that cannot be stored is kept as a recording in the
// folder of unsaved downloads.
class HistoryWorker : public QObject {
    Q_OBJECT
public:
    explicit HistoryWorker(const QString &unsavedFolder, QObject *parent = nullptr);
    ~HistoryWorker() override;

    // Runs on the worker's thread, through a queued call: stores the download into the database
    // at url ("sqlite:PATH" or a PostgreSQL URL) and reports stored or notStored. Once
    // giveUp() has been called the download is dropped untouched (the program keeps it itself).
    void store(quint64 ticket, const QString &url, const Download &download);
    // Runs on the worker's thread, queued after every store: closes the connection there.
    void finish();
    // Any thread: the program is ending and no longer waits; what is still queued is left.
    void giveUp() { m_givenUp = true; }

signals:
    void stored(quint64 ticket, const HistoryStore::StoreReport &report);
    // reason: why, in words; recording: the file the download was kept in, or empty with
    // recordingError saying why it could not be written.
    void notStored(quint64 ticket, const QString &reason, const QString &recording,
                   const QString &recordingError);

private:
    QString m_unsavedFolder;
    HistoryConnection m_connection{HistoryStore::Access::Write};
    std::atomic_bool m_givenUp = false;
};
