// Pictures of the windows for a look by eye: the password window, the splash, the main window on
// each page after reading everything from the simulated analyser, in both styles, the console
// and the About window. Run under a display (xvfb-run) or the offscreen platform:
//   app_screenshots <folder>

#include "app_fixture.h"
#include "tconsole.h"
#include "tform1.h"
#include "tpassword_form.h"
#include "ttsplash_form.h"
#include "ttuser_info_form.h"
#include "tversion.h"
#include "twait.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

QString folder;

// Shows the window and lets pending events run so that it is laid out and painted before the grab,
// then writes it as <name>.png into folder; a failed write is only reported on stderr, and the run
// goes on and still ends with 0.
void save(QWidget &window, const QString &name) {
    window.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    // Exactly one argument, the output folder, is accepted; anything else prints the usage and
    // exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Set once here, before the first save, which builds every picture's path from it.
    folder = QString::fromLocal8Bit(argv[1]);
    AppFixture app;
    VirtualClock &clock = app.clock;
    Session &session = app.session;
    StyleManager &styles = app.styles;
    FakePrompts &prompts = app.prompts;

    TPasswordForm password(prompts);
    // Typed through simulated key presses so that the picture shows a filled-in field.
    QTest::keyClicks(password.EditPassword, QStringLiteral("Vrelom"));
    save(password, QStringLiteral("password"));
    password.hide();

    TTUserInfoForm userInfo;
    userInfo.show();
    userInfo.EditFIO->setText(QStringLiteral("Иванов Иван Иванович"));
    userInfo.EditDolzhnost->setText(QStringLiteral("Инженер"));
    save(userInfo, QStringLiteral("user-info"));
    userInfo.hide();

    TTSplashForm splash(clock);
    save(splash, QStringLiteral("splash"));
    splash.hide();

    TForm1 form(session, app.link, styles, prompts);
    save(form, QStringLiteral("main-start"));
    form.Bluet1Click();
    // Virtual time moves only on advance, so each click is followed by 3000 ms to let the timers
    // it started run before the next click.
    clock.advance(3000);
    form.Button1Click();
    clock.advance(3000);
    form.Button3Click();
    clock.advance(3000);
    QString error;
    // Both archive files go into the fixture's temporary settings folder, each read getting 30000
    // ms of virtual time.
    session.startArchiveRead(ArchiveKind::Events, app.settingsDir.filePath(QStringLiteral("e.csv")),
                             &error);
    clock.advance(30000);
    session.startArchiveRead(ArchiveKind::Measurements,
                             app.settingsDir.filePath(QStringLiteral("m.csv")), &error);
    clock.advance(30000);
    session.wait.close();

    TWait wait(session.wait, &form);
    Tversion about(&form);
    TConsole console(session.log);
    // Every window is pictured once per style, its name ending in -light or -dark.
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        // Pages 0 to 2 are saved as main-page1 to main-page3.
        for (int page = 0; page < 3; ++page) {
            form.PageControl1->setCurrentIndex(page);
            save(form, QStringLiteral("main-page%1%2").arg(page + 1).arg(suffix));
        }
        save(wait, QStringLiteral("wait") + suffix);
        wait.hide();
        save(about, QStringLiteral("about") + suffix);
        about.hide();
        save(console, QStringLiteral("console") + suffix);
        console.hide();
    }
    return 0;
}
