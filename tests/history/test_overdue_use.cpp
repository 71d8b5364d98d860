#include "decode/event_codes.h"
#include "history/overdue_use.h"
#include "history_samples.h"

#include <QTest>

using namespace history_samples;

namespace {

QDate day(const QString &ddMM) {
    return QDate::fromString(ddMM + QStringLiteral(".2025"), u"dd.MM.yyyy");
}

// A download of a two-channel analyser (gases 19 and 20), written "dd.MM C1 C2", each channel
// "days/sensor" or "days/sensor/off": on that day of 2025, at noon of the computer's clock (three
// hours ahead of UTC), the channel's sensor (the last byte of its identifier) counted those days
// to its calibration, and the channel was switched off.
MainDataRecord downloadRead(const QString &text) {
    const QStringList words = text.split(u' ');
    MainDataRecord record;
    record.device = QStringLiteral("10203040");
    record.hostTimeUtc = QDateTime(day(words[0]), QTime(9, 0), Qt::UTC);
    record.utcOffsetSeconds = 3 * 3600;
    record.answer = mainDataAnswer(0x0A141E28, 2);
    for (qsizetype j = 0; j < 2; ++j) {
        const QStringList parts = words[1 + j].split(u'/');
        const qsizetype block = MainDataHeadSize + MainDataChannelSize * j;
        const int days = parts[0].toInt();
        record.answer[block + ChannelDaysToCalibrationAt] = char(days >> 8);
        record.answer[block + ChannelDaysToCalibrationAt + 1] = char(days & 0xFF);
        record.answer[block + ChannelSensorIdAt + 3] = char(parts[1].toInt());
        record.answer[block + ChannelStateAt] = char(parts.value(2) == u"off" ? 1 : 0);
    }
    return record;
}

// An event written "dd.MM hh:mm cal GAS" (a calibration of the gas's sensor) or "dd.MM hh:mm
// alarm GAS" (its threshold 1).
QByteArray eventOf(const QString &text) {
    const QStringList words = text.split(u' ');
    QByteArray record(EventRecordSize, '\0');
    record[EventCodeAt] = char(words[2] == u"cal" ? SensorCalibrationEventCode : 2);
    record[EventGasAt] = char(words[3].toInt());
    record.truncate(EventDateAt);
    appendClock(record, QDateTime(day(words[0]),
                                  QTime::fromString(words[1], QStringLiteral("hh:mm")), Qt::UTC));
    return record;
}

// A day with ten records from 08:00 to 17:00.
HistoryStore::RecordDay recordDay(const QString &ddMM) {
    return {day(ddMM), 10, QTime(8, 0), QTime(17, 0)};
}

// "1/2 31.01 01.02..02.02 2 1": channel 1, sensor 2, due 31.01 ("≤31.01" not later), the first
// and last day, the days and the alarms.
QString periodText(const OverdueUsePeriod &period) {
    const auto ddMM = [](const QDate &date) { return date.toString(QStringLiteral("dd.MM")); };
    return QStringLiteral("%1/%2 %3%4 %5..%6 %7 %8")
        .arg(period.channel)
        .arg(period.sensorIdentifier.right(1), period.dueNotLater ? QStringLiteral("≤") : QString(),
             ddMM(period.dueDate), ddMM(period.firstDay), ddMM(period.lastDay))
        .arg(period.days)
        .arg(period.alarms);
}

} // namespace

class TestOverdueUse : public QObject {
    Q_OBJECT
private slots:
    void periodsOfUse_data() {
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing overdue") << QStringList{"01.01 60/1 90/2"} << QStringList{}
                                         << QStringList{"10.01", "11.01", "01.03"} << QStringList{};
        // Due 31.01; the days with records after it make periods of consecutive days; the
        // alarms of the channel's gas count, not those of the other channel.
        QTest::newRow("used after the due date")
            << QStringList{"01.01 30/1 90/2"}
            << QStringList{"01.02 09:00 alarm 19", "02.02 10:00 alarm 19", "02.02 11:00 alarm 20",
                           "30.01 09:00 alarm 19"}
            << QStringList{"30.01", "31.01", "01.02", "02.02", "04.02"}
            << QStringList{"1/1 31.01 01.02..02.02 2 2", "1/1 31.01 04.02..04.02 1 0"};
        // A calibration recorded at 10:00 on 05.02: that day began overdue, the next ones are
        // judged by the date the next download gives.
        QTest::newRow("due date moved by a recorded calibration")
            << QStringList{"01.01 30/1 90/2", "10.02 365/1 90/2"}
            << QStringList{"05.02 10:00 cal 19"}
            << QStringList{"03.02", "04.02", "05.02", "06.02", "11.02"}
            << QStringList{"1/1 31.01 03.02..05.02 3 0"};
        // Without a recorded calibration, the days before the download showing the new date are
        // judged by the old one (the download is at noon, the day's first record at 08:00).
        QTest::newRow("due date moved, the calibration not recorded")
            << QStringList{"01.01 30/1 90/2", "10.02 365/1 90/2"} << QStringList{}
            << QStringList{"03.02", "04.02", "10.02", "11.02"}
            << QStringList{"1/1 31.01 03.02..04.02 2 0", "1/1 31.01 10.02..10.02 1 0"};
        QTest::newRow("calibration after the newest download")
            << QStringList{"01.01 30/1 90/2"} << QStringList{"03.02 10:00 cal 19"}
            << QStringList{"02.02", "03.02", "04.02"} << QStringList{"1/1 31.01 02.02..03.02 2 0"};
        QTest::newRow("a calibration of the other gas renews nothing")
            << QStringList{"01.01 30/1 90/2", "10.02 365/1 90/2"}
            << QStringList{"03.02 10:00 cal 20"} << QStringList{"04.02"}
            << QStringList{"1/1 31.01 04.02..04.02 1 0"};
        // The new sensor counts 0 at its first download: due not later than that day.
        QTest::newRow("sensor replaced")
            << QStringList{"01.01 30/1 90/2", "10.02 0/3 90/2"} << QStringList{}
            << QStringList{"03.02", "10.02", "11.02", "12.02"}
            << QStringList{"1/1 31.01 03.02..03.02 1 0", "1/1 31.01 10.02..10.02 1 0",
                           "1/3 ≤10.02 11.02..12.02 2 0"};
        QTest::newRow("sensor replaced with a fresh count")
            << QStringList{"01.01 30/1 90/2", "10.02 365/3 90/2"} << QStringList{}
            << QStringList{"03.02", "11.02"} << QStringList{"1/1 31.01 03.02..03.02 1 0"};
        QTest::newRow("a channel switched off is not in use")
            << QStringList{"01.01 30/1/off 30/2"} << QStringList{} << QStringList{"01.02"}
            << QStringList{"2/2 31.01 01.02..01.02 1 0"};
        QTest::newRow("switched on again")
            << QStringList{"01.01 30/1/off 90/2", "05.02 0/1 90/2"} << QStringList{}
            << QStringList{"02.02", "06.02"} << QStringList{"1/1 31.01 06.02..06.02 1 0"};
        // A count of 0 is dated by the sensor's earlier positive count.
        QTest::newRow("a zero dated by an earlier count")
            << QStringList{"01.01 30/1 90/2", "15.02 0/1 90/2"} << QStringList{}
            << QStringList{"16.02"} << QStringList{"1/1 31.01 16.02..16.02 1 0"};
        // Before the first download, its date is in force: 0 there is due not later than it.
        QTest::newRow("overdue at the first download")
            << QStringList{"15.01 0/1 90/2"} << QStringList{}
            << QStringList{"10.01", "15.01", "16.01"} << QStringList{"1/1 ≤15.01 16.01..16.01 1 0"};
    }

    void periodsOfUse() {
        QFETCH(QStringList, downloads);
        QFETCH(QStringList, events);
        QFETCH(QStringList, days);
        QFETCH(QStringList, expected);
        QList<MainDataRecord> history;
        for (const QString &text : downloads)
            history.append(downloadRead(text));
        OverdueUseFinder finder(QStringLiteral("10203040"), history);
        for (const QString &text : events)
            finder.addEvent(eventOf(text));
        // In any order.
        for (auto it = days.crbegin(); it != days.crend(); ++it)
            finder.addDay(recordDay(*it));
        QStringList got;
        const QList<OverdueUsePeriod> periods = finder.periods();
        for (const OverdueUsePeriod &period : periods)
            got.append(periodText(period));
        QCOMPARE(got, expected);
        for (const OverdueUsePeriod &period : periods) {
            QCOMPARE(period.firstTime, std::optional(QTime(8, 0)));
            QCOMPARE(period.lastTime, std::optional(QTime(17, 0)));
            QCOMPARE(period.records, 10 * period.days);
        }
    }

    // No day up to the earliest due date of any download can be overdue; without main data
    // nothing is.
    void earliestDueDate() {
        OverdueUseFinder finder(QStringLiteral("10203040"),
                                {downloadRead(QStringLiteral("01.01 30/1 90/2")),
                                 downloadRead(QStringLiteral("10.02 365/1 5/2"))});
        QCOMPARE(finder.earliestDueDate(), std::optional(day(QStringLiteral("31.01"))));
        QCOMPARE(OverdueUseFinder(QStringLiteral("x"), {}).earliestDueDate(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestOverdueUse)
#include "test_overdue_use.moc"
