#include "app/charts/channel_chart.h"

#include "app/widgets/ui_font.h"
#include "charts/chart_texts.h"
#include "charts/column_reduction.h"
#include "charts/nearest_reading.h"
#include "charts/time_ticks.h"
#include "charts/value_scale.h"
#include "decode/analyser_protocol.h"

#include <QCategoryAxis>
#include <QHelpEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QTimeZone>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A time label with the date, and the room between two labels.
const QString WidestTimeLabel = QStringLiteral("00.00 00:00");
constexpr int TimeLabelGap = 28;
// Pixels between the marks of failures at their closest.
constexpr int FailureMarkSpacing = 24;
// Pixels of plot height for each value mark.
constexpr int ValueMarkSpacing = 28;
// Hovering shows the nearest reading when it lies this many pixels or fewer to the left or the
// right of the mouse; in a wider gap of the archive it shows nothing.
constexpr double HoverReach = 40;

// Colours of channels 1 to 5 that read on white and on the dark window; none of them is the
// amber or red of the thresholds.
struct ChannelColours {
    QColor light;
    QColor dark;
};
const std::array<ChannelColours, 5> channelColours{{
    {QColor(0x1f, 0x5f, 0xbf), QColor(0x6f, 0xa8, 0xff)},
    {QColor(0x2e, 0x7d, 0x32), QColor(0x66, 0xd1, 0x7a)},
    {QColor(0x7b, 0x3f, 0xa0), QColor(0xc3, 0x9b, 0xe3)},
    {QColor(0x00, 0x7c, 0x80), QColor(0x4d, 0xd0, 0xd0)},
    {QColor(0x5d, 0x4b, 0x3c), QColor(0xc8, 0xb4, 0x9a)},
}};
static_assert(channelColours.size() == MaxChannels, "a colour for every channel");
const ChannelColours lowerThresholdColours{QColor(0xc7, 0x8a, 0x00), QColor(0xf0, 0xc0, 0x40)};
const ChannelColours upperThresholdColours{QColor(0xc6, 0x28, 0x28), QColor(0xff, 0x6e, 0x6e)};
// The marks of a failed sensor: a magenta apart from the thresholds and the channels.
const ChannelColours failureColours{QColor(0xc0, 0x00, 0x78), QColor(0xff, 0x5c, 0xc0)};

QColor pick(const ChannelColours &colours, bool light) {
    return light ? colours.light : colours.dark;
}

// One pixel wide whatever the zoom: the raster engine draws such lines on its fast path.
QPen linePen(const QColor &colour, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, 1, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

ChannelChart::ChannelChart(const QLocale &locale, QWidget *parent)
    // Made with its chart: a chart view made without one makes its own, and letting go of it for
    // another would leave it to nobody.
    : QChartView(new QChart, parent)
    , m_locale(locale)
    , m_zone(QTimeZone::systemTimeZone())
    , m_chart(chart())
    , m_time(new QCategoryAxis(m_chart))
    , m_values(new QValueAxis(m_chart))
    , m_lone(new QScatterSeries(m_chart))
    , m_failures(new QScatterSeries(m_chart))
    , m_hover(new QScatterSeries(m_chart))
    , m_lower(new QLineSeries(m_chart))
    , m_upper(new QLineSeries(m_chart)) {
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // The window's shortcuts get the keys; a chart reacts to the mouse only.
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(190);
    viewport()->setMouseTracking(true);

    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(4, 2, 10, 2));
    m_chart->setLocale(m_locale);
    m_chart->setLocalizeNumbers(true);
    m_chart->setTitleFont([] {
        QFont font = uiFont(13);
        font.setBold(true);
        return font;
    }());

    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    m_time->setLabelsFont(uiFont(11));
    m_time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The axis draws a line where its first category starts: at the epoch, long before any
    // archive, out of sight.
    m_time->setStartValue(0);
    m_values->setLabelsFont(uiFont(11));
    // Localised labels need the precision spelt out; 'g' drops the trailing zeros.
    m_values->setLabelFormat(QStringLiteral("%.6g"));
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);

    m_lone->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_lone->setMarkerSize(6);
    m_failures->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    m_failures->setMarkerSize(12);
    m_hover->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_hover->setMarkerSize(13);
    m_hover->setBrush(Qt::NoBrush);
    for (QXYSeries *series :
         std::initializer_list<QXYSeries *>{m_lone, m_failures, m_lower, m_upper, m_hover}) {
        m_chart->addSeries(series);
        series->attachAxis(m_time);
        series->attachAxis(m_values);
    }
    applyPalette(palette(), true);
}

ChannelChart::~ChannelChart() = default;

void ChannelChart::setChannel(std::shared_ptr<const MeasurementSeries> series, size_t index) {
    m_series = std::move(series);
    m_index = index;
    m_chart->setTitle(titleText());
    colourReadings();
}

QString ChannelChart::titleText() const {
    const ChannelSeries &channel = m_series->channels[m_index];
    QString title = QStringLiteral("Канал %1").arg(channel.channel);
    if (!channel.gas.isEmpty())
        title += QStringLiteral(": ") + channel.gas;
    if (!channel.unit.isEmpty())
        title += QStringLiteral(", ") + channel.unit;
    QStringList limits;
    if (channel.lowerThreshold)
        limits << QStringLiteral("нижний порог ") +
                      m_locale.toString(*channel.lowerThreshold, 'g', 15);
    if (channel.upperThreshold)
        limits << QStringLiteral("верхний порог ") +
                      m_locale.toString(*channel.upperThreshold, 'g', 15);
    if (!limits.isEmpty())
        title += QStringLiteral("   (") + limits.join(QStringLiteral(", ")) + u')';
    return title;
}

void ChannelChart::applyPalette(const QPalette &palette, bool light) {
    m_light = light;
    const QColor text = palette.color(QPalette::Text);
    const QColor grid = palette.color(QPalette::Mid);
    m_chart->setBackgroundBrush(palette.base());
    m_chart->setBackgroundPen(Qt::NoPen);
    m_chart->setTitleBrush(text);
    setBackgroundBrush(palette.base());
    for (QAbstractAxis *axis :
         {static_cast<QAbstractAxis *>(m_time), static_cast<QAbstractAxis *>(m_values)}) {
        axis->setLabelsBrush(text);
        axis->setLinePen(QPen(text, 1));
        axis->setGridLinePen(QPen(grid, 1, Qt::DotLine));
    }
    m_lower->setPen(linePen(pick(lowerThresholdColours, light), Qt::DashLine));
    m_upper->setPen(linePen(pick(upperThresholdColours, light), Qt::DashLine));
    m_failures->setColor(pick(failureColours, light));
    m_failures->setPen(Qt::NoPen);
    m_hover->setPen(QPen(text, 2));
    colourReadings();
}

void ChannelChart::colourReadings() {
    const int channel = m_series ? m_series->channels[m_index].channel : 1;
    m_lineColour = pick(channelColours[size_t(std::clamp(channel, 1, MaxChannels) - 1)], m_light);
    for (QLineSeries *line : m_lines)
        line->setPen(linePen(m_lineColour));
    m_lone->setColor(m_lineColour);
    m_lone->setPen(Qt::NoPen);
}

QLineSeries *ChannelChart::lineSeries(size_t i) {
    while (m_lines.size() <= i) {
        auto *line = new QLineSeries(m_chart);
        line->setPen(linePen(m_lineColour));
        m_chart->addSeries(line);
        line->attachAxis(m_time);
        line->attachAxis(m_values);
        m_lines.push_back(line);
    }
    return m_lines[i];
}

QList<QLineSeries *> ChannelChart::drawnLines() const {
    QList<QLineSeries *> drawn;
    for (QLineSeries *line : m_lines)
        if (line->count() > 0)
            drawn << line;
    return drawn;
}

void ChannelChart::showRange(double from, double to) {
    m_from = from;
    m_to = to;
    redraw();
}

void ChannelChart::redraw() {
    if (!m_series)
        return;
    const ChannelSeries &channel = m_series->channels[m_index];
    // The view is at least as wide as the plot, so no column is wider than a pixel.
    const int columns = std::max(width(), 1);
    const ReducedSeries reduced =
        reduceToColumns(m_series->times, channel.values, m_from, m_to, columns, m_series->gaps);

    // Every change of an axis makes the chart recompute the outline of each of its lines. The
    // lines are emptied before the axes change and filled after, so that each outline is
    // computed once, with the new points. The marks are not: the chart makes an item for each,
    // and moving items costs less than making them again.
    for (QLineSeries *line : m_lines)
        if (line->count() > 0)
            line->clear();
    for (QLineSeries *threshold : {m_lower, m_upper})
        if (threshold->count() > 0)
            threshold->clear();
    hideNearestReading();

    markTime();
    double low = reduced.low;
    double high = reduced.high;
    for (const std::optional<double> &threshold : {channel.lowerThreshold, channel.upperThreshold})
        if (threshold) {
            low = std::min(low, *threshold);
            high = std::max(high, *threshold);
        }
    fitValueAxis(low, high);

    for (const auto &[threshold, line] :
         {std::pair{channel.lowerThreshold, m_lower}, std::pair{channel.upperThreshold, m_upper}})
        if (threshold)
            line->replace({{m_from, *threshold}, {m_to, *threshold}});
    size_t used = 0;
    for (const QList<QPointF> &run : reduced.runs)
        lineSeries(used++)->replace(run);
    m_lone->replace(reduced.lone);
    QList<QPointF> failures;
    // One mark for every few pixels: closer ones would overlap, and each costs the chart an item.
    const int markColumns = std::max(columns / FailureMarkSpacing, 1);
    for (const double at :
         reduceMarks(m_series->times, channel.failures, m_from, m_to, markColumns))
        failures << QPointF(at, failureMarkHeight());
    m_failures->replace(failures);
}

double ChannelChart::failureMarkHeight() const {
    // Standing on the foot of the plot: the plot cuts off what lies beyond its edge.
    const double plotHeight = m_chart->plotArea().height();
    const double valuePerPixel =
        plotHeight > 0 ? (m_values->max() - m_values->min()) / plotHeight : 0;
    return m_values->min() + valuePerPixel * m_failures->markerSize() / 2;
}

void ChannelChart::markTime() {
    const double plotWidth =
        m_chart->plotArea().width() > 0 ? m_chart->plotArea().width() : double(width() - 80);
    const int labelWidth =
        QFontMetrics(m_time->labelsFont()).horizontalAdvance(WidestTimeLabel) + TimeLabelGap;
    const TimeTicks ticks =
        timeTicks(m_from, m_to, std::max(int(plotWidth) / labelWidth, 2), m_zone);
    // The marks stay while the range moves less than a mark's spacing.
    QStringList labels;
    for (const TimeTick &tick : ticks.ticks)
        labels << tick.label;
    if (labels != m_time->categoriesLabels() || ticks.ticks.empty() ||
        m_time->endValue(labels.front()) != ticks.ticks.front().at) {
        // The axis lays itself out again on every change of a category: it is told once, when
        // all have changed.
        m_time->blockSignals(true);
        for (const QString &label : m_time->categoriesLabels())
            m_time->remove(label);
        for (const TimeTick &tick : ticks.ticks)
            m_time->append(tick.label, tick.at);
        m_time->blockSignals(false);
        emit m_time->categoriesChanged();
    }
    m_time->setRange(m_from, m_to);
}

void ChannelChart::fitValueAxis(double low, double high) {
    const double plotHeight =
        m_chart->plotArea().height() > 0 ? m_chart->plotArea().height() : double(height() - 70);
    const ValueScale scale =
        valueScale(low, high, std::clamp(int(plotHeight) / ValueMarkSpacing, 3, 9));
    m_values->setTickInterval(scale.step);
    m_values->setRange(scale.min, scale.max);
}

double ChannelChart::millisecondsPerPixel() const {
    const double plotWidth = m_chart->plotArea().width();
    return plotWidth > 0 ? (m_to - m_from) / plotWidth : 0;
}

void ChannelChart::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    redraw();
}

std::optional<double> ChannelChart::timeAt(const QPointF &viewPoint) const {
    const QRectF plot = m_chart->plotArea();
    const QPointF at = m_chart->mapFromScene(mapToScene(viewPoint.toPoint()));
    if (!m_series || plot.width() <= 0 || !plot.contains(at))
        return std::nullopt;
    return m_from + (at.x() - plot.left()) / plot.width() * (m_to - m_from);
}

void ChannelChart::wheelEvent(QWheelEvent *event) {
    // The wheel scrolls the page of charts; with Ctrl held it zooms (as in most programs).
    const double notches = event->angleDelta().y() / 120.0;
    if (!(event->modifiers() & Qt::ControlModifier) || notches == 0 || !m_series) {
        event->ignore();
        return;
    }
    const QRectF plot = m_chart->plotArea();
    const double x = m_chart->mapFromScene(mapToScene(event->position().toPoint())).x();
    const double share =
        plot.width() > 0 ? std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0) : 0.5;
    emit zoomRequested(notches, m_from + share * (m_to - m_from));
    event->accept();
}

void ChannelChart::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    hideNearestReading();
    m_dragX = event->position().x();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ChannelChart::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragX) {
        showNearestReading(event->position(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    const double dx = event->position().x() - *m_dragX;
    m_dragX = event->position().x();
    // The readings follow the mouse: dragging to the right shows earlier times.
    if (dx != 0)
        emit panRequested(-dx * millisecondsPerPixel());
    event->accept();
}

void ChannelChart::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_dragX) {
        event->ignore();
        return;
    }
    m_dragX.reset();
    unsetCursor();
    event->accept();
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    emit resetRequested();
    event->accept();
}

bool ChannelChart::viewportEvent(QEvent *event) {
    // When the mouse rests, the view would ask its scene for a tooltip; the scene has none and
    // would take the reading's away.
    if (event->type() == QEvent::ToolTip) {
        if (!m_hoverText.isEmpty())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_hoverText, this);
        return true;
    }
    return QChartView::viewportEvent(event);
}

void ChannelChart::leaveEvent(QEvent *event) {
    hideNearestReading();
    QChartView::leaveEvent(event);
}

void ChannelChart::showNearestReading(const QPointF &viewPoint, const QPoint &globalPoint) {
    const std::optional<double> at = timeAt(viewPoint);
    const ChannelSeries *channel = m_series ? &m_series->channels[m_index] : nullptr;
    const std::optional<size_t> record =
        at ? nearestReading(*m_series, *channel, *at, HoverReach * millisecondsPerPixel())
           : std::nullopt;
    if (!record) {
        hideNearestReading();
        return;
    }
    const double value = channel->values[*record];
    // No value: the sensor failed, and the ring goes round the failure's mark.
    m_hover->replace(
        {QPointF(double(m_series->times[*record]), std::isnan(value) ? m_values->min() : value)});
    m_hoverText = readingText(*m_series, *channel, *record, m_locale);
    QToolTip::showText(globalPoint, m_hoverText, this);
}

void ChannelChart::hideNearestReading() {
    if (m_hoverText.isEmpty())
        return;
    m_hoverText.clear();
    m_hover->clear();
    QToolTip::hideText();
}
