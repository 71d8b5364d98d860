#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

// A worker of the history on a thread of its own (Qt SQL lets a connection be used only on the
// thread that opened it), for the object that owns this: the thread starts at once and ends at
// finish(), or when this is destroyed. Worker is a QObject whose finish() closes its connection.
template <typename Worker> class HistoryThread {
public:
    // How long the end waits for the work under way.
    static constexpr int QuitWaitMs = 10000;

    HistoryThread(std::unique_ptr<Worker> worker, const QString &name)
        : m_thread(std::make_unique<QThread>())
        , m_worker(std::move(worker)) {
        m_thread->setObjectName(name);
        m_worker->moveToThread(m_thread.get());
        m_thread->start();
    }
    // Ends the thread as finish() does. Work that does not end (a server that stopped
    // answering) is left, with the worker and its thread, to the end of the process.
    ~HistoryThread() {
        if (finish())
            return;
        (void)m_worker.release();
        (void)m_thread.release();
    }
    HistoryThread(const HistoryThread &) = delete;
    HistoryThread &operator=(const HistoryThread &) = delete;

    Worker &worker() const { return *m_worker; }

    // Has the worker finish on its thread once what is queued to it is done, then the thread end,
    // and waits at most QuitWaitMs for that: whether the thread has ended. Called again, it
    // answers the same without waiting again.
    bool finish() {
        if (!m_ended) {
            QMetaObject::invokeMethod(
                m_worker.get(),
                [worker = m_worker.get()] {
                    worker->finish();
                    worker->thread()->quit();
                },
                Qt::QueuedConnection);
            m_ended = m_thread->wait(QDeadlineTimer(QuitWaitMs));
        }
        return *m_ended;
    }

private:
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<Worker> m_worker;
    std::optional<bool> m_ended; // set by the first finish()
};
