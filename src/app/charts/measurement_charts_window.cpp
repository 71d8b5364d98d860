/*
 * A window of its own that shows one ChannelChart per channel of the measurement archive, stacked
 * in a scroll area, all over one shared time range held in m_view. A change to the archive or main
 * tables only sets a flag while the window is hidden, and while it is shown it starts a
 * single-shot timer. redraw rebuilds the series, adds or deletes charts to match the channel
 * count, and switches between a page of explanatory text and the charts. Zoom and pan requests
 * from the charts, the keyboard shortcuts and the buttons all pass through changeView, which
 * alters m_view and then has showView hand the range to every chart. Saving picks a file and a
 * format, draws the charts in the light palette, writes the picture, and then puts the window's
 * own style back.
 */
#include "app/charts/measurement_charts_window.h"

#include "app/charts/channel_chart.h"
#include "app/widgets/style_manager.h"
#include "app/widgets/ui_font.h"
#include "app/widgets/user_prompts.h"
#include "charts/chart_texts.h"
#include "charts/measurement_series.h"
#include "commands/archive_file_names.h"
#include "decode/data_tables.h"
#include "decode/table_layouts.h"
#include "link/clock.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

const QString MeasurementChartsWindow::EmptyArchiveText =
    QStringLiteral("Архив измерений пуст. Считайте его кнопкой «Считать данные измерений» на "
                   "странице «Архив измерений», и графики появятся здесь.");
const QString MeasurementChartsWindow::NoDatedRecordsText =
    QStringLiteral("Ни у одной записи архива измерений нет верных даты и времени, поэтому "
                   "графики построить не по чему.");
const QString MeasurementChartsWindow::UndatedRecordsText =
    QStringLiteral("Записей без верных даты или времени: %1; на графиках их нет.");
const QString MeasurementChartsWindow::SaveFailedText =
    QStringLiteral("Не удалось сохранить рисунок: %1");
const QString MeasurementChartsWindow::ReplaceQuestionText =
    QStringLiteral("Файл «%1» уже существует. Заменить его?");

namespace {

// The start of a picture's file name, before the device, the date and the time.
const QString PictureFilePrefix = QStringLiteral("DataCharts_");

} // namespace

MeasurementChartsWindow::MeasurementChartsWindow(const DataTables &tables, Clock &clock,
                                                 const QLocale &locale, StyleManager &styles,
                                                 UserPrompts &prompts,
                                                 std::function<QString()> deviceText,
                                                 QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_tables(tables)
    , m_clock(clock)
    , m_locale(locale)
    , m_styles(styles)
    , m_prompts(prompts)
    , m_deviceText(std::move(deviceText))
    , m_redrawTimer(clock.createTimer()) {
    setObjectName(QStringLiteral("ChartsForm"));
    setWindowTitle(QStringLiteral("Графики измерений"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    setFont(uiFont(12));
    resize(1100, 760);
    buildWindow();

    // One timeout per burst of table changes; it calls redraw.
    m_redrawTimer->setSingleShot(true);
    connect(m_redrawTimer.get(), &Timer::timeout, this, &MeasurementChartsWindow::redraw);
    const StringGrid &arhiv = m_tables.ArhivData;
    const StringGrid &osn = m_tables.OsnData;
    // The archive table is watched for added, removed, reset and edited rows, and the main table
    // only for edits and resets.
    connect(&arhiv, &StringGrid::rowsInserted, this, &MeasurementChartsWindow::tablesChanged);
    connect(&arhiv, &StringGrid::rowsRemoved, this, &MeasurementChartsWindow::tablesChanged);
    connect(&arhiv, &StringGrid::modelReset, this, &MeasurementChartsWindow::tablesChanged);
    connect(&arhiv, &StringGrid::dataChanged, this, &MeasurementChartsWindow::tablesChanged);
    connect(&osn, &StringGrid::dataChanged, this, &MeasurementChartsWindow::tablesChanged);
    connect(&osn, &StringGrid::modelReset, this, &MeasurementChartsWindow::tablesChanged);
    connect(&m_styles, &StyleManager::styleChanged, this, &MeasurementChartsWindow::applyStyle);
}

MeasurementChartsWindow::~MeasurementChartsWindow() = default;

// Qt::WindowShortcut makes the keys work anywhere in this window while it is active; adding the
// action to the window is what makes its shortcut live.
QAction *MeasurementChartsWindow::shortcut(const QList<QKeySequence> &keys) {
    auto *action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

void MeasurementChartsWindow::buildWindow() {
    ResetButton = new QPushButton(QStringLiteral("Весь архив"), this);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить рисунок..."), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    // The buttons do not take part in default-button handling, and both have one minimum width.
    for (QPushButton *button : {ResetButton, SaveButton}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(150);
    }
    HintText = new QLabel(
        QStringLiteral("Масштаб: Ctrl + колесо мыши, + и −. Сдвиг: перетаскивание, ← и →. Весь "
                       "архив: Home или двойной щелчок. Значение: наведите мышь."),
        this);
    HintText->setObjectName(QStringLiteral("HintText"));
    HintText->setWordWrap(true);
    LegendText = new QLabel(chartsLegendText(), this);
    LegendText->setObjectName(QStringLiteral("LegendText"));
    LegendText->setWordWrap(true);
    // One line of plain text: it changes with every step of a drag, and a wrapped text costs
    // the window a new layout each time.
    SpanText = new QLabel(this);
    SpanText->setObjectName(QStringLiteral("SpanText"));
    SpanText->setTextFormat(Qt::PlainText);

    auto *texts = new QVBoxLayout;
    texts->addWidget(HintText);
    texts->addWidget(LegendText);
    auto *top = new QHBoxLayout;
    top->addWidget(ResetButton, 0, Qt::AlignTop);
    top->addWidget(SaveButton, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    EmptyText = new QLabel(this);
    EmptyText->setObjectName(QStringLiteral("EmptyText"));
    EmptyText->setAlignment(Qt::AlignCenter);
    EmptyText->setWordWrap(true);
    EmptyText->setFont(uiFont(15));
    EmptyText->setMargin(40);

    // The list and the scroll area are created without a parent; setWidget and addWidget give them
    // one.
    m_chartList = new QWidget;
    auto *list = new QVBoxLayout(m_chartList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_chartList);
    // The charts follow the viewport's width, so there is never anything to scroll sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Page 0 is the empty-archive text and page 1 the charts; redraw picks between them by these
    // indices.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(EmptyText);
    m_pages->addWidget(m_scroll);

    UndatedText = new QLabel(this);
    UndatedText->setObjectName(QStringLiteral("UndatedText"));
    UndatedText->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SpanText);
    layout->addWidget(m_pages, 1);
    layout->addWidget(UndatedText);

    // Key_Equal lets the unshifted key that carries + zoom in as well.
    ZoomInAction =
        shortcut({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    ZoomOutAction = shortcut({QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    EarlierAction = shortcut({QKeySequence(Qt::Key_Left)});
    LaterAction = shortcut({QKeySequence(Qt::Key_Right)});
    ResetAction = shortcut({QKeySequence(Qt::Key_Home)});
    SaveAction = shortcut({QKeySequence::Save});

    // Keyboard steps take the same path as the requests from the charts, so each one redraws all
    // the charts.
    connect(ZoomInAction, &QAction::triggered, this,
            [this] { changeView([](TimeView &view) { view.zoomAboutCentre(1); }); });
    connect(ZoomOutAction, &QAction::triggered, this,
            [this] { changeView([](TimeView &view) { view.zoomAboutCentre(-1); }); });
    connect(EarlierAction, &QAction::triggered, this,
            [this] { changeView([](TimeView &view) { view.panSteps(-1); }); });
    connect(LaterAction, &QAction::triggered, this,
            [this] { changeView([](TimeView &view) { view.panSteps(1); }); });
    connect(ResetAction, &QAction::triggered, this, &MeasurementChartsWindow::resetView);
    connect(SaveAction, &QAction::triggered, this, &MeasurementChartsWindow::saveCharts);
    connect(ResetButton, &QPushButton::clicked, this, &MeasurementChartsWindow::resetView);
    connect(SaveButton, &QPushButton::clicked, this, &MeasurementChartsWindow::saveCharts);
}

// Returns a copy of the list.
QList<ChannelChart *> MeasurementChartsWindow::charts() const {
    return m_charts;
}

// Is 0 until the first redraw has built a series.
int MeasurementChartsWindow::undatedRecords() const {
    return m_series ? m_series->undatedRecords : 0;
}

// Catches up on the table changes that arrived while the window was hidden.
void MeasurementChartsWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_stale)
        redraw();
}

// The timer is started only if it is not already running, so the first change of a burst schedules
// a redraw RedrawDelayMs later and later changes add nothing to it.
void MeasurementChartsWindow::tablesChanged() {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    if (!m_redrawTimer->isActive())
        m_redrawTimer->start(RedrawDelayMs);
}

void MeasurementChartsWindow::redraw() {
    // Stopping the timer keeps a pending timeout from redrawing again after a direct call from
    // showEvent.
    m_redrawTimer->stop();
    m_stale = false;
    // A fresh, immutable snapshot each time; every chart shares it through setChannel, and a
    // deleted chart releases its hold on the old one.
    m_series = std::make_shared<const MeasurementSeries>(
        measurementSeries(m_tables.ArhivData, m_tables.OsnData, m_locale));

    // A series reported as empty gives no charts, whatever its channel list holds.
    const size_t channels = m_series->isEmpty() ? 0 : m_series->channels.size();
    // Surplus charts are deleted from the end; deleting a widget also takes it out of the layout.
    while (size_t(m_charts.size()) > channels)
        delete m_charts.takeLast();
    // New charts get the current palette at once, since applyStyle reaches only charts already in
    // the list.
    while (size_t(m_charts.size()) < channels) {
        auto *chart = new ChannelChart(m_locale, m_chartList);
        chart->applyPalette(QApplication::palette(), m_styles.isLight());
        connect(chart, &ChannelChart::zoomRequested, this, &MeasurementChartsWindow::zoom);
        connect(chart, &ChannelChart::panRequested, this, &MeasurementChartsWindow::pan);
        connect(chart, &ChannelChart::resetRequested, this, &MeasurementChartsWindow::resetView);
        m_chartList->layout()->addWidget(chart);
        m_charts << chart;
    }
    // Every chart, old or new, is given the new snapshot.
    for (size_t i = 0; i < channels; ++i)
        m_charts[qsizetype(i)]->setChannel(m_series, i);

    // Rows past FirstDataRow are records: with records but no charts, every record lacked a valid
    // date; with none, the archive is empty.
    const bool hasRecords = m_tables.ArhivData.rows() > StringGrid::FirstDataRow;
    EmptyText->setText(hasRecords ? NoDatedRecordsText : EmptyArchiveText);
    m_pages->setCurrentIndex(channels > 0 ? 1 : 0);
    UndatedText->setText(UndatedRecordsText.arg(m_series->undatedRecords));
    // The count of undated records shows only when there are charts for it to go with.
    UndatedText->setVisible(m_series->undatedRecords > 0 && channels > 0);
    SpanText->setVisible(channels > 0);
    for (QWidget *control :
         {static_cast<QWidget *>(ResetButton), static_cast<QWidget *>(SaveButton)})
        control->setEnabled(channels > 0);
    for (QAction *action :
         {ZoomInAction, ZoomOutAction, EarlierAction, LaterAction, ResetAction, SaveAction})
        action->setEnabled(channels > 0);
    // With no charts the range starts over, and the controls above have just been disabled.
    if (channels == 0) {
        m_view = TimeView();
        return;
    }
    // A range the operator chose stays while the archive grows under it.
    m_view.setArchive(double(m_series->times.front()), double(m_series->times.back()));
    showView();
}

// Every chart gets the same from and to, so their time axes line up; the span text describes the
// same range.
void MeasurementChartsWindow::showView() {
    for (ChannelChart *chart : m_charts)
        chart->showRange(m_view.from(), m_view.to());
    SpanText->setText(recordsSpanText(*m_series, m_view.from(), m_view.to()));
}

// Without charts, m_series can still be null (before the first redraw), and showView dereferences
// it.
void MeasurementChartsWindow::changeView(const std::function<void(TimeView &)> &change) {
    if (m_charts.isEmpty())
        return;
    change(m_view);
    showView();
}

void MeasurementChartsWindow::zoom(double steps, double anchor) {
    // steps and anchor are captured by value; the lambda runs at once inside changeView.
    changeView([=](TimeView &view) { view.zoom(steps, anchor); });
}

void MeasurementChartsWindow::pan(double milliseconds) {
    changeView([=](TimeView &view) { view.pan(milliseconds); });
}

void MeasurementChartsWindow::resetView() {
    changeView([](TimeView &view) { view.reset(); });
}

// Re-colours every chart from the current application palette; writePicture also calls it to undo
// its light colouring.
void MeasurementChartsWindow::applyStyle() {
    for (ChannelChart *chart : m_charts)
        chart->applyPalette(QApplication::palette(), m_styles.isLight());
}

// The name comes from the prefix, the device text and the current time of the injected clock.
QString MeasurementChartsWindow::proposedFileName() {
    return defaultFileName(PictureFilePrefix, m_deviceText(), m_clock.now(), m_locale);
}

// The first line, set in bold, names the analyser; the span of records in view follows only when
// there is data; the legend is always last.
QStringList MeasurementChartsWindow::pictureHeading() const {
    QStringList lines{
        analyserText(m_deviceText(), m_tables.OsnPribor.cell(deviceCell(DeviceRow::Identifier)))};
    if (m_series && !m_series->isEmpty())
        lines << recordsSpanText(*m_series, m_view.from(), m_view.to());
    lines << chartsLegendText();
    return lines;
}

void MeasurementChartsWindow::saveCharts() {
    if (m_charts.isEmpty())
        return;
    const std::optional<SaveChoice> choice = m_prompts.saveFileChoice(
        this, proposedFileName(),
        {QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("Рисунок SVG (*.svg)")},
        {QStringLiteral("png"), QStringLiteral("svg")});
    if (!choice)
        return;
    const QFileInfo file(choice->fileName);
    // Declining the question ends the save and leaves the file untouched.
    if (file.exists() && !m_prompts.question(this, ReplaceQuestionText.arg(file.fileName())))
        return;
    const QString suffix = file.suffix().toLower();
    // The suffix decides, and the chosen filter counts only when the suffix is neither png nor
    // svg: "a.svg" under the PNG filter gives SVG, "a.jpg" under filter 1 (the SVG one) gives SVG,
    // and "a" under filter 0 gives PNG.
    const bool svg = suffix == u"svg" || (suffix != u"png" && choice->filterIndex == 1);
    writePicture(choice->fileName, svg ? ChartsPictureFormat::Svg : ChartsPictureFormat::Png);
}

void MeasurementChartsWindow::writePicture(const QString &fileName, ChartsPictureFormat format) {
    // A picture is shared and printed: it is drawn light whatever the style of the window, and
    // without what hovering shows (Ctrl+S can be pressed with the mouse over a chart).
    const QPalette light = StyleManager::lightPalette();
    QList<QChartView *> views;
    for (ChannelChart *chart : m_charts) {
        chart->hideNearestReading();
        chart->applyPalette(light, true);
        views << chart;
    }
    QString error;
    const bool saved = saveChartsPicture(
        views, {pictureHeading(), light.color(QPalette::Text), light.color(QPalette::Base)}, format,
        fileName, &error);
    // The window's own style comes back whether or not the save worked, before any warning is
    // shown.
    applyStyle();
    if (!saved)
        m_prompts.warning(this, SaveFailedText.arg(error));
}
