/*
 * A table model over a shared HistoryRecords. show stores a selection of record indexes, and
 * sortRows derives the shown order m_rows from it. data decodes a row's record through the Decoder
 * only when a view asks, keeping the last decoded row. The two factories supply headers taken from
 * DataTables, a decoder, and the date and time columns, which sort by clock. Each sort starts
 * again from m_selection, so the chosen column and order also apply to later selections.
 */
#include "app/history/history_records_model.h"

#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/table_layouts.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <variant>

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
    // A DataTables is built here only to read its header row.
    const DataTables tables;
    return new HistoryRecordsModel(headerTexts(tables.AlarmTable), eventRecordCells,
                                   {EventColumn::Date, EventColumn::Time}, parent);
}

HistoryRecordsModel *HistoryRecordsModel::measurements(const QLocale &locale, QObject *parent) {
    const DataTables tables;
    return new HistoryRecordsModel(
        headerTexts(tables.ArhivData),
        [locale](QByteArrayView record) { return measurementRecordCells(record, locale); },
        {MeasurementColumn::Date, MeasurementColumn::Time}, parent);
}

HistoryRecordsModel::HistoryRecordsModel(QStringList headers, Decoder decode,
                                         QList<int> clockColumns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
    , m_decode(std::move(decode))
    , m_clockColumns(std::move(clockColumns)) {}

void HistoryRecordsModel::show(SharedHistoryRecords records, std::vector<int> rows) {
    beginResetModel();
    m_records = std::move(records);
    // When records is null, no rows are kept, so recordIndex never points into a missing set.
    m_selection = m_records ? std::move(rows) : std::vector<int>();
    m_rows = m_selection;
    // The cached cells belonged to the old rows, so they are dropped.
    m_cachedRow = -1;
    m_cachedCells.clear();
    sortRows();
    endResetModel();
}

void HistoryRecordsModel::sort(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    // This is a layout change, not a reset: the same records stay and only their order changes.
    emit layoutAboutToBeChanged();
    m_rows = m_selection;
    sortRows();
    // After reordering, a row number names another record, so the cached row is no longer valid.
    m_cachedRow = -1;
    emit layoutChanged();
}

void HistoryRecordsModel::sortRows() {
    // A column below 0 or past the headers, or no rows, keeps the selection's order. These returns
    // come before the wait cursor is set.
    if (m_sortColumn < 0 || m_sortColumn >= m_headers.size() || m_rows.empty())
        return;
    // Sorting by a text or number column decodes every row, which can take a while; the cursor is
    // restored at the end.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // A key per row: the clock (records without one first), else the number, else the text;
    // a column is sorted as numbers only when every non-empty cell of it is one.
    using Key = std::variant<qint64, double, QString>;
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    const bool byClock = m_clockColumns.contains(m_sortColumn);
    bool numbers = !byClock;
    for (const int record : m_rows) {
        if (byClock) {
            const std::optional<QDateTime> clock = m_records->clock(record);
            // A record with no clock gets the lowest key, so it comes first when ascending.
            keys.emplace_back(clock ? clock->toSecsSinceEpoch()
                                    : std::numeric_limits<qint64>::min());
            continue;
        }
        // A record that does not decode, or a column it lacks, gives an empty text.
        const QString text = m_decode(m_records->record(record))
                                 .value_or(QStringList())
                                 .value(m_sortColumn)
                                 .trimmed();
        keys.emplace_back(text);
        if (numbers && !text.isEmpty()) {
            bool isNumber = false;
            // The key keeps the original text; a copy is converted with a comma read as a decimal
            // point, so "1,5" counts as 1.5.
            QString(text).replace(u',', u'.').toDouble(&isNumber);
            // Once a non-empty cell is not a number, numbers stays false and the check is skipped
            // for the remaining rows. For example, cells "12" and "n/a" sort as text.
            numbers = isNumber;
        }
    }
    if (numbers) {
        for (Key &key : keys) {
            const QString text = std::get<QString>(key);
            // Empty cells become minus infinity, so they come before every number when ascending.
            key = text.isEmpty() ? -std::numeric_limits<double>::infinity()
                                 : QString(text).replace(u',', u'.').toDouble();
        }
    }
    std::vector<size_t> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto less = [&keys](size_t a, size_t b) {
        // The keys are either all texts or all not, so std::get on b cannot fail. Clock and number
        // keys compare by the variant's own operator<.
        if (const auto *text = std::get_if<QString>(&keys[a]))
            return QString::localeAwareCompare(*text, std::get<QString>(keys[b])) < 0;
        return keys[a] < keys[b];
    };
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(),
                         [&less](size_t a, size_t b) { return less(b, a); });
    std::vector<int> sorted;
    sorted.reserve(m_rows.size());
    for (const size_t i : order)
        sorted.push_back(m_rows[i]);
    m_rows = std::move(sorted);
    QGuiApplication::restoreOverrideCursor();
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
    // value gives an empty variant for a column the decoded cells do not reach, including any
    // column of a record that failed to decode.
    return rowCells(index.row()).value(index.column());
}

QVariant HistoryRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_headers.value(section);
}
