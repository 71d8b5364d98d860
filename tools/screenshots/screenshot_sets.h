#pragma once

#include <QString>

class QWidget;
class TForm1;
class VirtualClock;

// Each set draws its windows on the simulated analyser and saves them as PNG files in the folder.

// The password window, the splash, the main window's pages, the progress window, the About
// window and the console, in both styles.
void saveWindowScreenshots(const QString &folder);
// The progress window over the main window during the event command: reading, finished,
// closing, in both styles, as the whole screen and as the window alone.
void saveArchiveCommandScreenshots(const QString &folder);
// The progress window during the read-all command: each step and the export, in both styles,
// with the main window disabled behind it.
void saveReadAllScreenshots(const QString &folder);
// The measurement charts: empty, after a read, zoomed in, and the button that opens them, in
// both styles.
void saveChartsScreenshots(const QString &folder);
// The settings menu open on the fast read entry, and the console's lines of fast reads.
void saveFastReadScreenshots(const QString &folder);
// The menu "История", the history's database window, the console lines of stored downloads and
// the notice of one that could not be stored, in both styles.
void saveHistoryScreenshots(const QString &folder);
// The history window on a filled history: the analysers, the downloads with a gap, the main data
// with changes marked, the events and the measurements, in both styles.
void saveHistoryWindowScreenshots(const QString &folder);

// Saves the whole screen as <name>.png and the window alone as <name>-window.png, after letting
// the item views lay out and repaint (the virtual clock does not move meanwhile).
void saveScreenAndWindow(QWidget &window, const QString &folder, const QString &name);
// True while saveScreenAndWindow runs the message loop: a pump must not move time then.
bool isSavingScreenshot();

// Searches for the simulated analyser and connects to it, as the operator would.
void connectToAnalyser(TForm1 &form, VirtualClock &clock);
// The same, then reads its main data.
void connectAndReadMainData(TForm1 &form, VirtualClock &clock);
