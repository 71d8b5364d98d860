// Pictures of the event command for a look by eye (not a test): the progress window over the
// main window while reading, finished and closing, in both styles, each as the whole screen and
// as the window alone. Run under a display:
//   xvfb-run -s "-screen 0 1280x800x24" archive_command_screens <folder>

#include "app_fixture.h"
#include "archive_commands.h"
#include "tform1.h"
#include "twait.h"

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

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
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
    return 0;
}
