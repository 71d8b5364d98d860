#pragma once

#include <QColor>

class StyleManager;

// The colours the history window marks things with, each readable on the light and on the dark
// background of the active style.
struct HistoryColours {
    QColor warningText; // an overdue calibration, a gap where records were overwritten
    QColor warningBackground;
    QColor changedBackground; // a main-data cell that changed since the previous download
    QColor changedText;
    QColor mark; // a download on the timeline

    static HistoryColours of(const StyleManager &styles);
};
