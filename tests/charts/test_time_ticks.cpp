/*
 * Checks timeTicks, which chooses a step (a count and a unit) and places labelled marks on round
 * local times of a time zone between a start and an end given in milliseconds. Data rows give the
 * zone, a local start, a span and the most marks allowed, along with the expected step, mark count
 * and first and last labels. Every mark is also checked to lie in range, to rise, to be round for
 * the step by isRound, and to carry a label in the unit's format; labels must be unique. Further
 * tests check that marks keep their moments when the range is dragged and that degenerate ranges
 * give at most one mark.
 */
#include "charts/time_ticks.h"

#include <QDateTime>
#include <QSet>
#include <QTest>
#include <QTimeZone>

// Lets TimeStep serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TimeStep)

namespace {

// These are doubles because timeTicks takes its range as double milliseconds.
constexpr double SecondMs = 1000;
constexpr double MinuteMs = 60 * SecondMs;
constexpr double HourMs = 60 * MinuteMs;
// A fixed 24 h, used only to size spans; local days across a clock change differ from it.
constexpr double DayMs = 24 * HourMs;

// Whether the local moment is a round one for the step: on a whole multiple of it within the
// day, or at the start of a day, month or year of the step.
bool isRound(const QDateTime &local, const TimeStep &step) {
    const QTime time = local.time();
    const QDate date = local.date();
    switch (step.unit) {
    case TimeUnit::Second:
        // step.count must be non-zero here, as in every branch.
        return time.msec() == 0 && time.second() % step.count == 0;
    case TimeUnit::Minute:
        return time.msec() == 0 && time.second() == 0 && time.minute() % step.count == 0;
    case TimeUnit::Hour:
        return time.minute() == 0 && time.second() == 0 && time.hour() % step.count == 0;
    case TimeUnit::Day:
        // Day multiples follow the Julian day number, not the day of the month: 1 January 2024 is
        // Julian day 2460311 = 7 × 351473, a Monday, so a 7-day step lands on Mondays.
        return time == QTime(0, 0) && date.toJulianDay() % step.count == 0;
    case TimeUnit::Month:
        // Months count from January, so a 2-month step gives January, March, May and so on.
        return time == QTime(0, 0) && date.day() == 1 && (date.month() - 1) % step.count == 0;
    case TimeUnit::Year:
        // Leaving the switch falls through to the year check below.
        break;
    }
    // For example, a 2-year step accepts the starts of 2020, 2022 and so on.
    return time == QTime(0, 0) && date.dayOfYear() == 1 && date.year() % step.count == 0;
}

} // namespace

class TestTimeTicks : public QObject {
    Q_OBJECT
private slots:
    void roundTimesChosenBySpan_data();
    void roundTimesChosenBySpan();
    void marksStayOnTheirMomentsWhenTheRangeMoves();
    void degenerateRanges();
};

void TestTimeTicks::roundTimesChosenBySpan_data() {
    // An IANA zone id that QTimeZone is built from.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("from"); // local time in the zone
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<TimeStep>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("lastLabel");

    const QByteArray moscow("Europe/Moscow");
    // Builds a wall-clock time in the given zone.
    const auto at = [](const QByteArray &zone, int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(zone));
    };
    // Three seconds past the minute, so the first round second mark is 10:00:10, not 10:00:00.
    const QDateTime morning = at(moscow, 2023, 12, 30, 10, 0, 3);
    const QDateTime evening = at(moscow, 2023, 12, 30, 22, 10);
    // A 10 s step gives 10, 20, 30 and 40 within 45 s; a 5 s step would give 9 marks, more than 8.
    QTest::newRow("45 seconds") << moscow << morning << 45 * SecondMs << 8
                                << TimeStep{10, TimeUnit::Second} << 4 << "10:00:10"
                                << "10:00:40";
    QTest::newRow("the shortest range, a minute")
        << moscow << morning << MinuteMs << 8 << TimeStep{10, TimeUnit::Second} << 6 << "10:00:10"
        << "10:01:00";
    QTest::newRow("10 minutes") << moscow << morning << 10 * MinuteMs << 8
                                << TimeStep{2, TimeUnit::Minute} << 5 << "10:02"
                                << "10:10";
    // A 30 min step gives six marks; a 15 min step would give 12, over the limit of 8.
    QTest::newRow("3 hours") << moscow << morning << 3 * HourMs << 8
                             << TimeStep{30, TimeUnit::Minute} << 6 << "10:30"
                             << "13:00";
    // Allowing 14 marks admits the 15 min step, which gives 12 marks.
    QTest::newRow("3 hours on a wide plot")
        << moscow << morning << 3 * HourMs << 14 << TimeStep{15, TimeUnit::Minute} << 12 << "10:15"
        << "13:00";
    // Once the range crosses midnight, labels carry the day and month before the time.
    QTest::newRow("across midnight: with the date")
        << moscow << evening << 4 * HourMs << 8 << TimeStep{30, TimeUnit::Minute} << 8
        << "30.12 22:30"
        << "31.12 02:00";
    QTest::newRow("two days") << moscow << at(moscow, 2023, 12, 30, 22, 0) << 2 * DayMs << 10
                              << TimeStep{6, TimeUnit::Hour} << 8 << "31.12 00:00"
                              << "01.01 18:00";
    QTest::newRow("two weeks") << moscow << at(moscow, 2023, 12, 30, 22, 0) << 14 * DayMs << 10
                               << TimeStep{2, TimeUnit::Day} << 7 << "31.12"
                               << "12.01";
    QTest::newRow("ten weeks: Mondays") << moscow << at(moscow, 2023, 12, 30, 22, 0) << 70 * DayMs
                                        << 10 << TimeStep{7, TimeUnit::Day} << 10 << "01.01"
                                        << "04.03";
    // Labels for a 2-month step are "MM.yyyy"; January to November 2024 gives six.
    QTest::newRow("a year") << moscow << at(moscow, 2023, 12, 30, 22, 0) << 365 * DayMs << 8
                            << TimeStep{2, TimeUnit::Month} << 6 << "01.2024"
                            << "11.2024";
    // 3652.5 days from 2020 reach into 2029, and a 2-year step gives 2020 to 2028.
    QTest::newRow("ten years") << moscow << at(moscow, 2020, 1, 1, 0, 0) << 3652.5 * DayMs << 8
                               << TimeStep{2, TimeUnit::Year} << 5 << "2020"
                               << "2028";
    // Summer time: 02:00 to 03:00 is skipped, and no mark names a time the clock never showed.
    const QByteArray berlin("Europe/Berlin");
    // Four real hours from 00:40 end at 05:40 local time; the marks are 01:00, 01:30 and then
    // 03:00 to 05:30.
    QTest::newRow("clock put forward") << berlin << at(berlin, 2024, 3, 31, 0, 40) << 4 * HourMs
                                       << 8 << TimeStep{30, TimeUnit::Minute} << 8 << "01:00"
                                       << "05:30";
    // Winter time: 02:00 to 03:00 comes twice, and each of its times is marked once.
    QTest::newRow("clock put back") << berlin << at(berlin, 2024, 10, 27, 1, 0) << 4 * HourMs << 8
                                    << TimeStep{30, TimeUnit::Minute} << 7 << "01:00"
                                    << "04:00";
    // Whole hours of a clock 5:45 ahead of UTC fall at a quarter past the hour in UTC.
    const QByteArray kathmandu("Asia/Kathmandu");
    // Seven hourly marks from 10:00 to 16:00 local time.
    QTest::newRow("a zone off the hour")
        << kathmandu << at(kathmandu, 2024, 1, 1, 10, 0) << 6 * HourMs << 8
        << TimeStep{1, TimeUnit::Hour} << 7 << "10:00"
        << "16:00";
}

void TestTimeTicks::roundTimesChosenBySpan() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, from);
    QFETCH(double, span);
    QFETCH(int, maxTicks);
    QFETCH(TimeStep, step);
    QFETCH(int, count);
    QFETCH(QString, firstLabel);
    QFETCH(QString, lastLabel);
    const QTimeZone timeZone(zone);
    // Fails with the zone's name when the system lacks that zone.
    QVERIFY2(timeZone.isValid(), zone.constData());
    // from carries its own zone, so the start does not depend on the machine's zone.
    const double start = double(from.toMSecsSinceEpoch());

    const TimeTicks ticks = timeTicks(start, start + span, maxTicks, timeZone);
    QStringList labels;
    for (const TimeTick &tick : ticks.ticks)
        labels << tick.label;
    QCOMPARE(ticks.step, step);
    QCOMPARE(int(ticks.ticks.size()), count);
    QCOMPARE(labels.front(), firstLabel);
    QCOMPARE(labels.back(), lastLabel);
    // No label may repeat, which the clock-put-back row relies on.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    // Below every start used in the rows.
    double previous = -1;
    for (const TimeTick &tick : ticks.ticks) {
        QVERIFY(tick.at >= start && tick.at <= start + span);
        QVERIFY(tick.at > previous);
        previous = tick.at;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(tick.at), timeZone);
        QVERIFY2(isRound(local, step), qPrintable(local.toString(Qt::ISODate)));
        // endsWith allows a date prefix such as "30.12 " before the time.
        QVERIFY2(tick.label.endsWith(local.toString(
                     step.unit == TimeUnit::Second                                  ? "HH:mm:ss"
                     : step.unit == TimeUnit::Minute || step.unit == TimeUnit::Hour ? "HH:mm"
                     : step.unit == TimeUnit::Day                                   ? "dd.MM"
                     : step.unit == TimeUnit::Month                                 ? "MM.yyyy"
                                                                                    : "yyyy")),
                 qPrintable(tick.label));
    }
    // The finest step that fits: half as many marks again would be too many.
    QVERIFY(timeTicks(start, start + span, count - 1, timeZone).step != step || count == 1);
}

void TestTimeTicks::marksStayOnTheirMomentsWhenTheRangeMoves() {
    const QTimeZone zone("Europe/Moscow");
    const double start =
        double(QDateTime(QDate(2024, 2, 1), QTime(9, 17, 41), zone).toMSecsSinceEpoch());
    // If the step is 30 min, as in the "3 hours" row, the marks start at 09:30 here and at 10:00
    // after the move.
    const TimeTicks before = timeTicks(start, start + 3 * HourMs, 8, zone);
    // Moved by a sixth of the range, as a drag does.
    const TimeTicks after = timeTicks(start + HourMs / 2, start + 3.5 * HourMs, 8, zone);
    QCOMPARE(after.step, before.step);
    // Marks are anchored to round local times, not to the range start, so a moved range reuses the
    // same moments and labels.
    QCOMPARE(after.ticks.front().at, before.ticks[1].at);
    QCOMPARE(after.ticks.front().label, before.ticks[1].label);
}

void TestTimeTicks::degenerateRanges() {
    const QTimeZone zone("Europe/Moscow");
    // An empty range gives no marks.
    QVERIFY(timeTicks(1e12, 1e12, 8, zone).ticks.empty());
    // A reversed range gives no marks.
    QVERIFY(timeTicks(1e12, 0, 8, zone).ticks.empty());
    // A NaN end gives no marks.
    QVERIFY(timeTicks(0, qQNaN(), 8, zone).ticks.empty());
    // A span far beyond any calendar date gives no marks rather than an endless list.
    QVERIFY(timeTicks(-1e300, 1e300, 8, zone).ticks.empty());
    // Too narrow for two labels: still at most one.
    QVERIFY(timeTicks(1e12, 1e12 + DayMs, 0, zone).ticks.size() <= 1);
}

QTEST_GUILESS_MAIN(TestTimeTicks)
#include "test_time_ticks.moc"
