/*
 * Checks valueScale, which takes the lowest and highest reading and the most tick marks a plot can
 * hold and returns the axis bounds and the step between marks. Each data row gives one case and
 * the step it must produce. The test then checks that the readings sit strictly inside the bounds
 * with only a little room around them, that the marks number from 2 up to maxTicks, and that no
 * mark falls below zero while no reading does.
 */
#include "charts/value_scale.h"

#include <QTest>

#include <cmath>

class TestValueScale : public QObject {
    Q_OBJECT
private slots:
    void roomAroundTheReadings_data();
    void roomAroundTheReadings();
};

void TestValueScale::roomAroundTheReadings_data() {
    QTest::addColumn<double>("low"); // low > high: no readings
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<double>("step");

    QTest::newRow("0 to 100, a low plot") << 0.0 << 100.0 << 4 << 50.0;
    QTest::newRow("0 to 100, a tall plot") << 0.0 << 100.0 << 9 << 20.0;
    QTest::newRow("tenths") << 0.3 << 9.6 << 6 << 2.5;
    QTest::newRow("thousandths") << 0.002 << 0.017 << 5 << 0.005;
    QTest::newRow("oxygen near 21") << 19.5 << 23.5 << 5 << 2.0;
    QTest::newRow("all zero") << 0.0 << 0.0 << 5 << 0.5;
    QTest::newRow("all 20,9") << 20.9 << 20.9 << 5 << 2.0;
    QTest::newRow("below zero") << -5.0 << 5.0 << 5 << 5.0;
    // Low above high: no readings at all, and a scale must still come out.
    QTest::newRow("none") << 1.0 << 0.0 << 5 << 0.5;
    // With 40 marks allowed, a finer step would leave room for marks below zero; the zero rule at
    // the end must still hold.
    QTest::newRow("a tall plot that would mark below zero") << 0.0 << 100.0 << 40 << 5.0;
}

void TestValueScale::roomAroundTheReadings() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, maxTicks);
    QFETCH(double, step);
    const ValueScale scale = valueScale(low, high, maxTicks);
    QCOMPARE(scale.step, step);
    // Without readings only the step, the mark count and the zero rule are checked.
    const bool readings = low <= high;
    if (readings) {
        // A reading on the lowest or the highest value is off the frame.
        QVERIFY(scale.min < low);
        QVERIFY(scale.max > high);
        // A little room, not a step of the scale.
        if (high > low)
            QVERIFY(high - low > 0.9 * (scale.max - scale.min));
    }
    // Marks fall on whole multiples of the step within [min, max]; with min just under 0, max just
    // over 100 and step 50, ceil gives 0 and floor gives 2, so there are 3 marks.
    const double firstMark = std::ceil(scale.min / scale.step) * scale.step;
    const int marks =
        int(std::floor(scale.max / scale.step) - std::ceil(scale.min / scale.step)) + 1;
    QVERIFY2(marks <= maxTicks, qPrintable(QString::number(marks)));
    QVERIFY(marks >= 2);
    // No mark below zero unless a reading is.
    if (!readings || low >= 0)
        QVERIFY(firstMark >= 0);
}

QTEST_GUILESS_MAIN(TestValueScale)
#include "test_value_scale.moc"
