// The read-all command's pictures: the progress window over the disabled main window at each
// step and during the export; a real display (xvfb-run) is needed for the whole-screen grabs.

#include "app/read_all_launcher.h"
#include "app/windows/tform1.h"
#include "app/windows/twait.h"
#include "app_fixture.h"
#include "screenshot_sets.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>

void saveReadAllScreenshots(const QString &folder) {
    SimulatedAnalyserConfig config;
    config.events = 3000;
    config.measurements = 1500;
    AppFixture app(config);
    QTemporaryDir scratch;
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    form.move(100, 60);
    form.show();
    TWait wait(app.session.wait(), &form);
    const ReadAllLauncher &launcher = form.readAll();
    connectToAnalyser(form, app.clock);

    // Enough records that the export is still writing when its first texts show.
    QString suffix;
    QStringList taken;
    const auto take = [&](const QString &moment) {
        if (taken.contains(moment + suffix))
            return;
        taken << moment + suffix;
        saveScreenAndWindow(wait, folder, QStringLiteral("read-all-") + moment + suffix);
    };
    // The export's first texts come from its worker; the picture is taken as they show.
    QObject::connect(&app.session.wait(), &WaitModel::changed, &wait, [&] {
        if (app.session.wait().title().startsWith(QStringLiteral("Идет экспорт")) &&
            !isSavingScreenshot())
            take(QStringLiteral("export"));
    });
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        app.prompts.answer = scratch.filePath(QStringLiteral("all") + suffix);
        QSignalSpy finished(&launcher, &ReadAllLauncher::finished);
        QSignalSpy exporting(&launcher.command(), &ReadAllCommand::exportStarted);
        form.Button5Click();
        // Each step is pictured half a second into it, once its texts and the counter show.
        QString step;
        qint64 stepSince = 0;
        while (exporting.isEmpty()) {
            app.clock.advance(ExchangeEngine::TickMs);
            QApplication::processEvents();
            const QString label2 = app.session.wait().caption();
            if (label2 != step) {
                step = label2;
                stepSince = app.clock.elapsedMs();
            } else if (app.clock.elapsedMs() - stepSince == 500) {
                take(QStringLiteral("step") + step.mid(step.indexOf(u':') + 2, 1));
            }
        }
        if (finished.isEmpty())
            finished.wait(30000);
    }
}
