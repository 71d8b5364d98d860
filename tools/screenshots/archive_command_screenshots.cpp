// The event command's pictures: the progress window needs a real display (xvfb-run) for the
// whole-screen grabs.

#include "app/archive_commands.h"
#include "app/tform1.h"
#include "app/twait.h"
#include "app_fixture.h"
#include "screenshot_sets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString folder;
bool saving = false;

// The item views lay out and repaint a few turns of the loop after rows arrive; the virtual
// clock does not move meanwhile.
void save(TWait &wait, const QString &name) {
    saving = true;
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    saving = false;
    const QString screenPath = QDir(folder).filePath(name + QStringLiteral(".png"));
    const QString windowPath = QDir(folder).filePath(name + QStringLiteral("-window.png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(screenPath) ||
        !wait.grab().save(windowPath))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(screenPath));
}

} // namespace

void saveArchiveCommandScreenshots(const QString &outputFolder) {
    folder = outputFolder;
    AppFixture app;
    QTemporaryDir scratch;
    VirtualClock &clock = app.clock;
    Session &session = app.session;
    FakePrompts &prompts = app.prompts;
    StyleManager &styles = app.styles;
    TForm1 form(session, app.link, styles, prompts);
    form.move(100, 60);
    form.show();
    TWait wait(session.wait, &form);
    ArchiveCommands commands(
        session, wait, prompts, [&] { return form.CbDevices->currentText(); }, &form);
    form.setArchiveCommands(&commands);

    form.Bluet1Click();
    clock.advance(3000);
    form.Button1Click();
    clock.advance(3000);
    form.PageControl1->setCurrentIndex(1);
    prompts.answer = scratch.filePath(QStringLiteral("events.csv"));

    // Virtual time runs one engine tick per turn of the progress window's modal loop.
    QString suffix;
    enum { Reading, Finished, Closing } moment = Reading;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (saving)
            return;
        if (moment == Reading && session.archive.RecordsRead == 20) {
            save(wait, QStringLiteral("wait-reading") + suffix);
            moment = Finished;
        } else if (moment == Finished && session.wait.button1() == QStringLiteral("ЗАКРЫТЬ")) {
            save(wait, QStringLiteral("wait-finished") + suffix);
            wait.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            save(wait, QStringLiteral("wait-closing") + suffix);
            moment = Closing;
        }
        clock.advance(ExchangeEngine::TickMs);
    });
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        styles.setStyle(style);
        suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        moment = Reading;
        pump.start();
        form.Button2->click();
        pump.stop();
    }
}
