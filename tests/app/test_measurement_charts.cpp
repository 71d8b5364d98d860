/*
 * Tests the measurement charts window. Each test fills the measurement archive table (ArhivData)
 * of an AppFixture session, either through the main window and the simulated analyser or by
 * appending rows directly, then builds a MeasurementChartsWindow over the session's tables,
 * virtual clock, locale, styles and prompts. It checks what the charts draw, how the shared time
 * view zooms and pans, the hover text, the saved PNG or SVG picture and the colours under each
 * style. The prompts object answers each save dialog with `answer` (and `answerFilter`, `yes`),
 * and records what the window proposes, asks and warns. The helpers in the anonymous namespace
 * build minute-spaced rows, send wheel turns and compare colours with a tolerance.
 */
#include "app/charts/channel_chart.h"
#include "app/charts/charts_picture.h"
#include "app/charts/measurement_charts_window.h"
#include "app/widgets/grid_view.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "chart_pointer.h"
#include "commands/archive_read_command.h"

#include "charts/chart_texts.h"
#include "decode/table_layouts.h"
#include "table_rows.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>

namespace {

using Window = MeasurementChartsWindow;

// Handed to every window as a callable giving the analyser's name; the tests look for it in the
// proposed file name, the picture heading and the SVG text.
const auto Device = [] { return QStringLiteral("ZUV-0815"); };

// Everything a chart draws of its readings: the points of its line stretches and lone readings.
QList<QPointF> drawnReadings(const ChannelChart *chart) {
    // Line stretches come first and lone readings last, so the result is not ordered by time;
    // callers sort by x before comparing.
    QList<QPointF> points;
    for (const QLineSeries *line : chart->drawnLines())
        points << line->points();
    points << chart->loneReadings()->points();
    return points;
}

// Y of each point of a threshold series; a threshold drawn as one horizontal segment gives two
// equal heights, e.g. {20, 20}.
QList<double> heights(const QLineSeries *threshold) {
    QList<double> ys;
    for (const QPointF &p : threshold->points())
        ys << p.y();
    return ys;
}

// The main window over the simulated analyser, with the link up.
struct Connected : AppFixture {
    // Connects as an operator would: Bluet1Click, then enough virtual time for the link scan
    // (ScanTimeMs plus 10 ms), then Button1Click and 2 s for the exchange to finish.
    explicit Connected(const SimulatedAnalyserConfig &config)
        : AppFixture(config) {
        form.show();
        form.Bluet1Click();
        clock.advance(Link::ScanTimeMs + 10);
        form.Button1Click();
        clock.advance(2000);
    }
    // Button3Click starts the main-data read; the 3 s of virtual time let the simulated exchange
    // complete before the caller looks at the tables.
    void readMainData() {
        form.Button3Click();
        clock.advance(3000);
    }
    // Reads the measurement archive with the command directly, then gives it 60 s of virtual time
    // and closes the progress window that the read leaves open.
    void readMeasurements() {
        QString error;
        QVERIFY(
            ArchiveReadCommand(session).readArchive(ArchiveKind::Measurements, QString(), &error));
        clock.advance(60000);
        session.wait().close();
    }

    // Built after the AppFixture base, whose session, link, styles and prompts it uses.
    TForm1 form{session, link, styles, prompts};
};

// A table of `channels` channels: `count` records a minute apart from 30.12.23 22:00 on, each
// channel's reading rising by one a record from 0.
void fillChannels(DataTables &tables, int count, int channels = 1) {
    // Record k is taken at 22:00 plus k minutes. For example, k = 2 gives date "30 . 12 . 23",
    // time "22 : 02 : 00", number "3" and reading "2" on each channel.
    const QDateTime start(QDate(2023, 12, 30), QTime(22, 0));
    std::vector<QStringList> rows;
    for (int k = 0; k < count; ++k) {
        const QDateTime when = start.addSecs(60 * k);
        QStringList readings;
        // Each channel adds a pair of cells, the unit name and the reading; every channel here is
        // called "CO, ppm".
        for (int c = 0; c < channels; ++c)
            readings << QStringLiteral("CO, ppm") << QString::number(k);
        rows.push_back(measurementCells(QString::number(k + 1),
                                        when.toString(QStringLiteral("dd . MM . yy")),
                                        when.toString(QStringLiteral("hh : mm : ss")), readings));
    }
    // The rows go into the table in one call, after all of them are built.
    tables.ArhivData.appendRows(rows);
}

void fillOneChannel(DataTables &tables, int count) {
    fillChannels(tables, count);
}

// Time-axis x-coordinates are milliseconds since the epoch as doubles; converting the same way
// lets the tests compare with axis and series values exactly.
double msecs(const QDateTime &moment) {
    return double(moment.toMSecsSinceEpoch());
}

// Turns the wheel over a widget; true when the widget took the turn for itself. (Qt hands a turn
// that a widget leaves on to the widgets it lies in only for turns from the window system.)
bool turnWheel(QWidget *widget, const QPoint &at, int notches, Qt::KeyboardModifiers keys) {
    // One notch is 120 units of vertical angle delta. Positive notches with Ctrl zoom in (span
    // divided by ZoomStep), and negative ones scroll the page down. sendEvent goes straight to the
    // widget, so the result is the widget's own acceptance.
    QWheelEvent wheel(at, widget->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

// Whether the colour is the expected one, give or take the smoothing.
bool near(const QColor &colour, const QColor &expected) {
    // Sum of the absolute red, green and blue differences under 40; for example, (200, 0, 0)
    // against (220, 10, 0) differs by 30 and counts as near.
    return std::abs(colour.red() - expected.red()) + std::abs(colour.green() - expected.green()) +
               std::abs(colour.blue() - expected.blue()) <
           40;
}

} // namespace

class TestMeasurementCharts : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheMeasurementPageAndSaysWhenEmpty();
    void followsTheTablesThroughReadsAndDisconnection();
    void zoomsAndMovesWithKeysAndMouse();
    void wheelScrollsThePageAndCtrlWheelZooms();
    void timeMarksAtRoundTimes();
    void aZeroAtTheFirstRecordIsOffTheCorner();
    void hoveringShowsTheNearestReading();
    void loneReadingsAreMarked();
    void savesThePicture_data();
    void savesThePicture();
    void proposesANameLikeTheArchiveFiles();
    void asksBeforeReplacingAFile();
    void thePictureIsLightAndSaysWhatItShows();
    void reportsAPictureThatCannotBeWritten();
    void followsTheStyle();
};

// A fixture with no link and no reads, so the measurement table holds nothing to draw.
void TestMeasurementCharts::opensFromTheMeasurementPageAndSaysWhenEmpty() {
    AppFixture app;
    TForm1 form{app.session, app.link, app.styles, app.prompts};
    form.show();
    // The charts button lives on the measurement page, so that page is made current before its
    // geometry and visibility are checked.
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    QCOMPARE(form.ButtonCharts->parentWidget(), form.TabSheet3);
    // Button4 keeps its place; the new button must overlap neither it nor the grid.
    QCOMPARE(form.Button4->geometry(), QRect(320, 9, 265, 25));
    QVERIFY(!form.ButtonCharts->geometry().intersects(form.Button4->geometry()));
    QVERIFY(!form.ButtonCharts->geometry().intersects(form.ArhivData->geometry()));
    QVERIFY(form.ButtonCharts->isVisible() && form.ButtonCharts->isEnabled());

    QTest::mouseClick(form.ButtonCharts, Qt::LeftButton);
    // The window is looked up among the form's children; the test relies on the form being its
    // parent.
    auto *charts = form.findChild<Window *>();
    QVERIFY(charts);
    QVERIFY(charts->isVisible());
    QCOMPARE(charts->windowTitle(), QStringLiteral("Графики измерений"));
    QVERIFY(charts->charts().isEmpty());
    QVERIFY(charts->EmptyText->isVisible());
    QVERIFY(charts->EmptyText->text().startsWith(QStringLiteral("Архив измерений пуст.")));
    // With nothing drawn, there is nothing to save and no view to reset.
    QVERIFY(!charts->SaveButton->isEnabled() && !charts->ResetButton->isEnabled());

    // The same window comes back.
    charts->hide();
    // A second click after hiding must reuse the window: the form still has exactly one child of
    // this type.
    QTest::mouseClick(form.ButtonCharts, Qt::LeftButton);
    QCOMPARE(form.findChildren<Window *>().size(), 1);
    QVERIFY(charts->isVisible());
}

// A window made on its own over the session tables, not through the form, so its redraws follow
// only the tables.
void TestMeasurementCharts::followsTheTablesThroughReadsAndDisconnection() {
    SimulatedAnalyserConfig config;
    config.measurements = 60; // records of 0 to 5 channels, failures on channel 2
    config.measurementChannels = SimulatedAnalyserConfig::MixedChannels;
    Connected w(config);
    Window window(w.session.tables(), w.clock, w.session.locale(), w.styles, w.prompts, Device);
    window.show();
    QVERIFY(window.EmptyText->isVisible());

    w.readMainData();
    w.readMeasurements();
    // Redraws after a table change wait RedrawDelayMs of virtual time; the checks come only after
    // the clock has passed it.
    w.clock.advance(Window::RedrawDelayMs);
    // Mixed records carry up to five channels, and each channel found gets one chart.
    QCOMPARE(window.charts().size(), 5);
    QVERIFY(!window.EmptyText->isVisible());

    // Channel 1 of the main data: CO in ppm, thresholds 20 and 100.
    const ChannelChart *co = window.charts()[0];
    QCOMPARE(co->chart()->title(),
             QStringLiteral("Канал 1: CO, ppm   (нижний порог 20, верхний порог 100)"));
    QCOMPARE(heights(co->lowerThreshold()), (QList<double>{20, 20}));
    QCOMPARE(heights(co->upperThreshold()), (QList<double>{100, 100}));
    // The value axis is widened to show both thresholds, 20 and 100.
    QVERIFY(co->valueAxis()->min() <= 0 && co->valueAxis()->max() >= 100);
    // Channel 5 is not in the main data of four channels: the archive names it, no thresholds.
    const ChannelChart *fifth = window.charts()[4];
    QCOMPARE(fifth->chart()->title(), QStringLiteral("Канал 5: NH3, mg/m3"));
    QCOMPARE(fifth->lowerThreshold()->count(), 0);

    // Every reading of channel 2 is drawn where it was taken; the failed ones are gaps.
    const std::vector<MeasurementRecord> &records = w.analyser.measurements();
    QList<QPointF> expected;
    QList<double> failedAt;
    // Expected points for channel 2, built from the analyser's own records; records with fewer
    // than two channels have no channel 2.
    for (const MeasurementRecord &record : records) {
        if (record.channels.size() < 2)
            continue;
        // Two-digit years are read as of 1900 by Qt.
        const QDateTime when =
            QDateTime::fromString(
                w.session.tables().ArhivData.cell(MeasurementColumn::Date, record.number) + u' ' +
                    w.session.tables().ArhivData.cell(MeasurementColumn::Time, record.number),
                QStringLiteral("dd . MM . yy hh : mm : ss"))
                .addYears(100);
        QVERIFY(when.isValid());
        const double x = msecs(when);
        const MeasurementChannel &h2s = record.channels[1];
        // A failure word is never drawn as a reading; the others are scaled by 0.1, so a raw 15 is
        // expected at 1.5.
        if (h2s.value == SensorFailureWord)
            failedAt << x;
        else
            expected << QPointF(x, h2s.value * 0.1);
    }
    // Guards the premise: the configuration must yield at least one failure on channel 2, or the
    // gap checks below prove nothing.
    QVERIFY(!failedAt.isEmpty());
    const ChannelChart *h2s = window.charts()[1];
    QList<QPointF> drawn = drawnReadings(h2s);
    std::sort(drawn.begin(), drawn.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    // Equal counts show that no failed reading is drawn as a point.
    QCOMPARE(drawn.size(), expected.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QCOMPARE(drawn[i].x(), expected[i].x());
        // The 0.1 scaling is done in floating point, so values are compared within 1e-9 rather
        // than exactly.
        QVERIFY(std::abs(drawn[i].y() - expected[i].y()) < 1e-9);
    }
    // Failures split the channel's line into several stretches instead of joining across them.
    QVERIFY(h2s->drawnLines().size() > 1);
    // The failures are marked at the foot of the plot, apart from the missing readings.
    QList<double> marked;
    for (const QPointF &p : h2s->failureMarks()->points()) {
        marked << p.x();
        // At the foot of the plot, whole.
        const QPointF mark = h2s->chart()->mapToPosition(p, h2s->failureMarks());
        // The centre of each failure mark plus half its marker size lands on the plot's bottom
        // edge, so the whole marker sits inside the plot.
        QCOMPARE(mark.y() + h2s->failureMarks()->markerSize() / 2,
                 h2s->chart()->plotArea().bottom());
    }
    QCOMPARE(marked, failedAt);
    // The failure marks use a colour of their own, so they are told apart from the line.
    QVERIFY(h2s->failureMarks()->color() != h2s->drawnLines().constFirst()->pen().color());
    QCOMPARE(window.charts()[0]->failureMarks()->count(), 0); // CO: missing values only

    // Disconnecting empties the tables: the window says so instead of drawing empty axes.
    w.form.Button1Click();
    // Clearing the tables on disconnection also goes through the redraw delay.
    w.clock.advance(Window::RedrawDelayMs);
    QVERIFY(window.charts().isEmpty());
    QVERIFY(window.EmptyText->isVisible());

    // A read while the window is hidden is drawn when it is shown again.
    window.hide();
    // Reconnects and reads only the measurements while the window is hidden; the main data is not
    // read again.
    w.form.Bluet1Click();
    w.clock.advance(Link::ScanTimeMs + 10);
    w.form.Button1Click();
    w.clock.advance(2000);
    w.readMeasurements();
    // No clock advance between show and the checks, so a window being shown must draw the pending
    // tables at once.
    window.show();
    QCOMPARE(window.charts().size(), 5);
    // Without main data there are no thresholds, and the title drops its threshold part.
    QCOMPARE(window.charts()[0]->chart()->title(), QStringLiteral("Канал 1: CO, ppm"));
}

void TestMeasurementCharts::zoomsAndMovesWithKeysAndMouse() {
    AppFixture app;
    // 1000 minute-spaced records plus one whose date "1F . 01 . 24" cannot be read; it is counted
    // as undated and kept off the charts.
    fillOneChannel(app.session.tables(), 1000);
    app.session.tables().ArhivData.appendRow(
        measurementCells("1001", "1F . 01 . 24", "00 : 00 : 00", {"CO, ppm", "5"}));
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.UndatedText->text(),
             QStringLiteral("Записей без верных даты или времени: 1; на графиках их нет."));
    QVERIFY(window.UndatedText->isVisible());

    // The whole archive, with a little room on either side.
    const double first = msecs(QDateTime(QDate(2023, 12, 30), QTime(22, 0)));
    // The last good record is 999 minutes after the first, at 31.12.2023 14:39:00.
    const double last = first + 999 * 60000.0;
    const TimeView &view = window.view();
    // The margin on each side is the archive's length times RoomShare, added before the first
    // record and after the last.
    const double room = (last - first) * TimeView::RoomShare;
    QCOMPARE(view.from(), first - room);
    QCOMPARE(view.to(), last + room);
    const double full = view.span();
    ChannelChart *chart = window.charts().constFirst();
    QCOMPARE(chart->timeAxis()->min(), view.from());
    QCOMPARE(window.SpanText->text(),
             QStringLiteral("Записи с 30.12.2023 22:00:00 по 31.12.2023 14:39:00"));

    QTest::keyClick(&window, Qt::Key_Plus);
    // Plus divides the span by ZoomStep about the centre, so the midpoint stays where it was.
    QCOMPARE(view.span(), full / TimeView::ZoomStep);
    QCOMPARE((view.from() + view.to()) / 2, (first + last) / 2);
    QCOMPARE(chart->timeAxis()->max(), view.to());
    QVERIFY(window.SpanText->text().startsWith(QStringLiteral("Показаны записи с ")));
    const double from = view.from();
    const double span = view.span();
    QTest::keyClick(&window, Qt::Key_Right);
    // Each arrow moves the range by PanShare of the current span; two lefts after one right leave
    // it one step left of the start.
    QCOMPARE(view.from(), from + span * TimeView::PanShare);
    QTest::keyClick(&window, Qt::Key_Left);
    QTest::keyClick(&window, Qt::Key_Left);
    QCOMPARE(view.from(), from - span * TimeView::PanShare);
    // The range never leaves the archive.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&window, Qt::Key_Right);
    QCOMPARE(view.to(), view.wholeTo());
    QCOMPARE(view.span(), span);
    QTest::keyClick(&window, Qt::Key_Home);
    QCOMPARE(view.from(), first - room);
    QCOMPARE(view.to(), last + room);
    QTest::keyClick(&window, Qt::Key_Minus);
    // Minus from the whole view stays at the whole span.
    QCOMPARE(view.span(), full); // no wider than the whole archive

    // Ctrl+wheel zooms about the moment under the mouse.
    const QRectF plot = chart->chart()->plotArea();
    // A point a quarter of the way across the plot, mapped from chart coordinates through the
    // scene into viewport pixels, where the wheel and mouse events are sent.
    const QPointF quarter(plot.left() + plot.width() / 4, plot.center().y());
    const QPoint atQuarter = chart->mapFromScene(chart->chart()->mapToScene(quarter));
    // The moment under that point before zooming, a quarter of the full span from the start.
    const double anchor = view.from() + full / 4;
    QVERIFY(turnWheel(chart->viewport(), atQuarter, 1, Qt::ControlModifier));
    QCOMPARE(view.span(), full / TimeView::ZoomStep);
    // After zooming, the anchor is still about a quarter of the new span from its start. For
    // example, with full span S, from moves so that anchor minus from is S / ZoomStep / 4.
    QVERIFY(std::abs((anchor - view.from()) / view.span() - 0.25) < 0.01);

    // Dragging to the right brings earlier readings into view.
    const double before = view.from();
    // Milliseconds per pixel of plot width at the zoomed span, used to predict how far a 50-pixel
    // drag moves the range.
    const double perPixel = view.span() / chart->chart()->plotArea().width();
    QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, atQuarter);
    QTest::mouseMove(chart->viewport(), atQuarter + QPoint(50, 0));
    QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, atQuarter + QPoint(50, 0));
    // Dragging right by 50 pixels moves the start 50 pixels' worth earlier, within 1 ms.
    QVERIFY(std::abs(view.from() - (before - 50 * perPixel)) < 1);

    // No deeper than a minute; a double click shows the whole archive again.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&window, Qt::Key_Plus);
    QCOMPARE(view.span(), TimeView::MinimumSpanMs);
    // A double click anywhere on the plot restores the whole-archive range with its margins.
    QTest::mouseDClick(chart->viewport(), Qt::LeftButton, {}, atQuarter);
    QCOMPARE(view.from(), first - room);
    QCOMPARE(view.to(), last + room);
}

void TestMeasurementCharts::wheelScrollsThePageAndCtrlWheelZooms() {
    AppFixture app;
    fillChannels(app.session.tables(), 200, 5);
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    // 900 by 500 leaves room for only some of the five charts, so the page gets a vertical scroll
    // bar.
    window.resize(900, 500); // room for two of the five charts
    window.show();
    auto *page = window.findChild<QScrollArea *>();
    QVERIFY(page && page->verticalScrollBar()->maximum() > 0);
    ChannelChart *chart = window.charts()[1];
    const QPoint middle = chart->viewport()->rect().center();
    const double span = window.view().span();

    // The wheel alone is left to the page, which scrolls, and leaves the range alone.
    QVERIFY(!turnWheel(chart->viewport(), middle, -2, Qt::NoModifier));
    QCOMPARE(window.view().span(), span);
    QVERIFY(
        turnWheel(page->viewport(), chart->mapTo(page->viewport(), middle), -2, Qt::NoModifier));
    QVERIFY(page->verticalScrollBar()->value() > 0);
    const int scrolled = page->verticalScrollBar()->value();
    // With Ctrl held it zooms, on every chart at once, and the page stays.
    QVERIFY(turnWheel(chart->viewport(), middle, 1, Qt::ControlModifier));
    QCOMPARE(window.view().span(), span / TimeView::ZoomStep);
    QCOMPARE(page->verticalScrollBar()->value(), scrolled);
    for (const ChannelChart *each : window.charts())
        QCOMPARE(each->timeAxis()->min(), window.view().from());
    // One notch back undoes one zoom step, so the span returns to its value before the Ctrl turn.
    QVERIFY(turnWheel(chart->viewport(), middle, -1, Qt::ControlModifier));
    QCOMPARE(window.view().span(), span);
}

void TestMeasurementCharts::timeMarksAtRoundTimes() {
    AppFixture app;
    // 1000 records a minute apart span 999 minutes, from 22:00 to 14:39 the next day.
    fillOneChannel(app.session.tables(), 1000); // 16 hours and a half
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(1000, 600);
    window.show();
    ChannelChart *chart = window.charts().constFirst();
    QCategoryAxis *axis = chart->timeAxis();

    // The labels name round moments in view, and moments of the clock.
    const auto check = [&](const QString &format, int wholeSeconds) {
        const QStringList labels = axis->categoriesLabels();
        QVERIFY(labels.size() >= 3);
        for (const QString &label : labels) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(axis->endValue(label)));
            QVERIFY2(axis->endValue(label) >= axis->min() && axis->endValue(label) <= axis->max(),
                     qPrintable(label));
            QVERIFY2(at.time().msecsSinceStartOfDay() % (wholeSeconds * 1000) == 0,
                     qPrintable(label));
            QVERIFY2(label.endsWith(at.toString(format)), qPrintable(label));
        }
    };
    check(QStringLiteral("HH:mm"), 3600); // whole hours over the whole archive
    // Zoomed in about an odd moment and moved by an odd share: still round.
    window.zoom(5.3, window.view().from() + window.view().span() * 0.37);
    window.pan(window.view().span() * 0.123);
    check(QStringLiteral("HH:mm"), 300);
    // Zoomed 30 more times about 61 % and moved by 7777 ms, the marks fall on whole 5-second
    // moments and show seconds.
    window.zoom(30, window.view().from() + window.view().span() * 0.61);
    window.pan(7777);
    check(QStringLiteral("HH:mm:ss"), 5);
}

void TestMeasurementCharts::aZeroAtTheFirstRecordIsOffTheCorner() {
    AppFixture app;
    fillOneChannel(app.session.tables(), 100); // the first reading is 0
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(900, 400);
    window.show();
    ChannelChart *chart = window.charts().constFirst();
    // The first record reads 0 at the first moment, so both axes start a little below and before
    // it.
    QVERIFY(chart->valueAxis()->min() < 0);
    QVERIFY(chart->timeAxis()->min() < msecs(QDateTime(QDate(2023, 12, 30), QTime(22, 0))));
    // No value mark below zero.
    QCOMPARE(chart->valueAxis()->tickAnchor(), 0.0);
    QVERIFY(-chart->valueAxis()->min() < chart->valueAxis()->tickInterval());

    // The reading stands clear of both axes.
    const QPointF corner = chart->drawnLines().constFirst()->at(0);
    QCOMPARE(corner.y(), 0.0);
    const QPointF inChart = chart->chart()->mapToPosition(corner, chart->drawnLines().constFirst());
    const QRectF plot = chart->chart()->plotArea();
    // The corner reading must be at least 3 pixels from the left edge and from the bottom edge of
    // the plot.
    QVERIFY2(inChart.x() - plot.left() >= 3, qPrintable(QString::number(inChart.x())));
    QVERIFY2(plot.bottom() - inChart.y() >= 3, qPrintable(QString::number(inChart.y())));
}

void TestMeasurementCharts::hoveringShowsTheNearestReading() {
    AppFixture app;
    // Readings 0 to 39 at 22:00 to 22:39; reading k is at 22:k, so 22:10 reads 10.
    fillOneChannel(app.session.tables(), 40);
    // 22:40 a failure, then an hour without records.
    app.session.tables().ArhivData.appendRow(
        measurementCells("41", "30 . 12 . 23", "22 : 40 : 00", {"CO, ppm", "Отказ"}));
    app.session.tables().ArhivData.appendRow(
        measurementCells("42", "30 . 12 . 23", "23 : 40 : 00", {"CO, ppm", "7"}));
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(900, 400);
    window.show();
    ChannelChart *chart = window.charts().constFirst();

    const double tenth = msecs(QDateTime(QDate(2023, 12, 30), QTime(22, 10)));
    // Aimed 3 pixels right and 20 pixels below the 22:10 reading, the hover still picks it as
    // nearest, showing its date and time, its value and the unit taken from "CO, ppm".
    moveMouse(chart, viewPoint(chart, {tenth, 10}) + QPoint(3, 20));
    QCOMPARE(chart->hoverText(), QStringLiteral("30.12.2023 22:10:00\n10 ppm"));
    const double failed = msecs(QDateTime(QDate(2023, 12, 30), QTime(22, 40)));
    moveMouse(chart, viewPoint(chart, {failed, 10}));
    // A failed record is still found on hover and shown as failed rather than as a number.
    QCOMPARE(chart->hoverText(), QStringLiteral("30.12.2023 22:40:00\nОтказ"));
    // In the middle of the hour without records nothing is near.
    moveMouse(chart, viewPoint(chart, {failed + 1800e3, 10}));
    QVERIFY(chart->hoverText().isEmpty());
    moveMouse(chart, viewPoint(chart, {tenth, 10}));
    QVERIFY(!chart->hoverText().isEmpty());
    // A leave event sent to the chart clears the hover text.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    QVERIFY(chart->hoverText().isEmpty());

    // A picture saved with the mouse over a chart (Ctrl+S) does not show the hover ring.
    moveMouse(chart, viewPoint(chart, {tenth, 10}));
    QVERIFY(!chart->hoverText().isEmpty());
    app.prompts.answer = app.settingsDir.filePath(QStringLiteral("hover.png"));
    // Saving clears the hover text, so the ring is not in the saved picture.
    window.saveCharts();
    QVERIFY(chart->hoverText().isEmpty());
}

void TestMeasurementCharts::loneReadingsAreMarked() {
    AppFixture app;
    // Readings 0, 1 and 2 at 22:00 to 22:02, then missing values around the single 40 at 23:00,
    // then 2 and 3 one minute apart across midnight.
    fillOneChannel(app.session.tables(), 3);
    // A reading with gaps on both sides, then two more close together.
    app.session.tables().ArhivData.appendRows({
        measurementCells("4", "30 . 12 . 23", "22 : 03 : 00", {"CO, ppm", "-"}),
        measurementCells("5", "30 . 12 . 23", "22 : 30 : 00", {"CO, ppm", "-"}),
        measurementCells("6", "30 . 12 . 23", "23 : 00 : 00", {"CO, ppm", "40"}),
        measurementCells("7", "30 . 12 . 23", "23 : 30 : 00", {"CO, ppm", "-"}),
        measurementCells("8", "30 . 12 . 23", "23 : 59 : 00", {"CO, ppm", "2"}),
        measurementCells("9", "31 . 12 . 23", "00 : 00 : 00", {"CO, ppm", "3"}),
    });
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(900, 400);
    window.show();
    ChannelChart *chart = window.charts().constFirst();
    const double lone = msecs(QDateTime(QDate(2023, 12, 30), QTime(23, 0)));
    // The 40 reading has no drawn neighbour on either side, so it is drawn as a lone reading.
    QVERIFY(chart->loneReadings()->points().contains(QPointF(lone, 40)));
    // It shows: the pixels round it are the channel's colour.
    const QImage drawn = chart->grab().toImage();
    const QPoint at = viewPoint(chart, {lone, 40});
    const QColor colour = chart->loneReadings()->color();
    int coloured = 0;
    // A 7 by 7 box of 49 pixels around the reading; at least 12 must be near the lone readings'
    // colour.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            coloured += near(drawn.pixelColor(at + QPoint(dx, dy)), colour);
    QVERIFY2(coloured >= 12, qPrintable(QString::number(coloured)));
}

void TestMeasurementCharts::savesThePicture_data() {
    // filter is the index of the chosen dialog filter, 0 for PNG and 1 for SVG. A name's extension
    // decides over the filter, and the filter decides when there is none.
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
    fillOneChannel(app.session.tables(), 300);
    // A second record with two channels, the H2S reading written with a decimal comma, makes a
    // second chart.
    app.session.tables().ArhivData.appendRow(measurementCells("301", "31 . 12 . 23", "03 : 00 : 00",
                                                              {"CO, ppm", "7", "H2S, ppm", "1,5"}));
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(900, 700);
    window.show();
    QCOMPARE(window.charts().size(), 2);

    const QString path = app.settingsDir.filePath(name);
    app.prompts.answer = path;
    app.prompts.answerFilter = filter;
    QTest::mouseClick(window.SaveButton, Qt::LeftButton);
    QVERIFY(app.prompts.warnings.isEmpty());
    // The dialog offers png and svg.
    QCOMPARE(app.prompts.choiceSuffixes, (QStringList{"png", "svg"}));

    const ChannelChart *top = window.charts()[0];
    const ChannelChart *bottom = window.charts()[1];
    QList<QChartView *> views{window.charts()[0], window.charts()[1]};
    // The expected size is computed by the same function the saving uses, over both charts and the
    // window's heading.
    const QSize size = chartsPictureSize(views, {window.pictureHeading(), {}, {}});
    // As wide as the charts, as high as both with the heading above.
    QCOMPARE(size.width(), top->width());
    QVERIFY(size.height() > top->height() + bottom->height() + 40);
    if (png) {
        QImage picture;
        QVERIFY(picture.load(path, "PNG"));
        QCOMPARE(picture.size(), size);
        // The line of channel 1 is in it, in its own colour.
        QCOMPARE(picture.pixelColor(0, 0), QApplication::palette().color(QPalette::Base));
        const QColor line = top->drawnLines().constFirst()->pen().color();
        bool found = false;
        // Searches only above the bottom chart, so a match comes from channel 1's chart or the
        // heading.
        for (int y = 0; y < size.height() - bottom->height() && !found; ++y)
            for (int x = 0; x < size.width() && !found; ++x)
                found = near(picture.pixelColor(x, y), line);
        QVERIFY(found);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY(svg.contains(QStringLiteral("<svg")));
        // The SVG's viewBox has exactly the computed picture size.
        QVERIFY(svg.contains(
            QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(size.width()).arg(size.height())));
        // Texts stay texts (in runs of their own).
        for (const QString &text :
             {QStringLiteral(">Канал 1: <"), QStringLiteral(">Канал 2: <"),
              QStringLiteral(">H2S, ppm<"), QStringLiteral(">31.12 00:00<"),
              QStringLiteral(">Газоанализатор: <"), QStringLiteral(">ZUV-0815<")})
            QVERIFY2(svg.contains(text), qPrintable(text));
        // The lines are drawn as paths or polylines.
        QVERIFY(svg.contains(QStringLiteral("<path")) || svg.contains(QStringLiteral("<polyline")));
    }
}

void TestMeasurementCharts::proposesANameLikeTheArchiveFiles() {
    AppFixture app;
    fillOneChannel(app.session.tables(), 10);
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.show();
    // The virtual clock moves 3723456 ms before saving; the CSV name below is made at the same
    // clock reading.
    app.clock.advance(3723456);
    // No answer is set, so the dialog is cancelled, but the proposed name is still recorded.
    window.saveCharts(); // cancelled
    QCOMPARE(app.prompts.proposed.size(), 1);
    // The measurement archive's CSV name with the pictures' own start.
    QString csvName =
        ArchiveReadCommand(app.session).defaultFileName(ArchiveKind::Measurements, Device());
    QVERIFY(csvName.startsWith(QStringLiteral("DataArсhive_ZUV-0815_")));
    // The proposal is the CSV name with its start replaced by the pictures' own.
    QCOMPARE(app.prompts.proposed.constFirst(),
             csvName.replace(QStringLiteral("DataArсhive_"), QStringLiteral("DataCharts_")));
    QCOMPARE(app.prompts.choiceFilters,
             (QStringList{"Рисунок PNG (*.png)", "Рисунок SVG (*.svg)"}));
}

void TestMeasurementCharts::asksBeforeReplacingAFile() {
    AppFixture app;
    fillOneChannel(app.session.tables(), 10);
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.show();
    const QString path = app.settingsDir.filePath(QStringLiteral("charts.png"));
    app.prompts.answer = path;
    window.saveCharts();
    // The first save finds no file, so nothing is asked and the PNG is written.
    QVERIFY(app.prompts.questions.isEmpty()); // nothing there yet
    QVERIFY(QImage(path).width() > 0);

    // Declined: the file stays as it was.
    QFile file(path);
    // Overwrites the picture with known bytes, so a declined replace can be told from a replaced
    // file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    // Declining keeps the file's bytes and records exactly one question, naming the file.
    app.prompts.yes = false;
    window.saveCharts();
    QCOMPARE(app.prompts.questions,
             QStringList{QStringLiteral("Файл «charts.png» уже существует. Заменить его?")});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    file.close();

    // Agreed: replaced by the picture.
    app.prompts.yes = true;
    // Agreeing asks a second time and writes a readable image again without a warning.
    window.saveCharts();
    QCOMPARE(app.prompts.questions.size(), 2);
    QVERIFY(QImage(path).width() > 0);
    QVERIFY(app.prompts.warnings.isEmpty());
}

void TestMeasurementCharts::thePictureIsLightAndSaysWhatItShows() {
    AppFixture app;
    fillOneChannel(app.session.tables(), 100);
    // An identifier in the device table appears in the heading next to the analyser's name.
    app.session.tables().OsnPribor.setCell(deviceCell(DeviceRow::Identifier),
                                           QStringLiteral("20240105"));
    app.styles.setStyle(StyleManager::darkName());
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.resize(900, 500);
    window.show();
    // Zooming by 2 from the view's start makes the span text begin with "Показаны", naming both
    // the shown range and the whole archive.
    window.zoom(2, window.view().from());
    QCOMPARE(window.pictureHeading(),
             (QStringList{QStringLiteral("Газоанализатор: ZUV-0815, идентификатор: 20240105"),
                          window.SpanText->text(), chartsLegendText()}));
    QVERIFY(window.SpanText->text().startsWith(
        QStringLiteral("Показаны записи с 30.12.2023 22:00:00 по ")));
    QVERIFY(window.SpanText->text().endsWith(
        QStringLiteral(" из архива с 30.12.2023 22:00:00 по 30.12.2023 23:39:00")));

    const QString png = app.settingsDir.filePath(QStringLiteral("dark.png"));
    app.prompts.answer = png;
    window.saveCharts();
    const QImage picture(png);
    const QPalette light = StyleManager::lightPalette();
    // The picture is drawn with the light palette even though the window uses the dark style.
    QCOMPARE(picture.pixelColor(0, 0), light.color(QPalette::Base));
    // The plot of the chart is light too, and its text dark.
    const ChannelChart *chart = window.charts().constFirst();
    // The chart is the last thing in the picture, so its top is the picture height minus the chart
    // height, and everything above it is heading.
    const int chartTop = picture.height() - chart->height();
    QCOMPARE(picture.pixelColor(chart->width() / 2, chartTop + chart->height() / 2),
             light.color(QPalette::Base));
    bool darkText = false;
    // Some heading pixel must be dark, with lightness under 60, showing dark text on the light
    // background.
    for (int y = 0; y < chartTop && !darkText; ++y)
        for (int x = 0; x < picture.width() && !darkText; ++x)
            darkText = picture.pixelColor(x, y).lightness() < 60;
    QVERIFY(darkText);
    // The window keeps its dark style.
    QCOMPARE(chart->chart()->backgroundBrush().color(),
             QApplication::palette().color(QPalette::Base));
    QVERIFY(QApplication::palette().color(QPalette::Base).lightness() < 60);
}

void TestMeasurementCharts::reportsAPictureThatCannotBeWritten() {
    AppFixture app;
    fillOneChannel(app.session.tables(), 10);
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.show();
    // The directory does not exist, so writing fails; the warning names the file, and no file is
    // left.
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
    fillOneChannel(app.session.tables(), 10);
    Window window(app.session.tables(), app.clock, app.session.locale(), app.styles, app.prompts,
                  Device);
    window.show();
    const ChannelChart *chart = window.charts().constFirst();
    QColor lines[2];
    // Light first, then dark; each switch must recolour the chart's background, title and time
    // labels from the new application palette.
    for (const bool light : {true, false}) {
        app.styles.setStyle(light ? StyleManager::lightName() : StyleManager::darkName());
        const QPalette palette = QApplication::palette();
        QCOMPARE(chart->chart()->backgroundBrush().color(), palette.color(QPalette::Base));
        QCOMPARE(chart->chart()->titleBrush().color(), palette.color(QPalette::Text));
        QCOMPARE(chart->timeAxis()->labelsBrush().color(), palette.color(QPalette::Text));
        // Indexed by the bool, so lines[1] holds the light style's line colour and lines[0] the
        // dark one's.
        lines[light] = chart->drawnLines().constFirst()->pen().color();
    }
    QVERIFY(lines[0] != lines[1]);
}

// QTEST_MAIN creates the application and runs the tests.
QTEST_MAIN(TestMeasurementCharts)
#include "test_measurement_charts.moc"
