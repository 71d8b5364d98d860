/*
 * Paints the downloads of one analyser on a horizontal time axis that runs from the earliest to
 * the latest download clock. The axis has round-time labels from timeTicks, a warning band above
 * it for each download with gapText, and one circle per download. setDownloads caches the list
 * with its first and last clocks and clears the current mark. Every position is then derived from
 * those bounds and the widget's width through xOf, so marks, bands, hit tests and tooltips agree
 * after a resize. A left click emits the horizontally nearest mark, and tooltips show a gap's text
 * or a download's time, command and outcome.
 */
#include "app/history/download_timeline.h"

#include "app/history/history_colours.h"
#include "app/history/history_formats.h"
#include "commands/history_texts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <QToolTip>

#include <cmath>

namespace {

// xOf maps the time span onto the width less SideMargin on each side, which keeps the outermost
// marks and their labels off the edges.
constexpr int SideMargin = 60;
constexpr int MarkRadius = 6;
constexpr int BandHeight = 18;
constexpr int LabelSpacing = 150; // the least room for one time label, with its date

// The band's words where they fit.
const QString GapLabel = QStringLiteral("записи перезаписаны");

} // namespace

DownloadTimeline::DownloadTimeline(const StyleManager &styles, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles) {
    setMouseTracking(true);
    // The height is fixed at the size hint, and the axis stretches with the width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DownloadTimeline::setDownloads(const QList<HistoryStore::DownloadSummary> &downloads) {
    m_downloads = downloads;
    // Both bounds are made invalid so the first download sets them; an empty list leaves them
    // invalid.
    m_first = m_last = QDateTime();
    for (const HistoryStore::DownloadSummary &d : downloads) {
        const QDateTime clock = downloadClock(d);
        if (!m_first.isValid() || clock < m_first)
            m_first = clock;
        if (!m_last.isValid() || clock > m_last)
            m_last = clock;
    }
    // The indexes belong to the new list, so no mark stays chosen.
    m_current = -1;
    update();
}

void DownloadTimeline::setCurrent(int download) {
    m_current = download;
    update();
}

QSize DownloadTimeline::sizeHint() const {
    return {600, 96};
}

QSize DownloadTimeline::minimumSizeHint() const {
    return {2 * SideMargin + 100, 96};
}

int DownloadTimeline::axisY() const {
    // Leaves one line of label text plus 14 px below the axis; for example, a height of 96 with a
    // 16 px font puts the axis at y 66.
    return height() - fontMetrics().height() - 14;
}

int DownloadTimeline::xOf(const QDateTime &clock) const {
    // Example: width 600, first at 10:00, last at 12:00, a download at 11:00 gives share 0.5 and x
    // = 60 + lround(0.5 * 480) = 300. With a zero span, as for a single download, every mark sits
    // at mid-width.
    const qint64 span = m_first.secsTo(m_last);
    if (span <= 0)
        return width() / 2;
    const double share = double(m_first.secsTo(clock)) / double(span);
    return SideMargin + int(std::lround(share * (width() - 2 * SideMargin)));
}

QPoint DownloadTimeline::markAt(int download) const {
    return {xOf(downloadClock(m_downloads.at(download))), axisY()};
}

std::vector<TimeTick> DownloadTimeline::axisLabels() const {
    if (m_downloads.isEmpty())
        return {};
    const double first = double(m_first.toMSecsSinceEpoch());
    const double last = double(m_last.toMSecsSinceEpoch());
    // The count passed is the axis width over LabelSpacing, at least 2; a width of 600 gives 480 /
    // 150 = 3.
    const TimeTicks ticks =
        timeTicks(first, last, std::max(2, (width() - 2 * SideMargin) / LabelSpacing),
                  QTimeZone::utc()); // a download's clock is held as UTC (downloadClock)
    if (ticks.ticks.empty())
        return {{first, dateTimeMinutesText(m_first)}};
    std::vector<TimeTick> labels = ticks.ticks;
    const auto dayOf = [](const TimeTick &tick) {
        return QDateTime::fromMSecsSinceEpoch(qint64(tick.at), QTimeZone::utc()).date();
    };
    // Second, minute and hour ticks show only times of day, so when the first and last tick fall
    // on one day, the first tick gets the day in front.
    const bool timesOfDay = ticks.step.unit == TimeUnit::Second ||
                            ticks.step.unit == TimeUnit::Minute ||
                            ticks.step.unit == TimeUnit::Hour;
    if (timesOfDay && dayOf(labels.front()) == dayOf(labels.back()))
        labels.front().label = dayText(dayOf(labels.front())) + u' ' + labels.front().label;
    return labels;
}

// Example: download 0 read 50 events, download 1 read nothing, and download 2 has gapText; the
// band then runs from download 0 to download 2.
int DownloadTimeline::gapStart(int download) const {
    // The records overwritten lie after the last download that read an archive.
    for (int before = download - 1; before >= 0; --before)
        if (m_downloads[before].events + m_downloads[before].measurements > 0)
            return before;
    // With no earlier download that read anything, the band starts at the previous download, or at
    // the download itself when it is the first.
    return download > 0 ? download - 1 : download;
}

int DownloadTimeline::gapAt(int x) const {
    for (int i = 0; i < m_downloads.size(); ++i) {
        if (m_downloads[i].gapText.isEmpty())
            continue;
        const int left = markAt(gapStart(i)).x();
        const int right = markAt(i).x();
        // The zone reaches MarkRadius past both marks, and min and max make the test work
        // whichever mark lies to the left; overlapping bands resolve to the first in list order.
        if (x >= std::min(left, right) - MarkRadius && x <= std::max(left, right) + MarkRadius)
            return i;
    }
    return -1;
}

// Only x is compared, so a click at any height picks a mark; a tie keeps the earlier download, and
// -1 comes only from an empty list.
int DownloadTimeline::nearestMark(const QPoint &at) const {
    int nearest = -1;
    int distance = 0;
    for (int i = 0; i < m_downloads.size(); ++i) {
        const int d = std::abs(markAt(i).x() - at.x());
        if (nearest < 0 || d < distance) {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}

void DownloadTimeline::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const HistoryColours marks = HistoryColours::of(m_styles);
    painter.fillRect(rect(), colours.base());
    if (m_downloads.isEmpty())
        return;
    const int y = axisY();

    // The axis with its time labels at round times.
    painter.setPen(QPen(colours.text().color(), 1));
    // The axis line reaches half a margin past the outermost marks.
    painter.drawLine(SideMargin / 2, y, width() - SideMargin / 2, y);
    for (const TimeTick &tick : axisLabels()) {
        // tick.at is milliseconds since the epoch read as UTC, the same frame as m_first and
        // m_last, so xOf places ticks and marks alike.
        const int x = xOf(QDateTime::fromMSecsSinceEpoch(qint64(tick.at), QTimeZone::utc()));
        painter.drawLine(x, y, x, y + 4);
        const int textWidth = fontMetrics().horizontalAdvance(tick.label);
        painter.drawText(QRect(x - textWidth / 2 - 2, y + 6, textWidth + 4, fontMetrics().height()),
                         Qt::AlignCenter, tick.label);
    }

    // The gaps: a band between the two downloads above the axis.
    for (int i = 0; i < m_downloads.size(); ++i) {
        if (m_downloads[i].gapText.isEmpty())
            continue;
        // The band starts just past the earlier mark's circle and ends just before the later
        // one's; std::max keeps it at least 4 px wide when the marks are close or coincide.
        const int left = markAt(gapStart(i)).x() + MarkRadius + 2;
        const int right = std::max(left + 4, markAt(i).x() - MarkRadius - 2);
        const QRect band(left, y - MarkRadius - 6 - BandHeight, right - left, BandHeight);
        painter.setPen(QPen(marks.warningText, 1));
        painter.setBrush(marks.warningBackground);
        painter.drawRect(band);
        // A 5 px strip in the warning text colour also marks the gap on the axis itself.
        painter.fillRect(band.left(), y - 2, band.width(), 5, marks.warningText);
        // The words are drawn only where they fit with 4 px on each side; otherwise only the
        // tooltip's gapText tells what the band is.
        if (fontMetrics().horizontalAdvance(GapLabel) + 8 <= band.width())
            painter.drawText(band, Qt::AlignCenter, GapLabel);
    }

    // The downloads: a full mark for a complete one, a ring for one that ended early.
    for (int i = 0; i < m_downloads.size(); ++i) {
        const QPoint centre = markAt(i);
        const bool complete = m_downloads[i].outcome == Download::Outcome::Complete;
        painter.setPen(QPen(marks.mark, 2));
        // An incomplete download is a ring, its inside filled with the background.
        painter.setBrush(complete ? QBrush(marks.mark) : colours.base());
        painter.drawEllipse(centre, MarkRadius, MarkRadius);
        // The chosen download gets a second ring, 4 px wider, in the text colour.
        if (i == m_current) {
            painter.setPen(QPen(colours.text().color(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, MarkRadius + 4, MarkRadius + 4);
        }
    }
}

void DownloadTimeline::mousePressEvent(QMouseEvent *event) {
    const int nearest = nearestMark(event->position().toPoint());
    // Only the left button chooses; nothing is emitted when there are no downloads.
    if (nearest >= 0 && event->button() == Qt::LeftButton)
        emit downloadClicked(nearest);
}

bool DownloadTimeline::event(QEvent *event) {
    // Only tooltip events are handled here, and the function returns true so the base class shows
    // no tooltip of its own.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent *>(event)->pos();
    QString text;
    // A gap counts only above the marks, so pointing at a mark under a band gives the download's
    // tooltip; a mark answers within 2 * MarkRadius px horizontally.
    if (const int gap = gapAt(at.x()); gap >= 0 && at.y() < axisY() - MarkRadius)
        text = m_downloads[gap].gapText;
    else if (const int nearest = nearestMark(at);
             nearest >= 0 && std::abs(markAt(nearest).x() - at.x()) <= 2 * MarkRadius) {
        const HistoryStore::DownloadSummary &d = m_downloads[nearest];
        text = dateTimeText(downloadClock(d)) + u'\n' + commandText(d.command) +
               QStringLiteral(": ") + outcomeText(d.outcome);
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, this);
    return true;
}
