#pragma once

#include <QList>
#include <QTableView>

class GridCellDelegate;
class HistoryRecordsModel;

// A table of stored records in the history window, drawn like the main window's table of the
// same archive (its cell painter, font and column widths) under a header row of its own. All
// rows are one height, so that a table of a million records scrolls without measuring them.
QTableView *recordsTableView(HistoryRecordsModel *model, GridCellDelegate *delegate, int fontPixels,
                             const QList<int> &columnWidths, QWidget *parent = nullptr);
