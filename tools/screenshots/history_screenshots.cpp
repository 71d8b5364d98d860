// The history's pictures: the menu "История" open over the main window, the database window
// with a server filled in, the console with the lines of stored downloads, and the notice of a
// download that could not be stored, in both styles. The history goes to a temporary data
// folder.

#include "app/history/desktop_history.h"
#include "app/windows/history_database_dialog.h"
#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "screenshot_sets.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Spins the event loop, waiting up to 10 ms a turn, until the history reports no pending stores or
// 2000 turns pass (about 20 seconds), so it always returns.
void waitForStores(const DesktopHistory &history) {
    for (int turn = 0; turn < 2000 && history.pendingStores() > 0; ++turn)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace

void saveHistoryScreenshots(const QString &folder) {
    QTemporaryDir dataDir;
    // The data folder is redirected before the fixture and the history are built, so everything
    // they store goes to the temporary folder. It is unset again at the end.
    qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
    AppFixture app;
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    DesktopHistory history(app.session);
    form.setHistory(&history);
    form.move(20, 20);
    form.show();

    connectAndReadMainData(form, app.clock);
    app.prompts.answer = dataDir.filePath(QStringLiteral("events.csv"));
    // With the prompt answered, the event read writes into dataDir. The 30 s of virtual time let
    // it end before the wait window is closed, and its stores are awaited before any picture.
    form.Button2Click();
    app.clock.advance(30000);
    app.session.wait().close();
    waitForStores(history);

    TConsole console(app.session.log());
    console.move(60, 120);
    HistoryDatabaseDialog dialog(app.prompts, history.defaultDatabase(), &form);
    // The server and password only fill the dialog for its picture; the history keeps its default
    // database.
    dialog.setDatabase(QStringLiteral("postgresql://operator@db.example.org:5432/zuvgaz"));
    dialog.Password->setText(QStringLiteral("secret"));

    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        // The main window is activated first so the menu opens over it, just below its menu bar
        // entry.
        form.activateWindow();
        form.NHistory->popup(form.mapToGlobal(
            form.menuBar()->actionGeometry(form.NHistory->menuAction()).bottomLeft()));
        saveScreenAndWindow(*form.NHistory, folder, QStringLiteral("history-menu") + suffix);
        form.NHistory->hide();

        dialog.move(200, 120);
        dialog.show();
        saveScreenAndWindow(dialog, folder, QStringLiteral("history-database") + suffix);
        dialog.hide();

        console.show();
        saveScreenAndWindow(console, folder, QStringLiteral("history-console") + suffix);
        console.hide();
    }

    // A store that fails: a file that is not a database.
    const QString notDatabase = dataDir.filePath(QStringLiteral("notes.sqlite"));
    // A non-empty file that is not a database: pointing the history at it makes the next store
    // fail, which gives the "not stored" pictures.
    QFile notes(notDatabase);
    if (notes.open(QIODevice::WriteOnly))
        notes.write(QByteArray("Не база данных.\n").repeated(300));
    notes.close();
    history.setDatabase(QStringLiteral("sqlite:") + notDatabase);
    // Another main-data read makes a download to store. Its store fails on that file and is
    // awaited before the pictures are taken.
    form.Button3Click();
    app.clock.advance(3000);
    waitForStores(history);
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        saveScreenAndWindow(form, folder, QStringLiteral("history-not-stored") + suffix);
        console.show();
        saveScreenAndWindow(console, folder, QStringLiteral("history-not-stored-console") + suffix);
        console.hide();
    }
    qunsetenv("XDG_DATA_HOME");
}
