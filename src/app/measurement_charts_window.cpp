/*
 * Draws one chart per measurement channel from the session's archive and main data tables and
 * keeps every chart on one shared time range. Table changes start a single-shot timer, or mark the
 * charts stale while the window is hidden, and redraw rebuilds the series and the list of charts.
 * Zoom, pan and reset from the keys, the buttons and the charts themselves all end in showRange,
 * which fits the range into the archive and passes it to each chart. Saving writes all charts as
 * one PNG or SVG picture.
 */
#include "app/measurement_charts_window.h"

#include "app/channel_chart.h"
#include "app/charts_picture.h"
#include "app/style_manager.h"
#include "app/ui_font.h"
#include "app/user_prompts.h"
#include "charts/measurement_series.h"
#include "commands/session.h"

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

MeasurementChartsWindow::MeasurementChartsWindow(Session &session, StyleManager &styles,
                                                 UserPrompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_styles(styles)
    , m_prompts(prompts)
    , m_redrawTimer(session.clock().createTimer()) {
    setObjectName(QStringLiteral("ChartsForm"));
    setWindowTitle(QStringLiteral("Графики измерений"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    setFont(uiFont(12));
    resize(1100, 760);
    buildWindow();

    m_redrawTimer->setSingleShot(true);
    connect(m_redrawTimer.get(), &Timer::timeout, this, &MeasurementChartsWindow::redraw);
    const StringGrid &arhiv = m_session.tables.ArhivData;
    const StringGrid &osn = m_session.tables.OsnData;
    // Any insertion, removal, reset or cell change in the archive table, and any cell change or
    // reset in the main data table, asks for a redraw.
    connect(&arhiv, &StringGrid::rowsInserted, this, &MeasurementChartsWindow::tablesChanged);
    connect(&arhiv, &StringGrid::rowsRemoved, this, &MeasurementChartsWindow::tablesChanged);
    connect(&arhiv, &StringGrid::modelReset, this, &MeasurementChartsWindow::tablesChanged);
    connect(&arhiv, &StringGrid::dataChanged, this, &MeasurementChartsWindow::tablesChanged);
    connect(&osn, &StringGrid::dataChanged, this, &MeasurementChartsWindow::tablesChanged);
    connect(&osn, &StringGrid::modelReset, this, &MeasurementChartsWindow::tablesChanged);
    connect(&m_styles, &StyleManager::styleChanged, this, &MeasurementChartsWindow::applyStyle);
}

MeasurementChartsWindow::~MeasurementChartsWindow() = default;

QAction *MeasurementChartsWindow::shortcut(const QList<QKeySequence> &keys) {
    auto *action = new QAction(this);
    action->setShortcuts(keys);
    // WindowShortcut: the keys work anywhere in this window, not only in the widget that has the
    // focus.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

void MeasurementChartsWindow::buildWindow() {
    ResetButton = new QPushButton(QStringLiteral("Весь архив"), this);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить рисунок..."), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    for (QPushButton *button : {ResetButton, SaveButton}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(150);
    }
    HintText = new QLabel(
        QStringLiteral("Масштаб: колесо мыши, + и −. Сдвиг: перетаскивание, ← и →. Весь архив: "
                       "Home или двойной щелчок."),
        this);
    HintText->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(ResetButton);
    top->addWidget(SaveButton);
    top->addSpacing(12);
    top->addWidget(HintText, 1);

    EmptyText = new QLabel(this);
    EmptyText->setObjectName(QStringLiteral("EmptyText"));
    EmptyText->setAlignment(Qt::AlignCenter);
    EmptyText->setWordWrap(true);
    EmptyText->setFont(uiFont(15));
    EmptyText->setMargin(40);

    m_chartList = new QWidget;
    auto *list = new QVBoxLayout(m_chartList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_chartList);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes no focus, so the arrow keys reach the window's shortcuts instead of
    // scrolling it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pages = new QStackedWidget(this);
    // Page 0 is the empty text and page 1 the charts; redraw chooses between them by index.
    m_pages->addWidget(EmptyText);
    m_pages->addWidget(m_scroll);

    UndatedText = new QLabel(this);
    UndatedText->setObjectName(QStringLiteral("UndatedText"));
    UndatedText->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addWidget(UndatedText);

    ZoomInAction =
        shortcut({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    ZoomOutAction = shortcut({QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    EarlierAction = shortcut({QKeySequence(Qt::Key_Left)});
    LaterAction = shortcut({QKeySequence(Qt::Key_Right)});
    ResetAction = shortcut({QKeySequence(Qt::Key_Home)});
    SaveAction = shortcut({QKeySequence::Save});

    // Keyboard zoom is anchored at the middle of the range shown when the key is pressed.
    const auto centre = [this] { return (m_from + m_to) / 2; };
    // Zooming in divides the span by ZoomStep, and zooming out multiplies it by ZoomStep.
    connect(ZoomInAction, &QAction::triggered, this, [=, this] { zoom(1 / ZoomStep, centre()); });
    connect(ZoomOutAction, &QAction::triggered, this, [=, this] { zoom(ZoomStep, centre()); });
    // Each arrow press moves the range by PanShare of its span.
    connect(EarlierAction, &QAction::triggered, this, [this] { pan(-(m_to - m_from) * PanShare); });
    connect(LaterAction, &QAction::triggered, this, [this] { pan((m_to - m_from) * PanShare); });
    connect(ResetAction, &QAction::triggered, this, &MeasurementChartsWindow::resetView);
    connect(SaveAction, &QAction::triggered, this, &MeasurementChartsWindow::saveCharts);
    connect(ResetButton, &QPushButton::clicked, this, &MeasurementChartsWindow::resetView);
    connect(SaveButton, &QPushButton::clicked, this, &MeasurementChartsWindow::saveCharts);
}

QList<ChannelChart *> MeasurementChartsWindow::charts() const {
    return m_charts;
}

int MeasurementChartsWindow::undatedRecords() const {
    return m_series ? m_series->undatedRecords : 0;
}

// A change that came while the window was hidden is drawn when it shows again.
void MeasurementChartsWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_stale)
        redraw();
}

void MeasurementChartsWindow::tablesChanged() {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // A running timer is not restarted, so a burst of changes redraws once, RedrawDelayMs after
    // its first change.
    if (!m_redrawTimer->isActive())
        m_redrawTimer->start(RedrawDelayMs);
}

void MeasurementChartsWindow::redraw() {
    // Stopped, so a redraw forced by showEvent is not followed by another from a pending timer.
    m_redrawTimer->stop();
    m_stale = false;
    m_series = std::make_shared<const MeasurementSeries>(measurementSeries(
        m_session.tables.ArhivData, m_session.tables.OsnData, m_session.locale()));

    // An empty series counts as no channels, so every chart is deleted and the empty page is
    // shown.
    const size_t channels = m_series->isEmpty() ? 0 : m_series->channels.size();
    // Charts are added or deleted only at the end, so the ones kept keep their place and their
    // connections.
    while (size_t(m_charts.size()) > channels)
        delete m_charts.takeLast();
    while (size_t(m_charts.size()) < channels) {
        auto *chart = new ChannelChart(m_session.locale(), m_chartList);
        chart->applyPalette(QApplication::palette(), m_styles.isLight());
        connect(chart, &ChannelChart::zoomRequested, this, &MeasurementChartsWindow::zoom);
        connect(chart, &ChannelChart::panRequested, this, &MeasurementChartsWindow::pan);
        connect(chart, &ChannelChart::resetRequested, this, &MeasurementChartsWindow::resetView);
        m_chartList->layout()->addWidget(chart);
        m_charts << chart;
    }
    for (size_t i = 0; i < channels; ++i)
        m_charts[qsizetype(i)]->setChannel(m_series, i);

    // When the archive table has more than one row but nothing could be charted, the text says no
    // record has a valid date; otherwise it says the archive is empty.
    const int rows = m_session.tables.ArhivData.rows() - 1;
    EmptyText->setText(rows > 0 ? NoDatedRecordsText : EmptyArchiveText);
    m_pages->setCurrentIndex(channels > 0 ? 1 : 0);
    UndatedText->setText(UndatedRecordsText.arg(m_series->undatedRecords));
    UndatedText->setVisible(m_series->undatedRecords > 0 && channels > 0);
    for (QWidget *control :
         {static_cast<QWidget *>(ResetButton), static_cast<QWidget *>(SaveButton)})
        control->setEnabled(channels > 0);
    for (QAction *action :
         {ZoomInAction, ZoomOutAction, EarlierAction, LaterAction, ResetAction, SaveAction})
        action->setEnabled(channels > 0);
    // With nothing charted the zoom is forgotten, so the next archive that can be charted opens
    // whole.
    if (channels == 0) {
        m_zoomed = false;
        return;
    }

    // The whole archive; a single moment is shown in the middle of the shortest range.
    m_first = double(m_series->times.front());
    m_last = double(m_series->times.back());
    // Example: a single record at time t gives first = t - MinimumSpanMs/2 and last = t +
    // MinimumSpanMs/2.
    if (m_last - m_first < MinimumSpanMs) {
        const double middle = (m_first + m_last) / 2;
        m_first = middle - MinimumSpanMs / 2;
        m_last = middle + MinimumSpanMs / 2;
    }
    // A range the operator chose stays while the archive grows under it.
    if (m_zoomed)
        showRange(m_from, m_to);
    else
        showRange(m_first, m_last);
}

void MeasurementChartsWindow::showRange(double from, double to) {
    // Written out rather than with std::clamp: rounding can leave the whole archive a hair
    // shorter than the shortest range, and clamp must not get its bounds the wrong way round.
    const double widest = m_last - m_first;
    // The span is at least the shortest range, or the whole archive when that is shorter, and at
    // most the whole archive. Example: archive 0..1000, request 900..1200 and MinimumSpanMs ≤ 300
    // give span 300 and from = min(900, 1000 - 300) = 700, so the range becomes 700..1000.
    const double span = std::min(std::max(to - from, std::min(MinimumSpanMs, widest)), widest);
    m_from = std::max(m_first, std::min(from, m_last - span));
    m_to = m_from + span;
    // Zoomed means some part of the archive lies off the charts; redraw keeps such a range while
    // the archive grows.
    m_zoomed = m_from > m_first || m_to < m_last;
    for (ChannelChart *chart : m_charts)
        chart->showRange(m_from, m_to);
}

void MeasurementChartsWindow::zoom(double factor, double anchor) {
    if (m_charts.isEmpty())
        return;
    // Each end moves toward or away from the anchor by factor, so the anchor keeps its place on
    // the charts.
    const double from = anchor - (anchor - m_from) * factor;
    const double to = anchor + (m_to - anchor) * factor;
    // At the shortest range a further zoom in keeps the anchor where it is.
    if (to - from < MinimumSpanMs) {
        // share is the anchor's place in the range shown, 0 at its start and 1 at its end. The
        // shortest range is laid around the anchor at that same place.
        const double share = (anchor - m_from) / (m_to - m_from);
        showRange(anchor - share * MinimumSpanMs, anchor + (1 - share) * MinimumSpanMs);
        return;
    }
    showRange(from, to);
}

void MeasurementChartsWindow::pan(double milliseconds) {
    // The span is kept; showRange stops the range at either end of the archive.
    if (!m_charts.isEmpty())
        showRange(m_from + milliseconds, m_to + milliseconds);
}

void MeasurementChartsWindow::resetView() {
    if (!m_charts.isEmpty())
        showRange(m_first, m_last);
}

void MeasurementChartsWindow::applyStyle() {
    for (ChannelChart *chart : m_charts)
        chart->applyPalette(QApplication::palette(), m_styles.isLight());
}

void MeasurementChartsWindow::saveCharts() {
    if (m_charts.isEmpty())
        return;
    const std::optional<SaveChoice> choice = m_prompts.saveFileChoice(
        this, QStringLiteral("Графики измерений"),
        {QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("Рисунок SVG (*.svg)")},
        {QStringLiteral("png"), QStringLiteral("svg")});
    if (!choice)
        return;
    const QString suffix = QFileInfo(choice->fileName).suffix().toLower();
    // The typed suffix decides; without png or svg the chosen filter does, index 1 being SVG.
    const bool svg = suffix == u"svg" || (suffix != u"png" && choice->filterIndex == 1);
    QList<QChartView *> views;
    for (ChannelChart *chart : m_charts)
        views << chart;
    QString error;
    // All the charts are drawn into one picture on the palette's base colour.
    if (!saveChartsPicture(views, QApplication::palette().color(QPalette::Base),
                           svg ? ChartsPictureFormat::Svg : ChartsPictureFormat::Png,
                           choice->fileName, &error))
        m_prompts.warning(this, SaveFailedText.arg(error));
}
