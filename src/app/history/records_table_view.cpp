/*
 * Builds a read-only table over a records model, with one cell selectable at a time, rows of one
 * fixed height and the given column widths.
 */
#include "app/history/records_table_view.h"

#include "app/history/history_records_model.h"
#include "app/widgets/grid_view.h"
#include "app/widgets/ui_font.h"

#include <QHeaderView>

namespace {

constexpr int RowHeight = 24;

} // namespace

QTableView *recordsTableView(HistoryRecordsModel *model, GridCellDelegate *delegate, int fontPixels,
                             const QList<int> &columnWidths, QWidget *parent) {
    auto *view = new QTableView(parent);
    view->setModel(model);
    // The view becomes the delegate's parent, so the delegate is deleted with the view.
    delegate->setParent(view);
    view->setItemDelegate(delegate);
    view->setFont(uiFont(fontPixels));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false); // Tab leaves the table, the arrows move within it
    view->verticalHeader()->hide();
    // Fixed mode with a default size lets the header skip asking each row for its height.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(RowHeight);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Columns beyond the list keep the header's default width.
    for (int c = 0; c < columnWidths.size(); ++c)
        view->setColumnWidth(c, columnWidths[c]);
    return view;
}
