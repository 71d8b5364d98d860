#include "app/history/history_report_panel.h"

#include "decode/date_texts.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What a cell sorts by, as its column's kind reads it: a number as a number, a date or a moment
// as one ("15.09.2025", "не позднее 15.09.2025", "01.03.2024 09:05:00", a day without its time
// "01.03.2024"); any other text, and a cell its kind does not read, as it reads.
QVariant sortKey(const QString &text, CellKind kind) {
    switch (kind) {
    case CellKind::Number: {
        bool number = false;
        const double value = QString(text).replace(u',', u'.').toDouble(&number);
        if (number)
            return value;
        break;
    }
    case CellKind::Date:
    case CellKind::DateTime: {
        static const QString notLater = QStringLiteral("не позднее ");
        const QString date = text.startsWith(notLater) ? text.mid(notLater.size()) : text;
        if (const QDateTime moment = QDateTime::fromString(date, DateTimeFormat); moment.isValid())
            return moment;
        if (const QDate day = QDate::fromString(date, DayFormat); day.isValid())
            return QDateTime(day, QTime(0, 0));
        break;
    }
    case CellKind::Text:
        break;
    }
    return text;
}

} // namespace

HistoryReportPanel::HistoryReportPanel(QWidget *parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(this)) {
    Table = new QTableView(this);
    auto *order = new QSortFilterProxyModel(Table);
    order->setSourceModel(m_model);
    order->setSortRole(Qt::UserRole);
    order->setSortCaseSensitivity(Qt::CaseInsensitive);
    order->setSortLocaleAware(true);
    // Sorted by the column clicked; in the report's own order until then, and after a third click.
    Table->horizontalHeader()->setSortIndicatorClearable(true);
    Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Table->setModel(order);
    Table->setSortingEnabled(true);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setTabKeyNavigation(false); // Tab leaves the table, the arrows move within it
    Table->setWordWrap(false);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(24);
    Table->horizontalHeader()->setHighlightSections(false);
    Table->horizontalHeader()->setStretchLastSection(true);
    Notes = new QLabel(this);
    Notes->setWordWrap(true);
    Notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Table, 1);
    layout->addWidget(Notes);
}

void HistoryReportPanel::setReport(const ReportTable &report) {
    const GridTexts &grid = report.grid;
    m_model->clear();
    m_model->setColumnCount(grid.columns());
    for (int c = 0; c < grid.columns(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, grid.text(c, 0));
    for (int r = 1; r < grid.rows(); ++r) {
        QList<QStandardItem *> row;
        for (int c = 0; c < grid.columns(); ++c) {
            const CellKind kind = std::size_t(c) < report.kinds.size()
                                      ? report.kinds[std::size_t(c)]
                                      : CellKind::Text;
            auto *item = new QStandardItem(grid.text(c, r));
            item->setData(sortKey(item->text(), kind), Qt::UserRole);
            row.append(item);
        }
        m_model->appendRow(row);
    }
    Table->resizeColumnsToContents();
    Notes->setText(report.notes.join(u'\n'));
}

void HistoryReportPanel::clear() {
    m_model->clear();
    Notes->clear();
}
