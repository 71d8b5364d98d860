/*
 * Tests AlarmPeakFinder, which for each gas alarm finds the highest reading of the alarm's gas
 * near the alarm moment and how long readings stayed at or above the threshold the alarm names.
 * Helpers build raw event and measurement records from short texts on 01.03.2025, and peakText
 * turns a result into a phrase that can be compared. The finder is built with a main-data record
 * that gives the channel's thresholds, then gets events, then measurements, and peaks() is read
 * last. A second test checks which measurement dates the finder asks for.
 */
#include "history/alarm_peaks.h"
#include "history_samples.h"

#include <QTest>

using namespace history_samples;

namespace {

QDateTime at(const QString &hhmmss) {
    // The format follows the text's length: "08:03" has five characters and reads as hh:mm, while
    // "08:01:30" reads as hh:mm:ss.
    const QTime time = QTime::fromString(hhmmss, hhmmss.size() == 5 ? u"hh:mm" : u"hh:mm:ss");
    return QDateTime(QDate(2025, 3, 1), time, Qt::UTC);
}

// A measurement record of one channel of gas 19 in tenths, written "hh:mm word" ("hh:mm fail"
// for a failed sensor) on 01.03.2025.
QByteArray readingOf(const QString &text) {
    const QStringList words = text.split(u' ');
    // A number is the reading in tenths, so "25" stands for 2.5.
    const quint16 word = words[1] == u"fail" ? SensorFailureWord : quint16(words[1].toUInt());
    // The zero-filled head reaches up to the first group, so the sensor count falls inside it, and
    // one group follows: gas, unit, decimals and the word.
    QByteArray record(MeasurementGroupsAt, '\0');
    record[MeasurementSensorCountAt] = 1;
    record += char(19);
    record += char(1); // unit
    record += char(1); // tenths
    // The word goes high byte first, so 25 becomes 0x00 then 0x19.
    record += char(word >> 8);
    record += char(word & 0xFF);
    appendClock(record, at(words[0]));
    return record;
}

// An event written "hh:mm[:ss] code gas".
QByteArray eventOf(const QString &text) {
    const QStringList words = text.split(u' ');
    QByteArray record(EventDateAt, '\0');
    record[EventCodeAt] = char(words[1].toInt());
    record[EventGasAt] = char(words[2].toInt());
    appendClock(record, at(words[0]));
    return record;
}

// "peak 3 for 180", "peak 3 for at least 120", "peak 1 never reached", "peak 7 no threshold",
// "no measurements", "no channel".
QString peakText(const AlarmPeak &peak) {
    switch (peak.readings) {
    case AlarmPeak::Readings::NotApplicable:
        return QStringLiteral("no channel");
    case AlarmPeak::Readings::NotCovered:
        return QStringLiteral("no measurements");
    case AlarmPeak::Readings::Covered:
        break;
    }
    // The peak is divided by 1000 to print it, so 3000 prints as "3" and 1500 as "1.5".
    const QString text = QStringLiteral("peak %1 ").arg(double(peak.peak.value_or(-1)) / 1000);
    if (!peak.threshold)
        return text + QStringLiteral("no threshold");
    if (!peak.secondsAbove)
        return text + QStringLiteral("never reached");
    // atLeast marks a stretch that has no reading below the threshold to end it.
    return text + (peak.atLeast ? QStringLiteral("for at least %1") : QStringLiteral("for %1"))
                      .arg(*peak.secondsAbove);
}

} // namespace

class TestAlarmPeaks : public QObject {
    Q_OBJECT
private slots:
    // The analyser's channel 1 (gas 19, tenths): threshold 1 at 2.0, threshold 2 at 6.0, TWA 1.0,
    // STEL not set, range 20.0.
    void peakAndTimeAbove_data() {
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<QString>("expected");
        // Readings reach 2.0 at 08:02 and first fall below at 08:05, so the stretch lasts 180
        // seconds and its peak is 30 tenths.
        const QStringList rising{"08:00 10", "08:01 10", "08:02 25", "08:03 30",
                                 "08:04 28", "08:05 15", "08:06 10", "08:07 10"};
        QTest::newRow("readings cover: from the first at or above to the first below")
            << rising << "08:01:30 2 19"
            << "peak 3 for 180";
        QTest::newRow("the alarm within the stretch") << rising << "08:03 2 19"
                                                      << "peak 3 for 180";
        // With 6.0 as the threshold, 70 and 65 are above it from 08:02, and 55 at 08:04 ends the
        // stretch: 120 seconds.
        QTest::newRow("threshold 2 by the upper threshold")
            << QStringList{"08:00 10", "08:01 50", "08:02 70", "08:03 65", "08:04 55", "08:05 10"}
            << "08:01:30 3 19"
            << "peak 7 for 120";
        // A reading of 20 equals 2.0, so the stretch runs from 08:01 to 08:02.
        QTest::newRow("equal to the threshold counts")
            << QStringList{"08:00 10", "08:01 20", "08:02 10"} << "08:00:30 2 19"
            << "peak 2 for 60";
        // The highest reading is 15, below 2.0, so only the peak is given.
        QTest::newRow("readings never reach the threshold")
            << QStringList{"08:00 10", "08:01 12", "08:02 15", "08:03 10"} << "08:01 2 19"
            << "peak 1.5 never reached";
        // The last reading stands one typical interval (a minute).
        QTest::newRow("at or above until the end of the archive")
            << QStringList{"08:00 10", "08:01 25", "08:02 30"} << "08:00:30 2 19"
            << "peak 3 for at least 120";
        // The hour-long gap ends the stretch after the reading at 08:02: from 08:01, plus one
        // minute for that last reading, gives 120.
        QTest::newRow("a gap in the readings ends the stretch")
            << QStringList{"08:00 10", "08:01 25", "08:02 30", "09:00 10", "09:01 10"}
            << "08:00:30 2 19"
            << "peak 3 for at least 120";
        // The failed reading at 08:02 ends the stretch after 08:01 plus one minute, and the peak
        // stays at 25 tenths.
        QTest::newRow("a failed reading ends the stretch")
            << QStringList{"08:00 10", "08:01 25", "08:02 fail", "08:03 10"} << "08:00:30 2 19"
            << "peak 2.5 for at least 60";
        QTest::newRow("readings do not cover the moment") << rising << "12:00 2 19"
                                                          << "no measurements";
        QTest::newRow("readings end before the moment") << rising << "08:10 2 19"
                                                        << "no measurements";
        QTest::newRow("no readings of the gas") << rising << "08:02 2 20"
                                                << "no measurements";
        QTest::newRow("only failed readings near the moment")
            << QStringList{"08:00 fail", "08:01 fail", "08:02 fail"} << "08:01 2 19"
            << "no measurements";
        QTest::newRow("STEL not set: the peak near the moment") << rising << "08:01:30 4 19"
                                                                << "peak 3 no threshold";
        // Code 15 is measured against the 20.0 range: 200 tenths from 08:01 and 150 at 08:03 give
        // 120 seconds.
        QTest::newRow("out of range by the measuring range")
            << QStringList{"08:00 10", "08:01 200", "08:02 200", "08:03 150"} << "08:00:30 15 19"
            << "peak 20 for 120";
        // Gas 0 names no channel.
        QTest::newRow("SOS: no channel") << rising << "08:02 16 0"
                                         << "no channel";
    }

    void peakAndTimeAbove() {
        QFETCH(QStringList, readings);
        QFETCH(QString, alarm);
        QFETCH(QString, expected);
        MainDataRecord mainData;
        mainData.device = QStringLiteral("01020304");
        mainData.hostTimeUtc = QDateTime(QDate(2025, 2, 1), QTime(9, 0), Qt::UTC);
        mainData.answer = mainDataAnswer(0x01020304, 1);
        AlarmPeakFinder finder(QStringLiteral("01020304"), {mainData});
        // Code 1 is not an alarm, so exactly one peak is expected.
        finder.addEvent(eventOf(QStringLiteral("08:00 1 0"))); // not an alarm: passed over
        finder.addEvent(eventOf(alarm));
        // In any order.
        for (auto it = readings.crbegin(); it != readings.crend(); ++it)
            finder.addMeasurement(readingOf(*it));
        const QList<AlarmPeak> peaks = finder.peaks();
        QCOMPARE(peaks.size(), 1);
        QCOMPARE(peakText(peaks[0]), expected);
        QCOMPARE(peaks[0].device, QStringLiteral("01020304"));
        // The peak carries the alarm's own moment, the first word of its text.
        QCOMPARE(peaks[0].at, std::optional(at(alarm.section(u' ', 0, 0))));
    }

    // The measurements read are those of the gas alarms' dates and the day either side.
    void measurementDates() {
        // Without main data the dates depend on the events alone.
        AlarmPeakFinder finder(QStringLiteral("01020304"), {});
        for (const char *text :
             {"2025-03-01 2 19", "2025-03-02 3 19", "2025-03-10 16 0", "2025-03-20 5 19"}) {
            const QStringList words = QString::fromLatin1(text).split(u' ');
            QByteArray record(EventDateAt, '\0');
            record[EventCodeAt] = char(words[1].toInt());
            record[EventGasAt] = char(words[2].toInt());
            appendClock(record,
                        QDateTime(QDate::fromString(words[0], Qt::ISODate), QTime(8, 0), Qt::UTC));
            finder.addEvent(record);
        }
        // Alarms on 03-01 and 03-02 give days that overlap and appear once each, from 02-28 to
        // 03-03. The SOS on 03-10 adds no day. The alarm on 03-20 adds 03-19 to 03-21, and the
        // dates come in ascending order.
        QCOMPARE(finder.measurementDates(),
                 (QList<QDate>{QDate(2025, 2, 28), QDate(2025, 3, 1), QDate(2025, 3, 2),
                               QDate(2025, 3, 3), QDate(2025, 3, 19), QDate(2025, 3, 20),
                               QDate(2025, 3, 21)}));
    }
};

QTEST_GUILESS_MAIN(TestAlarmPeaks)
#include "test_alarm_peaks.moc"
