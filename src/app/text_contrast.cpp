/*
 * Computes the contrast ratio of two colours from their relative luminance and picks a text colour
 * that reaches a minimum ratio against a background. The chosen colour keeps the wanted hue and
 * saturation and changes only its HSL lightness.
 */
#include "app/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel) {
    // Gamma-decodes one channel in the range 0 to 1: below the 0.04045 knee the curve is linear,
    // and above it a power curve applies.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 added to both sides keeps the ratio finite for black. Black on white gives (1 +
    // 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColour(const QColor &wanted, const QColor &background, double minimumContrast) {
    if (contrastRatio(wanted, background) >= minimumContrast)
        return wanted;
    // A light background (luminance above 0.5) needs darker text, and any other background needs
    // lighter text.
    const bool darken = luminance(background) > 0.5;
    const QColor hsl = wanted.toHsl();
    // Lightness in small steps keeps the hue recognisable; black and white always qualify.
    for (int step = 1; step <= 50; ++step) {
        // Fifty steps of 0.02 cover the whole lightness range from any start. From lightness 0.5,
        // darkening tries 0.48, 0.46 and so on, and the clamp holds it at 0 once it runs below.
        const double l = std::clamp(hsl.lightnessF() + (darken ? -0.02 : 0.02) * step, 0.0, 1.0);
        const QColor candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l);
        if (contrastRatio(candidate, background) >= minimumContrast)
            return candidate.toRgb();
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}
