#include "history/calibration_due.h"
#include "history_samples.h"

#include <QTest>

using namespace history_samples;

namespace {

// Main data read at this computer moment (UTC, with the computer 3 hours ahead of UTC), whose
// channels have these days to calibration.
MainDataRecord mainData(quint32 identifier, const QString &device, const QDateTime &hostTimeUtc,
                        const QList<int> &days) {
    MainDataRecord record;
    record.device = device;
    record.type = QStringLiteral("переносной,  диффузионный забор");
    record.hostTimeUtc = hostTimeUtc;
    record.utcOffsetSeconds = 3 * 3600;
    record.answer = mainDataAnswer(identifier, int(days.size()));
    for (qsizetype j = 0; j < days.size(); ++j) {
        const qsizetype at =
            MainDataHeadSize + MainDataChannelSize * j + ChannelDaysToCalibrationAt;
        record.answer[at] = char(days[j] >> 8);
        record.answer[at + 1] = char(days[j] & 0xFF);
    }
    return record;
}

QDateTime utc(int month, int day, int hour = 9) {
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), Qt::UTC);
}

// A download of channel 1 of analyser 10203040, written "dd.MM days sensor": on that day of
// 2025 the channel's sensor (the last byte of its identifier) counted those days; "dd.MM cut":
// the answer's head did not arrive whole.
MainDataRecord channelOneRead(const QString &text) {
    const QStringList words = text.split(u' ');
    const QDate day = QDate::fromString(words[0] + QStringLiteral(".2025"), u"dd.MM.yyyy");
    const bool cut = words[1] == u"cut";
    MainDataRecord record =
        mainData(0x0A141E28, QStringLiteral("10203040"), QDateTime(day, QTime(9, 0), Qt::UTC),
                 {cut ? 0 : words[1].toInt()});
    if (cut)
        record.answer.truncate(MainDataHeadSize - 1);
    else
        record.answer[MainDataHeadSize + ChannelSensorIdAt + 3] = char(words[2].toInt());
    return record;
}

} // namespace

class TestCalibrationDue : public QObject {
    Q_OBJECT
private slots:
    // Due = the download's date on the computer's clock + the days the analyser counted; every
    // channel is listed, switched off or not, its count taken as sent.
    void datesOfOneDownload() {
        // 22:30 UTC is already the next day on the computer's clock.
        MainDataRecord record =
            mainData(0x0A141E28, QStringLiteral("10203040"),
                     QDateTime(QDate(2025, 3, 1), QTime(22, 30), Qt::UTC), {90, 0, 65535});
        record.answer[MainDataHeadSize + MainDataChannelSize + ChannelStateAt] = 1; // off
        const QList<CalibrationDate> dates = calibrationDates({&record, 1});
        QCOMPARE(dates.size(), 3);
        const QDate readDay(2025, 3, 2);
        QCOMPARE(dates[0].device, QStringLiteral("10203040"));
        QCOMPARE(dates[0].type, QStringLiteral("переносной,  диффузионный забор"));
        QCOMPARE(dates[0].channel, 1);
        QCOMPARE(dates[0].gas, QStringLiteral("CO"));
        QCOMPARE(dates[0].sensorIdentifier, QStringLiteral("00000001"));
        QCOMPARE(dates[0].daysToCalibration, 90);
        QCOMPARE(dates[0].readAt, QDateTime(readDay, QTime(1, 30), Qt::UTC));
        QCOMPARE(dates[0].dueDate, readDay.addDays(90));
        QVERIFY(!dates[0].dueNotLater);
        QCOMPARE(dates[1].channel, 2);
        QCOMPARE(dates[1].gas, QStringLiteral("C3H8"));
        // 0 with no download before it: due that day or earlier.
        QCOMPARE(dates[1].dueDate, readDay);
        QVERIFY(dates[1].dueNotLater);
        QCOMPARE(dates[2].daysToCalibration, 65535);
        QCOMPARE(dates[2].dueDate, readDay.addDays(65535));

        record.answer.truncate(MainDataHeadSize - 1); // the head did not arrive whole
        QVERIFY(calibrationDates({&record, 1}).isEmpty());
        QVERIFY(calibrationDates({}).isEmpty());
    }

    // The analyser counts no lower than 0: the newest count of 0 is dated by the downloads
    // before it (oldest first below, the last one the newest).
    void zeroIsDatedByEarlierCounts_data() {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<bool>("notLater");
        QTest::newRow("an earlier positive count")
            << QStringList{"01.09 14 1", "23.10 0 1"} << QDate(2025, 9, 15) << false;
        QTest::newRow("zeros in between")
            << QStringList{"01.09 14 1", "20.09 0 1", "23.10 0 1"} << QDate(2025, 9, 15) << false;
        QTest::newRow("the last positive count, after a calibration")
            << QStringList{"01.06 10 1", "20.06 0 1", "01.07 60 1", "23.10 0 1"}
            << QDate(2025, 8, 30) << false;
        QTest::newRow("an answer cut short is passed over")
            << QStringList{"01.09 14 1", "10.10 cut", "23.10 0 1"} << QDate(2025, 9, 15) << false;
        QTest::newRow("none: not later than the first 0")
            << QStringList{"20.09 0 1", "23.10 0 1"} << QDate(2025, 9, 20) << true;
        QTest::newRow("sensor replaced since the positive count")
            << QStringList{"01.09 14 1", "01.10 0 2", "23.10 0 2"} << QDate(2025, 10, 1) << true;
        QTest::newRow("sensor replaced just before")
            << QStringList{"01.09 14 1", "23.10 0 2"} << QDate(2025, 10, 23) << true;
        // A count reaching past a later 0 no longer held (a changed clock or interval).
        QTest::newRow("a positive count beyond a later 0")
            << QStringList{"01.09 30 1", "20.09 0 1", "23.10 0 1"} << QDate(2025, 9, 20) << true;
        QTest::newRow("the newest count is positive")
            << QStringList{"01.09 0 1", "23.10 5 1"} << QDate(2025, 10, 28) << false;
    }
    void zeroIsDatedByEarlierCounts() {
        QFETCH(QStringList, history);
        QFETCH(QDate, due);
        QFETCH(bool, notLater);
        QList<MainDataRecord> records;
        for (const QString &text : std::as_const(history))
            records.append(channelOneRead(text));
        const QList<CalibrationDate> dates =
            calibrationDates({records.constData(), std::size_t(records.size())});
        QCOMPARE(dates.size(), 1);
        QCOMPARE(dates[0].dueDate, due);
        QCOMPARE(dates[0].dueNotLater, notLater);
        // Read at the newest download, which says what it said.
        QCOMPARE(dates[0].readAt.date(), records.last().hostClock().date());
        QCOMPARE(dates[0].daysToCalibration, history.last().section(u' ', 1, 1).toInt());
    }

    // Two analysers: A read on 1 March (due 11 March and 10 April; an earlier download's dates
    // are not listed), B on 5 March (due 11 March and, its count being 0, 5 March or before).
    void dueAcrossAnalysers_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("within"); // -1: no bound
        QTest::addColumn<QStringList>("expected");
        const QDate march5(2025, 3, 5);
        const QDate march6(2025, 3, 6);
        QTest::newRow("all, soonest first, ties by analyser")
            << march6 << -1 << QStringList{"B2 overdue", "A1", "B1", "A2"};
        QTest::newRow("within reaches its last day")
            << march6 << 5 << QStringList{"B2 overdue", "A1", "B1"};
        QTest::newRow("within stops short") << march6 << 4 << QStringList{"B2 overdue"};
        QTest::newRow("due today is not overdue") << march5 << 0 << QStringList{"B2"};
        QTest::newRow("several overdue")
            << QDate(2025, 3, 12) << 0 << QStringList{"B2 overdue", "A1 overdue", "B1 overdue"};
    }
    void dueAcrossAnalysers() {
        QFETCH(QDate, today);
        QFETCH(int, within);
        QFETCH(QStringList, expected);
        const QList<MainDataRecord> fleet{
            mainData(0x0B151F29, QStringLiteral("B"), utc(3, 5), {6, 0}),
            mainData(0x0A141E28, QStringLiteral("A"), utc(2, 1), {1, 1}),
            mainData(0x0A141E28, QStringLiteral("A"), utc(3, 1), {10, 40}),
        };
        QStringList due;
        for (const CalibrationDate &date :
             calibrationsDue(fleet, today, within < 0 ? std::nullopt : std::optional(within)))
            due << date.device + QString::number(date.channel) +
                       (isOverdue(date, today) ? QStringLiteral(" overdue") : QString());
        QCOMPARE(due, expected);
    }
};

QTEST_GUILESS_MAIN(TestCalibrationDue)
#include "test_calibration_due.moc"
