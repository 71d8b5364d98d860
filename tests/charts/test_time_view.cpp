#include "charts/time_view.h"

#include <QTest>

namespace {

// An archive of 1000 minutes.
constexpr double First = 1.7e12;
constexpr double Last = First + 1000 * 60000.0;
constexpr double Room = (Last - First) * TimeView::RoomShare;

TimeView wholeArchive() {
    TimeView view;
    view.setArchive(First, Last);
    return view;
}

// Where the moment lies in the view: 0 at its start, 1 at its end.
double shareOf(const TimeView &view, double moment) {
    return (moment - view.from()) / view.span();
}

} // namespace

class TestTimeView : public QObject {
    Q_OBJECT
private slots:
    void showsTheWholeArchiveWithRoom();
    void aShortArchiveFillsTheShortestRange();
    void zoomKeepsTheAnchorInPlace_data();
    void zoomKeepsTheAnchorInPlace();
    void movesWithinTheArchive();
    void aChosenRangeStaysWhileTheArchiveGrows();
};

void TestTimeView::showsTheWholeArchiveWithRoom() {
    const TimeView view = wholeArchive();
    // Neither the first nor the last reading on the edge of the plot.
    QCOMPARE(view.from(), First - Room);
    QCOMPARE(view.to(), Last + Room);
    QVERIFY(view.from() < First && view.to() > Last);
    QCOMPARE(view.wholeFrom(), view.from());
    QCOMPARE(view.wholeTo(), view.to());
    QVERIFY(!view.isZoomed());
}

void TestTimeView::aShortArchiveFillsTheShortestRange() {
    for (const double last : {First, First + 20000}) {
        TimeView view;
        view.setArchive(First, last);
        QCOMPARE(view.span(), TimeView::MinimumSpanMs);
        QCOMPARE((view.from() + view.to()) / 2, (First + last) / 2);
        // Nothing to zoom into, nothing to move.
        view.zoom(3, First);
        view.pan(10000);
        QCOMPARE(view.span(), TimeView::MinimumSpanMs);
        QCOMPARE((view.from() + view.to()) / 2, (First + last) / 2);
        QVERIFY(!view.isZoomed());
    }
}

void TestTimeView::zoomKeepsTheAnchorInPlace_data() {
    QTest::addColumn<double>("steps");
    QTest::addColumn<double>("anchorShare"); // where the anchor lies in the whole view
    QTest::addColumn<double>("span");        // of the view after the zoom; 0: the whole archive

    const double whole = Last - First + 2 * Room;
    QTest::newRow("one step in, middle") << 1.0 << 0.5 << whole / TimeView::ZoomStep;
    QTest::newRow("one step in, a quarter") << 1.0 << 0.25 << whole / TimeView::ZoomStep;
    QTest::newRow("three steps in, at the start") << 3.0 << 0.0 << whole / 1.953125;
    QTest::newRow("half a step (a fine wheel)")
        << 0.5 << 0.7 << whole / std::sqrt(TimeView::ZoomStep);
    QTest::newRow("down to a minute") << 40.0 << 0.3 << TimeView::MinimumSpanMs;
    QTest::newRow("out beyond the archive") << -2.0 << 0.5 << 0.0;
}

void TestTimeView::zoomKeepsTheAnchorInPlace() {
    QFETCH(double, steps);
    QFETCH(double, anchorShare);
    QFETCH(double, span);
    TimeView view = wholeArchive();
    const double anchor = view.from() + anchorShare * view.span();
    view.zoom(steps, anchor);
    if (span == 0) {
        QCOMPARE(view.from(), view.wholeFrom());
        QCOMPARE(view.to(), view.wholeTo());
        QVERIFY(!view.isZoomed());
        return;
    }
    QCOMPARE(view.span(), span);
    QVERIFY(std::abs(shareOf(view, anchor) - anchorShare) < 1e-9);
    QVERIFY(view.isZoomed());
    // At the shortest range a further zoom in changes nothing.
    if (span == TimeView::MinimumSpanMs) {
        const double from = view.from();
        view.zoom(1, anchor);
        QCOMPARE(view.from(), from);
        QCOMPARE(view.span(), span);
    }
}

void TestTimeView::movesWithinTheArchive() {
    TimeView view = wholeArchive();
    view.zoomAboutCentre(1);
    const double span = view.span();
    const double from = view.from();
    view.panSteps(1);
    QCOMPARE(view.from(), from + span * TimeView::PanShare);
    view.panSteps(-2);
    QCOMPARE(view.from(), from - span * TimeView::PanShare);
    // Up to the ends, keeping the span.
    view.pan(1e12);
    QCOMPARE(view.to(), view.wholeTo());
    QCOMPARE(view.span(), span);
    view.pan(-1e12);
    QCOMPARE(view.from(), view.wholeFrom());
    QCOMPARE(view.span(), span);
    view.reset();
    QVERIFY(!view.isZoomed());
    QCOMPARE(view.span(), view.wholeTo() - view.wholeFrom());
}

void TestTimeView::aChosenRangeStaysWhileTheArchiveGrows() {
    TimeView view = wholeArchive();
    view.zoom(4, First);
    const double from = view.from();
    const double to = view.to();
    view.setArchive(First, Last + 3600e3);
    QCOMPARE(view.from(), from);
    QCOMPARE(view.to(), to);

    // The whole archive in view grows with it.
    TimeView whole = wholeArchive();
    whole.setArchive(First, Last + 3600e3);
    QVERIFY(!whole.isZoomed());
    QVERIFY(whole.to() > Last + 3600e3);

    // An archive read anew, shorter than the range chosen, is shown whole.
    view.setArchive(First, First + 600e3);
    QCOMPARE(view.from(), view.wholeFrom());
    QCOMPARE(view.to(), view.wholeTo());
}

QTEST_GUILESS_MAIN(TestTimeView)
#include "test_time_view.moc"
