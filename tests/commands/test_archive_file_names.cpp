/*
 * Checks how archive files are named: the two kind prefixes, the default name built from kind,
 * device name, timestamp and locale, and the replacing of characters that cannot stand in a file
 * name.
 */
#include "commands/archive_file_names.h"

#include <QFileInfo>
#include <QTest>

class TestArchiveFileNames : public QObject {
    Q_OBJECT
private slots:
    void prefixesCarryTheCyrillicEs();
    void defaultName_data();
    void defaultName();
    void slashedDateStaysInTheFolder();
    void unsafeCharactersAreReplaced_data();
    void unsafeCharactersAreReplaced();
};

void TestArchiveFileNames::prefixesCarryTheCyrillicEs() {
    const QString alarm = archiveFilePrefix(ArchiveKind::Events);
    const QString data = archiveFilePrefix(ArchiveKind::Measurements);
    // Index 7 of the event prefix and index 6 of the measurement prefix hold U+0441, the Cyrillic
    // small es, where the Latin spelling has c.
    QCOMPARE(alarm.at(7), QChar(0x0441));
    QCOMPARE(data.at(6), QChar(0x0441));
    QVERIFY(alarm != QLatin1StringView("AlarmArchive_"));
    QVERIFY(data != QLatin1StringView("DataArchive_"));
    // toLatin1 turns the one character outside Latin-1 into '?', so putting back 'c' yields the
    // Latin spelling, proving the prefixes differ from it only there.
    QCOMPARE(alarm.toLatin1().replace('?', 'c'), QByteArray("AlarmArchive_"));
    QCOMPARE(data.toLatin1().replace('?', 'c'), QByteArray("DataArchive_"));
}

void TestArchiveFileNames::defaultName_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    const auto events = int(ArchiveKind::Events);
    const auto measurements = int(ArchiveKind::Measurements);
    // In the expected names day, month, year, hours, minutes and seconds follow the device, each
    // joined to the next by an underscore.
    QTest::newRow("events") << events << "X1"
                            << "AlarmArсhive_X1_09_12_2025_13_07_45";
    QTest::newRow("measurements") << measurements << "ZUV-ЖЛ 7"
                                  << "DataArсhive_ZUV-ЖЛ 7_09_12_2025_13_07_45";
    // An empty device name is written as a dash.
    QTest::newRow("no device") << events << ""
                               << "AlarmArсhive_-_09_12_2025_13_07_45";
    // Slashes become underscores while the dots stay, so no separator is left to lead out of the
    // folder.
    QTest::newRow("device name leading out of the folder")
        << measurements << "../../etc/x"
        << "DataArсhive_.._.._etc_x_09_12_2025_13_07_45";
}

void TestArchiveFileNames::defaultName() {
    QFETCH(int, kind);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    const QDateTime now(QDate(2025, 12, 9), QTime(13, 7, 45));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QCOMPARE(defaultArchiveFileName(ArchiveKind(kind), device, now, russian), expected);
}

void TestArchiveFileNames::slashedDateStaysInTheFolder() {
    // An American short date is "12/9/25".
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QString name =
        defaultArchiveFileName(ArchiveKind::Events, QStringLiteral("X1"),
                               QDateTime(QDate(2025, 12, 9), QTime(13, 7, 45)), american);
    // The slashes of the short date and the separators of the time become underscores, and the
    // hour 13 shows as 1 in this locale's format; startsWith leaves whatever follows the seconds
    // unchecked.
    QVERIFY2(name.startsWith(QStringLiteral("AlarmArсhive_X1_12_9_25_1_07_45")), qPrintable(name));
    // A name with no directory part is its own file name.
    QCOMPARE(QFileInfo(name).fileName(), name);
}

void TestArchiveFileNames::unsafeCharactersAreReplaced_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separators") << "a/b\\c"
                                << "a_b_c";
    QTest::newRow("reserved on Windows") << "1:2*3?4\"5<6>7|8"
                                         << "1_2_3_4_5_6_7_8";
    // The literal is split so that d is not read as more hex digits of the \x7F escape. Tab, line
    // feed, delete and the C1 next-line character each become one underscore.
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x7F"
                                                          "d\u0085e")
                                        << "a_b_c_d_e";
    // Letters, the numero sign, brackets, commas, dots, percent signs and spaces all stay.
    QTest::newRow("kept") << "ZUV-ЖЛ №5 (цех 2), 12.5%"
                          << "ZUV-ЖЛ №5 (цех 2), 12.5%";
}

void TestArchiveFileNames::unsafeCharactersAreReplaced() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(fileNameSafe(text), expected);
}

QTEST_GUILESS_MAIN(TestArchiveFileNames)
#include "test_archive_file_names.moc"
