// Pictures of the program's windows for a look by eye (a tool, not a test). Run under a display:
//   xvfb-run -s "-screen 0 1280x800x24" zuv_screenshots <folder> [set]
// where set is one of windows, archive-command, read-all, charts, fast-read, history,
// history-window (all of
// them when left out).

#include "app/qt_translations.h"
#include "screenshot_sets.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    // Qt's own texts (the dialogs' buttons) in Russian, as the program shows them.
    installQtTranslations();
    const QString set = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QStringList sets{QStringLiteral("windows"),       QStringLiteral("archive-command"),
                           QStringLiteral("read-all"),      QStringLiteral("charts"),
                           QStringLiteral("fast-read"),     QStringLiteral("history"),
                           QStringLiteral("history-window")};
    if (argc < 2 || argc > 3 || !(set.isEmpty() || sets.contains(set))) {
        std::fprintf(
            stderr,
            "usage: %s <folder> [windows|archive-command|read-all|charts|fast-read|history|"
            "history-window]\n",
            argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (set.isEmpty() || set == u"windows")
        saveWindowScreenshots(folder);
    if (set.isEmpty() || set == u"archive-command")
        saveArchiveCommandScreenshots(folder);
    if (set.isEmpty() || set == u"read-all")
        saveReadAllScreenshots(folder);
    if (set.isEmpty() || set == u"charts")
        saveChartsScreenshots(folder);
    if (set.isEmpty() || set == u"fast-read")
        saveFastReadScreenshots(folder);
    if (set.isEmpty() || set == u"history")
        saveHistoryScreenshots(folder);
    if (set.isEmpty() || set == u"history-window")
        saveHistoryWindowScreenshots(folder);
    return 0;
}
