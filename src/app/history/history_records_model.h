#pragma once

#include "app/history/history_records.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A table of stored archive records as the main window's event or measurement table shows
// them (same columns, same texts), over a selection of a HistoryRecords: nothing is decoded
// until a view asks for a cell, and a new selection replaces only a list of indexes.
class HistoryRecordsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The cells of one record in the table's columns; nullopt for bytes that are no record.
    using Decoder = std::function<std::optional<QStringList>(QByteArrayView record)>;

    // The event table (AlarmTable) and the measurement table (ArhivData), values written in the
    // locale as the main window writes them.
    static HistoryRecordsModel *events(QObject *parent = nullptr);
    static HistoryRecordsModel *measurements(const QLocale &locale, QObject *parent = nullptr);

    // clockColumns: the columns of the record's date and time, which sort by its clock.
    HistoryRecordsModel(QStringList headers, Decoder decode, QList<int> clockColumns,
                        QObject *parent = nullptr);

    // Shows records[rows[0]], records[rows[1]], ... in that order, or sorted as sort() asked.
    void show(SharedHistoryRecords records, std::vector<int> rows);
    // Sorts the rows shown by a column: the date and time by the record's clock, a column of
    // numbers as numbers, any other by its text; a column below 0 gives the selection's order.
    // The order holds for the selections shown after it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    const SharedHistoryRecords &records() const { return m_records; }
    // The index into records() of a row shown.
    int recordIndex(int row) const { return m_rows[size_t(row)]; }
    // Records stored in all (the whole set), whatever is shown.
    int storedCount() const { return m_records ? m_records->size() : 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The cells of a row shown; the last row decoded is kept, since a view asks for a row's
    // cells one after another.
    const QStringList &rowCells(int row) const;
    void sortRows();

    QStringList m_headers;
    Decoder m_decode;
    SharedHistoryRecords m_records;
    QList<int> m_clockColumns;
    std::vector<int> m_rows;
    std::vector<int> m_selection; // the rows in the selection's own order
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable int m_cachedRow = -1;
    mutable QStringList m_cachedCells;
};
