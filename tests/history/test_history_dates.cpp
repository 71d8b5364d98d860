#include "history/history_dates.h"

#include <QTest>

Q_DECLARE_METATYPE(DateForm)

// The history's dates for people and for programs, in a time zone five hours ahead of UTC all
// year round (TZ=Asia/Yekaterinburg, set by the test's registration).
class TestHistoryDates : public QObject {
    Q_OBJECT
private slots:
    void forms_data() {
        QTest::addColumn<DateForm>("form");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("utcMoment");
        QTest::addColumn<QString>("offsetMoment");
        QTest::newRow("for people") << DateForm::People << "05.03.2026"
                                    << "05.03.2026 09:05:01"
                                    << "05.03.2026 14:05:01" // in local time
                                    << "05.03.2026 14:05:01";
        QTest::newRow("ISO 8601") << DateForm::Iso << "2026-03-05"
                                  << "2026-03-05T09:05:01"
                                  << "2026-03-05T09:05:01Z"
                                  << "2026-03-05T12:05:01+03:00";
    }
    // A clock's reading shows as it read, whatever zone the QDateTime carries; a moment for people
    // in local time, for programs with the offset it holds.
    void forms() {
        QFETCH(DateForm, form);
        QFETCH(QString, date);
        QFETCH(QString, clock);
        QFETCH(QString, utcMoment);
        QFETCH(QString, offsetMoment);
        const QDateTime utc(QDate(2026, 3, 5), QTime(9, 5, 1), Qt::UTC);
        QCOMPARE(dateText(utc.date(), form), date);
        QCOMPARE(clockText(utc, form), clock);
        QCOMPARE(momentText(utc, form), utcMoment);
        QCOMPARE(momentText(utc.toOffsetFromUtc(3 * 3600), form), offsetMoment);
    }
};

QTEST_GUILESS_MAIN(TestHistoryDates)
#include "test_history_dates.moc"
