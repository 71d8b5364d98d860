/*
 * Checks the fixed date and time texts. dayText, dateTimeText and dateTimeMinutesText give
 * dd.MM.yyyy, with hh:mm:ss or hh:mm after it. The record cells write a date as "dd . MM . yy" and
 * a time as "hh : mm : ss", and parse them back into std::optional values. A parse gives an empty
 * optional for any cell that is not in exactly that spaced two-digit shape, or that is not a real
 * date or time.
 */
#include "decode/date_texts.h"

#include <QTest>

class TestDateTexts : public QObject {
    Q_OBJECT
private slots:
    void statedTexts();
    void recordCellsBothWays_data();
    void recordCellsBothWays();
    void cellsThatAreNoDateOrTime_data();
    void cellsThatAreNoDateOrTime();
};

void TestDateTexts::statedTexts() {
    const QDateTime moment(QDate(2023, 12, 31), QTime(23, 58, 7));
    QCOMPARE(dayText(moment.date()), QStringLiteral("31.12.2023"));
    QCOMPARE(dateTimeText(moment), QStringLiteral("31.12.2023 23:58:07"));
    QCOMPARE(dateTimeMinutesText(moment), QStringLiteral("31.12.2023 23:58"));
    // A moment is written in its own offset, not the computer's.
    const QDateTime utc(QDate(2024, 1, 1), QTime(1, 2, 3), Qt::UTC);
    // Worked case: 01:02:03 UTC seen at an offset of +10800 s reads 04:02:03 on the same day.
    QCOMPARE(dateTimeText(utc.toOffsetFromUtc(3 * 3600)), QStringLiteral("01.01.2024 04:02:03"));
    // DayFormat also works directly as a Qt format string and gives the same zero-padded day and
    // month as dayText.
    QCOMPARE(QDate(2024, 3, 5).toString(DayFormat), QStringLiteral("05.03.2024"));
}

// A record's date and time written into its cells read back as the same.
void TestDateTexts::recordCellsBothWays_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("dateCell");
    QTest::addColumn<QString>("timeCell");
    QTest::newRow("new year's eve")
        << QDate(2023, 12, 31) << QTime(23, 58, 0) << QStringLiteral("31 . 12 . 23")
        << QStringLiteral("23 : 58 : 00");
    // Years 00 and 99 read back as 2000 and 2099, so two-digit year cells cover just that century.
    QTest::newRow("first moment") << QDate(2000, 1, 1) << QTime(0, 0, 0)
                                  << QStringLiteral("01 . 01 . 00")
                                  << QStringLiteral("00 : 00 : 00");
    QTest::newRow("leap day") << QDate(2024, 2, 29) << QTime(9, 5, 59)
                              << QStringLiteral("29 . 02 . 24") << QStringLiteral("09 : 05 : 59");
    QTest::newRow("last year") << QDate(2099, 6, 15) << QTime(12, 0, 1)
                               << QStringLiteral("15 . 06 . 99") << QStringLiteral("12 : 00 : 01");
}

void TestDateTexts::recordCellsBothWays() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, dateCell);
    QFETCH(QString, timeCell);
    QCOMPARE(recordDateText(date), dateCell);
    QCOMPARE(recordTimeText(time), timeCell);
    // Parsing must undo writing exactly, including the two-digit year mapped into the 2000s.
    QCOMPARE(recordDateFromText(dateCell), std::optional(date));
    QCOMPARE(recordTimeFromText(timeCell), std::optional(time));
}

// The analyser's clock bytes are shown as they come: such cells are no date or time.
void TestDateTexts::cellsThatAreNoDateOrTime_data() {
    QTest::addColumn<QString>("dateCell");
    QTest::addColumn<QString>("timeCell");
    // Each row is rejected for its own reason: hex letters from the clock bytes, 31 April, hour
    // 24, single-digit fields, separators without spaces, a missing third part, or an empty cell.
    QTest::newRow("stray clock byte")
        << QStringLiteral("1F . 12 . 23") << QStringLiteral("23 : 5A : 00");
    QTest::newRow("no such day") << QStringLiteral("31 . 04 . 24")
                                 << QStringLiteral("24 : 00 : 00");
    QTest::newRow("one digit") << QStringLiteral("1 . 12 . 23") << QStringLiteral("1 : 00 : 00");
    QTest::newRow("other separators") << QStringLiteral("01.12.23") << QStringLiteral("12:00:00");
    QTest::newRow("two parts") << QStringLiteral("01 . 12") << QStringLiteral("12 : 00");
    QTest::newRow("empty") << QString() << QString();
}

void TestDateTexts::cellsThatAreNoDateOrTime() {
    QFETCH(QString, dateCell);
    QFETCH(QString, timeCell);
    QCOMPARE(recordDateFromText(dateCell), std::nullopt);
    QCOMPARE(recordTimeFromText(timeCell), std::nullopt);
}

// No application object is built, and these tests run without one.
QTEST_APPLESS_MAIN(TestDateTexts)
#include "test_date_texts.moc"
