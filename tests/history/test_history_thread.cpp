#include "history/history_thread.h"

#include <QTest>

namespace {

// Notes on which thread and after how much work it was asked to finish.
class NoteTaker : public QObject {
    Q_OBJECT
public:
    void work() { ++m_worked; }
    void finish() {
        m_finishedOn = QThread::currentThread();
        m_workedBeforeFinish = m_worked;
    }

    int m_worked = 0;
    int m_workedBeforeFinish = -1;
    QThread *m_finishedOn = nullptr;
};

} // namespace

class TestHistoryThread : public QObject {
    Q_OBJECT

private slots:
    // The worker finishes on its own thread once the work queued before is done, and the
    // thread ends with it.
    void finishesAfterTheQueuedWork() {
        HistoryThread<NoteTaker> thread(std::make_unique<NoteTaker>(), QStringLiteral("notes"));
        NoteTaker &worker = thread.worker();
        QThread *workerThread = worker.thread();
        QVERIFY(workerThread != QThread::currentThread());
        QCOMPARE(workerThread->objectName(), QStringLiteral("notes"));
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(&worker, &NoteTaker::work, Qt::QueuedConnection);

        QVERIFY(thread.finish());
        QCOMPARE(worker.m_finishedOn, workerThread);
        QCOMPARE(worker.m_workedBeforeFinish, 3);
        QVERIFY(workerThread->isFinished());
        QVERIFY(thread.finish());
    }
};

QTEST_GUILESS_MAIN(TestHistoryThread)
#include "test_history_thread.moc"
