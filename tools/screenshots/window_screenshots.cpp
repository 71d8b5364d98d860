// The windows' pictures, after reading everything from the simulated analyser; they also work
// on the offscreen platform.

#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app/windows/tpassword_form.h"
#include "app/windows/ttsplash_form.h"
#include "app/windows/ttuser_info_form.h"
#include "app/windows/tversion.h"
#include "app/windows/twait.h"
#include "app_fixture.h"
#include "commands/archive_read_command.h"
#include "screenshot_sets.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Output folder read by save(); saveWindowScreenshots sets it before its first save call.
QString folder;

// Shows the window and runs one event turn so it is painted before the grab; a failed write is
// only reported to stderr, and the remaining pictures are still taken.
void save(QWidget &window, const QString &name) {
    window.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

void saveWindowScreenshots(const QString &outputFolder) {
    folder = outputFolder;
    AppFixture app;
    VirtualClock &clock = app.clock;
    Session &session = app.session;
    StyleManager &styles = app.styles;
    FakePrompts &prompts = app.prompts;

    TPasswordForm password(prompts);
    // Typed with simulated key clicks, so the field holds text in the picture.
    QTest::keyClicks(password.EditPassword, QStringLiteral("Vrelom"));
    save(password, QStringLiteral("password"));
    password.hide();

    TTUserInfoForm userInfo;
    // Shown before the fields are filled.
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
    // Connects, reads the main data, then both archives, so the pages and console have data to
    // show.
    connectAndReadMainData(form, clock);
    QString error;
    ArchiveReadCommand archiveRead(session);
    archiveRead.readArchive(ArchiveKind::Events, app.settingsDir.filePath(QStringLiteral("e.csv")),
                            &error);
    clock.advance(30000);
    archiveRead.readArchive(ArchiveKind::Measurements,
                            app.settingsDir.filePath(QStringLiteral("m.csv")), &error);
    clock.advance(30000);
    // Closes the session's progress state that the reads leave behind.
    session.wait().close();

    TWait wait(session.wait(), &form);
    Tversion about(&form);
    TConsole console(session.log());
    // Every window is saved once per style, in the order light then dark, and the suffix is
    // derived from the style name.
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        // Page indices 0 to 2 become names 1 to 3, for example index 0 in the dark style gives
        // "main-page1-dark".
        for (int page = 0; page < 3; ++page) {
            form.PageControl1->setCurrentIndex(page);
            save(form, QStringLiteral("main-page%1%2").arg(page + 1).arg(suffix));
        }
        save(wait, QStringLiteral("wait") + suffix);
        // Hidden after each picture so it is not left on screen while the following windows are
        // saved.
        wait.hide();
        save(about, QStringLiteral("about") + suffix);
        about.hide();
        save(console, QStringLiteral("console") + suffix);
        console.hide();
    }
}
