#include "app/history/history_records_model.h"

#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"

namespace {

// The column headings of a table as the main window's table holds them in its header row,
// without the spaces that place them in a grid cell.
QStringList headerTexts(const StringGrid &table) {
    QStringList texts = table.row(StringGrid::HeaderRow);
    for (QString &text : texts)
        text = text.trimmed();
    return texts;
}

} // namespace

HistoryRecordsModel *HistoryRecordsModel::events(QObject *parent) {
    const DataTables tables;
    return new HistoryRecordsModel(headerTexts(tables.AlarmTable), eventRecordCells, parent);
}

HistoryRecordsModel *HistoryRecordsModel::measurements(const QLocale &locale, QObject *parent) {
    const DataTables tables;
    return new HistoryRecordsModel(
        headerTexts(tables.ArhivData),
        [locale](QByteArrayView record) { return measurementRecordCells(record, locale); }, parent);
}

HistoryRecordsModel::HistoryRecordsModel(QStringList headers, Decoder decode, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
    , m_decode(std::move(decode)) {}

void HistoryRecordsModel::show(SharedHistoryRecords records, std::vector<int> rows) {
    beginResetModel();
    m_records = std::move(records);
    m_rows = m_records ? std::move(rows) : std::vector<int>();
    m_cachedRow = -1;
    m_cachedCells.clear();
    endResetModel();
}

int HistoryRecordsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryRecordsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

const QStringList &HistoryRecordsModel::rowCells(int row) const {
    if (row != m_cachedRow) {
        m_cachedCells = m_decode(m_records->record(recordIndex(row))).value_or(QStringList());
        m_cachedRow = row;
    }
    return m_cachedCells;
}

QVariant HistoryRecordsModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return rowCells(index.row()).value(index.column());
}

QVariant HistoryRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_headers.value(section);
}
