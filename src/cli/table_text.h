#pragma once

#include "decode/string_grid.h"

#include <QString>
#include <QStringList>

#include <vector>

// The line "[Name]" that opens a table, in both forms.
QString titleLine(const StringGrid &grid);
// A table for programs: a line "[Name]", then every row including row 0, cells joined by TAB.
// In a cell a backslash is written "\\", a TAB "\t", a line feed "\n", a carriage return "\r",
// and any other character that would act on a terminal as displaySafe writes it ("\x1B"), so
// that a row stays one line of as many cells as the table has columns.
QString tableAsTsv(const StringGrid &grid);
// One row of such a table, with its line end: what a long table streamed row by row appends.
QString tsvRow(const QStringList &cells);
// A table for people: a line "[Name]", then every row with its columns padded to a common
// width, two spaces apart, each cell as displaySafe shows it. Widths count characters, so
// Cyrillic cells line up as Latin ones.
QString tableAligned(const StringGrid &grid);
// The same for a table too long to hold as a grid, in two passes over its rows: the column
// widths grown to fit each row, then each row laid out in those widths, with its line end.
void widenColumns(std::vector<qsizetype> &widths, const QStringList &cells);
QString alignedRow(const QStringList &cells, const std::vector<qsizetype> &widths);
// Text for a terminal: each line broken at spaces into lines of at most columns characters (a
// word longer than that stands on a line of its own).
QString wrappedText(const QString &text, qsizetype columns);
