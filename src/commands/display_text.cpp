/*
 * Rewrites each UTF-16 unit that acts on a display as a visible escape code; text without any such
 * unit is returned unchanged.
 */
#include "commands/display_text.h"

#include <algorithm>

namespace {

bool actsOnDisplay(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString displaySafe(const QString &text) {
    if (std::none_of(text.cbegin(), text.cend(), actsOnDisplay))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (QChar c : text) {
        if (!actsOnDisplay(c)) {
            shown += c;
            continue;
        }
        const char16_t u = c.unicode();
        shown += (u <= 0xFF ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                 QString::number(u, 16).toUpper().rightJustified(u <= 0xFF ? 2 : 4, u'0');
    }
    return shown;
}
