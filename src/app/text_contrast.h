#pragma once

#include <QColor>

// Contrast ratio of two colours by their relative luminance, from 1 (equal) to 21 (black on
// white).
double contrastRatio(const QColor &a, const QColor &b);

// The text colour to draw on a background: the wanted colour itself when it stands out enough,
// otherwise the same hue made darker (on a light background) or lighter (on a dark one) until
// it does. An event text in yellow on white or in blue on black would be unreadable otherwise.
QColor readableTextColour(const QColor &wanted, const QColor &background,
                          double minimumContrast = 3.0);
