/*
 * Builds the events tab: two filter boxes, a count label and a sortable table over
 * HistoryRecordsModel. Each input, whether the records, the date range or either box, is stored in
 * m_records or m_filter and ends in applyFilter. applyFilter selects the matching record indexes
 * with selectRecords, hands them to the model and rewrites the count.
 */
#include "app/history/history_events_panel.h"

#include "app/history/history_records_model.h"
#include "app/history/records_table_view.h"
#include "app/widgets/alarm_table_delegate.h"
#include "app/widgets/style_manager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

const QString HistoryEventsPanel::CountText = QStringLiteral("Показано событий: %1 из %2");

HistoryEventsPanel::HistoryEventsPanel(const StyleManager &styles, QWidget *parent)
    : QWidget(parent)
    , m_model(HistoryRecordsModel::events(this)) {
    // The & marks the Alt shortcut letter of each box.
    AlarmsOnlyBox = new QCheckBox(QStringLiteral("Только &тревоги"), this);
    AlarmsOnlyBox->setObjectName(QStringLiteral("AlarmsOnlyBox"));
    FaultsOnlyBox = new QCheckBox(QStringLiteral("&Неисправности"), this);
    FaultsOnlyBox->setObjectName(QStringLiteral("FaultsOnlyBox"));
    FaultsOnlyBox->setToolTip(QStringLiteral(
        "Только ошибки сенсора, низкий заряд батареи и неисправности насоса; вместе с «Только "
        "тревоги» — и тревоги, и неисправности"));
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("EventsCountLabel"));
    // The event table's widths: the event text is the wide column.
    Table = recordsTableView(m_model, new AlarmTableDelegate(styles, 0), 13,
                             {110, 400, 120, 100, 100}, this);
    Table->setObjectName(QStringLiteral("HistoryEventsTable"));
    // Sorted by the column clicked; in the analyser's order until then, and after a third click.
    Table->horizontalHeader()->setSortIndicatorClearable(true);
    // setSortingEnabled sorts by the header's current indicator, so setting the indicator to -1
    // first keeps the analyser's order at the start.
    Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Table->setSortingEnabled(true);

    auto *top = new QHBoxLayout;
    top->addWidget(AlarmsOnlyBox);
    top->addWidget(FaultsOnlyBox);
    top->addStretch(1);
    top->addWidget(CountLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Table, 1);

    connect(AlarmsOnlyBox, &QCheckBox::toggled, this, [this](bool checked) {
        m_filter.alarmsOnly = checked;
        applyFilter();
    });
    connect(FaultsOnlyBox, &QCheckBox::toggled, this, [this](bool checked) {
        m_filter.faultsOnly = checked;
        applyFilter();
    });
    // On a style change the table is only repainted, so its delegate draws with the new colours
    // while the model and the selection stay as they were.
    connect(&styles, &StyleManager::styleChanged, Table->viewport(), qOverload<>(&QWidget::update));
    // Run once here so the model and the count label start from the empty state before any records
    // arrive.
    applyFilter();
}

void HistoryEventsPanel::setRecords(SharedHistoryRecords events) {
    m_records = std::move(events);
    applyFilter();
}

void HistoryEventsPanel::setRange(std::optional<QDate> from, std::optional<QDate> to) {
    // An unchanged range returns early and skips a reselection.
    if (m_filter.from == from && m_filter.to == to)
        return;
    m_filter.from = from;
    m_filter.to = to;
    applyFilter();
}

void HistoryEventsPanel::setAlarmsOnly(bool alarmsOnly) {
    // The box's signal applies the filter.
    AlarmsOnlyBox->setChecked(alarmsOnly);
}

void HistoryEventsPanel::setFaultsOnly(bool faultsOnly) {
    // As with the alarms box, toggled applies the filter; setting the state it already has emits
    // nothing.
    FaultsOnlyBox->setChecked(faultsOnly);
}

void HistoryEventsPanel::applyFilter() {
    // Without records the selection is empty.
    std::vector<int> rows = m_records ? selectRecords(*m_records, m_filter) : std::vector<int>();
    m_model->show(m_records, std::move(rows));
    // The count is the rows shown out of the records stored.
    CountLabel->setText(CountText.arg(m_model->rowCount()).arg(m_model->storedCount()));
}
