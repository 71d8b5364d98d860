#include "history/alarm_summary.h"
#include "history_samples.h"

#include <QTest>

using namespace history_samples;

namespace {

// An event record of this code and gas code at this moment of the analyser's clock.
QByteArray eventOf(int code, int gas,
                   const QDateTime &at = QDateTime(QDate(2025, 3, 1), QTime(), Qt::UTC)) {
    QByteArray record(2, '\0');
    record += char(code);
    record += char(gas);
    appendClock(record, at);
    return record;
}

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
}

constexpr int kCo = 19;
constexpr int kH2s = 1;

} // namespace

class TestAlarmSummary : public QObject {
    Q_OBJECT
private slots:
    // The window's "alarms only" filter: the gas alarms, out of range, SOS and immobility.
    void alarmEvents_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("alarm");
        const QList<int> alarms{2, 3, 4, 5, 15, 16, 18};
        for (int code = 0; code <= 34; ++code)
            QTest::addRow("code %d", code) << eventOf(code, kCo) << alarms.contains(code);
        QTest::newRow("too short") << eventOf(2, kCo).chopped(1) << false;
        QTest::newRow("too long") << eventOf(2, kCo) + '\0' << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void alarmEvents() {
        QFETCH(QByteArray, record);
        QFETCH(bool, alarm);
        QCOMPARE(isAlarmEvent(record), alarm);
    }

    void alarmKinds_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind"); // -1: not an alarm
        QTest::newRow("threshold 1") << 2 << int(AlarmKind::Threshold1);
        QTest::newRow("threshold 2") << 3 << int(AlarmKind::Threshold2);
        QTest::newRow("STEL") << 4 << int(AlarmKind::Stel);
        QTest::newRow("TWA") << 5 << int(AlarmKind::Twa);
        QTest::newRow("out of range") << 15 << int(AlarmKind::OutOfRange);
        QTest::newRow("SOS") << 16 << int(AlarmKind::Sos);
        QTest::newRow("immobility") << 18 << int(AlarmKind::Immobility);
        for (const int other : {0, 1, 6, 17, 19, 255})
            QTest::addRow("code %d", other) << other << -1;
    }
    void alarmKinds() {
        QFETCH(int, code);
        QFETCH(int, kind);
        const std::optional<AlarmKind> got = alarmKind(code);
        QCOMPARE(got ? int(*got) : -1, kind);
    }

    // Counted per analyser and gas text; first and last by the analyser's clock, whatever the
    // order of adding; records that are not alarms, or not event records, are passed over.
    void countsPerAnalyserAndGas() {
        AlarmSummary summary;
        const QString a = QStringLiteral("10203040");
        const QString b = QStringLiteral("11213141");
        summary.add(b, eventOf(2, kH2s, at(3, 8)));
        summary.add(a, eventOf(3, kCo, at(5, 10)));
        summary.add(a, eventOf(2, kCo, at(1, 9, 30)));
        summary.add(a, eventOf(4, kCo, at(9, 23, 59)));
        summary.add(a, eventOf(5, kCo, at(2, 12)));
        summary.add(a, eventOf(2, kCo, at(4, 7)));
        summary.add(a, eventOf(2, 26, at(4, 7)));   // "H2" by either of its codes: one row
        summary.add(a, eventOf(2, 5, at(6, 7)));    // "H2"
        summary.add(a, eventOf(0, kCo, at(1, 0)));  // switched on: no alarm
        summary.add(a, eventOf(17, kCo, at(1, 0))); // SOS cleared: no alarm
        summary.add(a, eventOf(2, kCo, at(1, 0)).chopped(1));
        QByteArray undated = eventOf(3, kH2s);
        undated[7] = char(0x24); // 24:00:00 is no time of day
        summary.add(a, undated);

        const QList<AlarmSummaryRow> rows = summary.rows();
        QCOMPARE(rows.size(), 4);
        const AlarmSummaryRow &co = rows[0];
        QCOMPARE(co.device, a);
        QCOMPARE(co.gas, QStringLiteral("CO"));
        QCOMPARE(co.count(AlarmKind::Threshold1), 2);
        QCOMPARE(co.count(AlarmKind::Threshold2), 1);
        QCOMPARE(co.count(AlarmKind::Stel), 1);
        QCOMPARE(co.count(AlarmKind::Twa), 1);
        QCOMPARE(co.total(), 5);
        QCOMPARE(co.first, at(1, 9, 30));
        QCOMPARE(co.last, at(9, 23, 59));
        QCOMPARE(rows[1].gas, QStringLiteral("H2"));
        QCOMPARE(rows[1].count(AlarmKind::Threshold1), 2);
        QCOMPARE(rows[1].first, at(4, 7));
        QCOMPARE(rows[1].last, at(6, 7));
        QCOMPARE(rows[2].gas, QStringLiteral("H2S"));
        QCOMPARE(rows[2].count(AlarmKind::Threshold2), 1);
        QVERIFY(!rows[2].first);
        QVERIFY(!rows[2].last);
        QCOMPARE(rows[3].device, b);
        QCOMPARE(rows[3].total(), 1);
        QCOMPARE(rows[3].first, at(3, 8));
        QCOMPARE(rows[3].last, at(3, 8));
    }

    // Out of range, SOS and immobility are counted apart from the gas limits, each by its kind:
    // under the gas of the channel the event names, or, naming none, under "-".
    void otherAlarmsAreCountedApart() {
        AlarmSummary summary;
        const QString a = QStringLiteral("10203040");
        summary.add(a, eventOf(2, kCo, at(2, 9)));
        summary.add(a, eventOf(15, kCo, at(3, 9)));
        summary.add(a, eventOf(16, 0, at(1, 8)));
        summary.add(a, eventOf(17, 0, at(1, 8, 5))); // SOS cleared
        summary.add(a, eventOf(16, 0, at(4, 8)));
        summary.add(a, eventOf(18, 0, at(5, 14)));
        summary.add(a, eventOf(19, 0, at(5, 14, 1))); // immobility cleared
        summary.add(a, eventOf(18, kH2s, at(6, 10)));

        const QList<AlarmSummaryRow> rows = summary.rows();
        QCOMPARE(rows.size(), 3);
        const AlarmSummaryRow &none = rows[0];
        QCOMPARE(none.gas, QStringLiteral("-"));
        QCOMPARE(none.count(AlarmKind::Sos), 2);
        QCOMPARE(none.count(AlarmKind::Immobility), 1);
        QCOMPARE(none.total(), 3);
        QCOMPARE(none.first, at(1, 8));
        QCOMPARE(none.last, at(5, 14));
        const AlarmSummaryRow &co = rows[1];
        QCOMPARE(co.gas, QStringLiteral("CO"));
        QCOMPARE(co.count(AlarmKind::Threshold1), 1);
        QCOMPARE(co.count(AlarmKind::OutOfRange), 1);
        QCOMPARE(co.total(), 2);
        QCOMPARE(co.last, at(3, 9));
        QCOMPARE(rows[2].gas, QStringLiteral("H2S"));
        QCOMPARE(rows[2].count(AlarmKind::Immobility), 1);
        QCOMPARE(rows[2].total(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAlarmSummary)
#include "test_alarm_summary.moc"
