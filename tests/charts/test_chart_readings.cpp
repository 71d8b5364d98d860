/*
 * Checks the chart helpers against one fixed channel: finding the record nearest a time within a
 * reach, the text shown for a reading, the text describing which records are in view, and the
 * analyser caption. Each test builds its own series with sixRecords, so no state is shared between
 * tests. Data-driven tests add their rows in a _data slot and read them back with QFETCH in the
 * slot of the same name.
 */
#include "charts/chart_texts.h"
#include "charts/nearest_reading.h"

#include <QDateTime>
#include <QTest>

#include <cmath>

namespace {

// This locale yields the decimal comma seen in the expected texts, as in "12,5 ppm".
const QLocale russian(QLocale::Russian, QLocale::Russia);
// NaN stands for a record with no value; the failed record also holds NaN and is told apart only
// by being listed in failures.
const double none = std::nan("");

// Milliseconds since the epoch for a local time on 1 February 2024, on the same scale as
// series.times and the chart positions.
qint64 at(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, 2, 1), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

// One channel over six records a minute apart from 10:00: readings, a missing one, a failure.
MeasurementSeries sixRecords() {
    MeasurementSeries series;
    for (int k = 0; k < 6; ++k)
        series.times.push_back(at(10, k));
    ChannelSeries channel;
    channel.channel = 1;
    channel.gas = QStringLiteral("H2S");
    channel.unit = QStringLiteral("ppm");
    //               10:00 10:01 10:02 10:03 (failed) 10:04 10:05
    channel.values = {0.0, 12.5, none, none, none, 1234.5};
    // Index 3 is the 10:03 record, so nearestReading treats it as holding something even though
    // its value is NaN.
    channel.failures = {3};
    series.channels.push_back(channel);
    return series;
}

} // namespace

class TestChartReadings : public QObject {
    Q_OBJECT
private slots:
    void nearestReadingWithinReach_data();
    void nearestReadingWithinReach();
    void readingTexts();
    void spanOfTheRecordsInView_data();
    void spanOfTheRecordsInView();
    void analyser();
};

void TestChartReadings::nearestReadingWithinReach_data() {
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("reach");
    // -1 means nearestReading returns an empty optional.
    QTest::addColumn<int>("record"); // -1: none

    const double minute = 60000;
    QTest::newRow("on a reading") << double(at(10, 1)) << minute << 1;
    // 10:01:20 is 20 s from record 1, while record 2 at 10:02 holds nothing.
    QTest::newRow("nearer the earlier") << double(at(10, 1, 20)) << minute << 1;
    // 10:02 holds nothing; the failure at 10:03 is the nearest record that holds something.
    QTest::newRow("a missing reading is skipped") << double(at(10, 2, 10)) << minute << 3;
    // 10:03:05 is 5 s from the failure at 10:03.
    QTest::newRow("a failure counts") << double(at(10, 3, 5)) << minute << 3;
    // Record 2 at 10:02 is empty, and records 1 and 3 are 60 s away, beyond the 30 s reach.
    QTest::newRow("out of reach") << double(at(10, 2)) << 30000.0 << -1;
    // 10 s before record 0, whose 0.0 counts as a reading, not a gap.
    QTest::newRow("before the first") << double(at(9, 59, 50)) << minute << 0;
    // 10:07 is 2 min after the last record at 10:05, inside a 3 min reach.
    QTest::newRow("after the last") << double(at(10, 7)) << 3 * minute << 5;
    // 55 min after the last record, far beyond a 1 min reach.
    QTest::newRow("far after the last") << double(at(11, 0)) << minute << -1;
}

void TestChartReadings::nearestReadingWithinReach() {
    QFETCH(double, at);
    QFETCH(double, reach);
    QFETCH(int, record);
    const MeasurementSeries series = sixRecords();
    const std::optional<size_t> found = nearestReading(series, series.channels[0], at, reach);
    // Maps an empty optional to -1 so that it can be compared with the row.
    QCOMPARE(found ? int(*found) : -1, record);
}

void TestChartReadings::readingTexts() {
    const MeasurementSeries series = sixRecords();
    const ChannelSeries &channel = series.channels[0];
    // The date and time go on the first line, and the value with its unit on the second; zero is
    // printed as "0".
    QCOMPARE(readingText(series, channel, 0, russian),
             QStringLiteral("01.02.2024 10:00:00\n0 ppm"));
    QCOMPARE(readingText(series, channel, 1, russian),
             QStringLiteral("01.02.2024 10:01:00\n12,5 ppm"));
    // A failed record shows "Отказ" in place of a value and unit.
    QCOMPARE(readingText(series, channel, 3, russian),
             QStringLiteral("01.02.2024 10:03:00\nОтказ"));
    // The copy turns off digit grouping, so 1234,5 is expected with no separator between the
    // thousands.
    QLocale plain = russian;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QCOMPARE(readingText(series, channel, 5, plain),
             QStringLiteral("01.02.2024 10:05:00\n1234,5 ppm"));
}

void TestChartReadings::spanOfTheRecordsInView_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("text");

    // 09:59 to 10:06 holds all six records, so only the archive span is named.
    QTest::newRow("the whole archive, with room")
        << double(at(9, 59)) << double(at(10, 6))
        << "Записи с 01.02.2024 10:00:00 по 01.02.2024 10:05:00";
    // 10:00:30 to 10:03 holds the records at 10:01, 10:02 and 10:03; the empty and failed ones
    // still count as records in view.
    QTest::newRow("part of it") << double(at(10, 0, 30)) << double(at(10, 3))
                                << "Показаны записи с 01.02.2024 10:01:00 по 01.02.2024 10:03:00 "
                                   "из архива с 01.02.2024 10:00:00 по 01.02.2024 10:05:00";
    // No record falls between 10:01:10 and 10:01:50, so the text gives the view's own bounds.
    QTest::newRow("between two records")
        << double(at(10, 1, 10)) << double(at(10, 1, 50))
        << "Показан промежуток с 01.02.2024 10:01:10 по 01.02.2024 10:01:50, в нём записей нет; "
           "архив с 01.02.2024 10:00:00 по 01.02.2024 10:05:00";
}

void TestChartReadings::spanOfTheRecordsInView() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, text);
    QCOMPARE(recordsSpanText(sixRecords(), from, to), text);
}

// An empty identifier is left out, and an empty analyser name is shown as "-".
void TestChartReadings::analyser() {
    QCOMPARE(analyserText(QStringLiteral("ZUV-0815"), QStringLiteral("20240105")),
             QStringLiteral("Газоанализатор: ZUV-0815, идентификатор: 20240105"));
    // The main data not read.
    QCOMPARE(analyserText(QStringLiteral("ZUV-0815"), QString()),
             QStringLiteral("Газоанализатор: ZUV-0815"));
    QCOMPARE(analyserText(QString(), QString()), QStringLiteral("Газоанализатор: -"));
}

QTEST_GUILESS_MAIN(TestChartReadings)
#include "test_chart_readings.moc"
