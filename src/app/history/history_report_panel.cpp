#include "app/history/history_report_panel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What a cell sorts by: a whole number as a number, a date or a moment as the report writes
// them ("15.09.2025", "не позднее 15.09.2025", "01 . 03 . 24 09 : 05 : 00") as one, any other
// text as it reads.
QVariant sortKey(const QString &text) {
    bool number = false;
    const qlonglong value = text.toLongLong(&number);
    if (number)
        return value;
    static const QRegularExpression hostDate(QStringLiteral("(\\d\\d)\\.(\\d\\d)\\.(\\d{4})$"));
    static const QRegularExpression analyserMoment(
        QStringLiteral("^(\\d\\d) \\. (\\d\\d) \\. (\\d\\d)(?: (\\d\\d) : (\\d\\d) : (\\d\\d))?$"));
    if (const QRegularExpressionMatch m = hostDate.match(text); m.hasMatch())
        return QDateTime(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                         QTime(0, 0));
    if (const QRegularExpressionMatch m = analyserMoment.match(text); m.hasMatch())
        return QDateTime(
            QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
            QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
    return text;
}

} // namespace

HistoryReportPanel::HistoryReportPanel(QWidget *parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(this)) {
    Table = new QTableView(this);
    m_model->setSortRole(Qt::UserRole);
    Table->setModel(m_model);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSortingEnabled(true);
    Table->setWordWrap(false);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(24);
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
            auto *item = new QStandardItem(grid.text(c, r));
            item->setData(sortKey(item->text()), Qt::UserRole);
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
