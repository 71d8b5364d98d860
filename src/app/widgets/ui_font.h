#pragma once

#include <QFont>
#include <QList>

class QWidget;

// The interface font of the windows at a pixel height: "Segoe UI" where it is installed,
// otherwise a sans-serif face with Cyrillic letters that Debian ships.
QFont uiFont(int pixelSize);

// Gives labels and push buttons of fixed boxes one interface font: pixelSize, or the largest
// size below it in which the text of each fits its present box. The boxes were designed for one
// face; a wider face that stands in for it gets a smaller size rather than a clipped caption.
// Called again when a text changes.
void fitUiFont(const QList<QWidget *> &captions, int pixelSize);
