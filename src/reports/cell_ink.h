#pragma once

#include <QFont>
#include <QHash>
#include <QStringView>

// Tells whether a text drawn in a table cell of the report keeps all its ink inside the cell's
// rectangle. Every cell is drawn clipped to its rectangle; where the clip would remove nothing it
// is left out, since a clip per cell makes the file three times as large and its writing a third
// slower. The answer errs towards clipping: a character it cannot vouch for (a combining mark, a
// surrogate) counts as leaving the cell.
class CellInk {
public:
    // font is the cell's font; the cell reaches `above` points above the text's baseline and
    // `below` points under it.
    CellInk(const QFont &font, qreal above, qreal below);

    // True when each character's outline stays between the cell's top and bottom and ends no
    // more than `spare` points after its own advance, and the first one starts at or after its
    // origin; spare is what the cell leaves beside the widest text of its column (nothing when
    // negative).
    bool inside(QStringView text, qreal spare);

private:
    struct Ink {
        bool known = false;  // false: a character that cannot be vouched for
        bool inBand = false; // between the cell's top and bottom
        qreal left = 0;      // where the outline starts, from the character's origin
        qreal overhang = 0;  // how far the outline reaches past the advance
    };
    Ink inkOf(QChar c);

    QFont m_outlineFont; // the face at a large pixel size: outlines in design precision
    qreal m_scale;       // from the outline font's pixels to points of the cell's font
    qreal m_above;
    qreal m_below;
    QHash<char16_t, Ink> m_known;
};
