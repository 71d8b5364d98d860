// The event command's pictures: the progress window needs a real display (xvfb-run) for the
// whole-screen grabs.

#include "app/windows/tform1.h"
#include "app/windows/twait.h"
#include "app_fixture.h"
#include "screenshot_sets.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

// Pictures the event command's progress window in the light and then the dark style. In each style
// one click on Button2 runs the command, and a zero-interval timer drives it. The timer saves
// "wait-reading" once 20 records are read. Once the window's button reads "ЗАКРЫТЬ" it saves
// "wait-finished", clicks Button1 and saves "wait-closing".
void saveArchiveCommandScreenshots(const QString &folder) {
    AppFixture app;
    QTemporaryDir scratch;
    VirtualClock &clock = app.clock;
    Session &session = app.session;
    FakePrompts &prompts = app.prompts;
    StyleManager &styles = app.styles;
    TForm1 form(session, app.link, styles, prompts);
    form.move(100, 60);
    form.show();
    TWait wait(session.wait(), &form);

    connectToAnalyser(form, clock);
    form.PageControl1->setCurrentIndex(1);
    // The file prompt is answered with a path inside the scratch folder, so the command's
    // events.csv lands there and is removed with it.
    prompts.answer = scratch.filePath(QStringLiteral("events.csv"));

    // Virtual time runs one engine tick per turn of the progress window's modal loop.
    QString suffix;
    // moment only moves forward, Reading to Finished to Closing, so each picture is saved once per
    // style; the loop below resets it to Reading before each run.
    enum { Reading, Finished, Closing } moment = Reading;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        // While a picture is being saved the turn does nothing, and the clock is not advanced
        // either, so the command stands still until the grab is done.
        if (isSavingScreenshot())
            return;
        if (moment == Reading && session.archive().RecordsRead == 20) {
            saveScreenAndWindow(wait, folder, QStringLiteral("wait-reading") + suffix);
            moment = Finished;
        } else if (moment == Finished && session.wait().buttonText() == QStringLiteral("ЗАКРЫТЬ")) {
            saveScreenAndWindow(wait, folder, QStringLiteral("wait-finished") + suffix);
            wait.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            saveScreenAndWindow(wait, folder, QStringLiteral("wait-closing") + suffix);
            moment = Closing;
        }
        // Each turn advances virtual time by exactly one engine tick, so the command moves on only
        // as the progress window's loop keeps turning.
        clock.advance(ExchangeEngine::TickMs);
    });
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        styles.setStyle(style);
        suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        moment = Reading;
        pump.start();
        // The click returns only after the progress window's modal loop ends, so the timer does
        // all its work inside it and is stopped right after.
        form.Button2->click();
        pump.stop();
    }
}
