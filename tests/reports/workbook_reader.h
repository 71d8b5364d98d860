#pragma once

#include "decode/data_tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// Reads workbooks with openpyxl (read_workbook.py under Debian's Python).

// One cell as openpyxl reads it: "sheet!row,column type style value".
inline QString cellLine(const QString &sheet, int row, int column, const QString &type, bool styled,
                        const QString &value) {
    return QStringLiteral("%1!%2,%3 %4 %5 [%6]")
        .arg(sheet)
        .arg(row)
        .arg(column)
        .arg(type, styled ? QStringLiteral("styled") : QStringLiteral("plain"), value);
}

struct Workbook {
    QStringList sheets;
    QStringList cells;
    QStringList widths;
    QStringList formats;      // "sheet!row,column format" of cells with a number format
    QStringList columnWidths; // "sheet!column width", e.g. "Тревоги!A 12"
    QString title;            // empty when none is set
};

inline Workbook readWorkbook(const QString &path) {
    QProcess python;
    python.start(QStringLiteral(ZUV_PYTHON), {QStringLiteral(ZUV_READ_WORKBOOK), path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    Workbook book;
    for (const QJsonValue &name : json[QStringLiteral("sheets")].toArray())
        book.sheets << name.toString();
    for (const QJsonValue &entry : json[QStringLiteral("cells")].toArray()) {
        const QJsonArray cell = entry.toArray();
        // A value openpyxl did not read as text shows as its JSON form.
        const QString value =
            cell[5].isString()
                ? cell[5].toString()
                : QString::fromUtf8(
                      QJsonDocument(QJsonArray{cell[5]}).toJson(QJsonDocument::Compact));
        book.cells << cellLine(cell[0].toString(), cell[1].toInt(), cell[2].toInt(),
                               cell[3].toString(), cell[4].toBool(), value);
    }
    for (const QJsonValue &width : json[QStringLiteral("widths")].toArray())
        book.widths << width.toString();
    for (const QJsonValue &format : json[QStringLiteral("formats")].toArray())
        book.formats << format.toString();
    for (const QJsonValue &width : json[QStringLiteral("columnWidths")].toArray())
        book.columnWidths << width.toString();
    book.title = json[QStringLiteral("title")].toString();
    return book;
}

// What the workbook must hold: every non-empty text of the tables as a plain text cell.
inline QStringList expectedCells(const DataTables &tables) {
    QStringList cells;
    const auto add = [&cells](const QString &sheet, const StringGrid &grid, int firstRow) {
        for (int r = 0; r < grid.rows(); ++r)
            for (int c = 0; c < grid.columns(); ++c)
                if (!grid.cell(c, r).isEmpty())
                    cells << cellLine(sheet, r + firstRow, c + 1, QStringLiteral("s"), false,
                                      grid.cell(c, r));
    };
    add(QStringLiteral("Основные данные"), tables.OsnPribor, 1);
    cells << cellLine(QStringLiteral("Основные данные"), 6, 1, QStringLiteral("s"), false,
                      QStringLiteral("--- Данные по каналам ---"));
    add(QStringLiteral("Основные данные"), tables.OsnData, 7);
    add(QStringLiteral("Архив событий"), tables.AlarmTable, 1);
    add(QStringLiteral("Архив измерений"), tables.ArhivData, 1);
    return cells;
}
