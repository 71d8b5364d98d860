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

    HistoryRecordsModel(QStringList headers, Decoder decode, QObject *parent = nullptr);

    // Shows records[rows[0]], records[rows[1]], ... in that order.
    void show(SharedHistoryRecords records, std::vector<int> rows);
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

    QStringList m_headers;
    Decoder m_decode;
    SharedHistoryRecords m_records;
    std::vector<int> m_rows;
    mutable int m_cachedRow = -1;
    mutable QStringList m_cachedCells;
};
