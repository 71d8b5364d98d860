// The measurement charts' pictures: the measurement page with the charts button, the charts of a
// read archive (whole and zoomed in) and of an empty one, in both styles.

#include "app/measurement_charts_window.h"
#include "app/tform1.h"
#include "app_fixture.h"
#include "screenshot_sets.h"

#include <QTabWidget>

void saveChartsScreenshots(const QString &folder) {
    SimulatedAnalyserConfig config;
    config.measurements = 600; // a little over two days, five minutes apart
    AppFixture app(config);
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    form.move(20, 20);
    form.show();

    form.ButtonChartsClick();
    auto *charts = form.findChild<MeasurementChartsWindow *>();
    charts->move(120, 20);
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        saveScreenAndWindow(*charts, folder, QStringLiteral("charts-empty") + suffix);
    }
    charts->hide();

    form.Bluet1Click();
    app.clock.advance(3000);
    form.Button1Click();
    app.clock.advance(3000);
    form.Button3Click();
    app.clock.advance(3000);
    QString error;
    app.session.startArchiveRead(ArchiveKind::Measurements, QString(), &error);
    app.clock.advance(120000);
    app.session.wait.close();
    form.PageControl1->setCurrentWidget(form.TabSheet3);

    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        charts->hide();
        saveScreenAndWindow(form, folder, QStringLiteral("charts-main-page3") + suffix);
        form.ButtonChartsClick();
        charts->resetView();
        saveScreenAndWindow(*charts, folder, QStringLiteral("charts") + suffix);
        // Three hours around the middle of the archive.
        const double middle = (charts->viewFrom() + charts->viewTo()) / 2;
        charts->zoom(3 * 3600 * 1000.0 / (charts->viewTo() - charts->viewFrom()), middle);
        saveScreenAndWindow(*charts, folder, QStringLiteral("charts-zoomed") + suffix);
    }
}
