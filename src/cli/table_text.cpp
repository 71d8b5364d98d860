#include "cli/table_text.h"

#include "commands/display_text.h"

#include <algorithm>
#include <vector>

namespace {

// Characters as a reader counts them: a surrogate pair is one character.
qsizetype characterCount(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            ++count;
    }
    return count;
}

// A cell of a table for programs: no TAB or line break of its own, nothing acting on a
// terminal, and a backslash doubled so that every escape reads back one way.
QString tsvCell(QString cell) {
    cell.replace(u'\\', QStringLiteral("\\\\"));
    cell.replace(u'\t', QStringLiteral("\\t"));
    cell.replace(u'\n', QStringLiteral("\\n"));
    cell.replace(u'\r', QStringLiteral("\\r"));
    return displaySafe(cell);
}

} // namespace

QString titleLine(const StringGrid &grid) {
    return u'[' + grid.name() + QStringLiteral("]\n");
}

QString tableAsTsv(const StringGrid &grid) {
    QString text = titleLine(grid);
    for (int r = 0; r < grid.rows(); ++r)
        text += tsvRow(grid.row(r));
    return text;
}

QString tsvRow(const QStringList &cells) {
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString &cell : cells)
        escaped.append(tsvCell(cell));
    return escaped.join(u'\t') + u'\n';
}

QString tableAligned(const StringGrid &grid) {
    std::vector<qsizetype> widths;
    for (int r = 0; r < grid.rows(); ++r)
        widenColumns(widths, grid.row(r));
    QString text = titleLine(grid);
    for (int r = 0; r < grid.rows(); ++r)
        text += alignedRow(grid.row(r), widths);
    return text;
}

void widenColumns(std::vector<qsizetype> &widths, const QStringList &cells) {
    if (widths.size() < std::size_t(cells.size()))
        widths.resize(std::size_t(cells.size()), 0);
    for (qsizetype c = 0; c < cells.size(); ++c)
        widths[std::size_t(c)] =
            std::max(widths[std::size_t(c)], characterCount(displaySafe(cells[c])));
}

QString alignedRow(const QStringList &cells, const std::vector<qsizetype> &widths) {
    QString line;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const QString cell = displaySafe(cells.value(qsizetype(c)));
        if (c > 0)
            line += QStringLiteral("  ");
        line += cell;
        line += QString(widths[c] - characterCount(cell), u' ');
    }
    // Padding after the last non-empty cell only widens the line.
    while (line.endsWith(u' '))
        line.chop(1);
    return line + u'\n';
}

QString wrappedText(const QString &text, qsizetype columns) {
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && characterCount(line) + 1 + characterCount(word) > columns) {
                lines << line;
                line.clear();
            }
            line += line.isEmpty() ? word : u' ' + word;
        }
        lines << line;
    }
    return lines.join(u'\n');
}
