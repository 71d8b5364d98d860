#include "cli_process.h"
#include "commands/history_report_tables.h"
#include "history/alarm_peaks.h"
#include "history/exposure.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"
#include "program_output.h"
#include "workbook_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

namespace hs = history_samples;

// Runs zuvgaz-cli in a Russian locale, without a history in the environment.
CliRun runCli(const QStringList &arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("ZUV_HISTORY"));
    return runCliProcess(arguments, env, 120000);
}

// The texts of one column of a sheet from row 2 down, as openpyxl read them.
QStringList columnOf(const Workbook &book, const QString &sheet, int column) {
    QStringList texts;
    const QRegularExpression cell(QStringLiteral("^%1!(\\d+),%2 s plain \\[(.*)\\]$")
                                      .arg(QRegularExpression::escape(sheet))
                                      .arg(column),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (const QString &line : book.cells) {
        const QRegularExpressionMatch match = cell.match(line);
        if (match.hasMatch() && match.captured(1).toInt() > 1)
            texts << match.captured(2);
    }
    return texts;
}

QStringList numbers(int first, int last) {
    QStringList texts;
    for (int n = first; n <= last; ++n)
        texts << QString::number(n);
    return texts;
}

} // namespace

// history export of one day of an analyser whose store holds three days: the workbook and the
// report read back as their readers read them.
class TestCliHistoryExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void workbookOfARange();
    void reportOfARange();
    void analyserNotInTheHistory();

private:
    QStringList exportArguments(const QStringList &file) const {
        return QStringList{QStringLiteral("--history"), m_url,
                           QStringLiteral("history"),   QStringLiteral("export"),
                           QStringLiteral("--device"),  QStringLiteral("00185286"),
                           QStringLiteral("--from"),    QStringLiteral("2024-01-02"),
                           QStringLiteral("--to"),      QStringLiteral("2024-01-02")} +
               file;
    }
    QTemporaryDir m_dir;
    TestHistories m_histories;
    QString m_url;
};

// Records every 7 minutes from 1 January 2024 00:00: serials 206-411 are those of the 2nd.
void TestCliHistoryExport::initTestCase() {
    m_url = m_histories.newUrl(QStringLiteral("sqlite"));
    QString error;
    const auto store = HistoryStore::open(*HistoryUrl::parse(m_url, &error), &error);
    QVERIFY2(store, qPrintable(error));
    const auto report =
        store->store(hs::download(0x00123456, 0, 617, 0, 617,
                                  QDateTime(QDate(2024, 1, 4), QTime(8, 0), Qt::UTC)),
                     &error);
    QVERIFY2(report, qPrintable(error));
    QCOMPARE(report->device, QStringLiteral("00185286"));
}

void TestCliHistoryExport::workbookOfARange() {
    // Without ".xlsx" in its name the workbook gets it, as with the read-all command.
    const QString file = m_dir.filePath(QStringLiteral("день"));
    const CliRun run = runCli(exportArguments({QStringLiteral("--xlsx"), file}));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("zuvgaz-cli: Данные успешно экспортированы в Excel файл: ") +
                          file + QStringLiteral(".xlsx\n"));

    const Workbook book = readWorkbook(file + QStringLiteral(".xlsx"));
    QCOMPARE(
        book.sheets,
        (QStringList{
            QStringLiteral("Основные данные"), QStringLiteral("Архив событий"),
            QStringLiteral("Архив измерений"), QStringLiteral("Воздействие газа по сменам"),
            QStringLiteral("Тревоги по газам"), QStringLiteral("Пики и длительность тревог"),
            QStringLiteral("Сроки калибровки"), QStringLiteral("Работа после срока калибровки")}));
    QCOMPARE(book.title, QStringLiteral("История газоанализатора 00185286: за 02.01.2024"));
    QVERIFY(book.cells.contains(
        cellLine(QStringLiteral("Основные данные"), 2, 2, "s", false, QStringLiteral("00185286"))));
    // The day's records only, in the analyser's order.
    QCOMPARE(columnOf(book, QStringLiteral("Архив событий"), 1), numbers(206, 411));
    QCOMPARE(columnOf(book, QStringLiteral("Архив измерений"), 1), numbers(206, 411));
    // The records run every 7 minutes without a pause: one shift, started on the 1st, so none
    // starts on the day asked for; the method is stated all the same.
    QCOMPARE(columnOf(book, QStringLiteral("Воздействие газа по сменам"), 1),
             QStringList{ExposureMethodText});
    QVERIFY(!columnOf(book, QStringLiteral("Тревоги по газам"), 1).isEmpty());
    QCOMPARE(columnOf(book, QStringLiteral("Сроки калибровки"), 3),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Each alarm of the day with its peak; the use after a due date (none here, where the
    // channels are due in 90 days) says so, then how it is found.
    const QStringList peaks = columnOf(book, QStringLiteral("Пики и длительность тревог"), 1);
    QVERIFY(peaks.size() > 1);
    QVERIFY(peaks.first().startsWith(QStringLiteral("00185286")));
    QCOMPARE(peaks.last(), AlarmPeakMethodText);
    QCOMPARE(columnOf(book, QStringLiteral("Работа после срока калибровки"), 1),
             (QStringList{OverdueUseNoneText, OverdueUseMethodText}));
}

void TestCliHistoryExport::reportOfARange() {
    const QString file = m_dir.filePath(QStringLiteral("день.pdf"));
    const CliRun run = runCli(exportArguments(
        {QStringLiteral("--pdf"), file, QStringLiteral("--fio"), QStringLiteral("Петров П.П.")}));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QStringLiteral("zuvgaz-cli: Данные успешно экспортированы в PDF файл: ") +
                          file + u'\n');
    const QString heading = QStringLiteral("История газоанализатора 00185286: за 02.01.2024");
    const QString info = programOutput(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Title: +") + heading + u'$',
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));

    const QString text = programOutput(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY2(text.startsWith(heading + u'\n'), qPrintable(text.left(200)));
    QVERIFY(text.contains(QStringLiteral("ФИО: Петров П.П.")));
    qsizetype at = 0;
    for (const QString &title :
         {QStringLiteral("Основные параметры прибора"),
          QStringLiteral("Данные по измерительным каналам"), QStringLiteral("Архив событий"),
          QStringLiteral("Архив измерений"), QStringLiteral("Воздействие газа по сменам"),
          QStringLiteral("Как рассчитано."), QStringLiteral("Тревоги по газам"),
          QStringLiteral("Пики и длительность тревог"), QStringLiteral("Пик и время тревоги"),
          QStringLiteral("Сроки калибровки"), QStringLiteral("Работа после срока калибровки"),
          QStringLiteral("Как определено.")}) {
        const qsizetype found = text.indexOf(title, at);
        QVERIFY2(found > at, qPrintable(title));
        at = found;
    }
    // The tables of the records, before the reports, hold the day's records only.
    const QString records = text.first(text.indexOf(QStringLiteral("Воздействие газа по сменам")));
    QVERIFY(records.contains(QStringLiteral("02 . 01 . 24")));
    QVERIFY(!records.contains(QStringLiteral("01 . 01 . 24")));
    QVERIFY(!records.contains(QStringLiteral("03 . 01 . 24")));
}

void TestCliHistoryExport::analyserNotInTheHistory() {
    const QString file = m_dir.filePath(QStringLiteral("нет.pdf"));
    const CliRun run = runCli({QStringLiteral("--history"), m_url, QStringLiteral("history"),
                               QStringLiteral("export"), QStringLiteral("--device"),
                               QStringLiteral("9.9.9.9"), QStringLiteral("--pdf"), file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("9.9.9.9")), qPrintable(run.err));
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestCliHistoryExport)
#include "test_cli_history_export.moc"
