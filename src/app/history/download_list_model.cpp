/*
 * Builds the download table from the history's download summaries. setDownloads expands each
 * summary into one row, preceded by a gap row when its gapText is set, and data, sortValue and
 * headerData all read through that row list. DownloadListOrder sorts a DownloadListModel by
 * SortRole and hides the gap rows under any sort other than time ascending or no sort, because a
 * gap only means something between two downloads that are neighbours in time. recolour only
 * re-signals every cell, so that views fetch the active style's colours again.
 */
#include "app/history/download_list_model.h"

#include "app/history/history_colours.h"
#include "app/history/history_formats.h"
#include "commands/display_text.h"
#include "commands/history_texts.h"

DownloadListModel::DownloadListModel(const StyleManager &styles, QObject *parent)
    : QAbstractTableModel(parent)
    , m_styles(styles) {}

void DownloadListModel::setDownloads(const QList<HistoryStore::DownloadSummary> &downloads) {
    beginResetModel();
    m_downloads = downloads;
    m_rows.clear();
    // Example: with three downloads where only the second has gapText, the rows are {0, download},
    // {1, gap}, {1, download}, {2, download}. A gap row shares its download index with the
    // download after it, so row numbers differ from download indexes after the first gap.
    for (int i = 0; i < m_downloads.size(); ++i) {
        if (!m_downloads[i].gapText.isEmpty())
            m_rows.append({i, true});
        m_rows.append({i, false});
    }
    endResetModel();
}

bool DownloadListModel::isGapRow(int row) const {
    return row >= 0 && row < m_rows.size() && m_rows[row].gap;
}

int DownloadListModel::downloadAt(int row) const {
    // An out-of-range row gives -1, never an assertion.
    return row >= 0 && row < m_rows.size() ? m_rows[row].download : -1;
}

// A linear scan that skips the gap row sharing the same index, so it returns the download's own
// row; -1 when the index is not listed.
int DownloadListModel::rowOfDownload(int download) const {
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].download == download && !m_rows[row].gap)
            return row;
    return -1;
}

void DownloadListModel::recolour() {
    // With no rows, index(0, 0) would be invalid, so nothing is signalled.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

int DownloadListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DownloadListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    const HistoryStore::DownloadSummary &d = m_downloads[row.download];
    // SortRole is answered before the gap branch, so a gap row gets the same sort values as the
    // download after it, including that download's time.
    if (role == SortRole)
        return sortValue(index);
    if (row.gap) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // Only the first column carries the gap text; the other cells of a gap row are blank.
            return index.column() == 0 ? d.gapText : QString();
        case Qt::ForegroundRole:
            return HistoryColours::of(m_styles).warningText;
        case Qt::BackgroundRole:
            return HistoryColours::of(m_styles).warningBackground;
        default:
            return {};
        }
    }
    // Events and the columns after it hold counts, so they are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= Events)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == BluetoothName)
        return d.bluetoothAddress;
    if (role != Qt::DisplayRole)
        return {};
    // A command that did not read an archive shows no count of it rather than a zero.
    using enum Download::Command;
    const bool readEvents = d.command == EventArchive || d.command == ReadAll;
    const bool readMeasurements = d.command == MeasurementArchive || d.command == ReadAll;
    const auto countText = [](bool read, int count) {
        return read ? QString::number(count) : NoValueText;
    };
    switch (index.column()) {
    case Time:
        // downloadClock adds the stored UTC offset, giving the computer's clock as the operator
        // saw it.
        return dateTimeText(downloadClock(d));
    case Command:
        return commandText(d.command);
    case Outcome:
        return outcomeText(d.outcome);
    case BluetoothName:
        return displaySafe(d.bluetoothName);
    case Events:
        return countText(readEvents, d.events);
    case NewEvents:
        return countText(readEvents, d.newEvents);
    case Measurements:
        return countText(readMeasurements, d.measurements);
    case NewMeasurements:
        return countText(readMeasurements, d.newMeasurements);
    default:
        return {};
    }
}

// Recomputes which archives the command read, as data does; -1 for an unread archive sorts it
// before any real count, zero included.
QVariant DownloadListModel::sortValue(const QModelIndex &index) const {
    const HistoryStore::DownloadSummary &d = m_downloads[m_rows[index.row()].download];
    using enum Download::Command;
    const bool readEvents = d.command == EventArchive || d.command == ReadAll;
    const bool readMeasurements = d.command == MeasurementArchive || d.command == ReadAll;
    switch (index.column()) {
    case Time:
        // Sorts by the UTC instant rather than the shown clock, so downloads made under different
        // UTC offsets still sort in true time order.
        return d.hostTimeUtc;
    case BluetoothName:
        return d.bluetoothName;
    case Events:
        return readEvents ? d.events : -1;
    case NewEvents:
        return readEvents ? d.newEvents : -1;
    case Measurements:
        return readMeasurements ? d.measurements : -1;
    case NewMeasurements:
        return readMeasurements ? d.newMeasurements : -1;
    default:
        // Command and Outcome sort by their shown text. For a gap row this text is empty, but gap
        // rows are filtered out under these sorts.
        return data(index, Qt::DisplayRole);
    }
}

QVariant DownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return QStringLiteral("Загрузка");
    case Command:
        return QStringLiteral("Команда");
    case Outcome:
        return QStringLiteral("Итог");
    case BluetoothName:
        return QStringLiteral("Имя Bluetooth");
    case Events:
        return QStringLiteral("Событий");
    case NewEvents:
        return QStringLiteral("из них новых");
    case Measurements:
        return QStringLiteral("Измерений");
    case NewMeasurements:
        return QStringLiteral("из них новых");
    default:
        return {};
    }
}

DownloadListOrder::DownloadListOrder(DownloadListModel *downloads, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_downloads(downloads) {
    // The proxy sorts by SortRole values, with text compared without case and by locale.
    setSourceModel(downloads);
    setSortRole(DownloadListModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void DownloadListOrder::sort(int column, Qt::SortOrder order) {
    QSortFilterProxyModel::sort(column, order);
    // Sorting alone does not re-run filterAcceptsRow; invalidating the row filter after each sort
    // shows or hides the gap rows to suit the new order.
    invalidateRowsFilter();
}

bool DownloadListOrder::showsGaps() const {
    // sortColumn() is -1 before any sort, and the source rows are then in the model's own order,
    // so the gaps are shown.
    return sortColumn() < 0 ||
           (sortColumn() == DownloadListModel::Time && sortOrder() == Qt::AscendingOrder);
}

bool DownloadListOrder::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    return showsGaps() || !m_downloads->isGapRow(sourceRow);
}
