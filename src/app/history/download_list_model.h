#pragma once

#include "history/history_store.h"

#include <QAbstractTableModel>
#include <QList>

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
    const StyleManager &m_styles;
    QList<HistoryStore::DownloadSummary> m_downloads;
    QList<Row> m_rows;
};
