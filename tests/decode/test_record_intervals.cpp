#include "decode/record_intervals.h"

#include <QTest>

#include <vector>

using Moments = std::vector<qint64>;
using Indexes = std::vector<qsizetype>;

// The gap rule: the typical interval is the median of the positive intervals between
// consecutive records, and two records more than twice that apart have a gap between them.
class TestRecordIntervals : public QObject {
    Q_OBJECT
private slots:
    void gapsBetweenRecords_data();
    void gapsBetweenRecords();
};

void TestRecordIntervals::gapsBetweenRecords_data() {
    QTest::addColumn<Moments>("moments"); // ascending
    QTest::addColumn<qint64>("doubledTypical");
    QTest::addColumn<Indexes>("gapsBefore"); // records that follow a gap
    QTest::newRow("steady minute") << Moments{0, 60, 120, 180} << qint64(120) << Indexes{};
    QTest::newRow("off overnight")
        << Moments{0, 60, 120, 180, 180 + 10 * 3600, 240 + 10 * 3600} << qint64(120) << Indexes{4};
    // Exactly twice the typical interval is a reading's longest stand: no gap yet.
    QTest::newRow("twice the interval") << Moments{0, 60, 120, 240} << qint64(120) << Indexes{};
    QTest::newRow("just over twice") << Moments{0, 60, 120, 241} << qint64(120) << Indexes{3};
    // An even number of intervals: the mean of the middle two (60 and 90 -> 75), so 151 is a
    // gap and 150 is not.
    QTest::newRow("median of two, 151")
        << Moments{0, 30, 90, 180, 331} << qint64(150) << Indexes{4};
    QTest::newRow("median of two, 150") << Moments{0, 30, 90, 180, 330} << qint64(150) << Indexes{};
    // Records of one moment (a clock set back) give no interval.
    QTest::newRow("equal moments") << Moments{0, 0, 0, 30, 30, 60, 200} << qint64(60) << Indexes{6};
    QTest::newRow("one record") << Moments{100} << qint64(-1) << Indexes{};
    QTest::newRow("one moment") << Moments{5, 5} << qint64(-1) << Indexes{};
    QTest::newRow("no records") << Moments{} << qint64(-1) << Indexes{};
}

void TestRecordIntervals::gapsBetweenRecords() {
    QFETCH(Moments, moments);
    QFETCH(qint64, doubledTypical);
    QFETCH(Indexes, gapsBefore);
    const std::optional<qint64> typical =
        doubledTypicalInterval(moments.size(), [&](std::size_t i) { return moments[i]; });
    QCOMPARE(typical.value_or(-1), doubledTypical);
    Indexes gaps;
    for (std::size_t i = 1; typical && i < moments.size(); ++i)
        if (isGapBetweenRecords(moments[i] - moments[i - 1], *typical))
            gaps.push_back(qsizetype(i));
    QCOMPARE(gaps, gapsBefore);
}

QTEST_APPLESS_MAIN(TestRecordIntervals)
#include "test_record_intervals.moc"
