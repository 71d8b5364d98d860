#include "reports/xlsx_export.h"

#include "decode/date_texts.h"
#include "decode/string_grid.h"
#include "decode/table_layouts.h"
#include "reports/replacing_file.h"
#include "reports/workbook_parts.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

const QString WorkbookFailedText = QStringLiteral("Произошла ошибка при экспорте в Excel: %1");

namespace {

using Workbook = std::unique_ptr<lxw_workbook, decltype(&lxw_workbook_free)>;

QString lxwReason(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// The text as a worksheet can hold it. XML has no place for the control characters other than
// tab and the line breaks, nor for U+FFFE and U+FFFF: libxlsxwriter writes them as they are
// (a NUL even ends the text there) and the sheet can no longer be read. Each becomes U+FFFD.
QByteArray cellText(QString text) {
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            c = QChar::ReplacementCharacter;
    }
    return text.toUtf8();
}

// Writes every non-empty text of the grid as a text cell; table row r goes to sheet row
// r + firstRow, both counted from 0 as libxlsxwriter counts them.
lxw_error writeGrid(lxw_worksheet *sheet, const GridTexts &grid, lxw_row_t firstRow) {
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            const QByteArray text = cellText(grid.text(c, r));
            if (text.isEmpty())
                continue;
            const lxw_error error = worksheet_write_string(sheet, firstRow + lxw_row_t(r),
                                                           lxw_col_t(c), text.constData(), nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
    }
    return LXW_NO_ERROR;
}

// Sheet rows 1 to 5: OsnPribor; row 6: the separator; from row 7: OsnData.
lxw_error WriteOsnDataToExcel(lxw_worksheet *sheet, const GridTexts &osnPribor,
                              const GridTexts &osnData) {
    constexpr lxw_row_t separatorRow = DeviceTableRows;
    lxw_error error = writeGrid(sheet, osnPribor, 0);
    if (error == LXW_NO_ERROR)
        error =
            worksheet_write_string(sheet, separatorRow, 0, "--- Данные по каналам ---", nullptr);
    if (error == LXW_NO_ERROR)
        error = writeGrid(sheet, osnData, separatorRow + 1);
    return error;
}

// The formats of a history table's sheet, made once per workbook.
struct TableFormats {
    lxw_format *heading = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
};

std::optional<TableFormats> tableFormats(lxw_workbook *workbook) {
    TableFormats formats{workbook_add_format(workbook), workbook_add_format(workbook),
                         workbook_add_format(workbook)};
    if (!formats.heading || !formats.date || !formats.dateTime)
        return std::nullopt;
    format_set_bold(formats.heading);
    format_set_num_format(formats.date, "dd.mm.yyyy");
    format_set_num_format(formats.dateTime, "dd.mm.yyyy hh:mm:ss");
    return formats;
}

// The number a cell's text reads as: digits with a point or a comma (the locale's decimal
// separator; the history's tables use no group separator).
std::optional<double> numberIn(QString text) {
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || text.trimmed() != text)
        return std::nullopt;
    return value;
}

lxw_datetime workbookDateTime(const QDate &date, const QTime &time) {
    return {date.year(), date.month(),  date.day(),
            time.hour(), time.minute(), double(time.second())};
}

// One data cell of a history table: a number or a date when its column holds them and its text
// reads as one, else its text.
lxw_error writeTableCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, CellKind kind,
                         const QString &text, const TableFormats &formats) {
    switch (kind) {
    case CellKind::Number:
        if (const std::optional<double> value = numberIn(text))
            return worksheet_write_number(sheet, row, column, *value, nullptr);
        break;
    case CellKind::Date:
        if (const QDate date = QDate::fromString(text, DayFormat); date.isValid()) {
            lxw_datetime value = workbookDateTime(date, QTime(0, 0));
            return worksheet_write_datetime(sheet, row, column, &value, formats.date);
        }
        break;
    case CellKind::DateTime:
        if (const QDateTime moment = QDateTime::fromString(text, DateTimeFormat);
            moment.isValid()) {
            lxw_datetime value = workbookDateTime(moment.date(), moment.time());
            return worksheet_write_datetime(sheet, row, column, &value, formats.dateTime);
        }
        break;
    case CellKind::Text:
        break;
    }
    const QByteArray bytes = cellText(text);
    return bytes.isEmpty() ? LXW_NO_ERROR
                           : worksheet_write_string(sheet, row, column, bytes.constData(), nullptr);
}

// Each column of a history table as wide as its widest text (notes and heading aside, which may
// run on over the next columns), within bounds that keep a sheet readable.
lxw_error setColumnWidths(lxw_worksheet *sheet, const GridTexts &grid) {
    constexpr qsizetype narrowest = 6;
    constexpr qsizetype widest = 60;
    for (int c = 0; c < grid.columns(); ++c) {
        qsizetype characters = narrowest;
        for (int r = 0; r < grid.rows(); ++r)
            characters = std::max(characters, grid.text(c, r).size() + 2);
        const lxw_error error = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                                     double(std::min(characters, widest)), nullptr);
        if (error != LXW_NO_ERROR)
            return error;
    }
    return LXW_NO_ERROR;
}

// A table of the history's own: the export's heading in row 1 and the table from row 3 (from
// row 1 without a heading), its data rows' numbers and dates as such; then an empty row and its
// notes in column A, a line each.
lxw_error writeTable(lxw_worksheet *sheet, const ReportTable &table, const QString &heading,
                     const TableFormats &formats) {
    lxw_error error = setColumnWidths(sheet, table.grid);
    lxw_row_t row = 0;
    if (!heading.isEmpty()) {
        if (error == LXW_NO_ERROR)
            error =
                worksheet_write_string(sheet, 0, 0, cellText(heading).constData(), formats.heading);
        row = 2;
    }
    for (int r = 0; r < table.grid.rows() && error == LXW_NO_ERROR; ++r, ++row) {
        for (int c = 0; c < table.grid.columns() && error == LXW_NO_ERROR; ++c) {
            const CellKind kind =
                r >= StringGrid::FirstDataRow && std::size_t(c) < table.kinds.size()
                    ? table.kinds[std::size_t(c)]
                    : CellKind::Text;
            error = writeTableCell(sheet, row, lxw_col_t(c), kind, table.grid.text(c, r), formats);
        }
    }
    ++row;
    for (const QString &note : table.notes) {
        if (error != LXW_NO_ERROR)
            break;
        const QByteArray text = cellText(note);
        if (!text.isEmpty())
            error = worksheet_write_string(sheet, row, 0, text.constData(), nullptr);
        ++row;
    }
    return error;
}

bool hasText(const GridTexts &grid) {
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            if (!grid.text(c, r).isEmpty())
                return true;
    return false;
}

bool hasText(const ReportTable &table, const QString &heading) {
    return !heading.isEmpty() || hasText(table.grid) ||
           std::ranges::any_of(table.notes, [](const QString &note) { return !note.isEmpty(); });
}

// A sheet name a workbook accepts, made from a table's title: at most 31 characters, none of
// []:*?/\, no apostrophe at either end, and none of the names already taken (letter case
// aside), which a number in brackets at its end tells apart.
QString sheetName(const QString &title, const QStringList &taken) {
    constexpr qsizetype longest = 31;
    QString name = title;
    for (QChar &c : name) {
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = u' ';
    }
    const auto trimmed = [](QString text) {
        while (text.startsWith(u'\'') || text.startsWith(u' '))
            text.remove(0, 1);
        while (text.endsWith(u'\'') || text.endsWith(u' '))
            text.chop(1);
        return text;
    };
    const auto cut = [&trimmed](QString text, qsizetype length) {
        text = trimmed(std::move(text));
        if (text.size() > length) {
            if (text[length - 1].isHighSurrogate())
                --length;
            text.truncate(length);
        }
        return trimmed(std::move(text));
    };
    name = cut(name, longest);
    if (name.isEmpty())
        name = QStringLiteral("Таблица");
    const QString base = name;
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) {
        const QString number = QStringLiteral(" (%1)").arg(n);
        name = cut(base, longest - number.size()) + number;
    }
    return name;
}

// In constant-memory mode libxlsxwriter 1.1 gives every worksheet a temporary file, and closes
// it only while closing the workbook and only for a worksheet that holds a cell: a worksheet
// without one, or a workbook freed after a failure, would lose a file descriptor for good with
// every export. Such files are closed here; the library then leaves them alone.
void closeTemporaryFile(lxw_worksheet *sheet) {
    if (sheet && sheet->optimize_tmpfile) {
        std::fclose(sheet->optimize_tmpfile);
        sheet->optimize_tmpfile = nullptr;
    }
}

// In constant-memory mode the rows of each worksheet go to its temporary file as they are
// written, and libxlsxwriter does not look at whether they got there: a full disk or a file
// size limit would leave rows out of the sheet. The file's error flag tells.
bool rowsWritten(lxw_worksheet *sheet, const QString &name, QString *reason) {
    FILE *rows = sheet->optimize_tmpfile;
    if (!rows)
        return true;
    errno = 0;
    if (std::fflush(rows) == 0 && !std::ferror(rows))
        return true;
    *reason = QStringLiteral("строки листа «%1» не записаны во временный файл: %2")
                  .arg(name, errno != 0 ? qt_error_string(errno) : QStringLiteral("ошибка записи"));
    return false;
}

// The workbook in a private temporary folder, then moved under the target name.
bool writeWorkbook(const ReportSnapshot &snapshot, const QString &target, ExportProgress &progress,
                   QString *reason) {
    const QTemporaryDir staging;
    if (!staging.isValid()) {
        *reason =
            QStringLiteral("Не удалось создать временную папку: %1").arg(staging.errorString());
        return false;
    }
    const QString stagedPath = staging.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray stagedName = QFile::encodeName(stagedPath);
    // Rows are written in order, so each sheet can go to disk row by row instead of being held
    // in memory whole: a full archive stays within a few megabytes.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    Workbook workbook(workbook_new_opt(stagedName.constData(), &options), &lxw_workbook_free);
    if (!workbook) {
        *reason = lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    const auto failed = [reason](lxw_error error) {
        if (error == LXW_NO_ERROR)
            return false;
        *reason = lxwReason(error);
        return true;
    };
    if (!snapshot.heading.isEmpty()) {
        QByteArray title = cellText(snapshot.heading);
        lxw_doc_properties properties{};
        properties.title = title.data();
        if (failed(workbook_set_properties(workbook.get(), &properties)))
            return false;
    }
    QStringList names = {QStringLiteral("Основные данные"), QStringLiteral("Архив событий"),
                         QStringLiteral("Архив измерений")};
    for (const ReportTable &table : snapshot.extraTables)
        names.append(sheetName(table.title, names));
    // A history over a long range can hold more records than a sheet has rows.
    std::vector<qint64> rows = {DeviceTableRows + 1 + snapshot.OsnData.rows(),
                                snapshot.AlarmTable.rows(), snapshot.ArhivData.rows()};
    for (const ReportTable &table : snapshot.extraTables)
        rows.push_back((snapshot.heading.isEmpty() ? 0 : 2) + table.grid.rows() + 1 +
                       table.notes.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] > LXW_ROW_MAX) {
            *reason = QStringLiteral("на лист «%1» приходится строк: %2, а лист книги Excel "
                                     "вмещает не больше %3")
                          .arg(names[qsizetype(i)])
                          .arg(rows[i])
                          .arg(LXW_ROW_MAX);
            return false;
        }
    }
    std::vector<lxw_worksheet *> sheets(std::size_t(names.size()), nullptr);
    // Gone before the workbook is freed on a failure.
    auto closeTemporaryFiles = qScopeGuard([&sheets] {
        for (lxw_worksheet *sheet : sheets)
            closeTemporaryFile(sheet);
    });
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        sheets[i] =
            workbook_add_worksheet(workbook.get(), names[qsizetype(i)].toUtf8().constData());
        if (!sheets[i] && failed(LXW_ERROR_MEMORY_MALLOC_FAILED))
            return false;
    }
    if (failed(WriteOsnDataToExcel(sheets[0], snapshot.OsnPribor, snapshot.OsnData)))
        return false;
    progress.setProgressPosition(33);
    if (failed(writeGrid(sheets[1], snapshot.AlarmTable, 0)))
        return false;
    progress.setProgressPosition(66);
    if (failed(writeGrid(sheets[2], snapshot.ArhivData, 0)))
        return false;
    const std::optional<TableFormats> formats = tableFormats(workbook.get());
    if (!formats && failed(LXW_ERROR_MEMORY_MALLOC_FAILED))
        return false;
    for (std::size_t i = 0; i < snapshot.extraTables.size(); ++i) {
        if (failed(writeTable(sheets[3 + i], snapshot.extraTables[i], snapshot.heading, *formats)))
            return false;
    }
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!rowsWritten(sheets[i], names[qsizetype(i)], reason))
            return false;
    }
    progress.setProgressPosition(90);
    closeTemporaryFiles.dismiss();
    if (!hasText(snapshot.AlarmTable))
        closeTemporaryFile(sheets[1]);
    if (!hasText(snapshot.ArhivData))
        closeTemporaryFile(sheets[2]);
    for (std::size_t i = 0; i < snapshot.extraTables.size(); ++i) {
        if (!hasText(snapshot.extraTables[i], snapshot.heading))
            closeTemporaryFile(sheets[3 + i]);
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    if (closed == LXW_ERROR_ZIP_FILE_OPERATION && errno != 0) {
        // The system's reason, which the library's text leaves out.
        *reason = QStringLiteral("не удалось записать файл книги: ") + qt_error_string(errno);
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        *reason = lxwReason(closed);
        return false;
    }
    if (!workbookPartsWhole(stagedPath, reason))
        return false;
    QFile staged(stagedPath);
    if (!staged.open(QIODevice::ReadOnly)) {
        *reason = staged.errorString();
        return false;
    }
    return replaceFileWith(target, staged, reason);
}

} // namespace

ExportOutcome exportWorkbook(const ReportSnapshot &snapshot, const QString &target,
                             ExportProgress &progress) {
    progress.setTitle(QStringLiteral("Идет экспорт в Excel..."));
    progress.setCaption({});
    progress.setCount({});
    progress.setProgressPosition(0);
    QString reason;
    if (!writeWorkbook(snapshot, target, progress, &reason)) {
        progress.appendConsoleLine(QStringLiteral("Ошибка при экспорте в Excel (OLE): ") + reason);
        return {false, WorkbookFailedText.arg(reason)};
    }
    progress.appendConsoleLine(QStringLiteral("Данные успешно экспортированы в Excel файл: ") +
                               target);
    progress.setProgressPosition(100);
    progress.setTitle(QStringLiteral("Экспорт завершен!"));
    progress.setButtonText(QStringLiteral("Закрытие..."));
    return {true, {}};
}
