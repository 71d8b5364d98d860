/*
 * Tests exportWorkbook, which writes the tables of a ReportSnapshot to an .xlsx file and reports
 * its steps to a RecordingProgress. Each written workbook is read back through readWorkbook, and
 * its sheets, cells, widths, formats and title are compared with what the tables should give.
 * Snapshots come from DataTables filled by fillMainData and fillArchives and passed through
 * snapshotOf; the history tests also add extraTables and a heading. The failure tests check the
 * ExportOutcome message and the progress calls, and that an old workbook and its folder are left
 * as they were. The data functions create files in the shared m_dir, while most test functions use
 * a QTemporaryDir of their own.
 */
#include "reports/xlsx_export.h"

#include "file_size_limit.h"
#include "program_output.h"
#include "recording_progress.h"
#include "report_tables.h"
#include "workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestXlsxExport : public QObject {
    Q_OBJECT
private slots:
    void cellsReadBack_data();
    void cellsReadBack();
    void charactersAWorkbookCannotHold_data();
    void charactersAWorkbookCannotHold();
    void noFileDescriptorIsLost_data();
    void noFileDescriptorIsLost();
    void historySheetsAndTitle();
    void historyCellsOfTheirKind_data();
    void historyCellsOfTheirKind();
    void progressOfAnExport();
    void replacesAnExistingWorkbook();
    void failures_data();
    void failures();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void cleanupTestCase();

private:
    // Holds the failure rows' targets and historyCellsOfTheirKind's workbook. cleanupTestCase
    // restores the permissions of the read-only folder inside it.
    QTemporaryDir m_dir;
};

void TestXlsxExport::cellsReadBack_data() {
    // Each row carries a function that fills a fresh DataTables, so no row shares its tables with
    // another.
    QTest::addColumn<std::function<void(DataTables &)>>("fill");
    QTest::newRow("headers only, as after start-up")
        << std::function<void(DataTables &)>([](DataTables &) {});
    QTest::newRow("every kind of cell") << std::function<void(DataTables &)>([](DataTables &t) {
        fillMainData(t);
        fillArchives(t, 25, 12);
    });
    QTest::newRow("archives emptied by an aborted read")
        << std::function<void(DataTables &)>([](DataTables &t) {
               fillMainData(t);
               fillArchives(t, 3, 3);
               // Both archive tables are filled and then cut back with cutToHeader.
               t.AlarmTable.cutToHeader();
               t.ArhivData.cutToHeader();
           });
}

void TestXlsxExport::cellsReadBack() {
    QFETCH(std::function<void(DataTables &)>, fill);
    DataTables tables;
    fill(tables);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    RecordingProgress progress;
    // Only succeeded is checked here; progressOfAnExport covers the progress calls.
    QVERIFY(exportWorkbook(snapshotOf(tables), target, progress).succeeded);

    const Workbook book = readWorkbook(target);
    QCOMPARE(book.sheets,
             (QStringList{QStringLiteral("Основные данные"), QStringLiteral("Архив событий"),
                          QStringLiteral("Архив измерений")}));
    // expectedCells derives, from the same tables, the cells that the three sheets should hold.
    QCOMPARE(book.cells, expectedCells(tables));
    // An export of a read gets no column widths and no workbook title, unlike the history export
    // in historySheetsAndTitle.
    QCOMPARE(book.widths, QStringList());
    QCOMPARE(book.title, QString());
    // Only the workbook is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("report.xlsx")});
}

void TestXlsxExport::charactersAWorkbookCannotHold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    // QChar::ReplacementCharacter is U+FFFD. Each character that a workbook cannot hold should
    // read back as one of these.
    const QString replaced(QChar::ReplacementCharacter);
    // The literal is split so that the compiler does not take \x01 together with the following b
    // as the single hex escape \x01b.
    QTest::newRow("control character") << QStringLiteral("a\x01"
                                                         "b")
                                       << "a" + replaced + "b";
    QTest::newRow("NUL inside") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                << "ab" + replaced + "cd";
    // replaced[0] is the one replacement QChar, repeated three times: one for each NUL.
    QTest::newRow("only NUL characters") << QString(3, QChar(0)) << QString(3, replaced[0]);
    // U+FFFE and U+FFFF are Unicode non-characters, and each becomes its own replacement
    // character.
    QTest::newRow("non-characters")
        << QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF) << "x" + replaced + replaced;
    QTest::newRow("tab and line breaks are kept")
        << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
}

// The workbook stays readable whatever a text holds, and every text keeps its cell.
void TestXlsxExport::charactersAWorkbookCannotHold() {
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    DataTables tables;
    // The text goes into the second field of an event row, which the checks below find at row 2,
    // column 2 of the event sheet, under the header.
    tables.AlarmTable.appendRow(
        eventCells(QStringLiteral("1"), text, QStringLiteral("CO"), {}, {}));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    RecordingProgress progress;
    QVERIFY(exportWorkbook(snapshotOf(tables), target, progress).succeeded);
    const QStringList cells = readWorkbook(target).cells;
    const QString sheet = QStringLiteral("Архив событий");
    // The cell must read back as a string cell holding the expected text; on failure every cell is
    // printed.
    QVERIFY2(cells.contains(cellLine(sheet, 2, 2, QStringLiteral("s"), false, readBack)),
             qPrintable(cells.join(u'\n')));
    // The neighbouring field must still sit in column 3, so the odd characters have neither
    // shifted nor merged cells.
    QVERIFY(
        cells.contains(cellLine(sheet, 2, 3, QStringLiteral("s"), false, QStringLiteral("CO"))));
}

void TestXlsxExport::noFileDescriptorIsLost_data() {
    QTest::addColumn<bool>("emptyArchives");
    QTest::addColumn<bool>("tooLongCell");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("historySheets"); // one with a cell, one without
    // The columns are: archives emptied, a cell too long, the target name below the folder, and
    // two extra history sheets.
    QTest::newRow("archive sheets without a cell") << true << false << "report.xlsx" << false;
    QTest::newRow("a text longer than a cell can hold") << false << true << "report.xlsx" << false;
    QTest::newRow("missing folder") << false << false << "none/report.xlsx" << false;
    QTest::newRow("history sheets") << true << false << "report.xlsx" << true;
}

// However an export ends, it leaves no file open behind it: a program that exports again and
// again would otherwise run out of file descriptors.
void TestXlsxExport::noFileDescriptorIsLost() {
    QFETCH(bool, emptyArchives);
    QFETCH(bool, tooLongCell);
    QFETCH(QString, name);
    QFETCH(bool, historySheets);
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 3, 3);
    // 32768 characters is one more than the 32,767 a cell can hold, so this export fails.
    if (tooLongCell)
        tables.ArhivData.setCell(MeasurementColumn::value(0), 2, QString(32768, u'Ж'));
    ReportSnapshot snapshot = snapshotOf(tables);
    // Only the snapshot's archives are emptied; the main sheet still has its data.
    if (emptyArchives)
        snapshot.AlarmTable = snapshot.ArhivData = GridTexts();
    if (historySheets) {
        // Two extra tables: one built from OsnPribor, so it has cells, and one empty.
        snapshot.extraTables.push_back(
            {QStringLiteral("Тревоги"), GridTexts(tables.OsnPribor), {}});
        snapshot.extraTables.push_back({QStringLiteral("Пусто"), GridTexts(), {}});
    }
    QTemporaryDir dir;
    // Counts the entries in /proc/self/fd, one for each descriptor the process has open.
    const auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const qsizetype before = openFiles();
    // Five exports, whether they succeed or fail. One descriptor lost per export would show as a
    // difference of five. The outcomes are ignored because some rows are meant to fail.
    for (int i = 0; i < 5; ++i) {
        RecordingProgress progress;
        exportWorkbook(snapshot, dir.filePath(name), progress);
    }
    QCOMPARE(openFiles(), before);
}

// A history export: its own tables on sheets of their own after the three, named after their
// titles as a workbook allows, the heading in bold in their first row, the table from the third,
// with their notes below it; the heading also as the workbook's title. The three sheets of a
// read stay as they are.
void TestXlsxExport::historySheetsAndTitle() {
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 4, 2);
    ReportSnapshot snapshot = snapshotOf(tables);
    snapshot.heading =
        QStringLiteral("История газоанализатора 00185286: с 01.03.2024 по 31.03.2024");
    // Builds a two-column table with a header row and two data rows; only the first data cell
    // varies.
    const auto grid = [](const QString &first) {
        StringGrid table(QStringLiteral("t"), 2, 0);
        table.appendRows({{QStringLiteral("Дата"), QStringLiteral("Итог")},
                          {first, QString()},
                          {QStringLiteral("02 . 03 . 24"), QStringLiteral("в пределах")}});
        return GridTexts(table);
    };
    // The titles test sheet naming: characters a sheet name cannot hold, apostrophes around a
    // title longer than 31 characters, a title that differs only in case from an existing sheet,
    // and no title at all. The empty note must leave a blank row.
    snapshot.extraTables = {
        {QStringLiteral("Воздействие газа по дням"),
         grid(QStringLiteral("01 . 03 . 24")),
         {QStringLiteral("Способ расчёта."), QString(), QStringLiteral("Не учтены: 2.")}},
        {QStringLiteral("Тревоги: [все]/газы*?"), grid(QStringLiteral("=A1")), {}},
        {QStringLiteral("'Сроки калибровки сенсоров по всем каналам'"), GridTexts(), {}},
        {QStringLiteral("основные ДАННЫЕ"), GridTexts(), {}},
        {QString(), GridTexts(), {QStringLiteral("Только строка")}}};
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("history.xlsx"));
    RecordingProgress progress;
    QVERIFY(exportWorkbook(snapshot, target, progress).succeeded);

    const Workbook book = readWorkbook(target);
    // In "Тревоги: [все]/газы*?" each of : [ ] / * ? becomes a space and the trailing spaces are
    // dropped, which leaves three spaces after Тревоги and two after все. The apostrophes are
    // dropped and the rest is cut to 31 characters. "основные ДАННЫЕ" matches "Основные данные"
    // when case is ignored, so it gets " (2)". The empty title becomes "Таблица".
    QCOMPARE(
        book.sheets,
        (QStringList{QStringLiteral("Основные данные"), QStringLiteral("Архив событий"),
                     QStringLiteral("Архив измерений"), QStringLiteral("Воздействие газа по дням"),
                     QStringLiteral("Тревоги   все  газы"),
                     QStringLiteral("Сроки калибровки сенсоров по вс"),
                     QStringLiteral("основные ДАННЫЕ (2)"), QStringLiteral("Таблица")}));
    QCOMPARE(book.title, snapshot.heading);
    const auto cell = [](const QString &sheet, int row, int column, const QString &text) {
        return cellLine(sheet, row, column, QStringLiteral("s"), false, text);
    };
    const QString exposure = QStringLiteral("Воздействие газа по дням");
    const QString alarms = QStringLiteral("Тревоги   все  газы");
    const auto heading = [&snapshot](const QString &sheet) {
        return cellLine(sheet, 1, 1, QStringLiteral("s"), true, snapshot.heading);
    };
    // On the exposure sheet the heading is in row 1 and the table in rows 3 to 5, with row 6
    // blank. The notes are in rows 7 and 9, and the empty note leaves row 8 without a cell. "=A1"
    // is kept as a string cell. The table-less "Таблица" sheet puts its note in row 4.
    QStringList expected = expectedCells(tables);
    expected << heading(exposure) << cell(exposure, 3, 1, QStringLiteral("Дата"))
             << cell(exposure, 3, 2, QStringLiteral("Итог"))
             << cell(exposure, 4, 1, QStringLiteral("01 . 03 . 24"))
             << cell(exposure, 5, 1, QStringLiteral("02 . 03 . 24"))
             << cell(exposure, 5, 2, QStringLiteral("в пределах"))
             << cell(exposure, 7, 1, QStringLiteral("Способ расчёта."))
             << cell(exposure, 9, 1, QStringLiteral("Не учтены: 2.")) << heading(alarms)
             << cell(alarms, 3, 1, QStringLiteral("Дата"))
             << cell(alarms, 3, 2, QStringLiteral("Итог"))
             << cell(alarms, 4, 1, QStringLiteral("=A1"))
             << cell(alarms, 5, 1, QStringLiteral("02 . 03 . 24"))
             << cell(alarms, 5, 2, QStringLiteral("в пределах"))
             << heading(QStringLiteral("Сроки калибровки сенсоров по вс"))
             << heading(QStringLiteral("основные ДАННЫЕ (2)")) << heading(QStringLiteral("Таблица"))
             << cell(QStringLiteral("Таблица"), 4, 1, QStringLiteral("Только строка"));
    QCOMPARE(book.cells, expected);
    // Each column of a history table as wide as its widest text and two more; a read's sheets
    // get no widths.
    QCOMPARE(book.columnWidths.filter(exposure),
             (QStringList{exposure + QStringLiteral("!A 14"), exposure + QStringLiteral("!B 12")}));
    // In the widths checked above, column A's widest table text is "01 . 03 . 24", 12 characters,
    // giving 14, and column B's is "в пределах", 10 characters, giving 12. The notes do not count:
    // "Способ расчёта." would have made column A 17. Filtering on "Архив" covers both archive
    // sheets.
    QVERIFY(book.columnWidths.filter(QStringLiteral("Архив")).isEmpty());
    QVERIFY(book.columnWidths.filter(QStringLiteral("Основные данные!")).isEmpty());
}

void TestXlsxExport::historyCellsOfTheirKind_data() {
    // Stored as an int and turned back into a CellKind when the row runs.
    QTest::addColumn<int>("kind"); // CellKind
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // type and value as openpyxl reads them, "" for none
    QTest::addColumn<QString>("format");
    const int number = int(CellKind::Number);
    const int date = int(CellKind::Date);
    const int moment = int(CellKind::DateTime);
    QTest::newRow("whole number") << number << "12"
                                  << "n [12]"
                                  << "";
    QTest::newRow("decimal comma") << number << "0,5"
                                   << "n [0.5]"
                                   << "";
    QTest::newRow("decimal point") << number << "12.125"
                                   << "n [12.125]"
                                   << "";
    QTest::newRow("not a number") << number << "не задан"
                                  << "s не задан"
                                  << "";
    // The text is not trimmed. With its leading space it stays a string, and the read column gives
    // type s and value " 5".
    QTest::newRow("spaces around") << number << " 5"
                                   << "s  5"
                                   << "";
    // "inf" stays a string even in a Number column.
    QTest::newRow("infinity stays text") << number << "inf"
                                         << "s inf"
                                         << "";
    // An empty text gives no cell at all, so only the heading and the header cell remain.
    QTest::newRow("empty") << number << ""
                           << ""
                           << "";
    // A date becomes a date cell at midnight, formatted dd.mm.yyyy.
    QTest::newRow("date") << date << "30.05.2025"
                          << "d 2025-05-30T00:00:00"
                          << "dd.mm.yyyy";
    QTest::newRow("date not later than") << date << "не позднее 30.05.2025"
                                         << "s не позднее 30.05.2025"
                                         << "";
    QTest::newRow("date and time") << moment << "01.03.2024 09:05:01"
                                   << "d 2024-03-01T09:05:01"
                                   << "dd.mm.yyyy hh:mm:ss";
    QTest::newRow("no date") << moment << "без даты"
                             << "s без даты"
                             << "";
    // February has no 31st, so the text stays a string and gets no format.
    QTest::newRow("no such day") << moment << "31.02.2024 10:00:00"
                                 << "s 31.02.2024 10:00:00"
                                 << "";
    // With the Text kind, even a string of digits stays a string and keeps its leading zeros.
    QTest::newRow("text that reads as a number") << int(CellKind::Text) << "00123"
                                                 << "s 00123"
                                                 << "";
}

// A data cell of a history table is a number or a date where its column's kind says so and its
// text reads as one; the header row stays text.
void TestXlsxExport::historyCellsOfTheirKind() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, read);
    QFETCH(QString, format);
    StringGrid grid(QStringLiteral("t"), 1, 0);
    // The header is "12" and the one data row holds the text under test; a Number column still
    // leaves the header as text.
    grid.appendRows({{QStringLiteral("12")}, {text}});
    ReportSnapshot snapshot = snapshotOf(DataTables());
    snapshot.heading = QStringLiteral("История газоанализатора 00185286: за всё время");
    // The one-element kinds vector sets the kind of the single column.
    snapshot.extraTables.emplace_back(QStringLiteral("Лист"), GridTexts(grid), QStringList(),
                                      std::vector<CellKind>{CellKind(kind)});
    // Every row writes kinds.xlsx in the shared folder, replacing the previous row's workbook.
    const QString target = m_dir.filePath(QStringLiteral("kinds.xlsx"));
    RecordingProgress progress;
    QVERIFY(exportWorkbook(snapshot, target, progress).succeeded);
    const Workbook book = readWorkbook(target);
    const QString sheet = QStringLiteral("Лист");
    QStringList cells = book.cells.filter(sheet + u'!');
    // The cells come in order: the heading at 1,1, the header at 3,1, then the data cell at 4,1 if
    // there is one.
    QCOMPARE(cells.takeFirst(), cellLine(sheet, 1, 1, QStringLiteral("s"), true, snapshot.heading));
    QCOMPARE(cells.takeFirst(),
             cellLine(sheet, 3, 1, QStringLiteral("s"), false, QStringLiteral("12")));
    if (read.isEmpty()) {
        QCOMPARE(cells, QStringList());
    } else {
        QCOMPARE(cells.size(), 1);
        // The read column is split at its first space: "n [12]" gives type n and value "[12]".
        const QString type = read.section(u' ', 0, 0);
        // The flag is expected only where the cell carries a format, as the date cells do.
        QCOMPARE(cells[0],
                 cellLine(sheet, 4, 1, type, !format.isEmpty(), read.mid(type.size() + 1)));
    }
    // A format is listed as the sheet, then row,column, then the pattern, for example "Лист!4,1
    // dd.mm.yyyy".
    QCOMPARE(book.formats.filter(sheet + u'!'),
             format.isEmpty() ? QStringList()
                              : QStringList{sheet + QStringLiteral("!4,1 ") + format});
}

void TestXlsxExport::progressOfAnExport() {
    DataTables tables;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("отчёт.xlsx"));
    RecordingProgress progress;
    const ExportOutcome outcome = exportWorkbook(snapshotOf(tables), target, progress);
    QVERIFY(outcome.succeeded);
    QCOMPARE(outcome.message, QString());
    // The whole sequence in order: the labels and edit set, the bar at 0, 33, 66 and 90, the
    // console line naming the target, then 100 and the closing texts.
    QCOMPARE(progress.calls,
             (QStringList{
                 QStringLiteral("Label1: Идет экспорт в Excel..."), QStringLiteral("Label2: "),
                 QStringLiteral("Edit1: "), QStringLiteral("Bar: 0"), QStringLiteral("Bar: 33"),
                 QStringLiteral("Bar: 66"), QStringLiteral("Bar: 90"),
                 QStringLiteral("Console: Данные успешно экспортированы в Excel файл: ") + target,
                 QStringLiteral("Bar: 100"), QStringLiteral("Label1: Экспорт завершен!"),
                 QStringLiteral("Button1: Закрытие...")}));
}

void TestXlsxExport::replacesAnExistingWorkbook() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    {
        QFile old(target);
        // The old file is not a workbook at all, and the export must replace it whole.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older workbook");
    }
    DataTables tables;
    fillMainData(tables);
    RecordingProgress progress;
    QVERIFY(exportWorkbook(snapshotOf(tables), target, progress).succeeded);
    QCOMPARE(readWorkbook(target).cells, expectedCells(tables));
}

void TestXlsxExport::failures_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("oldContent"); // written to target first unless empty
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("tooLongCell");
    QTest::addColumn<bool>("tooManyRows"); // more events than a sheet has rows

    QTest::newRow("missing folder")
        << m_dir.filePath(QStringLiteral("none/report.xlsx")) << QByteArray()
        << "No such file or directory" << false << false;
    QTest::newRow("disk full") << "/dev/full" << QByteArray() << "No space left on device" << false
                               << false;
    // The message gives the limit as 32,767 characters, one fewer than the 32768 of the long cell
    // written in failures.
    QTest::newRow("a text longer than a cell can hold")
        << m_dir.filePath(QStringLiteral("long.xlsx")) << QByteArray("old workbook")
        << "String exceeds Excel's limit of 32,767 characters." << true << false;
    // 1048577 rows is one more than the 1048576 a sheet holds, and the message names the event
    // sheet.
    QTest::newRow("more rows than a sheet holds")
        << m_dir.filePath(QStringLiteral("rows.xlsx")) << QByteArray("old workbook")
        << "на лист «Архив событий» приходится строк: 1048577, а лист книги Excel вмещает не "
           "больше 1048576"
        << false << true;
    // Folder permissions do not stop root, as whom the tests may run.
    if (geteuid() != 0) {
        const QString readOnly = m_dir.filePath(QStringLiteral("read-only"));
        QDir().mkdir(readOnly);
        // Owner read and execute only, so no file can be created in the folder.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        QTest::newRow("read-only folder") << readOnly + QStringLiteral("/report.xlsx")
                                          << QByteArray() << "Permission denied" << false << false;
    }
}

void TestXlsxExport::failures() {
    QFETCH(QString, target);
    QFETCH(QByteArray, oldContent);
    QFETCH(QString, reason);
    QFETCH(bool, tooLongCell);
    QFETCH(bool, tooManyRows);

    // Written before the export so the check below can show that it survives.
    if (!oldContent.isEmpty()) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(oldContent);
    }
    const QString folder = QFileInfo(target).absolutePath();
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 40, 40);
    if (tooLongCell)
        tables.ArhivData.setCell(MeasurementColumn::value(0), 7, QString(32768, u'Ж'));

    ReportSnapshot snapshot = snapshotOf(tables);
    // Only the snapshot's event table is replaced, with 1048577 rows that each hold the single
    // cell "1".
    if (tooManyRows)
        snapshot.AlarmTable = GridTexts(5, std::vector<QStringList>(1048577, QStringList{"1"}));

    RecordingProgress progress;
    const ExportOutcome outcome = exportWorkbook(snapshot, target, progress);
    QVERIFY(!outcome.succeeded);
    const QString prefix = QStringLiteral("Произошла ошибка при экспорте в Excel: ");
    QVERIFY2(outcome.message.startsWith(prefix), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
    // The console line carries the same reason; the window keeps the texts it had.
    QCOMPARE(progress.calls.last(), QStringLiteral("Console: Ошибка при экспорте в Excel (OLE): ") +
                                        outcome.message.mid(prefix.size()));
    // After a failure, neither the finished label nor the full bar may appear.
    QVERIFY(!progress.calls.contains(QStringLiteral("Label1: Экспорт завершен!")));
    QVERIFY(!progress.calls.contains(QStringLiteral("Bar: 100")));

    if (!oldContent.isEmpty())
        QCOMPARE(readAll(target), oldContent);
    // The disk-full row's folder is /dev, whose listing is not compared.
    if (target != QStringLiteral("/dev/full"))
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

// A limit on the size of the process's files (SIGXFSZ ignored, as a service manager may leave
// it) cuts the temporary files libxlsxwriter writes without it noticing: each cut is told and
// the old workbook stays. The limits: below a sheet's rows; below the largest sheet's part as it
// is put together at the end (0: 20 bytes below it, while its rows, without the part's head and
// end, fit); below the packed workbook of many small sheets.
void TestXlsxExport::fileSizeLimit_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("emptySheets");
    QTest::addColumn<QString>("reason");
    // A 4096-byte limit with 40 records in each archive.
    QTest::newRow("a sheet's rows")
        << 4096 << 40 << 0 << "не записаны во временный файл: File too large";
    QTest::newRow("a sheet put together")
        << 0 << 40 << 0 << "часть книги xl/worksheets/sheet3.xml записана не полностью";
    // No records, but 60 empty extra sheets, so the packed workbook grows past 16384 bytes.
    QTest::newRow("the packed workbook")
        << 16384 << 0 << 60 << "не удалось записать файл книги: File too large";
}

void TestXlsxExport::fileSizeLimit() {
    QFETCH(int, limit);
    QFETCH(int, records);
    QFETCH(int, emptySheets);
    QFETCH(QString, reason);
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, records, records);
    ReportSnapshot snapshot = snapshotOf(tables);
    for (int i = 0; i < emptySheets; ++i)
        snapshot.extraTables.push_back({QStringLiteral("Лист %1").arg(i), GridTexts(), {}});
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("limited.xlsx"));
    RecordingProgress progress;
    // The first export runs without a limit. Its workbook is the old one, which the limited export
    // must leave unchanged.
    QVERIFY(exportWorkbook(snapshot, target, progress).succeeded);
    const QByteArray old = readAll(target);
    // A limit of 0 stands for the uncompressed size of xl/worksheets/sheet3.xml in the workbook
    // just written, read with Python's zipfile, minus 20.
    if (limit == 0) {
        limit = programOutput(QStringLiteral(ZUV_PYTHON),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys, zipfile; print(zipfile.ZipFile("
                                              "sys.argv[1]).getinfo('xl/worksheets/sheet3.xml')"
                                              ".file_size)"),
                               target})
                    .trimmed()
                    .toInt() -
                20;
        // The packed workbook must be smaller than this limit, so the failure can only come from
        // putting the sheet part together, not from writing the final file.
        QVERIFY(limit > old.size());
    }

    ExportOutcome outcome;
    {
        // The limit is in force only inside this block, around the second export.
        const FileSizeLimit limited{rlim_t(limit)};
        outcome = exportWorkbook(snapshot, target, progress);
    }
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
    QCOMPARE(readAll(target), old);
    // Only the old workbook remains; no temporary file cut by the limit is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("limited.xlsx")});
}

// The temporary folder can only be removed with the read-only one in it writable again.
void TestXlsxExport::cleanupTestCase() {
    QFile::setPermissions(m_dir.filePath(QStringLiteral("read-only")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "test_xlsx_export.moc"
