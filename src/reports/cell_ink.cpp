/*
 * Measures each character's outline once, in the cell's font at a large pixel size, scales it to
 * points and caches it per UTF-16 unit; inside() then checks a whole text against these cached
 * extents.
 */
#include "reports/cell_ink.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace {

constexpr int outlinePixels = 1000;

} // namespace

CellInk::CellInk(const QFont &font, qreal above, qreal below)
    : m_outlineFont(font)
    , m_scale(font.pointSizeF() / outlinePixels)
    , m_above(above)
    , m_below(below) {
    // Outlines taken at 1000 pixels keep the design precision; m_scale converts back, e.g. an
    // 8-point font gives 0.008 points per outline pixel.
    m_outlineFont.setPixelSize(outlinePixels);
}

CellInk::Ink CellInk::inkOf(QChar c) {
    const auto known = m_known.constFind(c.unicode());
    if (known != m_known.constEnd())
        return *known;
    Ink ink;
    if (!c.isSurrogate() && !c.isMark()) {
        QPainterPath outline;
        outline.addText(0, 0, m_outlineFont, QString(c));
        const QRectF box = outline.boundingRect();
        const qreal advance = QFontMetricsF(m_outlineFont).horizontalAdvance(c);
        ink.known = true;
        // The outline is laid out at baseline 0 with y growing downwards, so -top is how far the
        // ink reaches above the baseline.
        ink.inBand = -box.top() * m_scale <= m_above && box.bottom() * m_scale <= m_below;
        ink.left = box.left() * m_scale;
        ink.overhang = (box.right() - advance) * m_scale;
    }
    // Characters that cannot be vouched for are cached too, as not known, so each character is
    // examined only once.
    m_known.insert(c.unicode(), ink);
    return ink;
}

bool CellInk::inside(QStringView text, qreal spare) {
    // A negative spare means the text had to be cut; a first character whose ink starts left of
    // its origin would reach past the cell's left inset.
    if (spare < 0 || (!text.isEmpty() && inkOf(text.front()).left < 0))
        return false;
    for (const QChar c : text) {
        const Ink ink = inkOf(c);
        if (!ink.known || !ink.inBand || ink.overhang > spare)
            return false;
    }
    return true;
}
