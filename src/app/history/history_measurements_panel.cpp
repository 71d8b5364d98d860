/*
 * Builds the measurements tab: a count label and a table over HistoryRecordsModel, with one
 * ChannelChart per measured channel below it in a splitter. applyFilter reselects rows as the
 * events panel does, then redraws the charts, or marks them stale while the panel is hidden so
 * showEvent redraws them later. redrawCharts builds a MeasurementSeries from the shown rows and
 * takes the thresholds from the main data in force at the newest dated row. It then reuses or
 * creates charts to match the channel count and resets the single TimeView, which zoom, pan and
 * reset from any chart change for every chart.
 */
#include "app/history/history_measurements_panel.h"

#include "app/charts/channel_chart.h"
#include "app/charts/measurement_charts_window.h"
#include "app/history/history_records_model.h"
#include "app/history/records_table_view.h"
#include "app/widgets/grid_view.h"
#include "app/widgets/style_manager.h"
#include "charts/chart_texts.h"
#include "charts/measurement_series.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/date_texts.h"
#include "decode/osn_decoder.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

const QString HistoryMeasurementsPanel::CountText =
    QStringLiteral("Показано записей измерений: %1 из %2");
const QString HistoryMeasurementsPanel::EmptyRangeText =
    QStringLiteral("За выбранные даты записей измерений нет.");
const QString HistoryMeasurementsPanel::ThresholdsText =
    QStringLiteral("Пороги на графиках — из основных данных загрузки %1.");

HistoryMeasurementsPanel::HistoryMeasurementsPanel(const StyleManager &styles,
                                                   const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_locale(locale)
    , m_model(HistoryRecordsModel::measurements(locale, this)) {
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("MeasurementsCountLabel"));
    // The measurement table's widths.
    Table =
        recordsTableView(m_model, new GridCellDelegate(1, 0), 12,
                         {40, 80, 80, 80, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, this);
    Table->setObjectName(QStringLiteral("HistoryMeasurementsTable"));

    SpanLabel = new QLabel(this);
    SpanLabel->setObjectName(QStringLiteral("SpanLabel"));
    SpanLabel->setTextFormat(Qt::PlainText);
    ThresholdsLabel = new QLabel(this);
    ThresholdsLabel->setObjectName(QStringLiteral("ThresholdsLabel"));
    EmptyLabel = new QLabel(this);
    EmptyLabel->setObjectName(QStringLiteral("EmptyLabel"));
    EmptyLabel->setAlignment(Qt::AlignCenter);
    EmptyLabel->setWordWrap(true);
    UndatedLabel = new QLabel(this);
    UndatedLabel->setObjectName(QStringLiteral("UndatedLabel"));

    // The chart list has no parent here; scroll->setWidget takes ownership of it.
    m_chartList = new QWidget;
    auto *list = new QVBoxLayout(m_chartList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_chartList);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartPages = new QStackedWidget;
    // Page 0 is the empty message and page 1 the charts; redrawCharts picks a page by channel
    // count.
    m_chartPages->addWidget(EmptyLabel);
    m_chartPages->addWidget(scroll);

    auto *chartsPart = new QWidget;
    auto *chartsLayout = new QVBoxLayout(chartsPart);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(SpanLabel);
    chartsLayout->addWidget(ThresholdsLabel);
    chartsLayout->addWidget(m_chartPages, 1);
    chartsLayout->addWidget(UndatedLabel);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Table);
    splitter->addWidget(chartsPart);
    // The charts get two parts of the extra height for the table's one.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CountLabel);
    layout->addWidget(splitter, 1);

    connect(&m_styles, &StyleManager::styleChanged, this, &HistoryMeasurementsPanel::applyStyle);
    applyFilter();
}

HistoryMeasurementsPanel::~HistoryMeasurementsPanel() = default;

void HistoryMeasurementsPanel::setRecords(SharedHistoryRecords measurements,
                                          QList<MainDataRecord> mainDataHistory) {
    m_records = std::move(measurements);
    m_mainData = std::move(mainDataHistory);
    applyFilter();
}

void HistoryMeasurementsPanel::setRange(std::optional<QDate> from, std::optional<QDate> to) {
    if (m_filter.from == from && m_filter.to == to)
        return;
    m_filter.from = from;
    m_filter.to = to;
    applyFilter();
}

void HistoryMeasurementsPanel::applyFilter() {
    std::vector<int> rows = m_records ? selectRecords(*m_records, m_filter) : std::vector<int>();
    m_model->show(m_records, std::move(rows));
    CountLabel->setText(CountText.arg(m_model->rowCount()).arg(m_model->storedCount()));
    // The charts cost the most: a panel out of sight draws them when it is shown.
    m_chartsStale = !isVisible();
    if (!m_chartsStale)
        redrawCharts();
}

void HistoryMeasurementsPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A redraw left pending while the panel was hidden is done now.
    if (m_chartsStale)
        redrawCharts();
}

void HistoryMeasurementsPanel::redrawCharts() {
    m_chartsStale = false;
    const int shown = m_model->rowCount();
    std::optional<QDateTime> end;
    // end is the newest clock among the shown rows; rows without a clock are skipped, and with
    // none, no main data is chosen.
    for (int row = 0; row < shown; ++row) {
        const std::optional<QDateTime> clock = m_records->clock(m_model->recordIndex(row));
        if (clock && (!end || *clock > *end))
            end = clock;
    }
    m_thresholdsFrom = end ? mainDataInForce(m_mainData, *end) : std::nullopt;

    // The thresholds come the way the main window's charts get them, from the main data's table.
    DataTables mainData;
    // Without main data, OsnData stays as default-constructed, so the charts get no thresholds.
    if (m_thresholdsFrom)
        RazborOsnData(m_thresholdsFrom->answer, mainData.OsnPribor, mainData.OsnData, m_locale);
    // Each redraw makes a new shared series, and each chart gets the pointer with its channel
    // index; a row whose values cannot be read counts as a default MeasurementValues.
    m_series = std::make_shared<const MeasurementSeries>(measurementSeries(
        shown,
        [this](int row) {
            return measurementRecordValues(m_records->record(m_model->recordIndex(row)))
                .value_or(MeasurementValues());
        },
        mainData.OsnData, m_locale));

    const size_t channels = m_series->isEmpty() ? 0 : m_series->channels.size();
    // Charts are reused in order and only the surplus is deleted; example: 4 charts for 2 channels
    // delete the last two, and 3 channels later add one new chart.
    while (size_t(m_charts.size()) > channels)
        delete m_charts.takeLast();
    while (size_t(m_charts.size()) < channels) {
        auto *chart = new ChannelChart(m_locale, m_chartList);
        chart->applyPalette(QApplication::palette(), m_styles.isLight());
        // Every chart's request goes through changeView, so all the charts share the one m_view.
        connect(chart, &ChannelChart::zoomRequested, this, [this](double steps, double anchor) {
            changeView([=](TimeView &view) { view.zoom(steps, anchor); });
        });
        connect(chart, &ChannelChart::panRequested, this, [this](double milliseconds) {
            changeView([=](TimeView &view) { view.pan(milliseconds); });
        });
        connect(chart, &ChannelChart::resetRequested, this,
                [this] { changeView([](TimeView &view) { view.reset(); }); });
        m_chartList->layout()->addWidget(chart);
        m_charts << chart;
    }
    for (size_t i = 0; i < channels; ++i)
        m_charts[qsizetype(i)]->setChannel(m_series, i);

    // With rows shown but no channel charted, the charts window's text for undated records is
    // shown; with no rows, the text for an empty range.
    EmptyLabel->setText(m_model->rowCount() > 0 ? MeasurementChartsWindow::NoDatedRecordsText
                                                : EmptyRangeText);
    m_chartPages->setCurrentIndex(channels > 0 ? 1 : 0);
    UndatedLabel->setText(
        MeasurementChartsWindow::UndatedRecordsText.arg(m_series->undatedRecords));
    // The count of undated records is shown only when something is charted.
    UndatedLabel->setVisible(m_series->undatedRecords > 0 && channels > 0);
    ThresholdsLabel->setText(m_thresholdsFrom
                                 ? ThresholdsText.arg(dateTimeText(m_thresholdsFrom->hostClock()))
                                 : QString());
    ThresholdsLabel->setVisible(m_thresholdsFrom && channels > 0);
    SpanLabel->setVisible(channels > 0);
    // A new range is shown whole.
    m_view = TimeView();
    if (channels > 0) {
        m_view.setArchive(double(m_series->times.front()), double(m_series->times.back()));
        showView();
    }
}

void HistoryMeasurementsPanel::showView() {
    // Every chart gets the same range, so they stay aligned in time.
    for (ChannelChart *chart : m_charts)
        chart->showRange(m_view.from(), m_view.to());
    SpanLabel->setText(recordsSpanText(*m_series, m_view.from(), m_view.to()));
}

void HistoryMeasurementsPanel::changeView(const std::function<void(TimeView &)> &change) {
    // With no charts the view is left unchanged.
    if (m_charts.isEmpty())
        return;
    change(m_view);
    showView();
}

void HistoryMeasurementsPanel::applyStyle() {
    // New charts get the palette when created; existing ones get it again here after each style
    // change.
    for (ChannelChart *chart : m_charts)
        chart->applyPalette(QApplication::palette(), m_styles.isLight());
}
