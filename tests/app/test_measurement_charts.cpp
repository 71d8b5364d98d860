#include "app/channel_chart.h"
#include "app/charts_picture.h"
#include "app/grid_view.h"
#include "app/measurement_charts_window.h"
#include "app/tform1.h"
#include "app_fixture.h"

#include <QApplication>
#include <QDateTimeAxis>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>

namespace {

using Window = MeasurementChartsWindow;

// Everything a chart draws of its readings: the points of its line stretches and lone readings.
QList<QPointF> drawnReadings(const ChannelChart *chart) {
    QList<QPointF> points;
    for (const QLineSeries *line : chart->drawnLines())
        points << line->points();
    points << chart->loneReadings()->points();
    return points;
}

QList<double> heights(const QLineSeries *threshold) {
    QList<double> ys;
    for (const QPointF &p : threshold->points())
        ys << p.y();
    return ys;
}

// The main window over the simulated analyser, with the link up.
struct Connected : AppFixture {
    explicit Connected(const SimulatedAnalyserConfig &config)
        : AppFixture(config) {
        form.show();
        form.Bluet1Click();
        clock.advance(Link::ScanTimeMs + 10);
        form.Button1Click();
        clock.advance(2000);
    }
    void readMainData() {
        form.Button3Click();
        clock.advance(3000);
    }
    void readMeasurements() {
        QString error;
        QVERIFY(session.startArchiveRead(ArchiveKind::Measurements, QString(), &error));
        clock.advance(60000);
        session.wait.close();
    }

    TForm1 form{session, link, styles, prompts};
};

// A table of one channel: `count` readings a minute apart from 30.12.23 22:00 on, rising by one
// a reading.
void fillOneChannel(DataTables &tables, int count) {
    const QDateTime start(QDate(2023, 12, 30), QTime(22, 0));
    std::vector<QStringList> rows;
    for (int k = 0; k < count; ++k) {
        const QDateTime when = start.addSecs(60 * k);
        rows.push_back({QString::number(k + 1), when.toString(QStringLiteral("dd . MM . yy")),
                        when.toString(QStringLiteral("hh : mm : ss")), QStringLiteral("1"),
                        QStringLiteral("CO, ppm"), QString::number(k)});
    }
    tables.ArhivData.appendRows(rows);
}

double msecs(const QDateTime &moment) {
    return double(moment.toMSecsSinceEpoch());
}

} // namespace

class TestMeasurementCharts : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheMeasurementPageAndSaysWhenEmpty();
    void followsTheTablesThroughReadsAndDisconnection();
    void zoomsAndMovesWithKeysAndMouse();
    void savesThePicture_data();
    void savesThePicture();
    void reportsAPictureThatCannotBeWritten();
    void followsTheStyle();
};

void TestMeasurementCharts::opensFromTheMeasurementPageAndSaysWhenEmpty() {
    AppFixture app;
    TForm1 form{app.session, app.link, app.styles, app.prompts};
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    QCOMPARE(form.ButtonCharts->parentWidget(), form.TabSheet3);
    QCOMPARE(form.Button4->geometry(), QRect(320, 9, 265, 25));
    QVERIFY(!form.ButtonCharts->geometry().intersects(form.Button4->geometry()));
    QVERIFY(!form.ButtonCharts->geometry().intersects(form.ArhivData->geometry()));
    QVERIFY(form.ButtonCharts->isVisible() && form.ButtonCharts->isEnabled());

    QTest::mouseClick(form.ButtonCharts, Qt::LeftButton);
    auto *charts = form.findChild<Window *>();
    QVERIFY(charts);
    QVERIFY(charts->isVisible());
    QCOMPARE(charts->windowTitle(), QStringLiteral("Графики измерений"));
    QVERIFY(charts->charts().isEmpty());
    QVERIFY(charts->EmptyText->isVisible());
    QVERIFY(charts->EmptyText->text().startsWith(QStringLiteral("Архив измерений пуст.")));
    QVERIFY(!charts->SaveButton->isEnabled() && !charts->ResetButton->isEnabled());

    // The same window comes back.
    charts->hide();
    QTest::mouseClick(form.ButtonCharts, Qt::LeftButton);
    QCOMPARE(form.findChildren<Window *>().size(), 1);
    QVERIFY(charts->isVisible());
}

void TestMeasurementCharts::followsTheTablesThroughReadsAndDisconnection() {
    SimulatedAnalyserConfig config;
    config.measurements = 60; // records of 0 to 5 channels, failures on channel 2
    Connected w(config);
    Window window(w.session, w.styles, w.prompts);
    window.show();
    QVERIFY(window.EmptyText->isVisible());

    w.readMainData();
    w.readMeasurements();
    w.clock.advance(Window::RedrawDelayMs);
    QCOMPARE(window.charts().size(), 5);
    QVERIFY(!window.EmptyText->isVisible());

    // Channel 1 of the main data: CO in ppm, thresholds 20 and 100.
    const ChannelChart *co = window.charts()[0];
    QCOMPARE(co->chart()->title(),
             QStringLiteral("Канал 1: CO, ppm   (нижний порог 20, верхний порог 100)"));
    QCOMPARE(heights(co->lowerThreshold()), (QList<double>{20, 20}));
    QCOMPARE(heights(co->upperThreshold()), (QList<double>{100, 100}));
    QVERIFY(co->valueAxis()->min() <= 0 && co->valueAxis()->max() >= 100);
    // Channel 5 is not in the main data of four channels: the archive names it, no thresholds.
    const ChannelChart *fifth = window.charts()[4];
    QCOMPARE(fifth->chart()->title(), QStringLiteral("Канал 5: NH3, mg/m3"));
    QCOMPARE(fifth->lowerThreshold()->count(), 0);

    // Every reading of channel 2 is drawn where it was taken; the failed ones are gaps.
    const std::vector<MeasurementRecord> &records = w.analyser.measurements();
    QList<QPointF> expected;
    QList<double> failedAt;
    for (const MeasurementRecord &record : records) {
        if (record.channels.size() < 2)
            continue;
        // Two-digit years are read as of 1900 by Qt.
        const QDateTime when =
            QDateTime::fromString(w.session.tables.ArhivData.cell(1, record.number) + u' ' +
                                      w.session.tables.ArhivData.cell(2, record.number),
                                  QStringLiteral("dd . MM . yy hh : mm : ss"))
                .addYears(100);
        QVERIFY(when.isValid());
        const double x = msecs(when);
        const MeasurementChannel &h2s = record.channels[1];
        if (h2s.value == SensorFailureWord)
            failedAt << x;
        else
            expected << QPointF(x, h2s.value * 0.1);
    }
    QVERIFY(!failedAt.isEmpty());
    const ChannelChart *h2s = window.charts()[1];
    QList<QPointF> drawn = drawnReadings(h2s);
    std::sort(drawn.begin(), drawn.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    QCOMPARE(drawn.size(), expected.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QCOMPARE(drawn[i].x(), expected[i].x());
        QVERIFY(std::abs(drawn[i].y() - expected[i].y()) < 1e-9);
    }
    QVERIFY(h2s->drawnLines().size() > 1);

    // Disconnecting empties the tables: the window says so instead of drawing empty axes.
    w.form.Button1Click();
    w.clock.advance(Window::RedrawDelayMs);
    QVERIFY(window.charts().isEmpty());
    QVERIFY(window.EmptyText->isVisible());

    // A read while the window is hidden is drawn when it is shown again.
    window.hide();
    w.form.Bluet1Click();
    w.clock.advance(Link::ScanTimeMs + 10);
    w.form.Button1Click();
    w.clock.advance(2000);
    w.readMeasurements();
    window.show();
    QCOMPARE(window.charts().size(), 5);
    QCOMPARE(window.charts()[0]->chart()->title(), QStringLiteral("Канал 1: CO, ppm"));
}

void TestMeasurementCharts::zoomsAndMovesWithKeysAndMouse() {
    AppFixture app;
    fillOneChannel(app.session.tables, 1000);
    app.session.tables.ArhivData.appendRow(
        {"1001", "1F . 01 . 24", "00 : 00 : 00", "1", "CO, ppm", "5"});
    Window window(app.session, app.styles, app.prompts);
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.UndatedText->text(),
             QStringLiteral("Записей без верных даты или времени: 1; на графиках их нет."));
    QVERIFY(window.UndatedText->isVisible());

    const double first = msecs(QDateTime(QDate(2023, 12, 30), QTime(22, 0)));
    const double last = first + 999 * 60000.0;
    const double full = last - first;
    QCOMPARE(window.viewFrom(), first);
    QCOMPARE(window.viewTo(), last);
    ChannelChart *chart = window.charts().constFirst();
    QCOMPARE(chart->timeAxis()->min(), QDateTime::fromMSecsSinceEpoch(qint64(first)));

    QTest::keyClick(&window, Qt::Key_Plus);
    QCOMPARE(window.viewTo() - window.viewFrom(), full / Window::ZoomStep);
    QCOMPARE((window.viewFrom() + window.viewTo()) / 2, (first + last) / 2);
    const double from = window.viewFrom();
    const double span = window.viewTo() - window.viewFrom();
    QTest::keyClick(&window, Qt::Key_Right);
    QCOMPARE(window.viewFrom(), from + span * Window::PanShare);
    QTest::keyClick(&window, Qt::Key_Left);
    QTest::keyClick(&window, Qt::Key_Left);
    QCOMPARE(window.viewFrom(), from - span * Window::PanShare);
    // The range never leaves the archive.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&window, Qt::Key_Right);
    QCOMPARE(window.viewTo(), last);
    QCOMPARE(window.viewTo() - window.viewFrom(), span);
    QTest::keyClick(&window, Qt::Key_Home);
    QCOMPARE(window.viewFrom(), first);
    QCOMPARE(window.viewTo(), last);

    // The wheel zooms about the moment under the mouse.
    const QRectF plot = chart->chart()->plotArea();
    const QPointF quarter(plot.left() + plot.width() / 4, plot.center().y());
    const QPoint atQuarter = chart->mapFromScene(chart->chart()->mapToScene(quarter));
    const double anchor = first + full / 4;
    QWheelEvent wheel(atQuarter, chart->viewport()->mapToGlobal(atQuarter), {}, {0, 120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->viewport(), &wheel);
    QCOMPARE(window.viewTo() - window.viewFrom(), full / Window::ZoomStep);
    QVERIFY(std::abs((anchor - window.viewFrom()) / (window.viewTo() - window.viewFrom()) - 0.25) <
            0.01);

    // Dragging to the right brings earlier readings into view.
    const double before = window.viewFrom();
    const double perPixel =
        (window.viewTo() - window.viewFrom()) / chart->chart()->plotArea().width();
    QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, atQuarter);
    QTest::mouseMove(chart->viewport(), atQuarter + QPoint(50, 0));
    QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, atQuarter + QPoint(50, 0));
    QVERIFY(std::abs(window.viewFrom() - (before - 50 * perPixel)) < 1);

    // No deeper than a minute; a double click shows the whole archive again.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&window, Qt::Key_Plus);
    QCOMPARE(window.viewTo() - window.viewFrom(), Window::MinimumSpanMs);
    QTest::mouseDClick(chart->viewport(), Qt::LeftButton, {}, atQuarter);
    QCOMPARE(window.viewFrom(), first);
    QCOMPARE(window.viewTo(), last);
}

void TestMeasurementCharts::savesThePicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("png");
    QTest::newRow("PNG") << "charts.png" << 0 << true;
    QTest::newRow("SVG chosen") << "charts.svg" << 1 << false;
    QTest::newRow("extension over filter") << "charts.svg" << 0 << false;
    QTest::newRow("filter without extension") << "charts" << 1 << false;
}

void TestMeasurementCharts::savesThePicture() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(bool, png);
    AppFixture app;
    fillOneChannel(app.session.tables, 300);
    app.session.tables.ArhivData.appendRow(
        {"301", "31 . 12 . 23", "03 : 00 : 00", "2", "CO, ppm", "7", "H2S, ppm", "1,5"});
    Window window(app.session, app.styles, app.prompts);
    window.resize(900, 700);
    window.show();
    QCOMPARE(window.charts().size(), 2);

    const QString path = app.settingsDir.filePath(name);
    app.prompts.answer = path;
    app.prompts.answerFilter = filter;
    QTest::mouseClick(window.SaveButton, Qt::LeftButton);
    QVERIFY(app.prompts.warnings.isEmpty());
    QCOMPARE(app.prompts.choiceSuffixes, (QStringList{"png", "svg"}));

    const ChannelChart *top = window.charts()[0];
    const ChannelChart *bottom = window.charts()[1];
    const QSize size(top->width(), top->height() + bottom->height());
    QList<QChartView *> views{window.charts()[0], window.charts()[1]};
    QCOMPARE(chartsPictureSize(views), size);
    if (png) {
        QImage picture;
        QVERIFY(picture.load(path, "PNG"));
        QCOMPARE(picture.size(), size);
        // The line of channel 1 is in it, in its own colour (give or take the smoothing).
        QCOMPARE(picture.pixelColor(0, 0), QApplication::palette().color(QPalette::Base));
        const QColor line = top->drawnLines().constFirst()->pen().color();
        const auto near = [&](const QColor &c) {
            return std::abs(c.red() - line.red()) + std::abs(c.green() - line.green()) +
                       std::abs(c.blue() - line.blue()) <
                   40;
        };
        bool found = false;
        for (int y = 0; y < top->height() && !found; ++y)
            for (int x = 0; x < size.width() && !found; ++x)
                found = near(picture.pixelColor(x, y));
        QVERIFY(found);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY(svg.contains(QStringLiteral("<svg")));
        QVERIFY(svg.contains(
            QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(size.width()).arg(size.height())));
        // Texts stay texts (in runs of their own).
        for (const QString &text :
             {QStringLiteral(">Канал 1: <"), QStringLiteral(">Канал 2: <"),
              QStringLiteral(">H2S, ppm<"), QStringLiteral(">30.12 22:00:00<")})
            QVERIFY2(svg.contains(text), qPrintable(text));
        QVERIFY(svg.contains(QStringLiteral("<path")) || svg.contains(QStringLiteral("<polyline")));
    }
}

void TestMeasurementCharts::reportsAPictureThatCannotBeWritten() {
    AppFixture app;
    fillOneChannel(app.session.tables, 10);
    Window window(app.session, app.styles, app.prompts);
    window.show();
    app.prompts.answer = app.settingsDir.filePath(QStringLiteral("missing/charts.png"));
    window.saveCharts();
    QCOMPARE(app.prompts.warnings.size(), 1);
    QVERIFY(app.prompts.warnings[0].startsWith(QStringLiteral("Не удалось сохранить рисунок: ")));
    QVERIFY(app.prompts.warnings[0].contains(QStringLiteral("charts.png")));
    QVERIFY(!QFile::exists(app.prompts.answer));

    // Cancelling the dialog writes nothing and says nothing.
    app.prompts.answer.clear();
    window.saveCharts();
    QCOMPARE(app.prompts.warnings.size(), 1);
}

void TestMeasurementCharts::followsTheStyle() {
    AppFixture app;
    fillOneChannel(app.session.tables, 10);
    Window window(app.session, app.styles, app.prompts);
    window.show();
    const ChannelChart *chart = window.charts().constFirst();
    QColor lines[2];
    for (const bool light : {true, false}) {
        app.styles.setStyle(light ? StyleManager::lightName() : StyleManager::darkName());
        const QPalette palette = QApplication::palette();
        QCOMPARE(chart->chart()->backgroundBrush().color(), palette.color(QPalette::Base));
        QCOMPARE(chart->chart()->titleBrush().color(), palette.color(QPalette::Text));
        QCOMPARE(chart->timeAxis()->labelsBrush().color(), palette.color(QPalette::Text));
        lines[light] = chart->drawnLines().constFirst()->pen().color();
    }
    QVERIFY(lines[0] != lines[1]);
}

QTEST_MAIN(TestMeasurementCharts)
#include "test_measurement_charts.moc"
