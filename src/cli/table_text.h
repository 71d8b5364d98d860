#pragma once

#include "decode/string_grid.h"

#include <QString>

// A table for programs: a line "[Name]", then every row including row 0, cells joined by TAB.
QString tableAsTsv(const StringGrid &grid);
// One row of such a table, with its line end: what a long table streamed row by row appends.
QString tsvRow(const QStringList &cells);
// A table for people: a line "[Name]", then every row with its columns padded to a common
// width, two spaces apart. Widths count characters, so Cyrillic cells line up as Latin ones.
QString tableAligned(const StringGrid &grid);
