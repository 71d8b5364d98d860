#include "charts/column_reduction.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

const double gap = std::nan("");

std::vector<qint64> steps(int count) {
    std::vector<qint64> times(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        times[size_t(i)] = i;
    return times;
}

} // namespace

class TestColumnReduction : public QObject {
    Q_OBJECT
private slots:
    void keepsTheLowestAndHighestOfEveryColumn();
    void fewPointsPassUnchanged();
    void gapsBreakTheLine_data();
    void gapsBreakTheLine();
    void gapsInTimeBreakTheLine_data();
    void gapsInTimeBreakTheLine();
    void linesRunOnToTheEdges();
    void marksOneAColumn();
};

void TestColumnReduction::keepsTheLowestAndHighestOfEveryColumn() {
    // 20,000 readings that swing hard from one to the next, on 500 columns.
    constexpr int count = 20000;
    constexpr int columns = 500;
    const std::vector<qint64> times = steps(count);
    std::vector<double> values(size_t(count), 0.0);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(double(i) * 0.37) * 100 + double(i % 97);

    const ReducedSeries reduced = reduceToColumns(times, values, 0, count - 1, columns);
    QCOMPARE(reduced.runs.size(), size_t(1));
    const QList<QPointF> &points = reduced.runs.front();
    QVERIFY2(points.size() <= 2 * columns, qPrintable(QString::number(points.size())));
    QVERIFY(std::is_sorted(points.begin(), points.end(),
                           [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));

    const double perColumn = double(count - 1) / columns;
    for (int c = 0; c < columns; ++c) {
        const auto inColumn = [&](double x) {
            return std::min(int(std::floor(x / perColumn)), columns - 1) == c;
        };
        double low = INFINITY, high = -INFINITY;
        for (size_t i = 0; i < values.size(); ++i)
            if (inColumn(double(times[i]))) {
                low = std::min(low, values[i]);
                high = std::max(high, values[i]);
            }
        double keptLow = INFINITY, keptHigh = -INFINITY;
        for (const QPointF &p : points)
            if (inColumn(p.x())) {
                keptLow = std::min(keptLow, p.y());
                keptHigh = std::max(keptHigh, p.y());
                QCOMPARE(values[size_t(p.x())], p.y()); // a real reading, at its own time
            }
        QCOMPARE(keptLow, low);
        QCOMPARE(keptHigh, high);
    }
    QCOMPARE(reduced.low, *std::min_element(values.begin(), values.end()));
    QCOMPARE(reduced.high, *std::max_element(values.begin(), values.end()));
}

void TestColumnReduction::fewPointsPassUnchanged() {
    const std::vector<qint64> times{0, 10, 20, 30, 40};
    const std::vector<double> values{5, 3, 8, 8, 1};
    const ReducedSeries reduced = reduceToColumns(times, values, 0, 40, 800);
    QCOMPARE(reduced.runs.size(), size_t(1));
    const QList<QPointF> expected{{0, 5}, {10, 3}, {20, 8}, {30, 8}, {40, 1}};
    QCOMPARE(reduced.runs.front(), expected);
    QCOMPARE(reduced.low, 1.0);
    QCOMPARE(reduced.high, 8.0);
}

void TestColumnReduction::gapsBreakTheLine_data() {
    QTest::addColumn<QList<int>>("gaps");     // indices of readings 0..9 that are missing
    QTest::addColumn<int>("columns");         // over the times 0 to 10
    QTest::addColumn<QList<int>>("runSizes"); // points of each unbroken stretch
    QTest::addColumn<QList<int>>("lone");     // the readings marked on their own

    const QList<int> noLone;
    QTest::newRow("none") << QList<int>{} << 10 << QList<int>{10} << noLone;
    QTest::newRow("one in the middle") << QList<int>{4} << 10 << QList<int>{4, 5} << noLone;
    QTest::newRow("the first") << QList<int>{0} << 10 << QList<int>{9} << noLone;
    QTest::newRow("the last") << QList<int>{9} << 10 << QList<int>{9} << noLone;
    QTest::newRow("two in a row") << QList<int>{4, 5} << 10 << QList<int>{4, 4} << noLone;
    QTest::newRow("lone readings") << QList<int>{1, 3} << 10 << QList<int>{6} << QList<int>{0, 2};
    // Two readings a column: a gap of one reading is narrower than a pixel.
    QTest::newRow("narrower than a pixel") << QList<int>{4} << 5 << QList<int>{9} << noLone;
    QTest::newRow("wider than a pixel") << QList<int>{4, 5, 6} << 5 << QList<int>{4, 3} << noLone;
    // Readings 2 and 3 share a column between gaps: a line between them would not show.
    QTest::newRow("a stretch within one column")
        << QList<int>{0, 1, 4, 5, 6} << 5 << QList<int>{3} << QList<int>{2, 3};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 10 << QList<int>{}
                         << noLone;
}

void TestColumnReduction::gapsBreakTheLine() {
    QFETCH(QList<int>, gaps);
    QFETCH(int, columns);
    QFETCH(QList<int>, runSizes);
    QFETCH(QList<int>, lone);
    const std::vector<qint64> times = steps(10);
    std::vector<double> values(10, 0.0);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = gaps.contains(int(i)) ? gap : double(i);

    const ReducedSeries reduced = reduceToColumns(times, values, 0, 10, columns);
    QList<int> sizes;
    for (const QList<QPointF> &run : reduced.runs) {
        sizes << int(run.size());
        for (const QPointF &p : run)
            QVERIFY(!std::isnan(p.y()));
    }
    QCOMPARE(sizes, runSizes);
    QList<int> marked;
    for (const QPointF &p : reduced.lone) {
        QCOMPARE(p.y(), p.x()); // the reading at its own time
        marked << int(p.x());
    }
    QCOMPARE(marked, lone);
    QCOMPARE(reduced.hasReadings(), gaps.size() < 10);
}

// Readings 0 to 4 and, after a night, 100 to 104: a line breaks where the series says a gap in
// time is, unless the gap is narrower than a pixel.
void TestColumnReduction::gapsInTimeBreakTheLine_data() {
    QTest::addColumn<std::vector<size_t>>("gaps");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("runSizes");
    QTest::newRow("a gap") << std::vector<size_t>{5} << 105 << QList<int>{5, 5};
    QTest::newRow("no gap given") << std::vector<size_t>{} << 105 << QList<int>{10};
    // Four columns a millisecond: readings 1 and 2 are three columns apart.
    QTest::newRow("two gaps") << std::vector<size_t>{2, 5} << 416 << QList<int>{2, 3, 5};
    // Readings 1 and 2 in neighbouring columns: the gap cannot be seen.
    QTest::newRow("a gap narrower than a pixel") << std::vector<size_t>{2} << 105 << QList<int>{10};
    // Two columns, one reading a column (all read the same).
    QTest::newRow("the night narrower than a pixel")
        << std::vector<size_t>{5} << 2 << QList<int>{2};
}

void TestColumnReduction::gapsInTimeBreakTheLine() {
    QFETCH(std::vector<size_t>, gaps);
    QFETCH(int, columns);
    QFETCH(QList<int>, runSizes);
    const std::vector<qint64> times{0, 1, 2, 3, 4, 100, 101, 102, 103, 104};
    const std::vector<double> values(times.size(), 1.0);
    const ReducedSeries reduced = reduceToColumns(times, values, 0, 104, columns, gaps);
    QList<int> sizes;
    for (const QList<QPointF> &run : reduced.runs)
        sizes << int(run.size());
    QCOMPARE(sizes, runSizes);
    QVERIFY(reduced.lone.isEmpty());
}

void TestColumnReduction::linesRunOnToTheEdges() {
    const std::vector<qint64> times = steps(100);
    std::vector<double> values(100, 0.0);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i);

    const ReducedSeries inside = reduceToColumns(times, values, 10.5, 20.5, 1000);
    QCOMPARE(inside.runs.size(), size_t(1));
    QCOMPARE(inside.runs.front().front(), QPointF(10, 10));
    QCOMPARE(inside.runs.front().back(), QPointF(21, 21));
    // The readings in view decide the value range, not the ones the lines come from.
    QCOMPARE(inside.low, 11.0);
    QCOMPARE(inside.high, 20.0);

    // Between two readings: the line still crosses the plot.
    const ReducedSeries between = reduceToColumns(times, values, 10.2, 10.8, 1000);
    QCOMPARE(between.runs.size(), size_t(1));
    QCOMPARE(between.runs.front(), (QList<QPointF>{{10, 10}, {11, 11}}));
    QCOMPARE(between.low, 10.0);
    QCOMPARE(between.high, 11.0);
}

void TestColumnReduction::marksOneAColumn() {
    // Failures at 0, 1, 2 (one column of 5 over 0 to 100), 50, 99 and 100, and 150 out of view.
    const std::vector<qint64> times{0, 1, 2, 30, 50, 99, 100, 150};
    const std::vector<size_t> failed{0, 1, 2, 4, 5, 6, 7};
    const std::vector<double> expected{0, 50, 99};
    QCOMPARE(reduceMarks(times, failed, 0, 100, 5), expected);
    QCOMPARE(reduceMarks(times, failed, 0, 100, 1000).size(), size_t(6));
    QVERIFY(reduceMarks(times, {}, 0, 100, 5).empty());
    QVERIFY(reduceMarks(times, failed, 100, 100, 5).empty());
}

QTEST_GUILESS_MAIN(TestColumnReduction)
#include "test_column_reduction.moc"
