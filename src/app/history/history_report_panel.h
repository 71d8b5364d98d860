#pragma once

#include "reports/report_snapshot.h"

#include <QWidget>

class QLabel;
class QStandardItemModel;
class QTableView;

// One of the history's reports in the history window: its table, sortable by any column (numbers
// and dates as such, by the table's column kinds), and its notes under it (how its figures were
// worked out, or that there is nothing to show).
class HistoryReportPanel : public QWidget {
    Q_OBJECT
public:
    explicit HistoryReportPanel(QWidget *parent = nullptr);

    // Shows the report; an empty table (header only) with no rows.
    void setReport(const ReportTable &report);
    // Shows no report (no analyser chosen, or it could not be read).
    void clear();

    QTableView *Table = nullptr;
    QLabel *Notes = nullptr;

private:
    QStandardItemModel *m_model = nullptr;
};
