/*
 * Checks how measurementSeries turns the decoded archive table (ArhivData) and the main data table
 * (OsnData) into one time-ordered series. Rows are built with record, a wrapper over
 * measurementCells, and main-data cells are filled through channelCell. The tests cover sorting by
 * each record's own date and time, dropping and counting records whose time cannot be read, and
 * reading values in a given locale. Sensor failures and missing values become NaN, and only
 * failures are listed. Gas names, units and thresholds are filled in from the main data, and gaps
 * are marked where the analyser was off.
 */
#include "charts/measurement_series.h"
#include "decode/data_tables.h"
#include "decode/table_layouts.h"
#include "table_rows.h"

#include <QTest>

#include <cmath>

namespace {

// Decimal comma, so "1,5" reads as 1.5 and "0.3" does not parse.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// An ArhivData row: number, date, time, then "gas, unit" and value of each channel given.
QStringList record(int number, const QString &date, const QString &time,
                   const QStringList &channels) {
    // The number goes in as text, like every other cell of the row.
    return measurementCells(QString::number(number), date, time, channels);
}

// Local time in milliseconds since the epoch, which is how the series times are compared here.
qint64 at(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

} // namespace

class TestMeasurementSeries : public QObject {
    Q_OBJECT
private slots:
    void recordsInTimeOrderWithGapsAcrossMidnightAndTheYear();
    void mainDataNamesTheGasAndGivesTheThresholds();
    void valuesAreReadInTheTablesLocale_data();
    void valuesAreReadInTheTablesLocale();
    void recordTime_data();
    void recordTime();
    void emptyArchiveHasNoSeries();
    void gapsWhereTheAnalyserWasOff();
};

void TestMeasurementSeries::recordsInTimeOrderWithGapsAcrossMidnightAndTheYear() {
    // OsnData stays empty in this test, so no channel gets thresholds.
    DataTables tables;
    const QString co = QStringLiteral("CO, ppm");
    const QString ch4 = QStringLiteral("CH4, Lel, %");
    // Rows are deliberately out of time order, and their record numbers do not follow time either.
    tables.ArhivData.appendRows({
        record(1, "31 . 12 . 23", "23 : 58 : 00", {co, "12", ch4, "1,5"}),
        record(2, "31 . 12 . 23", "23 : 59 : 30", {co, "Отказ", ch4, "-"}),
        // The same hour of the day before.
        record(7, "30 . 12 . 23", "23 : 59 : 00", {co, "9", ch4, "0,5"}),
        record(3, "01 . 01 . 24", "00 : 00 : 30", {co, "14", ch4, "2,25"}),
        // Set back: taken before the first record.
        record(4, "31 . 12 . 23", "23 : 57 : 00", {co, "10", ch4, "1"}),
        // A clock byte that is no decimal digit pair.
        record(5, "1F . 12 . 23", "23 : 59 : 00", {co, "99", ch4, "99"}),
        // A record with one channel only.
        record(6, "01 . 01 . 24", "00 : 01 : 00", {co, "15"}),
    });

    const MeasurementSeries series = measurementSeries(tables.ArhivData, tables.OsnData, russian);
    // Only record 5, whose day "1F" is not a decimal pair, is dropped and counted.
    QCOMPARE(series.undatedRecords, 1);
    // In ascending time, the records come in the order 7, 4, 1, 2, 3, 6; the two-digit year "23"
    // is read as 2023.
    const std::vector<qint64> times{at(2023, 12, 30, 23, 59, 0), at(2023, 12, 31, 23, 57, 0),
                                    at(2023, 12, 31, 23, 58, 0), at(2023, 12, 31, 23, 59, 30),
                                    at(2024, 1, 1, 0, 0, 30),    at(2024, 1, 1, 0, 1, 0)};
    QCOMPARE(series.times, times);
    // One channel per "gas, unit" and value pair; the record that has only channel 1 leaves
    // channel 2 as NaN at its time.
    QCOMPARE(series.channels.size(), size_t(2));

    // Channels are numbered from 1, in the order their pairs appear in a record.
    const ChannelSeries &first = series.channels[0];
    QCOMPARE(first.channel, 1);
    QCOMPARE(first.gas, QStringLiteral("CO"));
    QCOMPARE(first.unit, QStringLiteral("ppm"));
    QCOMPARE(first.values.size(), times.size());
    QCOMPARE(first.values[0], 9.0);
    QCOMPARE(first.values[1], 10.0);
    QCOMPARE(first.values[2], 12.0);
    QVERIFY(std::isnan(first.values[3])); // sensor failure: a gap, not a zero
    QCOMPARE(first.values[4], 14.0);
    QCOMPARE(first.values[5], 15.0);
    // Record 2 is table row 1 but sits at index 3 once sorted; failures index the sorted times.
    QCOMPARE(first.failures, std::vector<size_t>{3}); // in time order, not the table's
    // There is no main data, so both thresholds are empty optionals.
    QVERIFY(!first.lowerThreshold && !first.upperThreshold);

    const ChannelSeries &second = series.channels[1];
    QCOMPARE(second.channel, 2);
    QCOMPARE(second.gas, QStringLiteral("CH4"));
    // Only the first ", " splits the gas from the unit, so "CH4, Lel, %" keeps "Lel, %" whole.
    QCOMPARE(second.unit, QStringLiteral("Lel, %"));
    QCOMPARE(second.values[0], 0.5);
    QCOMPARE(second.values[1], 1.0);
    QCOMPARE(second.values[2], 1.5);
    QVERIFY(std::isnan(second.values[3])); // no value
    QCOMPARE(second.values[4], 2.25);
    QVERIFY(std::isnan(second.values[5])); // not in that record
    QVERIFY(second.failures.empty());      // a missing reading is no failure
}

void TestMeasurementSeries::mainDataNamesTheGasAndGivesTheThresholds() {
    DataTables tables;
    // The archive names channel 2 only as "-, ", and channel 3's unit "vol,%" has a comma with no
    // space after it.
    tables.ArhivData.appendRow(record(1, "15 . 03 . 24", "09 : 05 : 00",
                                      {"CO, ppm", "7", "-, ", "1", "O2, vol,%", "20,9"}));
    // Channel 1: both thresholds; channel 2: a gas the archive does not know, no upper
    // threshold; channel 3: main data not read.
    const QList<QStringList> osn{{"CO", "ppm", "20", "100"}, {"H2S", "ppm", "3,5", "-"}};
    for (int j = 0; j < osn.size(); ++j) {
        tables.OsnData.setCell(channelCell(j, ChannelRow::Gas), osn[j][0]);
        tables.OsnData.setCell(channelCell(j, ChannelRow::Unit), osn[j][1]);
        tables.OsnData.setCell(channelCell(j, ChannelRow::LowerThreshold), osn[j][2]);
        tables.OsnData.setCell(channelCell(j, ChannelRow::UpperThreshold), osn[j][3]);
    }

    const MeasurementSeries series = measurementSeries(tables.ArhivData, tables.OsnData, russian);
    // The channels come from the archive record; the main data covers only the first two.
    QCOMPARE(series.channels.size(), size_t(3));
    QCOMPARE(series.channels[0].gas, QStringLiteral("CO"));
    QCOMPARE(series.channels[0].lowerThreshold, std::optional<double>(20));
    QCOMPARE(series.channels[0].upperThreshold, std::optional<double>(100));
    // The archive's "-" and empty unit give way to the main data's "H2S" and "ppm".
    QCOMPARE(series.channels[1].gas, QStringLiteral("H2S"));
    QCOMPARE(series.channels[1].unit, QStringLiteral("ppm"));
    // "3,5" is read with the decimal comma; "-" leaves the upper threshold empty.
    QCOMPARE(series.channels[1].lowerThreshold, std::optional<double>(3.5));
    QVERIFY(!series.channels[1].upperThreshold);
    // With no main data for channel 3, the archive's own name and unit stay.
    QCOMPARE(series.channels[2].gas, QStringLiteral("O2"));
    QCOMPARE(series.channels[2].unit, QStringLiteral("vol,%"));
    QCOMPARE(series.channels[2].values[0], 20.9);
    QVERIFY(!series.channels[2].lowerThreshold && !series.channels[2].upperThreshold);
}

void TestMeasurementSeries::valuesAreReadInTheTablesLocale_data() {
    // The locale passed to measurementSeries decides which decimal separator is accepted.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: a gap

    const double gap = std::nan("");
    const QLocale c = QLocale::c();
    QTest::newRow("decimal comma") << russian << "0,3" << 0.3;
    QTest::newRow("decimal point") << c << "0.3" << 0.3;
    QTest::newRow("whole number") << russian << "65535" << 65535.0;
    QTest::newRow("smallest step") << russian << "0,001" << 0.001;
    // The point is not this locale's separator, so the text is a gap rather than 0.3 or 3.
    QTest::newRow("point where a comma is meant") << russian << "0.3" << gap;
    QTest::newRow("sensor failure") << russian << "Отказ" << gap;
    QTest::newRow("no value") << russian << "-" << gap;
    // An empty cell, as when a record lacks the channel.
    QTest::newRow("not in the record") << russian << "" << gap;
}

void TestMeasurementSeries::valuesAreReadInTheTablesLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    DataTables tables;
    tables.ArhivData.appendRow(record(1, "15 . 03 . 24", "09 : 05 : 00", {"CO, ppm", text}));
    const MeasurementSeries series = measurementSeries(tables.ArhivData, tables.OsnData, locale);
    QCOMPARE(series.channels.size(), size_t(1));
    const double read = series.channels[0].values[0];
    // NaN never compares equal, so gaps are checked with isnan instead of QCOMPARE.
    if (std::isnan(value))
        QVERIFY2(std::isnan(read), qPrintable(QString::number(read)));
    else
        QCOMPARE(read, value);
}

void TestMeasurementSeries::recordTime_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QDateTime>("moment"); // invalid: the record cannot be placed

    QTest::newRow("ordinary") << "15 . 03 . 24"
                              << "09 : 05 : 00" << QDateTime(QDate(2024, 3, 15), QTime(9, 5));
    // "00" is read as 2000, a leap year, so 29 February exists.
    QTest::newRow("leap day of 2000")
        << "29 . 02 . 00"
        << "12 : 00 : 00" << QDateTime(QDate(2000, 2, 29), QTime(12, 0));
    // "99" is read as 2099, so these rows place two-digit years in 2000 to 2099.
    QTest::newRow("last second of a century")
        << "31 . 12 . 99"
        << "23 : 59 : 59" << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
    // 2023 has no 29 February, so the record is undated instead of moving to 1 March.
    QTest::newRow("no leap day in 2023") << "29 . 02 . 23"
                                         << "12 : 00 : 00" << QDateTime();
    QTest::newRow("31st of April") << "31 . 04 . 24"
                                   << "12 : 00 : 00" << QDateTime();
    // Each date field must be a pair of decimal digits.
    QTest::newRow("hexadecimal digit") << "1A . 03 . 24"
                                       << "12 : 00 : 00" << QDateTime();
    QTest::newRow("hour 24") << "15 . 03 . 24"
                             << "24 : 00 : 00" << QDateTime();
    QTest::newRow("minute 60") << "15 . 03 . 24"
                               << "12 : 60 : 00" << QDateTime();
    // A single-digit day is rejected even though 5 March is a real date.
    QTest::newRow("one digit") << "5 . 03 . 24"
                               << "12 : 00 : 00" << QDateTime();
    QTest::newRow("empty") << ""
                           << "" << QDateTime();
}

void TestMeasurementSeries::recordTime() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QDateTime, moment);
    DataTables tables;
    tables.ArhivData.appendRow(record(1, date, time, {"CO, ppm", "2"}));
    const MeasurementSeries series = measurementSeries(tables.ArhivData, tables.OsnData, russian);
    // With just this one record, an undated record leaves the series empty, and the record is
    // counted.
    QCOMPARE(series.undatedRecords, moment.isValid() ? 0 : 1);
    QCOMPARE(series.isEmpty(), !moment.isValid());
    if (moment.isValid())
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(series.times.front()), moment);
}

void TestMeasurementSeries::emptyArchiveHasNoSeries() {
    DataTables tables;
    // Main data alone creates no channel: channels come only from archive records.
    tables.OsnData.setCell(channelCell(0, ChannelRow::Gas), QStringLiteral("CO"));
    tables.OsnData.setCell(channelCell(0, ChannelRow::LowerThreshold), QStringLiteral("20"));
    const MeasurementSeries series = measurementSeries(tables.ArhivData, tables.OsnData, russian);
    QVERIFY(series.isEmpty());
    QVERIFY(series.times.empty());
    QVERIFY(series.channels.empty());
    QCOMPARE(series.undatedRecords, 0);
}

// A record more than twice the typical interval after the one before starts a new stretch: the
// analyser was off overnight. Same moments and a clock set back are no gap.
void TestMeasurementSeries::gapsWhereTheAnalyserWasOff() {
    DataTables tables;
    const QStringList co{QStringLiteral("CO, ppm"), QStringLiteral("5")};
    // The intervals are 1 min, 1 min, 14 h, 1 min, 1 min, 2 min and 2 min 1 s, so the typical
    // interval is 1 min and a gap needs more than 2 min.
    tables.ArhivData.appendRows({
        record(1, "14 . 03 . 24", "17 : 58 : 00", co),
        record(2, "14 . 03 . 24", "17 : 59 : 00", co),
        record(3, "14 . 03 . 24", "18 : 00 : 00", co),
        record(4, "15 . 03 . 24", "08 : 00 : 00", co),
        record(5, "15 . 03 . 24", "08 : 01 : 00", co),
        record(6, "15 . 03 . 24", "08 : 02 : 00", co),
        record(7, "15 . 03 . 24", "08 : 04 : 00", co), // twice the interval: no gap yet
        record(8, "15 . 03 . 24", "08 : 06 : 01", co),
    });
    const MeasurementSeries series = measurementSeries(tables.ArhivData, tables.OsnData, russian);
    QCOMPARE(series.times.size(), size_t(8));
    // Each gap is the index of the record that starts a new stretch: 3 after the night, and 7
    // after the 121 s interval.
    QCOMPARE(series.gaps, (std::vector<size_t>{3, 7}));
}

QTEST_GUILESS_MAIN(TestMeasurementSeries)
#include "test_measurement_series.moc"
