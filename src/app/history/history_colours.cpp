/*
 * Returns the history window's five colours for the light or the dark form of the active style, in
 * the field order of HistoryColours.
 */
#include "app/history/history_colours.h"

#include "app/widgets/style_manager.h"

HistoryColours HistoryColours::of(const StyleManager &styles) {
    if (styles.isLight())
        return {QColor(198, 40, 40), QColor(253, 228, 228), QColor(255, 236, 150),
                QColor(Qt::black), QColor(21, 101, 192)};
    return {QColor(255, 120, 120), QColor(90, 30, 30), QColor(110, 90, 0), QColor(Qt::white),
            QColor(100, 181, 246)};
}
