// The fast read: the settings menu open on its entry in both styles, and the console after a fast
// main-data read and a fast measurement read that met a notification with an error status and fell
// back.

#include "app/widgets/style_manager.h"
#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "commands/archive_read_command.h"
#include "screenshot_sets.h"

#include <QMenu>
#include <QMenuBar>

void saveFastReadScreenshots(const QString &folder) {
    SimulatedAnalyserConfig config;
    config.measurements = 5;
    config.measurementFaults.errorNotification = true;
    AppFixture app(config);
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    form.show();
    form.NFastRead->trigger();
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        form.NSettings->popup(form.mapToGlobal(
            form.menuBar()->actionGeometry(form.NSettings->menuAction()).bottomLeft()));
        form.NSettings->setActiveAction(form.NFastRead); // its tooltip and status tip
        saveScreenAndWindow(*form.NSettings, folder,
                            style == StyleManager::lightName()
                                ? QStringLiteral("fast-read-menu")
                                : QStringLiteral("fast-read-menu-dark"));
        form.NSettings->hide();
    }
    app.styles.setStyle(StyleManager::lightName());

    connectAndReadMainData(form, app.clock);
    QString error;
    ArchiveReadCommand(app.session)
        .readArchive(ArchiveKind::Measurements, app.settingsDir.filePath(QStringLiteral("m.csv")),
                     &error);
    app.clock.advance(10000);
    app.session.wait().close();

    TConsole console(app.session.log());
    console.resize(900, 600);
    console.show();
    saveScreenAndWindow(console, folder, QStringLiteral("fast-read-console"));
}
