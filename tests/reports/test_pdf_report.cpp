#include "program_output.h"
#include "reports/export_job.h"
#include "reports/pdf_report.h"

#include "file_size_limit.h"
#include "recording_progress.h"
#include "report_tables.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>

namespace {

constexpr double pageHeight = 595;

// A word as pdftotext -bbox places it, in points from the top-left corner of its page.
struct Word {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;

    // poppler spans a word's box from the font's ascent to its descent; in Liberation Sans the
    // descent is 434 of the 2288 units between them. Counted from the foot of the page, to the
    // tenth of a point the layout uses.
    double baseline() const {
        return std::round((pageHeight - (yMax - (yMax - yMin) * 434.0 / 2288.0)) * 10) / 10;
    }
    double width() const { return xMax - xMin; }
};

using Page = QList<Word>;

QList<Page> readWords(const QString &pdf) {
    QXmlStreamReader xml(programOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    QList<Page> pages;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            pages.append(Page());
        } else if (xml.name() == u"word" && !pages.isEmpty()) {
            const QXmlStreamAttributes at = xml.attributes();
            Word word;
            word.xMin = at.value(QLatin1String("xMin")).toDouble();
            word.yMin = at.value(QLatin1String("yMin")).toDouble();
            word.xMax = at.value(QLatin1String("xMax")).toDouble();
            word.yMax = at.value(QLatin1String("yMax")).toDouble();
            word.text = xml.readElementText();
            pages.last().append(word);
        }
    }
    return pages;
}

// The words standing on one baseline, from left to right.
QList<Word> lineAt(const Page &page, double baseline) {
    QList<Word> line;
    for (const Word &word : page)
        if (qAbs(word.baseline() - baseline) < 0.01)
            line.append(word);
    std::sort(line.begin(), line.end(),
              [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
    return line;
}

QString textOf(const QList<Word> &line) {
    QStringList texts;
    for (const Word &word : line)
        texts << word.text;
    return texts.join(u' ');
}

// The baselines of a page from the top down.
QList<double> baselines(const Page &page) {
    QList<double> all;
    for (const Word &word : page) {
        const double b = word.baseline();
        if (!all.contains(b))
            all.append(b);
    }
    std::sort(all.begin(), all.end(), std::greater<>());
    return all;
}

// Where on which page a text stands: the page (from 0) and the baseline of its first word.
struct Place {
    int page = -1;
    double baseline = 0;
    double x = 0;
};

Place find(const QList<Page> &pages, const QString &firstWord) {
    for (int p = 0; p < pages.size(); ++p)
        for (const Word &word : pages[p])
            if (word.text == firstWord)
                return {p, word.baseline(), word.xMin};
    return {};
}

// A grid of texts, row 0 its header row.
GridTexts grid(const QList<QStringList> &rows) {
    StringGrid table(QStringLiteral("grid"), int(rows.value(0).size()), 0);
    table.appendRows(std::vector<QStringList>(rows.begin(), rows.end()));
    return GridTexts(table);
}

QString writeReport(const ReportSnapshot &snapshot, const QString &path) {
    RecordingProgress progress;
    const ExportOutcome outcome = exportReport(snapshot, path, progress);
    return outcome.succeeded ? path : outcome.message;
}

} // namespace

class TestPdfReport : public QObject {
    Q_OBJECT
private slots:
    void documentInformationAndPages();
    void heading_data();
    void heading();
    void columnsFollowTheWidestText();
    void continuationPagesRepeatTheHeaderRow();
    void placeOfTheNextTable_data();
    void placeOfTheNextTable();
    void wideTableIsScaledAndItsTextsCut();
    void historyHeadingAndSections();
    void historyPagesAreNumbered_data();
    void historyPagesAreNumbered();
    void textOfTensOfThousandsOfCharactersIsCut();
    void progressAndTheNameAsGiven();
    void failures_data();
    void failures();
    void reportOnAWorkerThread();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestPdfReport::documentInformationAndPages() {
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 120, 60);
    const QString pdf = path(QStringLiteral("info.pdf"));
    QCOMPARE(writeReport(snapshotOf(tables), pdf), pdf);

    const QString info = programOutput(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Author: +ZUV Gaz 4\\.5$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(
                 QStringLiteral("^Title: +Экспорт данных: ZUV-0815 от 12\\.03\\.2024$"),
                 QRegularExpression::MultilineOption)),
             qPrintable(info));
    const int pageCount =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info).captured(1).toInt();
    QCOMPARE(pageCount, readWords(pdf).size());
    QVERIFY(pageCount >= 4);
    const QString sizes = programOutput(QStringLiteral("pdfinfo"),
                                        {QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QString::number(pageCount), pdf});
    QCOMPARE(sizes.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +842 x 595 pts"))),
             pageCount);

    // Liberation Sans and its bold face, embedded as subsets; nothing else.
    QStringList fonts =
        programOutput(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QCOMPARE(fonts.size(), 2);
    std::sort(fonts.begin(), fonts.end());
    const QRegularExpression embedded(
        QStringLiteral("^(LiberationSans(-Bold)?) +CID TrueType +Identity-H +yes "));
    QCOMPARE(embedded.match(fonts[0]).captured(1), QStringLiteral("LiberationSans"));
    QCOMPARE(embedded.match(fonts[1]).captured(1), QStringLiteral("LiberationSans-Bold"));
}

void TestPdfReport::heading_data() {
    QTest::addColumn<OperatorDetails>("user");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("details given")
        << OperatorDetails{QStringLiteral("Иванов  Иван"), QStringLiteral("Инженер"),
                           QStringLiteral("Цех\u00A0№ 3")}
        // pdftotext breaks words at a no-break space too.
        << QStringList{QStringLiteral("ФИО: Иванов Иван"), QStringLiteral("Должность: Инженер"),
                       QStringLiteral("Подразделение: Цех № 3")};
    QTest::newRow("details cancelled")
        << OperatorDetails{}
        << QStringList{QStringLiteral("ФИО:"), QStringLiteral("Должность:"),
                       QStringLiteral("Подразделение:")};
}

void TestPdfReport::heading() {
    QFETCH(OperatorDetails, user);
    QFETCH(QStringList, lines);
    DataTables tables;
    fillMainData(tables);
    const QString pdf = path(QStringLiteral("heading.pdf"));
    QCOMPARE(writeReport(snapshotOf(tables, user), pdf), pdf);
    const QList<Page> pages = readWords(pdf);
    QVERIFY(!pages.isEmpty());

    const QList<double> expected = {557.8, 533.8, 511.3, 488.8, 466.3, 443.8};
    const QStringList texts =
        QStringList{QStringLiteral("Отчет по прибору: ZUV-0815"),
                    QStringLiteral("Дата формирования: 12.03.2024 13:05:07")} +
        lines + QStringList{QStringLiteral("Основные параметры прибора")};
    QCOMPARE(baselines(pages[0]).mid(0, 6).size(), 6);
    for (int i = 0; i < expected.size(); ++i) {
        const QList<Word> line = lineAt(pages[0], expected[i]);
        QVERIFY2(!line.isEmpty(), qPrintable(QString::number(expected[i])));
        QCOMPARE(line.first().xMin, 30.0);
        QCOMPARE(textOf(line), texts[i]);
    }
    QCOMPARE(baselines(pages[0]).mid(0, 6), expected);
}

// The first table under the heading: the header row 39 points below its title, the data rows
// 12 apart, each column as wide as its widest text plus 12 points.
void TestPdfReport::columnsFollowTheWidestText() {
    DataTables tables;
    ReportSnapshot snapshot = snapshotOf(tables);
    snapshot.OsnPribor = grid({{QStringLiteral("Параметр"), QString(), QStringLiteral("Ширина")},
                               {QStringLiteral("Идентификатор"), QString(), QStringLiteral("1")},
                               {QString(), QString(), QString()},
                               {QStringLiteral("Тип"), QString(), QStringLiteral("ЗУВ-ЖЛ-4")}});
    const QString pdf = path(QStringLiteral("columns.pdf"));
    QCOMPARE(writeReport(snapshot, pdf), pdf);
    const Page page = readWords(pdf).value(0);

    const QList<Word> header = lineAt(page, 405.0);
    const QList<Word> row1 = lineAt(page, 393.0);
    const QList<Word> row3 = lineAt(page, 369.0); // the empty row 2 still takes its 12 points
    QCOMPARE(textOf(header), QStringLiteral("Параметр Ширина"));
    QCOMPARE(textOf(row1), QStringLiteral("Идентификатор 1"));
    QCOMPARE(textOf(row3), QStringLiteral("Тип ЗУВ-ЖЛ-4"));
    QCOMPARE(lineAt(page, 381.0).size(), 0);
    QCOMPARE(header[0].xMin, 35.0);
    QCOMPARE(row3[0].xMin, 35.0);
    // Column 0 is as wide as "Идентификатор" + 12, the empty column 1 is 12 points wide.
    const double column2 = 30 + (row1[0].width() + 12) + 12;
    QVERIFY2(qAbs(header[1].xMin - (column2 + 5)) < 0.02,
             qPrintable(QString::number(header[1].xMin)));
    QVERIFY(qAbs(row3[1].xMin - (column2 + 5)) < 0.02);
    // The next table's title stands 24 points below the last row.
    QCOMPARE(textOf(lineAt(page, 369.0 - 0.2 - 24)),
             QStringLiteral("Данные по измерительным каналам"));
}

// Heading, OsnPribor (4 rows) and OsnData (11 rows) leave room for five events on the first
// page; each further page starts with the header row at 553 and holds 43 events.
void TestPdfReport::continuationPagesRepeatTheHeaderRow() {
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 100, 0);
    const QString pdf = path(QStringLiteral("pages.pdf"));
    QCOMPARE(writeReport(snapshotOf(tables), pdf), pdf);
    const QList<Page> pages = readWords(pdf);
    QCOMPARE(pages.size(), 4);

    const QString header = QStringLiteral("Номер события Тип события Канал измерения Дата Время");
    QCOMPARE(find(pages, QStringLiteral("Архив")).baseline, 137.8);
    QCOMPARE(textOf(lineAt(pages[0], 99.0)), header);
    QCOMPARE(lineAt(pages[0], 39.0).value(0).text, QStringLiteral("5"));
    QCOMPARE(baselines(pages[0]).last(), 39.0);
    for (int p = 1; p <= 2; ++p) {
        const QList<double> lines = baselines(pages[p]);
        QCOMPARE(lines.first(), 553.2);
        QCOMPARE(textOf(lineAt(pages[p], 553.2)), header);
        QCOMPARE(lineAt(pages[p], 541.2).value(0).text, QString::number(6 + 43 * (p - 1)));
        QCOMPARE(lines.size(), 44);
        QCOMPARE(lines.last(), 37.2);
    }
    // The title is not repeated; the empty measurement table follows the last event.
    QCOMPARE(lineAt(pages[3], 541.2 - 12 * 8).value(0).text, QStringLiteral("100"));
    QCOMPARE(textOf(lineAt(pages[3], 541 - 12 * 8 - 24)), QStringLiteral("Архив измерений"));
}

void TestPdfReport::placeOfTheNextTable_data() {
    QTest::addColumn<int>("events"); // -1: an event table without columns
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("baseline");
    // After the event table y is 98.8 - 12 n - 24 on the first page.
    QTest::newRow("no columns: a line instead of a table") << -1 << 0 << 86.8;
    QTest::newRow("header row only: 74.8 is below 75") << 0 << 1 << 565.0;
    QTest::newRow("five events fill the page") << 5 << 1 << 565.0;
    QTest::newRow("sixth event on the next page") << 6 << 1 << 517.0;
}

void TestPdfReport::placeOfTheNextTable() {
    QFETCH(int, events);
    QFETCH(int, page);
    QFETCH(double, baseline);
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, std::max(events, 0), 2);
    ReportSnapshot snapshot = snapshotOf(tables);
    if (events < 0)
        snapshot.AlarmTable = GridTexts();
    const QString pdf = path(QStringLiteral("next.pdf"));
    QCOMPARE(writeReport(snapshot, pdf), pdf);
    const QList<Page> pages = readWords(pdf);

    if (events < 0)
        QCOMPARE(textOf(lineAt(pages[0], 110.8)), QStringLiteral("(Нет данных для отображения)"));
    const Place title = find(pages, QStringLiteral("измерений"));
    QCOMPARE(title.page, page);
    QVERIFY2(qAbs(title.baseline - baseline) < 0.05, qPrintable(QString::number(title.baseline)));
    QCOMPARE(textOf(lineAt(pages[page], baseline)), QStringLiteral("Архив измерений"));
}

// A history export: its heading in place of the device line and as the title; its own tables
// after the four, drawn as they are, each with its notes under it, wrapped to the page.
void TestPdfReport::historyHeadingAndSections() {
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 3, 2);
    ReportSnapshot snapshot = snapshotOf(tables);
    snapshot.heading =
        QStringLiteral("История газоанализатора 00185286: с 01.03.2024 по 31.03.2024");
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << QStringLiteral("слово%1").arg(i);
    snapshot.extraTables = {{QStringLiteral("Воздействие газа по дням"),
                             grid({{QStringLiteral("Дата"), QStringLiteral("TWA")},
                                   {QStringLiteral("01 . 03 . 24"), QStringLiteral("0,5")}}),
                             {words.join(u' '), QStringLiteral("Не учтены: 2.")}},
                            {QStringLiteral("Тревоги по газам"), GridTexts(), {}}};
    const QString pdf = path(QStringLiteral("history.pdf"));
    QCOMPARE(writeReport(snapshot, pdf), pdf);

    const QString info = programOutput(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(
                 QStringLiteral("^Title: +") + QRegularExpression::escape(snapshot.heading) + u'$',
                 QRegularExpression::MultilineOption)),
             qPrintable(info));
    const QList<Page> pages = readWords(pdf);
    QVERIFY(!pages.isEmpty());
    QCOMPARE(textOf(lineAt(pages[0], 557.8)), snapshot.heading);
    QCOMPARE(textOf(lineAt(pages[0], 533.8)),
             QStringLiteral("Дата формирования: 12.03.2024 13:05:07"));

    // Page by page, top to bottom: the sections' first words in the order they are drawn.
    const auto order = [&pages](const QString &word) {
        const Place place = find(pages, word);
        return std::pair(place.page, -place.baseline);
    };
    QVERIFY(find(pages, QStringLiteral("Воздействие")).page >= 0);
    QVERIFY(order(QStringLiteral("измерений")) < order(QStringLiteral("Воздействие")));
    const Place exposure = find(pages, QStringLiteral("Воздействие"));
    const Page &page = pages[exposure.page];
    QCOMPARE(textOf(lineAt(page, exposure.baseline)), QStringLiteral("Воздействие газа по дням"));
    QCOMPARE(textOf(lineAt(page, exposure.baseline - 38.8)), QStringLiteral("Дата TWA"));
    QCOMPARE(textOf(lineAt(page, exposure.baseline - 50.8)), QStringLiteral("01 . 03 . 24 0,5"));

    // The long note goes on over as many lines as it needs, each within the margins, every
    // word kept in its order; the next note on a line of its own.
    const Place note = find(pages, QStringLiteral("слово1"));
    QCOMPARE(note.page, exposure.page);
    QStringList noteWords;
    double baseline = note.baseline;
    int lines = 0;
    for (; lines < 10; ++lines, baseline -= 12) {
        const QList<Word> line = lineAt(page, baseline);
        if (line.isEmpty() || !line.first().text.startsWith(QStringLiteral("слово")))
            break;
        QCOMPARE(line.first().xMin, 30.0);
        QVERIFY(line.last().xMax <= 842 - 30);
        for (const Word &word : line)
            noteWords << word.text;
    }
    QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
    QCOMPARE(noteWords, words);
    QCOMPARE(textOf(lineAt(page, baseline)), QStringLiteral("Не учтены: 2."));

    QVERIFY(order(QStringLiteral("Воздействие")) < order(QStringLiteral("Тревоги")));
    const Place alarms = find(pages, QStringLiteral("Тревоги"));
    QCOMPARE(textOf(lineAt(pages[alarms.page], alarms.baseline)),
             QStringLiteral("Тревоги по газам"));
    const Place noData = find(pages, QStringLiteral("(Нет"));
    QCOMPARE(order(QStringLiteral("(Нет")), std::pair(alarms.page, -(alarms.baseline - 27)));
    QCOMPARE(textOf(lineAt(pages[noData.page], noData.baseline)),
             QStringLiteral("(Нет данных для отображения)"));
}

void TestPdfReport::historyPagesAreNumbered_data() {
    QTest::addColumn<bool>("history");
    QTest::addColumn<int>("events");
    QTest::newRow("history without records") << true << 0;
    QTest::newRow("history, several pages") << true << 150;
    QTest::newRow("a read's report has no page numbers") << false << 150;
}

// A history export says "Стр. N из M" at the foot of every page, right-aligned to the margin,
// and under the operator details which download its main-data tables come from.
void TestPdfReport::historyPagesAreNumbered() {
    QFETCH(bool, history);
    QFETCH(int, events);
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, events, 0);
    ReportSnapshot snapshot = snapshotOf(tables);
    const QString note = QStringLiteral("Таблицы прибора и каналов — по основным данным загрузки "
                                        "№ 3 от 01.03.2024 12:00:00.");
    if (history) {
        snapshot.heading = QStringLiteral("История газоанализатора 00185286: за всё время");
        snapshot.headingNotes = {note};
        snapshot.extraTables.emplace_back(
            QStringLiteral("Воздействие газа по сменам"),
            grid({{QStringLiteral("Итог")}, {QStringLiteral("превышен TWA")}}), QStringList(),
            std::vector<CellKind>{}, std::vector<int>{1});
    }
    const QString pdf = path(QStringLiteral("numbered.pdf"));
    QCOMPARE(writeReport(snapshot, pdf), pdf);
    const QList<Page> pages = readWords(pdf);
    QVERIFY(!pages.isEmpty());
    if (events > 0)
        QVERIFY(pages.size() > 2);
    for (int p = 0; p < pages.size(); ++p) {
        const QList<Word> foot = lineAt(pages[p], 15);
        if (!history) {
            QVERIFY(foot.isEmpty());
            continue;
        }
        QCOMPARE(textOf(foot), QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(pages.size()));
        QVERIFY(qAbs(foot.last().xMax - (842 - 30)) < 0.5);
    }
    const Place noted = find(pages, QStringLiteral("Таблицы"));
    QCOMPARE(noted.page, history ? 0 : -1);
    if (history)
        QCOMPARE(textOf(lineAt(pages[0], noted.baseline)), note);
}

// Natural widths above 782 points are scaled down in proportion, no column below 15 points; a
// text wider than its cell is cut from the end, without an ellipsis.
void TestPdfReport::wideTableIsScaledAndItsTextsCut() {
    const QList<QStringList> rows = {{QStringLiteral("N"), QStringLiteral("Дата"),
                                      QStringLiteral("Данные"), QStringLiteral("Канал")},
                                     {QStringLiteral("1"), QStringLiteral("15.03.24"),
                                      QString(200, u'Ж'), QStringLiteral("CO,мг/м³")},
                                     {QStringLiteral("2"), QStringLiteral("16.03.24"),
                                      QStringLiteral("ЖЖ"), QStringLiteral("CO")}};
    DataTables tables;
    ReportSnapshot snapshot = snapshotOf(tables);
    snapshot.ArhivData = grid(rows);
    const QString pdf = path(QStringLiteral("wide.pdf"));
    QCOMPARE(writeReport(snapshot, pdf), pdf);

    // The natural widths, measured in the report's fonts on a PDF writer of the same resolution.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    writer.setResolution(72);
    const auto font = [](bool bold) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(8);
        f.setBold(bold);
        return f;
    };
    const QFontMetricsF bold(font(true), &writer);
    const QFontMetricsF regular(font(false), &writer);
    QList<double> natural;
    for (int c = 0; c < 4; ++c) {
        double w = bold.horizontalAdvance(rows[0][c]);
        for (int r = 1; r < rows.size(); ++r)
            w = std::max(w, regular.horizontalAdvance(rows[r][c]));
        natural << w + 12;
    }
    const double f = 782 / std::accumulate(natural.begin(), natural.end(), 0.0);
    QList<double> starts = {30};
    for (int c = 0; c < 4; ++c)
        starts << starts.last() + std::max(f * natural[c], 15.0);
    QCOMPARE(starts[1], 45.0); // "N" and its numbers: below 15 points when scaled

    const QList<Page> pages = readWords(pdf);
    const Place title = find(pages, QStringLiteral("измерений"));
    const QList<Word> row1 = lineAt(pages[title.page], title.baseline - 27 - 24 + 0.2);
    QCOMPARE(row1.size(), 4);
    for (int c = 0; c < 4; ++c) {
        const Word &cell = row1[c];
        QVERIFY2(qAbs(cell.xMin - (starts[c] + 5)) < 0.02, qPrintable(QString::number(c)));
        QVERIFY2(rows[1][c].startsWith(cell.text), qPrintable(cell.text));
        QVERIFY2(cell.xMax <= starts[c + 1] - 5 + 0.01, qPrintable(QString::number(c)));
    }
    // The long text is cut where one more letter would not fit.
    const Word &kept = row1[2];
    QVERIFY(kept.text.size() < 200);
    QVERIFY(kept.xMax + kept.width() / kept.text.size() > starts[3] - 5);
}

// A text far wider than the page is cut as quickly as a short one: its cut is found by halving,
// not by dropping one character after another (hours for this one).
void TestPdfReport::textOfTensOfThousandsOfCharactersIsCut() {
    DataTables tables;
    ReportSnapshot snapshot = snapshotOf(tables);
    snapshot.ArhivData = grid({{QStringLiteral("Длинный")}, {QString(32767, u'Ж')}});
    const QString pdf = path(QStringLiteral("long.pdf"));
    QCOMPARE(writeReport(snapshot, pdf), pdf);

    const QList<Page> pages = readWords(pdf);
    const Place header = find(pages, QStringLiteral("Длинный"));
    QVERIFY(header.page >= 0);
    const QList<Word> row = lineAt(pages[header.page], header.baseline - 12);
    QCOMPARE(row.size(), 1);
    const Word &kept = row.first();
    QCOMPARE(kept.text, QString(kept.text.size(), u'Ж'));
    // The column is as wide as the page between the margins: the text ends where one more
    // letter would not fit.
    QVERIFY(kept.xMax <= 842 - 30 - 5 + 0.01);
    QVERIFY(kept.xMax + kept.width() / kept.text.size() > 842 - 30 - 5);
}

void TestPdfReport::progressAndTheNameAsGiven() {
    DataTables tables;
    // The report is saved under the name exactly as given, whatever its extension.
    const QString pdf = path(QStringLiteral("отчёт.xlsx"));
    RecordingProgress progress;
    const ExportOutcome outcome = exportReport(snapshotOf(tables), pdf, progress);
    QVERIFY(outcome.succeeded);
    QCOMPARE(
        progress.calls,
        (QStringList{QStringLiteral("Console: Данные успешно экспортированы в PDF файл: ") + pdf,
                     QStringLiteral("Label1: Экспорт в PDF завершен!"),
                     QStringLiteral("Button1: Закрытие...")}));
    QVERIFY(
        programOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("ZUV Gaz 4.5")));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.xlsx*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("отчёт.xlsx")});
}

void TestPdfReport::failures_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("fileSizeLimit"); // 0: none; an old file is written first otherwise
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder")
        << path(QStringLiteral("none/report.pdf")) << 0 << "No such file or directory";
    QTest::newRow("disk full") << "/dev/full" << 0 << "No space left on device";
    QTest::newRow("no room for the new report: the old one stays")
        << path(QStringLiteral("old.pdf")) << 8000 << "File too large";
}

void TestPdfReport::failures() {
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, reason);
    const QByteArray old = "%PDF-1.4 an older report";
    if (fileSizeLimit) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 200, 200);
    RecordingProgress progress;
    ExportOutcome outcome;
    {
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit)
            limit.emplace(rlim_t(fileSizeLimit));
        outcome = exportReport(snapshotOf(tables), target, progress);
    }
    QVERIFY(!outcome.succeeded);
    const QString prefix = QStringLiteral("Произошла ошибка при экспорте в PDF: ");
    QVERIFY2(outcome.message.startsWith(prefix), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(QDir::toNativeSeparators(target)),
             qPrintable(outcome.message));
    // Only the console line: no success line, no closing texts.
    QCOMPARE(progress.calls, QStringList{QStringLiteral("Console: Ошибка при экспорте в PDF: ") +
                                         outcome.message.mid(prefix.size())});
    if (fileSizeLimit) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(
            QDir(m_dir.path()).entryList({QStringLiteral("old.pdf*")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("old.pdf")});
    }
}

// The fonts are looked up and measured on the worker thread.
void TestPdfReport::reportOnAWorkerThread() {
    DataTables tables;
    fillMainData(tables);
    fillArchives(tables, 30, 30);
    const QString pdf = path(QStringLiteral("worker.pdf"));
    ExportJob job;
    QSignalSpy finished(&job, &ExportJob::finished);
    QSignalSpy label1(&job, &ExportJob::titleChanged);
    QVERIFY(job.ExportToPDF(snapshotOf(tables), pdf));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(label1.first().at(0).toString(), QStringLiteral("Экспорт в PDF завершен!"));
    const QList<Page> pages = readWords(pdf);
    QCOMPARE(textOf(lineAt(pages.value(0), 557.8)), QStringLiteral("Отчет по прибору: ZUV-0815"));
    QVERIFY(!QFile::exists(pdf + QStringLiteral(".unused")));
}

QTEST_MAIN(TestPdfReport)
#include "test_pdf_report.moc"
