/*
 * Pumps the event loop a few turns, then saves a whole-screen PNG and a window-only PNG, setting a
 * flag meanwhile that isSavingScreenshot reports so a pump can tell a save is under way.
 */
#include "screenshot_sets.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

bool saving = false;

} // namespace

void saveScreenAndWindow(QWidget &window, const QString &folder, const QString &name) {
    saving = true;
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    saving = false;
    const QString screenPath = QDir(folder).filePath(name + QStringLiteral(".png"));
    const QString windowPath = QDir(folder).filePath(name + QStringLiteral("-window.png"));
    // Either failed save prints only the whole-screen path.
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(screenPath) ||
        !window.grab().save(windowPath))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(screenPath));
}

bool isSavingScreenshot() {
    return saving;
}
