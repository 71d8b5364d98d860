#include "history/exposure.h"

#include "decode/analyser_protocol.h"
#include "decode/event_codes.h"
#include "history_samples.h"

#include <QTest>

#include <algorithm>
#include <random>

namespace {

constexpr int CO = 19;
constexpr int O2 = 11;
constexpr int Ppm = 1;
constexpr int VolPercent = 3;
constexpr int Tenths = 1; // decimal-point code: the value word counts tenths

// A channel group as the analyser sends it; word is the value word (0xEEEE a failed sensor,
// 0xFFFF no value).
QByteArray group(int word, int gas = CO, int unit = Ppm, int resolution = Tenths) {
    QByteArray bytes(ChannelGroupSize, '\0');
    bytes[GroupGasAt] = char(gas);
    bytes[GroupUnitAt] = char(unit);
    bytes[GroupResolutionAt] = char(resolution);
    bytes[GroupValueAt] = char(word >> 8);
    bytes[GroupValueAt + 1] = char(word & 0xFF);
    return bytes;
}

constexpr int Failed = 0xEEEE;
constexpr int NoValue = 0xFFFF;

// A measurement record of these groups at this moment of the analyser's clock.
QByteArray record(const QDateTime &at, const QList<QByteArray> &groups) {
    QByteArray bytes(MeasurementGroupsAt, '\0');
    bytes[MeasurementSensorCountAt] = char(groups.size());
    for (const QByteArray &g : groups)
        bytes += g;
    const QDate date = at.date();
    const QTime time = at.time();
    for (const int part :
         {date.day(), date.month(), date.year() % 100, time.hour(), time.minute(), time.second()})
        bytes += history_samples::bcd(part);
    return bytes;
}

QDateTime at(int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second), Qt::UTC);
}

// Records every `step` seconds from `from` up to but not including `to`, each of these groups.
QList<QByteArray> every(int step, const QDateTime &from, const QDateTime &to,
                        const QList<QByteArray> &groups) {
    QList<QByteArray> records;
    for (QDateTime t = from; t < to; t = t.addSecs(step))
        records.append(record(t, groups));
    return records;
}

QString number(std::optional<double> value) {
    return value ? QString::number(*value, 'g', 12) : QStringLiteral("none");
}
QString number(const std::optional<ExposureAverage> &average) {
    return number(average ? std::optional(average->value()) : std::nullopt);
}
QString limitNumber(const std::optional<qint64> &thousandths) {
    return number(thousandths ? std::optional(double(*thousandths) / 1000) : std::nullopt);
}

// A switching on or off of the analyser at this moment, as the event archive holds it.
QByteArray switching(int code, const QDateTime &at) {
    QByteArray bytes(EventDateAt, '\0');
    bytes[EventCodeAt] = char(code);
    const QDate date = at.date();
    const QTime time = at.time();
    for (const int part :
         {date.day(), date.month(), date.year() % 100, time.hour(), time.minute(), time.second()})
        bytes += history_samples::bcd(part);
    return bytes;
}
QByteArray on(const QDateTime &at) {
    return switching(SwitchedOnEventCode, at);
}
QByteArray off(const QDateTime &at) {
    return switching(SwitchedOffEventCode, at);
}

// One shift's row in a line:
// "15.03 08:00:00 - 15.03 16:00:00 K1 CO ppm: TWA 2.5 STEL 10, 480 min, failed 0, missing 0".
QString summary(const ExposureShift &shift) {
    return QStringLiteral("%1 - %2 K%3 %4 %5: TWA %6 STEL %7, %8 min, failed %9, missing %10")
        .arg(shift.start.toString(u"dd.MM hh:mm:ss"), shift.end.toString(u"dd.MM hh:mm:ss"))
        .arg(shift.channel)
        .arg(shift.gas, shift.unit, number(shift.twa), number(shift.stel))
        .arg(shift.minutesCovered)
        .arg(shift.failedReadings)
        .arg(shift.missingReadings);
}

QStringList summaries(const QList<QByteArray> &records, const QList<QByteArray> &events = {}) {
    ExposureCalculator calculator({});
    for (const QByteArray &e : events)
        calculator.addEvent(e);
    for (const QByteArray &r : records)
        calculator.addMeasurement(r);
    QStringList lines;
    for (const ExposureShift &shift : calculator.shifts())
        lines.append(summary(shift));
    return lines;
}

// A main-data answer of one channel with these codes and STEL and TWA words.
QByteArray mainData(int gas, int unit, int resolution, int stelWord, int twaWord) {
    QByteArray answer = history_samples::mainDataAnswer(0x01020304, 1);
    const auto set = [&](int at, int value) { answer[MainDataHeadSize + at] = char(value); };
    set(ChannelGasAt, gas);
    set(ChannelUnitAt, unit);
    set(ChannelResolutionAt, resolution);
    set(ChannelStelAt, stelWord >> 8);
    set(ChannelStelAt + 1, stelWord & 0xFF);
    set(ChannelTwaAt, twaWord >> 8);
    set(ChannelTwaAt + 1, twaWord & 0xFF);
    return answer;
}

// A download whose main data the computer's clock dated at this moment of the analyser's clock.
MainDataRecord download(const QDateTime &hostClock, const QByteArray &answer) {
    MainDataRecord d;
    d.device = QStringLiteral("01020304");
    d.utcOffsetSeconds = 3 * 3600;
    d.hostTimeUtc = hostClock.addSecs(-d.utcOffsetSeconds);
    d.answer = answer;
    return d;
}

} // namespace

class TestExposure : public QObject {
    Q_OBJECT

private slots:
    void shifts_data();
    void shifts();
    void clockGoingBackKeepsTheResult();
    void undatedRecordsAreLeftOut();
    void limits_data();
    void limits();
    void limitsOfTheMainDataInForce();
};

void TestExposure::shifts_data() {
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QList<QByteArray>>("events");
    QTest::addColumn<QStringList>("expected");
    const int minute = 60;
    const QList<QByteArray> noEvents;

    // Every minute for 12 hours at 10 (word 100 in tenths); the last reading stands one typical
    // interval. TWA is the whole shift's 10 x 12 h over 8 h, not an 8-hour average.
    QTest::newRow("twelve hours") << every(minute, at(15, 6, 0), at(15, 18, 0), {group(100)})
                                  << noEvents
                                  << QStringList{"15.03 06:00:00 - 15.03 18:00:00 K1 CO ppm: "
                                                 "TWA 15 STEL 10, 720 min, failed 0, missing 0"};

    // 10 from 10:00 to 12:00, 0 otherwise all day: 2 h at 10 over 8 h -> TWA 2.5.
    QTest::newRow("step") << every(minute, at(15, 0, 0), at(15, 10, 0), {group(0)}) +
                                 every(minute, at(15, 10, 0), at(15, 12, 0), {group(100)}) +
                                 every(minute, at(15, 12, 0), at(16, 0, 0), {group(0)})
                          << noEvents
                          << QStringList{"15.03 00:00:00 - 16.03 00:00:00 K1 CO ppm: TWA 2.5 "
                                         "STEL 10, 1440 min, failed 0, missing 0"};

    // At 6 from 08:00 to 08:59 and from 10:00 to 10:59: a gap of an hour stays in the shift.
    // Typical interval 1 min: the 08:59 reading stands 2 min (to 09:01), the last one 1 min (to
    // 11:00). Covered 61 + 60 = 121 min -> TWA 6 x 121 / 480 = 1.5125.
    QTest::newRow("gap of an hour")
        << every(minute, at(15, 8, 0), at(15, 9, 0), {group(60)}) +
               every(minute, at(15, 10, 0), at(15, 11, 0), {group(60)})
        << noEvents
        << QStringList{"15.03 08:00:00 - 15.03 11:00:00 K1 CO ppm: TWA 1.5125 STEL 6, 121 min, "
                       "failed 0, missing 0"};

    // The same with a gap of 2 h 1 min (08:59 to 11:00): two shifts.
    QTest::newRow("gap over two hours")
        << every(minute, at(15, 8, 0), at(15, 9, 0), {group(60)}) +
               every(minute, at(15, 11, 0), at(15, 12, 0), {group(60)})
        << noEvents
        << QStringList{"15.03 08:00:00 - 15.03 09:01:00 K1 CO ppm: TWA 0.7625 STEL 6, 61 min, "
                       "failed 0, missing 0",
                       "15.03 11:00:00 - 15.03 12:00:00 K1 CO ppm: TWA 0.75 STEL 6, 60 min, "
                       "failed 0, missing 0"};

    // At 10 from 08:00 to 16:00, 0 otherwise, but "Отказ" from 12:00 to 12:59 and no value at
    // 20:00, 20:01, 20:02: 7 h at 10 -> TWA 8.75; covered 1440 - 63 min.
    QTest::newRow("failure") << every(minute, at(15, 0, 0), at(15, 8, 0), {group(0)}) +
                                    every(minute, at(15, 8, 0), at(15, 12, 0), {group(100)}) +
                                    every(minute, at(15, 12, 0), at(15, 13, 0), {group(Failed)}) +
                                    every(minute, at(15, 13, 0), at(15, 16, 0), {group(100)}) +
                                    every(minute, at(15, 16, 0), at(15, 20, 0), {group(0)}) +
                                    every(minute, at(15, 20, 0), at(15, 20, 3), {group(NoValue)}) +
                                    every(minute, at(15, 20, 3), at(16, 0, 0), {group(0)})
                             << noEvents
                             << QStringList{"15.03 00:00:00 - 16.03 00:00:00 K1 CO ppm: TWA 8.75 "
                                            "STEL 10, 1377 min, failed 60, missing 3"};

    // At 3 every 10 min from 20:05 to 03:55: one night shift across midnight, 480 min -> TWA 3.
    QTest::newRow("night") << every(10 * minute, at(15, 20, 5), at(16, 4, 0), {group(30)})
                           << noEvents
                           << QStringList{"15.03 20:05:00 - 16.03 04:05:00 K1 CO ppm: TWA 3 "
                                          "STEL 3, 480 min, failed 0, missing 0"};

    // Two readings 12 min apart (the typical interval): 12 min at 1, then 12 min at 4. The best
    // 15 min end with the readings, 08:09 to 08:24, starting at no reading:
    // 3 x 1 + 12 x 4 = 51 -> STEL 3.4; TWA (12 x 1 + 12 x 4) / 480 = 0.125.
    QTest::newRow("rising") << QList{record(at(15, 8, 0), {group(10)}),
                                     record(at(15, 8, 12), {group(40)})}
                            << noEvents
                            << QStringList{"15.03 08:00:00 - 15.03 08:24:00 K1 CO ppm: TWA 0.125 "
                                           "STEL 3.4, 24 min, failed 0, missing 0"};

    // The sensor changed its gas at 09:00: a row for each gas, neither standing for the other.
    QTest::newRow("gas changed")
        << every(minute, at(15, 8, 0), at(15, 9, 0), {group(40)}) +
               every(minute, at(15, 9, 0), at(15, 10, 0), {group(209, O2, VolPercent)})
        << noEvents
        << QStringList{"15.03 08:00:00 - 15.03 10:00:00 K1 CO ppm: TWA 0.5 STEL 4, 60 min, "
                       "failed 0, missing 0",
                       "15.03 08:00:00 - 15.03 10:00:00 K1 O2 vol,%: TWA 2.6125 STEL 20.9, "
                       "60 min, failed 0, missing 0"};

    // Two channels from 08:00 to 08:59, then ten records of channel 1 only. Channel 1 at 12:
    // 70 min -> TWA 12 x 70 / 480 = 1.75. Channel 2 at 2: 60 min -> TWA 0.25, 10 missing.
    QTest::newRow("fewer channels")
        << every(minute, at(15, 8, 0), at(15, 9, 0), {group(120), group(20, O2, VolPercent)}) +
               every(minute, at(15, 9, 0), at(15, 9, 10), {group(120)})
        << noEvents
        << QStringList{"15.03 08:00:00 - 15.03 09:10:00 K1 CO ppm: TWA 1.75 STEL 12, 70 min, "
                       "failed 0, missing 0",
                       "15.03 08:00:00 - 15.03 09:10:00 K2 O2 vol,%: TWA 0.25 STEL 2, 60 min, "
                       "failed 0, missing 10"};

    // Three records of channel 1 only before channel 2's first: they count as missing for it.
    QTest::newRow("channel missing before its first record")
        << every(minute, at(15, 8, 0), at(15, 8, 3), {group(10)}) +
               every(minute, at(15, 8, 3), at(15, 8, 6), {group(10), group(20, O2, VolPercent)})
        << noEvents
        << QStringList{"15.03 08:00:00 - 15.03 08:06:00 K1 CO ppm: TWA 0.0125 STEL 0.4, 6 min, "
                       "failed 0, missing 0",
                       "15.03 08:00:00 - 15.03 08:06:00 K2 O2 vol,%: TWA 0.0125 STEL 0.4, 3 min, "
                       "failed 0, missing 3"};

    // Only failed readings: the shift is listed with nothing covered.
    QTest::newRow("all failed") << every(minute, at(15, 8, 0), at(15, 8, 5), {group(Failed)})
                                << noEvents
                                << QStringList{"15.03 08:00:00 - 15.03 08:05:00 K1 CO ppm: TWA "
                                               "none STEL none, 0 min, failed 5, missing 0"};

    // Switched on at 21:50, 10 every minute from 22:00 to 05:59, switched off at 06:00; on again
    // at 06:20, 2 every minute from 06:30 to 07:29, off at 07:45. Each shift runs from the
    // switching on to the switching off; the 05:59 reading stands to the switching off only.
    const QList<QByteArray> twoShifts = every(minute, at(15, 22, 0), at(16, 6, 0), {group(100)}) +
                                        every(minute, at(16, 6, 30), at(16, 7, 30), {group(20)});
    QTest::newRow("switched on and off")
        << twoShifts
        << QList{on(at(15, 21, 50)), off(at(16, 6, 0)), on(at(16, 6, 20)), off(at(16, 7, 45))}
        << QStringList{"15.03 21:50:00 - 16.03 06:00:00 K1 CO ppm: TWA 10 STEL 10, 480 min, "
                       "failed 0, missing 0",
                       "16.03 06:20:00 - 16.03 07:45:00 K1 CO ppm: TWA 0.25 STEL 2, 60 min, "
                       "failed 0, missing 0"};
    // Without the events the 31-minute gap does not part them: the 05:59 reading stands two
    // typical intervals, to 06:01. (10 x 481 + 2 x 60) / 480.
    QTest::newRow("the same without events")
        << twoShifts << noEvents
        << QStringList{"15.03 22:00:00 - 16.03 07:30:00 K1 CO ppm: TWA 10.2708333333 STEL 10, "
                       "541 min, failed 0, missing 0"};

    // Switched on at 08:00 and again at 12:00 (the switching off between lost), off at 13:00:
    // 4 from 08:30 to 08:59 lies in no on-off pair and makes a shift of its own by its gaps.
    QTest::newRow("a switching off lost")
        << every(minute, at(15, 8, 30), at(15, 9, 0), {group(40)}) +
               every(minute, at(15, 12, 0), at(15, 13, 0), {group(10)})
        << QList{on(at(15, 8, 0)), on(at(15, 12, 0)), off(at(15, 13, 0))}
        << QStringList{"15.03 08:30:00 - 15.03 09:01:00 K1 CO ppm: TWA 0.258333333333 STEL 4, "
                       "31 min, failed 0, missing 0",
                       "15.03 12:00:00 - 15.03 13:00:00 K1 CO ppm: TWA 0.125 STEL 1, 60 min, "
                       "failed 0, missing 0"};

    // Readings after the switching off: a shift of their own, however short the gap.
    QTest::newRow("readings after the switching off")
        << every(minute, at(15, 8, 0), at(15, 9, 0), {group(10)}) +
               every(minute, at(15, 9, 30), at(15, 10, 0), {group(30)})
        << QList{on(at(15, 8, 0)), off(at(15, 9, 0))}
        << QStringList{"15.03 08:00:00 - 15.03 09:00:00 K1 CO ppm: TWA 0.125 STEL 1, 60 min, "
                       "failed 0, missing 0",
                       "15.03 09:30:00 - 15.03 10:00:00 K1 CO ppm: TWA 0.1875 STEL 3, 30 min, "
                       "failed 0, missing 0"};
}

void TestExposure::shifts() {
    QFETCH(QList<QByteArray>, records);
    QFETCH(QList<QByteArray>, events);
    QFETCH(QStringList, expected);
    QCOMPARE(summaries(records, events), expected);
}

// Readings at irregular intervals: 10:00 at 2, 10:01 at 4, 10:03 at 8, 10:07 at 1, 10:17 at 5.
// Intervals 1, 2, 4, 10 min -> typical (2 + 4) / 2 = 3 min. Spans: 1 min at 2, 2 at 4, 4 at 8,
// 6 at 1 (cut to twice typical, then a gap to 10:17), 3 at 5 (the last, one typical).
// Covered 16 min; integral 2x60 + 4x120 + 8x240 + 1x360 + 5x180 = 3780 -> TWA 3780 / 28800 =
// 0.13125. Best 15 min: any window holding 10:00-10:13 whole, 2880 / 900 = 3.2. Added in a
// shuffled order, as a clock set back would give them, the result is the same.
void TestExposure::clockGoingBackKeepsTheResult() {
    QList<QByteArray> records{
        record(at(15, 10, 0), {group(20)}), record(at(15, 10, 1), {group(40)}),
        record(at(15, 10, 3), {group(80)}), record(at(15, 10, 7), {group(10)}),
        record(at(15, 10, 17), {group(50)})};
    const QStringList expected{"15.03 10:00:00 - 15.03 10:20:00 K1 CO ppm: TWA 0.13125 STEL 3.2, "
                               "16 min, failed 0, missing 0"};
    QCOMPARE(summaries(records), expected);
    std::mt19937 shuffle(20);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(records.begin(), records.end(), shuffle);
        QCOMPARE(summaries(records), expected);
    }

    // Two records of the same moment: the later one added stands, the earlier covers nothing.
    QCOMPARE(summaries({record(at(15, 10, 0), {group(90)}), record(at(15, 10, 0), {group(30)})}),
             QStringList{"15.03 10:00:00 - 15.03 10:01:00 K1 CO ppm: TWA 0.00625 STEL 0.2, "
                         "1 min, failed 0, missing 0"});
}

void TestExposure::undatedRecordsAreLeftOut() {
    ExposureCalculator calculator({});
    QByteArray noDate = record(at(15, 8, 0), {group(100)});
    noDate[measurementDateAt(1) + 1] = char(0x13); // month 13
    QByteArray noTime = record(at(15, 8, 0), {group(100)});
    noTime[measurementTimeAt(1)] = char(0x24); // hour 24
    const QByteArray cut = record(at(15, 8, 0), {group(100)}).chopped(1);
    for (const QByteArray &bytes : {noDate, noTime, cut, QByteArray()})
        calculator.addMeasurement(bytes);
    // The undated ones neither cover time nor end the 08:00 reading's stand (one minute).
    calculator.addMeasurement(record(at(15, 8, 0), {group(60)}));
    calculator.addMeasurement(noDate);
    // An undated switching off ends no shift.
    QByteArray undatedOff = off(at(15, 8, 0));
    undatedOff[EventDateAt] = char(0x32); // day 32
    calculator.addEvent(on(at(15, 7, 0)));
    calculator.addEvent(undatedOff);
    QCOMPARE(calculator.undatedRecords(), 5);
    const QList<ExposureShift> shifts = calculator.shifts();
    QCOMPARE(shifts.size(), 1);
    QCOMPARE(summary(shifts[0]), "15.03 08:00:00 - 15.03 08:01:00 K1 CO ppm: TWA 0.0125 STEL 0.4, "
                                 "1 min, failed 0, missing 0");
}

// Readings of the word given in tenths every minute for 8 hours: TWA and STEL are the value.
// Verdicts compare in the analyser's whole units, so a value equal to its limit is within
// whatever the resolutions.
void TestExposure::limits_data() {
    constexpr int H2S = 1;
    constexpr int Hundredths = 2;
    constexpr int Whole = 4;
    QTest::addColumn<int>("gas");
    QTest::addColumn<int>("word");
    QTest::addColumn<QByteArray>("mainDataAnswer");
    QTest::addColumn<QString>("twaLimit");
    QTest::addColumn<QString>("stelLimit");
    QTest::addColumn<bool>("twaExceeded");
    QTest::addColumn<bool>("stelExceeded");
    QTest::newRow("exceeded") << CO << 100 << mainData(CO, Ppm, Tenths, 50, 20) << "2"
                              << "5" << true << true;
    QTest::newRow("not exceeded") << CO << 100 << mainData(CO, Ppm, Tenths, 150, 120) << "12"
                                  << "15" << false << false;
    QTest::newRow("10 at 10 in hundredths")
        << CO << 100 << mainData(CO, Ppm, Hundredths, 1000, 1000) << "10"
        << "10" << false << false;
    QTest::newRow("H2S 0.3 at 0.3") << H2S << 3 << mainData(H2S, Ppm, Tenths, 3, 3) << "0.3"
                                    << "0.3" << false << false;
    QTest::newRow("CO 50 at 50 in whole units")
        << CO << 500 << mainData(CO, Ppm, Whole, 50, 50) << "50"
        << "50" << false << false;
    QTest::newRow("CO 50.1 over 50") << CO << 501 << mainData(CO, Ppm, Whole, 50, 50) << "50"
                                     << "50" << true << true;
    QTest::newRow("not set") << CO << 100 << mainData(CO, Ppm, Tenths, NoValue, NoValue) << "none"
                             << "none" << false << false;
    QTest::newRow("only TWA set") << CO << 100 << mainData(CO, Ppm, Tenths, NoValue, 20) << "2"
                                  << "none" << true << false;
    QTest::newRow("gas differs") << CO << 100 << mainData(O2, Ppm, Tenths, 50, 20) << "none"
                                 << "none" << false << false;
    QTest::newRow("unit differs") << CO << 100 << mainData(CO, VolPercent, Tenths, 50, 20) << "none"
                                  << "none" << false << false;
    QTest::newRow("no channel") << CO << 100 << history_samples::mainDataAnswer(0x01020304, 0)
                                << "none"
                                << "none" << false << false;
    QTest::newRow("head cut short") << CO << 100 << QByteArray(MainDataHeadSize - 1, '\0') << "none"
                                    << "none" << false << false;
}

void TestExposure::limits() {
    QFETCH(int, gas);
    QFETCH(int, word);
    QFETCH(QByteArray, mainDataAnswer);
    QFETCH(QString, twaLimit);
    QFETCH(QString, stelLimit);
    QFETCH(bool, twaExceeded);
    QFETCH(bool, stelExceeded);
    ExposureCalculator calculator({download(at(1, 9, 0), mainDataAnswer)});
    for (const QByteArray &r : every(60, at(15, 8, 0), at(15, 16, 0), {group(word, gas)}))
        calculator.addMeasurement(r);
    const QList<ExposureShift> shifts = calculator.shifts();
    QCOMPARE(shifts.size(), 1);
    QCOMPARE(number(shifts[0].twa), number(word / 10.0));
    QCOMPARE(number(shifts[0].stel), number(word / 10.0));
    QCOMPARE(limitNumber(shifts[0].twaLimit), twaLimit);
    QCOMPARE(limitNumber(shifts[0].stelLimit), stelLimit);
    QCOMPARE(shifts[0].twaExceeded(), twaExceeded);
    QCOMPARE(shifts[0].stelExceeded(), stelExceeded);
}

// Limits come from the newest download at or before the shift's first reading (the first
// download's before any), each shift on its own.
void TestExposure::limitsOfTheMainDataInForce() {
    const QList<MainDataRecord> history{download(at(15, 7, 0), mainData(CO, Ppm, Tenths, 50, 10)),
                                        download(at(15, 8, 30), mainData(CO, Ppm, Tenths, 60, 20)),
                                        download(at(16, 7, 0), mainData(CO, Ppm, Tenths, 70, 30))};
    ExposureCalculator calculator(history);
    for (const int day : {14, 15, 16, 17})
        for (const QByteArray &r : every(60, at(day, 8, 0), at(day, 9, 0), {group(100)}))
            calculator.addMeasurement(r);
    QStringList limits;
    for (const ExposureShift &shift : calculator.shifts())
        limits.append(limitNumber(shift.stelLimit) + u'/' + limitNumber(shift.twaLimit));
    QCOMPARE(limits, QStringList({"5/1", "5/1", "7/3", "7/3"}));
}

QTEST_GUILESS_MAIN(TestExposure)
#include "test_exposure.moc"
