/*
 * Runs ExportJob as the command-line tool does. ExportToXLSX starts an export of a ReportSnapshot
 * and returns at once, progress comes as signals, and finished(ok, message) ends it. Each test
 * waits on a QSignalSpy of finished, whose wait runs the event loop that delivers the job's other
 * signals. The tests check signal order and thread, a live event loop, snapshot isolation, refusal
 * of a second start, failure texts and destruction mid-run.
 */
#include "reports/export_job.h"

#include "report_tables.h"
#include "workbook_reader.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

// The job under a plain QCoreApplication, as the command-line tool runs it.
class TestExportJob : public QObject {
    Q_OBJECT
private slots:
    void reportsArriveOnTheOwnersThreadInOrder();
    void eventLoopRunsWhileTheWorkerWrites();
    void tablesChangedAfterTheSnapshotDoNotReachTheFile();
    void oneExportAtATime();
    void failureEndsWithTheMessageBoxText();
    void destroyedWhileRunning();

private:
    // One temporary directory serves every test; each writes under its own file name.
    QTemporaryDir m_dir;
};

// Every signal is recorded with the thread it was delivered on; the receivers are lambdas
// without a context object, which run wherever the signal is emitted.
void TestExportJob::reportsArriveOnTheOwnersThreadInOrder() {
    DataTables tables;
    const QString target = m_dir.filePath(QStringLiteral("order.xlsx"));
    ExportJob job;
    QStringList calls;
    bool offThread = false;
    const auto record = [&](const QString &call) {
        // With |= the flag stays set once any delivery came off the application's thread, even if
        // later ones did not.
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        calls << call;
    };
    connect(&job, &ExportJob::titleChanged, [&](const QString &t) { record("Label1: " + t); });
    connect(&job, &ExportJob::captionChanged, [&](const QString &t) { record("Label2: " + t); });
    connect(&job, &ExportJob::countChanged, [&](const QString &t) { record("Edit1: " + t); });
    connect(&job, &ExportJob::buttonTextChanged,
            [&](const QString &t) { record("Button1: " + t); });
    connect(&job, &ExportJob::progressPositionChanged,
            [&](int position) { record("Bar: " + QString::number(position)); });
    connect(&job, &ExportJob::consoleLine, [&](const QString &t) { record("Console: " + t); });
    connect(&job, &ExportJob::finished, [&](bool ok, const QString &message) {
        record(QStringLiteral("finished %1 [%2]").arg(ok).arg(message));
    });
    QSignalSpy finished(&job, &ExportJob::finished);
    // ExportToXLSX returns true and the job already reports running before any signal is handled;
    // the export goes on while this thread waits.
    QVERIFY(job.ExportToXLSX(snapshotOf(tables), target));
    QVERIFY(job.isRunning());
    // wait runs the event loop for up to 60 seconds, and the other signals are recorded during it.
    QVERIFY(finished.wait(60000));
    QVERIFY(!job.isRunning());
    QVERIFY(!offThread);
    // Bar runs 0, 33, 66, 90, then come the success line, 100 and the closing texts. finished
    // comes last, its true shown as 1 and its message empty.
    QCOMPARE(calls,
             (QStringList{
                 QStringLiteral("Label1: Идет экспорт в Excel..."), QStringLiteral("Label2: "),
                 QStringLiteral("Edit1: "), QStringLiteral("Bar: 0"), QStringLiteral("Bar: 33"),
                 QStringLiteral("Bar: 66"), QStringLiteral("Bar: 90"),
                 QStringLiteral("Console: Данные успешно экспортированы в Excel файл: ") + target,
                 QStringLiteral("Bar: 100"), QStringLiteral("Label1: Экспорт завершен!"),
                 QStringLiteral("Button1: Закрытие..."), QStringLiteral("finished 1 []")}));
}

void TestExportJob::eventLoopRunsWhileTheWorkerWrites() {
    DataTables tables;
    // Many rows make the write take long enough for the 1 ms timer to be able to fire while it
    // runs.
    fillArchives(tables, 20000, 5000);
    ExportJob job;
    QSignalSpy finished(&job, &ExportJob::finished);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    QVERIFY(job.ExportToXLSX(snapshotOf(tables), m_dir.filePath(QStringLiteral("big.xlsx"))));
    QVERIFY(finished.wait(120000));
    QVERIFY2(ticks > 0, "the event loop stood still during the export");
    QCOMPARE(finished.first().at(0).toBool(), true);
}

void TestExportJob::tablesChangedAfterTheSnapshotDoNotReachTheFile() {
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 300, 300);
    // The generators depend only on row numbers, so asTaken holds what tables held when the
    // snapshot was taken.
    DataTables asTaken;
    fillMainData(asTaken);
    fillArchives(asTaken, 300, 300);

    const QString target = m_dir.filePath(QStringLiteral("snapshot.xlsx"));
    ExportJob job;
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.ExportToXLSX(snapshotOf(tables), target));
    // The live tables go on changing on this thread while the worker writes.
    for (int r = StringGrid::FirstDataRow; r < tables.AlarmTable.rows(); ++r)
        tables.AlarmTable.setCell(EventColumn::Type, r, QStringLiteral("changed"));
    // These changes come after ExportToXLSX returned, yet the file must still equal asTaken.
    tables.ArhivData.cutToHeader();
    tables.emptyMainData();
    QVERIFY(finished.wait(60000));
    QCOMPARE(readWorkbook(target).cells, expectedCells(asTaken));
}

void TestExportJob::oneExportAtATime() {
    DataTables tables;
    // 5000 events keep the first export running when the second call comes.
    fillArchives(tables, 5000, 0);
    ExportJob job;
    QSignalSpy finished(&job, &ExportJob::finished);
    QVERIFY(job.ExportToXLSX(snapshotOf(tables), m_dir.filePath(QStringLiteral("1.xlsx"))));
    // A start while one runs returns false, writes nothing and emits no finished, which is why two
    // finished signals are counted at the end.
    QVERIFY(!job.ExportToXLSX(snapshotOf(tables), m_dir.filePath(QStringLiteral("2.xlsx"))));
    QVERIFY(finished.wait(60000));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("2.xlsx"))));
    QVERIFY(job.ExportToXLSX(snapshotOf(tables), m_dir.filePath(QStringLiteral("3.xlsx"))));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.size(), 2);
}

void TestExportJob::failureEndsWithTheMessageBoxText() {
    DataTables tables;
    // The folder "none" does not exist in the temporary directory, so the file cannot be opened.
    const QString target = m_dir.filePath(QStringLiteral("none/x.xlsx"));
    ExportJob job;
    QSignalSpy finished(&job, &ExportJob::finished);
    QSignalSpy console(&job, &ExportJob::consoleLine);
    QVERIFY(job.ExportToXLSX(snapshotOf(tables), target));
    QVERIFY(finished.wait(60000));
    const QString reason =
        QStringLiteral("Не удалось записать файл «%1»: No such file or directory").arg(target);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(),
             QStringLiteral("Произошла ошибка при экспорте в Excel: ") + reason);
    // Exactly one console line: the same reason as the finished message, under a different prefix.
    QCOMPARE(console.size(), 1);
    QCOMPARE(console.first().at(0).toString(),
             QStringLiteral("Ошибка при экспорте в Excel (OLE): ") + reason);
}

// The job waits for its worker; nothing is delivered to the destroyed job.
void TestExportJob::destroyedWhileRunning() {
    DataTables tables;
    fillArchives(tables, 20000, 0);
    const QString target = m_dir.filePath(QStringLiteral("gone.xlsx"));
    int delivered = 0;
    {
        // The job is destroyed at the closing brace while its worker still writes 20000 events.
        ExportJob job;
        connect(&job, &ExportJob::progressPositionChanged, [&delivered] { ++delivered; });
        QVERIFY(job.ExportToXLSX(snapshotOf(tables), target));
    }
    // Flushes anything still queued from the worker; none of it may reach the lambda.
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
    // The file exists, so the worker completed its write before the job was gone.
    QVERIFY(QFile::exists(target));
}

QTEST_GUILESS_MAIN(TestExportJob)
#include "test_export_job.moc"
