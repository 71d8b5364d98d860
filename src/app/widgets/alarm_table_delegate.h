#pragma once

#include "app/widgets/grid_view.h"
#include "decode/string_grid.h"

class StyleManager;

// AlarmTableDrawCell: the event-type column of the event table, below its header row, shows
// each event text in the fixed colour of its event group, the same in both styles, on a plain
// background, white in the light style and black in the dark one. Texts of no group take black
// or white. The header row and the other columns are drawn as in any grid. A model whose
// events start at another row than the grid's (one with a header of its own) says where.
class AlarmTableDelegate : public GridCellDelegate {
public:
    explicit AlarmTableDelegate(const StyleManager &styles,
                                int firstEventRow = StringGrid::FirstDataRow,
                                QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The background and text colours of an event cell in the active style.
    QColor background() const;
    QColor textColour(const QString &eventText) const;

private:
    const StyleManager &m_styles;
    int m_firstEventRow;
};
