/*
 * Paints the event table. Cells of the event-type column from m_firstEventRow down are drawn by
 * hand: the style's plain background with the event text in its group colour. Every other cell
 * goes to the grid delegate, configured with one fixed column and no fixed rows. The colours are
 * read from the StyleManager at each paint, so a change of style shows at the next repaint.
 */
#include "app/widgets/alarm_table_delegate.h"

#include "app/widgets/style_manager.h"
#include "decode/event_codes.h"
#include "decode/table_layouts.h"

#include <QPainter>

namespace {

constexpr int textIndent = 10;

} // namespace

AlarmTableDelegate::AlarmTableDelegate(const StyleManager &styles, int firstEventRow,
                                       QObject *parent)
    : GridCellDelegate(1, 0, parent)
    , m_styles(styles)
    , m_firstEventRow(firstEventRow) {}

QColor AlarmTableDelegate::background() const {
    return m_styles.isLight() ? QColor(Qt::white) : QColor(Qt::black);
}

QColor AlarmTableDelegate::textColour(const QString &eventText) const {
    // A text that yields no RGB value falls back to the plain text colour of the active style.
    const std::optional<Rgb> rgb = eventColourRgb(eventTextColour(eventText));
    if (!rgb)
        return m_styles.isLight() ? QColor(Qt::black) : QColor(Qt::white);
    return QColor(rgb->red, rgb->green, rgb->blue);
}

void AlarmTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    // The header rows above m_firstEventRow and every other column keep the grid's drawing,
    // including the fixed-cell colours.
    if (index.column() != EventColumn::Type || index.row() < m_firstEventRow) {
        GridCellDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // Saving the painter keeps this cell's pen and font from reaching the cells painted after it.
    painter->save();
    painter->fillRect(option.rect, background());
    painter->setPen(textColour(text));
    painter->setFont(option.font);
    // The hand-drawn branch ignores option.state, so a selected event cell looks the same as an
    // unselected one. Its text sits 10 pixels from the left edge on one top-aligned line.
    painter->drawText(option.rect.adjusted(textIndent, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}
