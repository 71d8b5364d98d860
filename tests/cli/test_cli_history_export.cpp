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

// Runs zuvgaz-cli in a locale, Russian unless told, without a history in the environment.
CliRun runCli(const QStringList &arguments, const QString &locale = QStringLiteral("ru_RU.UTF-8")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("ZUV_HISTORY"));
    return runCliProcess(arguments, env, 120000);
}

// The texts of one column of a sheet below its header row (row 1 of a read's sheets, 3 of the
// history's own), as openpyxl read them.
QStringList columnOf(const Workbook &book, const QString &sheet, int column, int headerRow = 1) {
    QStringList texts;
    const QRegularExpression cell(QStringLiteral("^%1!(\\d+),%2 s plain \\[(.*)\\]$")
                                      .arg(QRegularExpression::escape(sheet))
                                      .arg(column),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (const QString &line : book.cells) {
        const QRegularExpressionMatch match = cell.match(line);
        if (match.hasMatch() && match.captured(1).toInt() > headerRow)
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
    void reportOfARange_data();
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
    // The history's own sheets: the heading in row 1, the table from row 3, columns as wide as
    // their texts.
    const QString exposure = QStringLiteral("Воздействие газа по сменам");
    const QString alarms = QStringLiteral("Тревоги по газам");
    const QString calibrations = QStringLiteral("Сроки калибровки");
    const QString peaks = QStringLiteral("Пики и длительность тревог");
    const QString overdue = QStringLiteral("Работа после срока калибровки");
    for (const QString &sheet : {exposure, alarms, peaks, calibrations, overdue}) {
        QVERIFY(book.cells.contains(cellLine(sheet, 1, 1, QStringLiteral("s"), true, book.title)));
        QVERIFY2(!book.columnWidths.filter(sheet + u'!').isEmpty(), qPrintable(sheet));
    }
    // The records run every 7 minutes without a pause: one shift, started on the 1st, so none
    // starts on the day asked for; the method is stated all the same.
    QCOMPARE(columnOf(book, exposure, 1, 3), QStringList{ExposureMethodText});
    // The alarm counts are numbers, the first and last alarm dates with their time.
    QVERIFY(book.cells.filter(QRegularExpression(u'^' + alarms + QStringLiteral("!4,10 n plain")))
                .size() == 1);
    QVERIFY(book.formats.contains(alarms + QStringLiteral("!4,11 dd.mm.yyyy hh:mm:ss")));
    // The channels are numbers, the due dates dates.
    QVERIFY(book.cells.contains(
        cellLine(calibrations, 4, 3, QStringLiteral("n"), false, QStringLiteral("[1]"))));
    QVERIFY(book.cells.contains(
        cellLine(calibrations, 5, 3, QStringLiteral("n"), false, QStringLiteral("[2]"))));
    QVERIFY(book.formats.contains(calibrations + QStringLiteral("!4,8 dd.mm.yyyy")));
    QVERIFY(book.formats.contains(calibrations + QStringLiteral("!4,6 dd.mm.yyyy hh:mm:ss")));
    // Each alarm of the day with its peak, its moment a date with its time; the use after a due
    // date (none here, where the channels are due in 90 days) says so, then how it is found.
    const QStringList peakColumn = columnOf(book, peaks, 1, 3);
    QVERIFY(peakColumn.size() > 1);
    QVERIFY(peakColumn.first().startsWith(QStringLiteral("00185286")));
    QCOMPARE(peakColumn.last(), AlarmPeakMethodText);
    QVERIFY(book.formats.contains(peaks + QStringLiteral("!4,2 dd.mm.yyyy hh:mm:ss")));
    QCOMPARE(columnOf(book, overdue, 1, 3),
             (QStringList{OverdueUseNoneText, OverdueUseMethodText}));
}

void TestCliHistoryExport::reportOfARange_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Russian") << "ru_RU.UTF-8";
    QTest::newRow("C") << "C.UTF-8";
}

// The report's own dates read alike in any locale; its pages are numbered and it names the
// download its main data comes from.
void TestCliHistoryExport::reportOfARange() {
    QFETCH(QString, locale);
    const QString file = m_dir.filePath(QStringLiteral("день.pdf"));
    const CliRun run =
        runCli(exportArguments({QStringLiteral("--pdf"), file, QStringLiteral("--fio"),
                                QStringLiteral("Петров П.П.")}),
               locale);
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
    QVERIFY2(
        text.contains(QRegularExpression(
            QStringLiteral("^Дата формирования: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"),
            QRegularExpression::MultilineOption)),
        qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("Таблицы прибора и каналов — по основным данным загрузки "
                                         "№ 1 от 04.01.2024 11:00:00.")));
    const int pages =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info).captured(1).toInt();
    QVERIFY(pages > 1);
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(text.contains(QStringLiteral("Стр. %1 из %2").arg(page).arg(pages)),
                 qPrintable(QString::number(page)));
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
