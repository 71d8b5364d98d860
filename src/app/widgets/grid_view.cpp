/*
 * Shows a StringGrid in a table view with no headers and a cell delegate that colours the fixed
 * cells. With fixed columns, a second table view on the same model and selection model lies over
 * the left of the viewport and shows only those columns. The two views' vertical scroll bars drive
 * each other. placeFrozenColumns resizes the overlay after a resize, a geometry update, column
 * insertion or new column widths. scrollTo and moveCursor correct the horizontal scroll so that no
 * scrolling cell ends up under the overlay. The view owns the delegate, and both views paint with
 * it.
 */
#include "app/widgets/grid_view.h"

#include "app/widgets/ui_font.h"
#include "decode/string_grid.h"

#include <QHeaderView>
#include <QScrollBar>

GridCellDelegate::GridCellDelegate(int fixedColumns, int fixedRows, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_fixedColumns(fixedColumns)
    , m_fixedRows(fixedRows) {}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                       const QModelIndex &index) const {
    // Fixed cells take the button colours and lose the selected state, so they never show the
    // selection highlight.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!isFixed(index))
        return;
    option->backgroundBrush = option->palette.button();
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::ButtonText));
    option->state &= ~QStyle::State_Selected;
}

namespace {

void setUpTable(QTableView &view) {
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One cell at a time is selected, and with SelectItems a click selects that cell rather than
    // its whole row.
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setWordWrap(false);
    view.setShowGrid(true);
    // Tab goes on to the next control; the arrow keys move within the table.
    view.setTabKeyNavigation(false);
}

} // namespace

GridView::GridView(StringGrid &grid, int fixedColumns, int fixedRows, QWidget *parent)
    : QTableView(parent)
    , m_grid(grid)
    , m_fixedColumns(fixedColumns) {
    setModel(&grid);
    setUpTable(*this);
    // Without fixed columns there is no overlay, and m_frozen stays null for every later check.
    if (fixedColumns > 0) {
        m_frozen = new QTableView(this);
        m_frozen->setModel(&grid);
        setUpTable(*m_frozen);
        // With a shared selection model, a cell selected in either view is selected in both.
        m_frozen->setSelectionModel(selectionModel());
        // NoFocus keeps the keyboard in the main view, whose moveCursor applies the scroll
        // correction.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Per-pixel scrolling makes the scroll bar value a pixel offset, which the corrections in
        // scrollTo and moveCursor add to and subtract from.
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The overlay is stacked above the viewport so that it is drawn over the scrolled columns.
        viewport()->stackUnder(m_frozen);
        // The two-way link does not loop, because QAbstractSlider emits valueChanged only when the
        // value actually changes.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        // A column inserted later must also be hidden in the overlay if it is not a fixed column.
        connect(&grid, &QAbstractItemModel::columnsInserted, this, &GridView::placeFrozenColumns);
        m_frozen->show();
    }
    setCellDelegate(new GridCellDelegate(fixedColumns, fixedRows));
}

GridView::~GridView() {
    // The views hold the delegate by a plain pointer: detach before it goes.
    setItemDelegate(nullptr);
    if (m_frozen)
        m_frozen->setItemDelegate(nullptr);
}

void GridView::setCellDelegate(GridCellDelegate *delegate) {
    setItemDelegate(delegate);
    if (m_frozen)
        m_frozen->setItemDelegate(delegate);
    // The views switch to the new delegate before reset() deletes the old one, so neither view is
    // left pointing at a deleted delegate.
    m_delegate.reset(delegate);
}

// Columns beyond the list keep their current width. Both views get the same widths, so the
// overlay's columns line up with the cells beneath it.
void GridView::setColumnWidths(const QList<int> &widths) {
    for (int c = 0; c < widths.size(); ++c) {
        setColumnWidth(c, widths[c]);
        if (m_frozen)
            m_frozen->setColumnWidth(c, widths[c]);
    }
    placeFrozenColumns();
}

void GridView::setRowHeights(int height) {
    for (QTableView *view : {static_cast<QTableView *>(this), m_frozen}) {
        if (!view)
            continue;
        // Lowering the minimum section size lets row heights below the style's default minimum
        // take effect.
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(height);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }
}

void GridView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    placeFrozenColumns();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    placeFrozenColumns();
}

// Sums the main view's widths of the fixed columns. Widths of 80 and 60 give 140.
int GridView::frozenWidth() const {
    int width = 0;
    for (int c = 0; c < m_fixedColumns; ++c)
        width += columnWidth(c);
    return width;
}

void GridView::placeFrozenColumns() {
    if (!m_frozen)
        return;
    // Every column from m_fixedColumns on is hidden in the overlay, leaving only the fixed ones.
    for (int c = 0; c < m_grid.columns(); ++c)
        m_frozen->setColumnHidden(c, c >= m_fixedColumns);
    // One more pixel shows the grid line to the right of the last fixed column.
    m_frozen->setGeometry(viewport()->x(), viewport()->y(), frozenWidth() + 1,
                          viewport()->height());
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!m_frozen || index.column() >= m_fixedColumns) {
        QTableView::scrollTo(index, hint);
        // hidden is how much of the column lies under the overlay. With an overlay 140 wide and
        // the column starting at 100, hidden is 40, and the scroll moves back 40 pixels so the
        // column starts at 140.
        const int hidden = frozenWidth() - columnViewportPosition(index.column());
        if (m_frozen && hidden > 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
        return;
    }
    // Fixed cells: only the rows scroll.
    const int column = columnViewportPosition(m_fixedColumns);
    QTableView::scrollTo(index, hint);
    if (columnViewportPosition(m_fixedColumns) != column)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        columnViewportPosition(m_fixedColumns) - column);
}

// Keyboard moves get the same correction as scrollTo, so the cursor never lands on a cell hidden
// under the fixed columns.
QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (m_frozen && next.isValid() && next.column() >= m_fixedColumns) {
        const int hidden = frozenWidth() - columnViewportPosition(next.column());
        if (hidden > 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
    }
    return next;
}

GridView *tableGridView(QWidget *parent, const char *name, StringGrid &cells, int fixedColumns,
                        int fixedRows, int fontPixels, const QList<int> &widths) {
    auto *view = new GridView(cells, fixedColumns, fixedRows, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setFont(uiFont(fontPixels));
    view->setColumnWidths(widths);
    // Every program table gets 24-pixel rows.
    view->setRowHeights(24);
    return view;
}
