#pragma once

#include <QFont>

// The interface font of the windows at a pixel height: "Segoe UI" where it is installed,
// otherwise a sans-serif face with Cyrillic letters that Debian ships.
QFont uiFont(int pixelSize);
