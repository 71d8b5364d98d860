/*
 * Builds the interface font at a pixel height, trying three families in order and falling back to
 * the sans-serif hint.
 */
#include "app/ui_font.h"

#include <QStringList>

QFont uiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}
