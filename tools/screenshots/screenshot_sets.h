#pragma once

#include <QString>

// Each set draws its windows on the simulated analyser and saves them as PNG files in the folder.

// The password window, the splash, the main window's pages, the progress window, the About
// window and the console, in both styles.
void saveWindowScreenshots(const QString &folder);
// The progress window over the main window during the event command: reading, finished,
// closing, in both styles, as the whole screen and as the window alone.
void saveArchiveCommandScreenshots(const QString &folder);
