#pragma once

#include "decode/string_grid.h"

#include <QList>
#include <QStringList>

// The rows of a table below its header row.
inline QList<QStringList> dataRows(const StringGrid &grid) {
    QList<QStringList> rows;
    for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
        rows << grid.row(r);
    return rows;
}
