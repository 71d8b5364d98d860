#include "charts/time_view.h"

#include <algorithm>
#include <cmath>

void TimeView::setArchive(double first, double last) {
    const double room = (last - first) * RoomShare;
    m_wholeFrom = first - room;
    m_wholeTo = last + room;
    // A single moment, or a few close together, is shown in the middle of the shortest range.
    if (m_wholeTo - m_wholeFrom < MinimumSpanMs) {
        const double middle = (first + last) / 2;
        m_wholeFrom = middle - MinimumSpanMs / 2;
        m_wholeTo = middle + MinimumSpanMs / 2;
    }
    if (m_zoomed)
        show(m_from, m_to);
    else
        reset();
}

void TimeView::zoom(double steps, double anchor) {
    const double share = (anchor - m_from) / span();
    const double newSpan = std::max(span() * std::pow(ZoomStep, -steps), MinimumSpanMs);
    show(anchor - share * newSpan, anchor + (1 - share) * newSpan);
}

void TimeView::zoomAboutCentre(double steps) {
    zoom(steps, (m_from + m_to) / 2);
}

void TimeView::pan(double milliseconds) {
    show(m_from + milliseconds, m_to + milliseconds);
}

void TimeView::panSteps(double steps) {
    pan(steps * span() * PanShare);
}

void TimeView::reset() {
    show(m_wholeFrom, m_wholeTo);
}

void TimeView::show(double from, double to) {
    // Written out rather than with std::clamp: rounding can leave the whole archive a hair
    // shorter than the shortest range, and clamp must not get its bounds the wrong way round.
    const double widest = m_wholeTo - m_wholeFrom;
    const double span = std::min(std::max(to - from, std::min(MinimumSpanMs, widest)), widest);
    m_zoomed = span < widest;
    m_from = std::max(m_wholeFrom, std::min(from, m_wholeTo - span));
    m_to = m_zoomed ? m_from + span : m_wholeTo;
}
