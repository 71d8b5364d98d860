// The measurement charts' pictures: the measurement page with the charts button, the charts of a
// read archive (whole, zoomed in, with the mouse over a reading) and of an empty one, in both
// styles, and the picture the window saves (PNG and SVG, from the dark style).

#include "app/charts/measurement_charts_window.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "commands/archive_read_command.h"
#include "screenshot_sets.h"

#include "app/charts/channel_chart.h"
#include "charts/time_view.h"

#include <QApplication>
#include <QChart>
#include <QDir>
#include <QMouseEvent>
#include <QTabWidget>

#include <cmath>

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

    connectAndReadMainData(form, app.clock);
    QString error;
    ArchiveReadCommand(app.session).readArchive(ArchiveKind::Measurements, QString(), &error);
    app.clock.advance(120000);
    app.session.wait().close();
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
        const TimeView &view = charts->view();
        charts->zoom(std::log(view.span() / (3 * 3600 * 1000.0)) / std::log(TimeView::ZoomStep),
                     (view.from() + view.to()) / 2);
        saveScreenAndWindow(*charts, folder, QStringLiteral("charts-zoomed") + suffix);
        // The mouse over the second channel, a third of the way along.
        ChannelChart *chart = charts->charts()[1];
        const QRectF plot = chart->chart()->plotArea();
        const QPoint over = chart->mapFromScene(
            chart->chart()->mapToScene(QPointF(plot.left() + plot.width() / 3, plot.center().y())));
        QMouseEvent move(QEvent::MouseMove, over, chart->viewport()->mapToGlobal(over),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart->viewport(), &move);
        saveScreenAndWindow(*charts, folder, QStringLiteral("charts-hover") + suffix);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart, &leave);
    }
    // The pictures are light whatever the style.
    charts->resetView();
    for (const QString &name :
         {QStringLiteral("charts-picture.png"), QStringLiteral("charts-picture.svg")}) {
        app.prompts.answer = QDir(folder).filePath(name);
        charts->saveCharts();
    }
}
