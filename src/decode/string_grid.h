#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// One cell's address in a string grid.
struct GridCell {
    int column;
    int row;
};

// A rectangle of text cells addressed as (column, row), both counted from 0; row 0 holds the
// header texts. The four data tables of the program are string grids, and they are the only
// store of what was read from the analyser: decoders write to them, exports and views read them.
class StringGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    StringGrid(QString name, int columns, int rows, QObject *parent = nullptr);

    static constexpr int HeaderRow = 0;
    static constexpr int FirstDataRow = 1;

    const QString &name() const { return m_name; }
    int columns() const { return m_columns; }
    int rows() const { return int(m_cells.size()); }

    // Out-of-range addresses read as an empty text and are ignored on writing.
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    QString cell(GridCell at) const { return cell(at.column, at.row); }
    void setCell(GridCell at, const QString &text) { setCell(at.column, at.row, text); }
    QStringList row(int row) const;

    // Appends rows at the bottom in one model insertion; each list is cut or padded to the
    // grid's column count. Returns the index of the first new row.
    int appendRows(const std::vector<QStringList> &newRows);
    int appendRow(const QStringList &cells = {});

    // Removes every row below row 0; no text of a removed row survives.
    void cutToHeader();
    // Empties every cell from (firstColumn, firstRow) to the bottom-right corner.
    void clearCells(int firstColumn, int firstRow);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString m_name;
    int m_columns;
    std::vector<QStringList> m_cells;
};
