// Writes the Excel workbook and the PDF report of full tables (65,535 events, 20,000 five-channel
// measurement records, the main data of five channels) and, in the same run, the same cells with
// bare libxlsxwriter and with openpyxl, and the same texts at the same positions with a bare
// QPdfWriter. Prints processor and wall times (best of three runs), the ratios, the file sizes and
// the peak memory of each export above the filled tables. Exits with 1 when the baseline's
// texts or positions differ from the report's, the workbook takes more than 1.3 times bare
// libxlsxwriter or less than 5 times fewer than openpyxl, the report more than 1.5 times bare
// QPdfWriter, or an export's peak exceeds the tables by 150 MB.
// Usage: bench_reports [--quick] [folder for the files]   (a temporary folder by default;
// --quick: 2,000 events and 500 measurements, each export once, the same checks but for the
// limits, which small input cannot judge; for the test run)

#include "decode/data_tables.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "reports/pdf_report.h"
#include "reports/report_snapshot.h"
#include "reports/xlsx_export.h"
#include "table_rows.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <xlsxwriter.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Sizes {
    int events;
    int measurements;
};
constexpr Sizes fullSizes{65535, 20000};
constexpr Sizes quickSizes{2000, 500};

// ---- the tables ------------------------------------------------------------------------------

QByteArray bcd(int a, int b, int c) {
    // Packs three values of 0 to 99 as binary-coded decimal bytes, tens in the high nibble and
    // units in the low one; for example, 24 gives (2 << 4) | 4, the byte 0x24.
    QByteArray bytes;
    for (const int v : {a, b, c})
        bytes += char((v / 10) << 4 | v % 10);
    return bytes;
}

// Fills the device table with four value rows and the channel table with eleven rows per channel,
// then builds every event row and measurement row in memory and appends each table's rows in one
// call.
void fillTables(DataTables &t, const QLocale &locale, const Sizes &sizes) {
    const QStringList device = {QStringLiteral("00 12 34 56"), QStringLiteral("ЗУВ-ЖЛ-4"),
                                QStringLiteral("5"), QStringLiteral("3.1")};
    for (int r = 0; r < device.size(); ++r)
        t.OsnPribor.setCell(DeviceValueColumn, StringGrid::FirstDataRow + r, device[r]);
    // Channels are counted from 1, but channelColumn takes a zero-based index, hence c - 1.
    for (int c = 1; c <= MaxChannels; ++c) {
        const QStringList channel = {ShkalaToString(c),
                                     QStringLiteral("0-%1").arg(100 * c),
                                     TochnostToText(c % 4 + 1),
                                     EdIzmToString(c),
                                     scaledValueText(10 * c, 0.1, locale),
                                     scaledValueText(20 * c, 0.1, locale),
                                     QStringLiteral("-"),
                                     QStringLiteral("-"),
                                     QString::number(180 - c),
                                     QStringLiteral("A1 B2 C3 D%1").arg(c),
                                     QStringLiteral("Норма")};
        for (int r = 0; r < channel.size(); ++r)
            t.OsnData.setCell(channelColumn(c - 1), StringGrid::FirstDataRow + r, channel[r]);
    }
    std::vector<QStringList> rows;
    rows.reserve(size_t(sizes.events));
    for (int n = 1; n <= sizes.events; ++n) {
        // Six BCD bytes, the date (day 1 to 28, month 1 to 12, year 24) and then the time;
        // dateText reads from offset 0 and timeText from offset 3. For n = 30 this gives day 3,
        // month 7, 06:30:30.
        const QByteArray when = bcd(n % 28 + 1, n % 12 + 1, 24) + bcd(n % 24, n % 60, n % 59);
        rows.push_back(eventCells(QString::number(n), AlarmToString(n % 36), ShkalaToString(n % 12),
                                  dateText(when, 0), timeText(when, 3)));
    }
    // The rows are handed over together rather than one by one, so the table receives the whole
    // archive in a single append.
    t.AlarmTable.appendRows(rows);
    // Clearing keeps the vector's capacity, so the measurement rows reuse the storage reserved for
    // the events.
    rows.clear();
    for (int n = 1; n <= sizes.measurements; ++n) {
        const QByteArray when = bcd(n % 28 + 1, n % 12 + 1, 24) + bcd(n % 24, n % 60, n % 59);
        QStringList readings;
        for (int c = 1; c <= MaxChannels; ++c)
            readings << gasAndUnitText(ShkalaToString(c), EdIzmToString(c))
                     << scaledValueText(unsigned(n * c % 5000), TochnostToFactor(c % 4), locale);
        rows.push_back(
            measurementCells(QString::number(n), dateText(when, 0), timeText(when, 3), readings));
    }
    t.ArhivData.appendRows(rows);
}

// ---- measuring -------------------------------------------------------------------------------

double cpuSeconds() {
    // Process CPU time in seconds: user plus system seconds, plus their microseconds divided by
    // 1e6.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long statusKb(const char *key) {
    // Reads the whole status file and returns the first word after the key of the first line that
    // starts with it, so "VmHWM:   123456 kB" gives 123456. An unreadable file or a missing key
    // gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Lets the peak resident size start again from the present one.
void resetPeak() {
    // Writing fails silently if the file cannot be opened; the peak read afterwards then also
    // covers earlier runs.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Both times start high so that the first run's values replace them through std::min; the peak
// starts at 0 and keeps the largest through std::max.
struct Timing {
    double cpu = 1e9;
    double wall = 1e9;
    long peakAboveMb = 0;
};

// Best of `runs` runs; the peak is the highest of them.
Timing measure(int runs, const std::function<bool()> &work) {
    Timing best;
    for (int i = 0; i < runs; ++i) {
        // Memory freed by an earlier run goes back to the system first, so that it cannot hide
        // what this run needs.
        malloc_trim(0);
        // The resident size is taken after the trim, so the peak is measured against memory
        // actually still held.
        const long before = statusKb("VmRSS:");
        resetPeak();
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuSeconds();
        // A failed export ends the whole program with status 1, so no timing is ever printed for a
        // run that did not succeed.
        if (!work()) {
            std::fprintf(stderr, "a run failed\n");
            std::exit(1);
        }
        // The best CPU time and the best wall time may come from different runs.
        best.cpu = std::min(best.cpu, cpuSeconds() - cpu);
        best.wall = std::min(best.wall, wall.nsecsElapsed() / 1e9);
        // The peak is the high-water mark minus the starting resident size, in whole megabytes by
        // integer division; 204,800 kB above the start gives 200 MB.
        best.peakAboveMb = std::max(best.peakAboveMb, (statusKb("VmHWM:") - before) / 1024);
    }
    return best;
}

// A progress sink whose overrides do nothing, so the measured exports spend no time on progress
// display.
class NoProgress : public ExportProgress {
    void setTitle(const QString &) override {}
    void setCaption(const QString &) override {}
    void setCount(const QString &) override {}
    void setButtonText(const QString &) override {}
    void setProgressPosition(int) override {}
    void appendConsoleLine(const QString &) override {}
};

// ---- the workbook baselines ------------------------------------------------------------------

struct Sheet {
    const char *name;
    // Each inner vector is one sheet row as wide as its source grid; positions are zero-based row
    // and column indices.
    std::vector<std::vector<QString>> rows; // sheet rows from row 1; empty texts stay empty
};

// Builds the three sheets as the baselines must write them: the device grid, then a single-cell
// separator row and the channel grid on the first sheet, and the event and measurement grids on
// their own sheets. Grid row r becomes sheet row r, header included.
std::vector<Sheet> sheetsOf(const ReportSnapshot &s) {
    const auto rowsOf = [](const GridTexts &grid, std::vector<std::vector<QString>> &rows) {
        for (int r = 0; r < grid.rows(); ++r) {
            std::vector<QString> row;
            for (int c = 0; c < grid.columns(); ++c)
                row.push_back(grid.text(c, r));
            rows.push_back(row);
        }
    };
    std::vector<Sheet> sheets = {
        {"Основные данные", {}}, {"Архив событий", {}}, {"Архив измерений", {}}};
    rowsOf(s.OsnPribor, sheets[0].rows);
    sheets[0].rows.push_back({QStringLiteral("--- Данные по каналам ---")});
    rowsOf(s.OsnData, sheets[0].rows);
    rowsOf(s.AlarmTable, sheets[1].rows);
    rowsOf(s.ArhivData, sheets[2].rows);
    return sheets;
}

// One non-empty cell for bare libxlsxwriter: a sheet index of 0 to 2, zero-based row and column,
// and the text already converted to UTF-8 so that no conversion is timed.
struct Utf8Cell {
    int sheet;
    lxw_row_t row;
    lxw_col_t column;
    std::string text;
};

bool bareLibxlsxwriter(const std::vector<Utf8Cell> &cells, const QByteArray &path) {
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes each row out as it moves on, so cells must come
    // in row order; the cells are collected sheet by sheet, row by row and column by column, which
    // keeps that order.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheets[3];
    const char *names[3] = {"Основные данные", "Архив событий", "Архив измерений"};
    for (int i = 0; i < 3; ++i)
        sheets[i] = workbook_add_worksheet(book, names[i]);
    for (const Utf8Cell &cell : cells)
        worksheet_write_string(sheets[cell.sheet], cell.row, cell.column, cell.text.c_str(),
                               nullptr);
    // Closing is what writes the file; only a close without error counts as success.
    return workbook_close(book) == LXW_NO_ERROR;
}

// ---- the report baseline ---------------------------------------------------------------------

// One text of the report: its font (size, bold), baseline point in device units and text.
struct Draw {
    qreal size;
    bool bold;
    QPointF at;
    QString text;
};

// Liberation Sans is tried first and Helvetica next, so the layout measurements and the drawing
// resolve to the same family.
QFont reportFont(qreal size, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// The report's texts page by page, placed by the report's layout rules. The bench's data needs
// no narrowing of columns and no cut texts, which is checked.
std::vector<std::vector<Draw>> reportTexts(const ReportSnapshot &s, QPdfWriter &writer) {
    // y is measured upwards from the page bottom, and each point becomes a top-down device
    // coordinate as H - y. With 72 units per inch and an A4 landscape page, H is the page height
    // in points.
    const qreal H = 595;
    std::vector<std::vector<Draw>> pages(1);
    qreal y = H - 30;
    const auto line = [&](qreal size, bool bold, const QString &text) {
        pages.back().push_back({size, bold, QPointF(30, H - y), text});
    };
    y -= 0.3 * 24;
    line(16, true, QStringLiteral("Отчет по прибору: ") + s.device);
    y -= 24;
    line(10, false,
         QStringLiteral("Дата формирования: ") + shortDateText(s.madeAt.date(), s.locale) + u' ' +
             longTimeText(s.madeAt.time(), s.locale));
    y -= 22.5;
    for (const QString &text :
         {QStringLiteral("ФИО: ") + s.user.UserInfoFIO,
          QStringLiteral("Должность: ") + s.user.UserInfoDolzhnost,
          QStringLiteral("Подразделение: ") + s.user.UserInfoPodrazdeleniye}) {
        line(10, false, text);
        y -= 22.5;
    }
    const QFontMetricsF bold(reportFont(8, true), &writer);
    const QFontMetricsF regular(reportFont(8, false), &writer);
    const std::pair<const GridTexts *, QString> tables[] = {
        {&s.OsnPribor, QStringLiteral("Основные параметры прибора")},
        {&s.OsnData, QStringLiteral("Данные по измерительным каналам")},
        {&s.AlarmTable, QStringLiteral("Архив событий")},
        {&s.ArhivData, QStringLiteral("Архив измерений")}};
    for (const auto &[grid, title] : tables) {
        // Every table but the first starts a new page when less than 75 units remain above the
        // bottom edge.
        if (grid != &s.OsnPribor && 75 > y) {
            pages.emplace_back();
            y = H - 30;
        }
        line(12, true, title);
        y -= 27;
        // Each column is as wide as its widest text (the header in bold, the other rows regular)
        // plus a 12-unit gap; widths of 40 and 60 give starts of 30, 82 and 154. Texts are drawn 5
        // units into their column.
        std::vector<qreal> starts = {30};
        for (int c = 0; c < grid->columns(); ++c) {
            qreal w = bold.horizontalAdvance(grid->text(c, 0));
            for (int r = 1; r < grid->rows(); ++r)
                w = std::max(w, regular.horizontalAdvance(grid->text(c, r)));
            starts.push_back(starts.back() + w + 12);
        }
        // 782 is the page width left between two 30-unit side margins; wider tables would need
        // narrowing, which is not laid out here.
        if (starts.back() - 30 > 782) {
            std::fprintf(stderr, "the bench's tables must fit the page unscaled\n");
            std::exit(1);
        }
        const auto row = [&](int r) {
            for (int c = 0; c < grid->columns(); ++c)
                if (!grid->text(c, r).isEmpty())
                    pages.back().push_back(
                        {8, r == 0, QPointF(starts[c] + 5, H - y - 0.2), grid->text(c, r)});
        };
        // Rows are 12 units apart; once y falls below 30 a new page begins 42 units below the top,
        // with the header row repeated first.
        y -= 12;
        row(0);
        for (int r = 1; r < grid->rows(); ++r) {
            y -= 12;
            if (y < 30) {
                pages.emplace_back();
                y = H - 30 - 12;
                row(0);
                y -= 12;
            }
            row(r);
        }
        // Leaves 24 units before the next table's title.
        y -= 24;
    }
    return pages;
}

bool bareQPdfWriter(const std::vector<std::vector<Draw>> &pages, const QString &path) {
    QPdfWriter writer(path);
    // At 72 dots per inch device units equal points, matching the measuring writer used for the
    // layout, so the recorded positions apply unchanged.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(),
                                     QPageLayout::Point));
    QPainter painter(&writer);
    // Indexed by [size above 8][bold]: 8-point regular, 8-point bold, 10-point regular (the header
    // lines) and 12-point bold (table titles); the 16-point title font is kept separately.
    const QFont fonts[2][2] = {{reportFont(8, false), reportFont(8, true)},
                               {reportFont(10, false), reportFont(12, true)}};
    const QFont heading = reportFont(16, true);
    const QFont *current = nullptr;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const Draw &draw : pages[p]) {
            const QFont *font = draw.size == 16 ? &heading : &fonts[draw.size > 8][draw.bold];
            // The font is switched only when the pointer changes, so runs of texts in one font
            // cost a single setFont.
            if (font != current)
                painter.setFont(*font);
            current = font;
            painter.drawText(draw.at, draw.text);
        }
    }
    // Ending the painter finishes the PDF; its result is the success of the whole write.
    return painter.end();
}

// The pages' words with their boxes, as pdftotext reads them (the document information left out).
QByteArray pdftotextPages(const QString &pdf, int first, int last) {
    // Runs pdftotext with -bbox on the given page range and writes to standard output, waiting up
    // to two minutes. Everything before the first page element, including the document
    // information, is dropped so that differing metadata does not count.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(first),
                   QStringLiteral("-l"), QString::number(last), pdf, QStringLiteral("-")});
    process.waitForFinished(120000);
    const QByteArray text = process.readAllStandardOutput();
    return text.mid(text.indexOf("<page"));
}

qint64 sizeOf(const QString &path) {
    return QFileInfo(path).size();
}

// One printed line per export: best CPU and wall times, peak above the starting resident size, and
// the size of the file written.
void report(const char *what, const Timing &t, qint64 bytes) {
    std::printf("%-26s CPU %7.3f s  wall %7.3f s  peak +%4ld MB  %10lld bytes\n", what, t.cpu,
                t.wall, t.peakAboveMb, static_cast<long long>(bytes));
}

} // namespace

int main(int argc, char *argv[]) {
    // Set unconditionally, so the offscreen platform is used even when QT_QPA_PLATFORM names
    // another.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // removeAll reports how many it removed, so --quick is accepted in any position; the first
    // remaining argument is the output folder.
    const bool quick = arguments.removeAll(QStringLiteral("--quick")) > 0;
    const int runs = quick ? 1 : 3;
    // Files written to the temporary folder are deleted with it when main returns.
    QTemporaryDir temporary;
    const QDir dir(arguments.isEmpty() ? temporary.path() : arguments.first());
    const QLocale locale(QLocale::Russian, QLocale::Russia);

    DataTables tables;
    fillTables(tables, locale, quick ? quickSizes : fullSizes);
    // One snapshot feeds every export and baseline, so they all work from the same texts.
    const ReportSnapshot snapshot = takeReportSnapshot(
        tables, QStringLiteral("ZUV-0815"),
        {QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Инженер"),
         QStringLiteral("Цех № 3")},
        QDateTime(QDate(2024, 3, 12), QTime(13, 5, 7), QTimeZone(3 * 3600)), locale);
    // Subtracting FirstDataRow leaves only the data rows below the header.
    std::printf("tables: %d events, %d measurements; %ld MB resident with the tables\n",
                snapshot.AlarmTable.rows() - StringGrid::FirstDataRow,
                snapshot.ArhivData.rows() - StringGrid::FirstDataRow, statusKb("VmRSS:") / 1024);

    // What the baselines are given, prepared before any clock runs.
    const std::vector<Sheet> sheets = sheetsOf(snapshot);
    std::vector<Utf8Cell> cells;
    QJsonArray json;
    for (int s = 0; s < 3; ++s) {
        QJsonArray rows;
        for (std::size_t r = 0; r < sheets[s].rows.size(); ++r) {
            QJsonArray row;
            for (std::size_t c = 0; c < sheets[s].rows[r].size(); ++c) {
                const QString &text = sheets[s].rows[r][c];
                // Empty texts become JSON nulls so that the later texts keep their columns, but
                // they get no libxlsxwriter cell.
                row.append(text.isEmpty() ? QJsonValue() : QJsonValue(text));
                if (!text.isEmpty())
                    cells.push_back({s, lxw_row_t(r), lxw_col_t(c), text.toStdString()});
            }
            rows.append(row);
        }
        // Each sheet goes to the script as a pair of its name and its rows.
        json.append(QJsonArray{QString::fromUtf8(sheets[s].name), rows});
    }
    const QString cellsJson = dir.filePath(QStringLiteral("cells.json"));
    {
        QFile file(cellsJson);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    // The layout is measured against a PDF writer that writes only into memory, at the same
    // resolution as the baseline, so its font metrics match without creating a file.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter measuring(&sink);
    measuring.setResolution(72);
    const std::vector<std::vector<Draw>> texts = reportTexts(snapshot, measuring);

    NoProgress progress;
    const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));
    const QString bareXlsx = dir.filePath(QStringLiteral("bare.xlsx"));
    const QString pyXlsx = dir.filePath(QStringLiteral("openpyxl.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));

    const Timing workbook =
        measure(runs, [&] { return exportWorkbook(snapshot, xlsx, progress).succeeded; });
    const Timing bareWorkbook =
        measure(runs, [&] { return bareLibxlsxwriter(cells, QFile::encodeName(bareXlsx)); });
    // The openpyxl script reports its own CPU and wall seconds on standard output, separated by a
    // space; it runs once, and its peak stays 0.
    Timing python;
    {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(ZUV_OPENPYXL_WORKBOOK), cellsJson, pyXlsx});
        // A script that cannot finish or exits with an error ends the bench, with its error output
        // printed.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "openpyxl: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> times = process.readAllStandardOutput().trimmed().split(' ');
        python.cpu = times.value(0).toDouble();
        python.wall = times.value(1).toDouble();
    }
    const Timing report_ =
        measure(runs, [&] { return exportReport(snapshot, pdf, progress).succeeded; });
    const Timing bareReport = measure(runs, [&] { return bareQPdfWriter(texts, barePdf); });

    report("workbook (this program)", workbook, sizeOf(xlsx));
    report("workbook (libxlsxwriter)", bareWorkbook, sizeOf(bareXlsx));
    report("workbook (openpyxl)", python, sizeOf(pyXlsx));
    report("report (this program)", report_, sizeOf(pdf));
    report("report (QPdfWriter)", bareReport, sizeOf(barePdf));

    // All the ratios use CPU time; a workbook taking 1.2 s against 1.0 s for bare libxlsxwriter
    // gives 1.2, within the 1.3 limit, and openpyxl would then have to take at least 6 s to reach
    // the factor of 5.
    const double toBareXlsx = workbook.cpu / bareWorkbook.cpu;
    const double vsPython = python.cpu / workbook.cpu;
    const double toBarePdf = report_.cpu / bareReport.cpu;
    std::printf("workbook: %.2f x bare libxlsxwriter (wall %.2f x), %.1f x faster than openpyxl "
                "(wall %.1f x)\n",
                toBareXlsx, workbook.wall / bareWorkbook.wall, vsPython,
                python.wall / workbook.wall);
    std::printf("report:   %.2f x bare QPdfWriter (wall %.2f x), %zu pages\n", toBarePdf,
                report_.wall / bareReport.wall, texts.size());

    // The baseline drew what the report drew: the same words at the same places.
    const int last = int(texts.size());
    // The first three pages and the last one are compared, covering the header, the first tables
    // and the end of the measurement archive.
    const bool same = pdftotextPages(pdf, 1, 3) == pdftotextPages(barePdf, 1, 3) &&
                      pdftotextPages(pdf, last, last) == pdftotextPages(barePdf, last, last);
    std::printf("the baseline's texts and positions %s the report's\n",
                same ? "match" : "DIFFER FROM");

    // A difference fails the run even with --quick, since it does not depend on the size of the
    // input.
    if (!same)
        return 1;
    if (quick) {
        std::printf("the limits are judged on full tables only\n");
        return 0;
    }
    // The ratio limits and the 150 MB peak limits apply only to full tables; the bare baselines'
    // peaks are printed but not judged.
    const bool ok = toBareXlsx <= 1.3 && vsPython >= 5 && toBarePdf <= 1.5 &&
                    workbook.peakAboveMb <= 150 && report_.peakAboveMb <= 150;
    std::printf("%s\n", ok ? "within limits" : "LIMITS EXCEEDED");
    return ok ? 0 : 1;
}
