/*
 * Builds the interface font and shrinks it until a set of captions fits. fitUiFont starts at the
 * requested pixel size and steps down one pixel while any caption's widest line is wider than the
 * room its widget leaves for text. It stops at SmallestPixelSize and gives every caption the same
 * final font. fits measures each caption with captionText and textRoom, which handle labels and
 * push buttons specially and fall back to the widget's width.
 */
#include "app/widgets/ui_font.h"

#include "app/widgets/mnemonics.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// Below this a caption is no longer readable; it is left to be clipped instead.
constexpr int SmallestPixelSize = 8;

int widestLine(const QFontMetrics &metrics, const QString &text) {
    int widest = 0;
    // Multiline captions are measured line by line: the widest line decides, not the sum of the
    // lines.
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The width a caption's text may take: a label's contents, a button less the frame and the
// margins its style keeps around a text.
int textRoom(const QWidget *caption) {
    if (const auto *label = qobject_cast<const QLabel *>(caption))
        return label->contentsRect().width() - 2 * label->margin();
    if (const auto *button = qobject_cast<const QPushButton *>(caption)) {
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        // With an empty content size, sizeFromContents returns only the frame and margins, so the
        // button's width less that is the room for the text.
        const QSize around =
            button->style()->sizeFromContents(QStyle::CT_PushButton, &option, {}, button);
        return button->width() - around.width();
    }
    return caption->width();
}

QString captionText(const QWidget *caption) {
    if (const auto *label = qobject_cast<const QLabel *>(caption))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(caption))
        return withoutMnemonic(button->text());
    return {};
}

bool fits(const QList<QWidget *> &captions, const QFont &font) {
    const QFontMetrics metrics(font);
    return std::all_of(captions.begin(), captions.end(), [&](const QWidget *caption) {
        return widestLine(metrics, captionText(caption)) <= textRoom(caption);
    });
}

} // namespace

QFont uiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

void fitUiFont(const QList<QWidget *> &captions, int pixelSize) {
    QFont font = uiFont(pixelSize);
    // Example: at pixelSize 12 with a caption that fits only at 10, sizes 12 and 11 fail and 10
    // stops the loop. A caption that never fits ends at 8.
    for (int size = pixelSize; size > SmallestPixelSize && !fits(captions, font); --size)
        font.setPixelSize(size - 1);
    for (QWidget *caption : captions)
        caption->setFont(font);
}
