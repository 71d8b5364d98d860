#pragma once

#include "decode/data_tables.h"
#include "history/main_data_changes.h"
#include "history/main_data_record.h"

#include <QList>
#include <QLocale>
#include <QWidget>

class ChangedCellDelegate;
class GridView;
class QComboBox;
class QLabel;
class QListWidget;
class StyleManager;

// The main data of one analyser as of each of its downloads that read it: the download is
// chosen in a list; the device and channel tables show that main data as the main window shows
// it, with the cells that changed since the previous download marked and the changes listed in
// words below.
class MainDataPane : public QWidget {
    Q_OBJECT
public:
    // The tables' numbers are written in locale's way, as the main window's.
    MainDataPane(const StyleManager &styles, const QLocale &locale, QWidget *parent = nullptr);
    ~MainDataPane() override;

    // The main data of every download that read it, oldest first; the newest is shown.
    void setHistory(const QList<MainDataRecord> &history);
    const QList<MainDataRecord> &history() const { return m_history; }
    // Shows the main data of the download with this identifier; false when it read none.
    bool showDownload(qint64 downloadId);
    int current() const;

    // The changes shown: those from the previous download's main data to the shown one's.
    const QList<MainDataChange> &changes() const { return m_changes; }
    // Whether the channel table's cell (column, row) is marked as changed.
    bool isMarked(int column, int row) const;

    // The texts above the list of changes: none before the first download; none since the
    // previous; the changes since the previous, %1 its time.
    static const QString FirstDownloadText;
    static const QString NoChangesText;
    static const QString ChangesSinceText;

    QComboBox *Downloads = nullptr;
    GridView *OsnPribor = nullptr;
    GridView *OsnData = nullptr;
    QLabel *ChangesTitle = nullptr;
    QListWidget *Changes = nullptr;

private:
    void show(int index);

    const StyleManager &m_styles;
    QLocale m_locale;
    QList<MainDataRecord> m_history;
    DataTables m_tables;
    QList<MainDataChange> m_changes;
    ChangedCellDelegate *m_delegate = nullptr;
};
