#pragma once

#include "history/history_store.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>

class StyleManager;

// The downloads of one analyser, oldest first, one per row; where the analyser overwrote
// records between two downloads, a row of its own between them says so, in the warning colour.
class DownloadListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Time,
        Command,
        Outcome,
        BluetoothName,
        Events,
        NewEvents,
        Measurements,
        NewMeasurements,
        ColumnCount
    };

    // The value a column sorts by: the download's time, a count (-1 where the command read no
    // such archive) or the text; a gap row has the time of the download after it.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit DownloadListModel(const StyleManager &styles, QObject *parent = nullptr);

    void setDownloads(const QList<HistoryStore::DownloadSummary> &downloads);
    const QList<HistoryStore::DownloadSummary> &downloads() const { return m_downloads; }

    // A gap row (its text spans the row) or a download's row.
    bool isGapRow(int row) const;
    // The download of a download's row, or the one after a gap row.
    int downloadAt(int row) const;
    int rowOfDownload(int download) const;
    // Shows the gap colours of the active style (after the style changed).
    void recolour();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        int download;
        bool gap;
    };
    QVariant sortValue(const QModelIndex &index) const;
    const StyleManager &m_styles;
    QList<HistoryStore::DownloadSummary> m_downloads;
    QList<Row> m_rows;
};

// The downloads in the order the list shows them, sorted by the column clicked. A gap row says
// what happened between two downloads next to each other in time, so it is shown only in their
// own order, the oldest first.
class DownloadListOrder : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DownloadListOrder(DownloadListModel *downloads, QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Whether the list is in time order, the oldest first: the gap rows are there.
    bool showsGaps() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const DownloadListModel *m_downloads;
};
