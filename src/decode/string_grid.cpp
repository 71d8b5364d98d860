/*
 * Keeps a flat Qt table model of text cells as a vector of rows, each row a list exactly as wide
 * as the grid. Single-cell writes and bulk clears report through dataChanged. Appending and
 * cutting rows go through the model's insert and remove notifications, so attached views stay in
 * step. Reads and writes outside the grid are ignored, and any valid parent has no rows or
 * columns.
 */
#include "decode/string_grid.h"

StringGrid::StringGrid(QString name, int columns, int rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_name(std::move(name))
    , m_columns(columns)
    , m_cells(std::size_t(rows), QStringList(columns)) {}

QString StringGrid::cell(int column, int row) const {
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return {};
    return m_cells[std::size_t(row)][column];
}

void StringGrid::setCell(int column, int row, const QString &text) {
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return;
    m_cells[std::size_t(row)][column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

QStringList StringGrid::row(int row) const {
    if (row < 0 || row >= rows())
        return {};
    return m_cells[std::size_t(row)];
}

int StringGrid::appendRows(const std::vector<QStringList> &newRows) {
    const int first = rows();
    if (newRows.empty())
        return first;
    // The new range is announced before the rows are pushed and closed after: three new rows below
    // five existing ones are announced as rows 5 to 7.
    beginInsertRows({}, first, first + int(newRows.size()) - 1);
    m_cells.reserve(m_cells.size() + newRows.size());
    for (const QStringList &cells : newRows) {
        // A longer list is cut and a shorter one padded, so every stored row keeps exactly
        // m_columns cells.
        QStringList row = cells.mid(0, m_columns);
        while (row.size() < m_columns)
            row.append(QString());
        m_cells.push_back(std::move(row));
    }
    endInsertRows();
    return first;
}

int StringGrid::appendRow(const QStringList &cells) {
    return appendRows({cells});
}

void StringGrid::cutToHeader() {
    if (rows() <= FirstDataRow)
        return;
    beginRemoveRows({}, FirstDataRow, rows() - 1);
    // Only the header row remains; shrink_to_fit also gives back the storage of the removed rows.
    m_cells.resize(FirstDataRow);
    m_cells.shrink_to_fit();
    endRemoveRows();
}

void StringGrid::clearCells(int firstColumn, int firstRow) {
    // A start past the bottom or right edge changes nothing and emits nothing; negative starts are
    // clamped to 0 below.
    if (firstRow >= rows() || firstColumn >= m_columns)
        return;
    for (int r = std::max(firstRow, 0); r < rows(); ++r)
        for (int c = std::max(firstColumn, 0); c < m_columns; ++c)
            m_cells[std::size_t(r)][c].clear();
    // One signal covers the whole cleared rectangle rather than one per cell.
    emit dataChanged(index(std::max(firstRow, 0), std::max(firstColumn, 0)),
                     index(rows() - 1, m_columns - 1), {Qt::DisplayRole});
}

int StringGrid::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows();
}

int StringGrid::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGrid::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell(index.column(), index.row());
}

Qt::ItemFlags StringGrid::flags(const QModelIndex &index) const {
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
