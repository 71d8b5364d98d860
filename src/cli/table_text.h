#pragma once

#include "decode/string_grid.h"

#include <QString>

// A table for programs: a line "[Name]", then every row including row 0, cells joined by TAB.
QString tableAsTsv(const StringGrid &grid);
// A table for people: a line "[Name]", then every row with its columns padded to a common
// width, two spaces apart. Widths count characters, so Cyrillic cells line up as Latin ones.
QString tableAligned(const StringGrid &grid);
