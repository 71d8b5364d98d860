#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

#include <memory>

class StringGrid;

// Draws the fixed cells of a string grid (its first columns and rows) in the header colour;
// the other cells as usual.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(int fixedColumns, int fixedRows, QObject *parent = nullptr);

    bool isFixed(const QModelIndex &index) const {
        return index.column() < m_fixedColumns || index.row() < m_fixedRows;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_fixedColumns;
    int m_fixedRows;
};

// A string grid on the screen. Row 0 of the grid is a row like the others (the view shows no
// headers of its own); the text cannot be edited and one cell is selected at a time. Fixed
// columns stay in place while the others scroll sideways.
class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(StringGrid &grid, int fixedColumns, int fixedRows, QWidget *parent = nullptr);
    ~GridView() override;

    StringGrid &grid() const { return m_grid; }
    void setColumnWidths(const QList<int> &widths);
    void setRowHeights(int height);
    // Replaces the cell painter; it must treat the fixed cells as GridCellDelegate does.
    void setCellDelegate(GridCellDelegate *delegate);

    // A cell to the right of the fixed columns is scrolled into view beside them, not under
    // them; the fixed cells are always in view.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void placeFrozenColumns();
    int frozenWidth() const;

    StringGrid &m_grid;
    int m_fixedColumns;
    std::unique_ptr<GridCellDelegate> m_delegate;
    QTableView *m_frozen = nullptr; // child of this view: the fixed columns drawn over the left
};

// A grid view as the program's tables show one: named (for tests and screenshots), in the
// program's font of this pixel size, with these column widths and the tables' row height.
GridView *tableGridView(QWidget *parent, const char *name, StringGrid &cells, int fixedColumns,
                        int fixedRows, int fontPixels, const QList<int> &widths);
