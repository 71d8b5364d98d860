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
        const QList<CalibrationDate> dates = calibrationDates(record);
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
        QCOMPARE(dates[1].channel, 2);
        QCOMPARE(dates[1].gas, QStringLiteral("C3H8"));
        QCOMPARE(dates[1].dueDate, readDay);
        QCOMPARE(dates[2].daysToCalibration, 65535);
        QCOMPARE(dates[2].dueDate, readDay.addDays(65535));

        record.answer.truncate(MainDataHeadSize - 1); // the head did not arrive whole
        QVERIFY(calibrationDates(record).isEmpty());
    }

    // Two analysers: A read on 1 March (due 11 March and 10 April), B on 5 March (due 11 March
    // and 5 March).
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
