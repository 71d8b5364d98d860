/*
 * Covers the field codecs that turn analyser answer bytes into table texts. Byte codes go through
 * lookup tables for gas, unit and resolution. Two-byte words are read high byte first and scaled
 * by the resolution factor into locale-formatted numbers. Three clock bytes are shown as hex pairs
 * and, when they form a valid time, parsed into a QTime. Helper texts cover dates made safe for
 * file names, hex dumps and locale date and time strings. Two locales are used so that both
 * decimal separators, comma and full stop, are checked.
 */
#include "decode/field_codecs.h"

#include <QTest>

namespace {
// The Russian locale prints a comma as the decimal separator; the C locale prints a full stop.
const QLocale kComma(QLocale::Russian, QLocale::Russia);
const QLocale kFullStop = QLocale::c();
} // namespace

class TestFieldCodecs : public QObject {
    Q_OBJECT
private slots:
    void codeTables_data();
    void codeTables();
    void resolution_data();
    void resolution();
    void words_data();
    void words();
    void scaledValue_data();
    void scaledValue();
    void scaledValueNeverTakesAnExponent();
    void dateAndTime_data();
    void dateAndTime();
    void texts();
    void localeDateAndTime_data();
    void localeDateAndTime();
};

// Gas, unit and identifier-byte texts: the shared formulas, both ends of each table and the
// codes just outside it.
void TestFieldCodecs::codeTables_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("gas");
    QTest::addColumn<QString>("unit");
    // twoDigits is the output of IntaToStra: padded with zeros to two digits but never cut, so 100
    // stays "100".
    QTest::addColumn<QString>("twoDigits");
    // Code 0 and every code from 27 up mean no gas ("-"); units exist only for codes 1 to 7 and
    // are empty otherwise.
    QTest::newRow("0") << 0 << "-"
                       << ""
                       << "00";
    QTest::newRow("1") << 1 << "H2S"
                       << "ppm"
                       << "01";
    QTest::newRow("2") << 2 << "SO2"
                       << "umol/mol"
                       << "02";
    QTest::newRow("3") << 3 << "HCN"
                       << "vol,%"
                       << "03";
    QTest::newRow("4") << 4 << "NH3"
                       << "Lel, %"
                       << "04";
    QTest::newRow("5") << 5 << "H2"
                       << "pps"
                       << "05";
    QTest::newRow("6") << 6 << "CL2"
                       << "ppb"
                       << "06";
    QTest::newRow("7") << 7 << "NO"
                       << "mg/m3"
                       << "07";
    QTest::newRow("8") << 8 << "NO2"
                       << ""
                       << "08";
    QTest::newRow("10") << 10 << "O3"
                        << ""
                        << "10";
    QTest::newRow("19") << 19 << "CO"
                        << ""
                        << "19";
    // Codes 21 and 24 share CxHy, and codes 5 and 26 share H2, so the gas text does not identify
    // the code.
    QTest::newRow("21") << 21 << "CxHy"
                        << ""
                        << "21";
    QTest::newRow("24") << 24 << "CxHy"
                        << ""
                        << "24";
    QTest::newRow("25") << 25 << "CH4"
                        << ""
                        << "25";
    QTest::newRow("26") << 26 << "H2"
                        << ""
                        << "26";
    QTest::newRow("27") << 27 << "-"
                        << ""
                        << "27";
    QTest::newRow("99") << 99 << "-"
                        << ""
                        << "99";
    QTest::newRow("100") << 100 << "-"
                         << ""
                         << "100";
    QTest::newRow("255") << 255 << "-"
                         << ""
                         << "255";
}

void TestFieldCodecs::codeTables() {
    QFETCH(int, code);
    QFETCH(QString, gas);
    QFETCH(QString, unit);
    QFETCH(QString, twoDigits);
    QCOMPARE(ShkalaToString(code), gas);
    QCOMPARE(EdIzmToString(code), unit);
    QCOMPARE(IntaToStra(code), twoDigits);
}

void TestFieldCodecs::resolution_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Codes other than 1 to 4 fall back to factor 1, no decimals and an empty text; code 4 has the
    // same factor and decimals but the text "1".
    QTest::newRow("0") << 0 << 1.0 << 0 << "";
    // The resolution text uses a comma whatever the locale, as the decoder test also shows.
    QTest::newRow("1") << 1 << 0.1 << 1 << "0,1";
    QTest::newRow("2") << 2 << 0.01 << 2 << "0,01";
    QTest::newRow("3") << 3 << 0.001 << 3 << "0,001";
    QTest::newRow("4") << 4 << 1.0 << 0 << "1";
    QTest::newRow("5") << 5 << 1.0 << 0 << "";
    QTest::newRow("255") << 255 << 1.0 << 0 << "";
}

void TestFieldCodecs::resolution() {
    QFETCH(int, code);
    QFETCH(double, factor);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(TochnostToFactor(code), factor);
    QCOMPARE(TochnostToDecimals(code), decimals);
    QCOMPARE(TochnostToText(code), text);
}

void TestFieldCodecs::words_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<bool>("noValue");
    QTest::newRow("00 00") << QByteArray::fromHex("0000") << 0u << false;
    // High byte first: 01 00 is 1 x 256 + 0 = 256, and 03 E8 is 3 x 256 + 232 = 1000.
    QTest::newRow("01 00 high byte first") << QByteArray::fromHex("0100") << 256u << false;
    QTest::newRow("03 E8") << QByteArray::fromHex("03e8") << 1000u << false;
    QTest::newRow("FE FE") << QByteArray::fromHex("fefe") << 65278u << false;
    // Any word with a byte equal to FF counts as no value, while FE FE is still a number.
    QTest::newRow("00 FF") << QByteArray::fromHex("00ff") << 255u << true;
    QTest::newRow("FF 00") << QByteArray::fromHex("ff00") << 65280u << true;
    QTest::newRow("FF FF") << QByteArray::fromHex("ffff") << 65535u << true;
}

void TestFieldCodecs::words() {
    QFETCH(QByteArray, bytes);
    QFETCH(unsigned, value);
    QFETCH(bool, noValue);
    // A leading byte makes offset 1 the one read, so a reader that ignored the offset would fail.
    const QByteArray padded = QByteArray("\x11") + bytes;
    QCOMPARE(wordAt(padded, 1), value);
    QCOMPARE(isNoValueAt(padded, 1), noValue);
}

void TestFieldCodecs::scaledValue_data() {
    QTest::addColumn<unsigned>("word");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("fullStop");
    QTest::newRow("3 x 0.1") << 3u << 1 << "0,3"
                             << "0.3";
    // 1000 x 0.01 = 10: trailing zeros and the separator are dropped, so the text is not 10,00.
    QTest::newRow("1000 x 0.01") << 1000u << 2 << "10"
                                 << "10";
    QTest::newRow("65535 x 0.001") << 65535u << 3 << "65,535"
                                   << "65.535";
    QTest::newRow("7 x 0.001") << 7u << 3 << "0,007"
                               << "0.007";
    QTest::newRow("1 x 0.001") << 1u << 3 << "0,001"
                               << "0.001";
    QTest::newRow("0 x 0.001") << 0u << 3 << "0"
                               << "0";
    QTest::newRow("250 x 0.1") << 250u << 1 << "25"
                               << "25";
    QTest::newRow("125 x 0.01") << 125u << 2 << "1,25"
                                << "1.25";
    // Code 4 gives factor 1, and the Russian group separator must not appear in 65535.
    QTest::newRow("65535 x 1 no group separator") << 65535u << 4 << "65535"
                                                  << "65535";
    QTest::newRow("12345 x 0.1") << 12345u << 1 << "1234,5"
                                 << "1234.5";
}

void TestFieldCodecs::scaledValue() {
    QFETCH(unsigned, word);
    QFETCH(int, resolution);
    QFETCH(QString, comma);
    QFETCH(QString, fullStop);
    // The same word and factor are formatted under both locales; only the decimal separator may
    // differ.
    QCOMPARE(scaledValueText(word, TochnostToFactor(resolution), kComma), comma);
    QCOMPARE(scaledValueText(word, TochnostToFactor(resolution), kFullStop), fullStop);
}

// Every word under every factor: plain fixed-point text with at most the factor's decimals,
// reading back as the exact decimal value.
void TestFieldCodecs::scaledValueNeverTakesAnExponent() {
    // The expected places per resolution code, indexed by code - 1; code 4 has factor 1 and so no
    // places.
    const int decimals[] = {1, 2, 3, 0};
    for (int code = 1; code <= 4; ++code) {
        const double factor = TochnostToFactor(code);
        const int places = decimals[code - 1];
        // All 65536 words are tried for each of the four factors, 262144 texts in all.
        for (unsigned word = 0; word <= 0xFFFF; ++word) {
            const QString text = scaledValueText(word, factor, kFullStop);
            const qsizetype point = text.indexOf(u'.');
            // The text must have no exponent and no group separator (the C locale groups with a
            // comma). It must have at most the factor's decimals and no trailing zero after a
            // point.
            const bool shapeOk =
                !text.contains(u'e') && !text.contains(u',') &&
                (point < 0 || (text.size() - point - 1 <= places && !text.endsWith(u'0')));
            bool parsed = false;
            const double back = text.toDouble(&parsed);
            // Values are compared in thousandths with rounding, because binary doubles cannot hold
            // 0.1 exactly. For example, word 7 at code 3 gives 0.007, which is 7 thousandths,
            // equal to 7 x 1.
            if (!shapeOk || !parsed ||
                qRound64(back * 1000) != qint64(word) * qRound64(factor * 1000))
                QFAIL(
                    qPrintable(QStringLiteral("%1 x %2 gave %3").arg(word).arg(factor).arg(text)));
        }
    }
}

void TestFieldCodecs::dateAndTime_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QTime>("timeOfDay"); // null: none
    QTest::newRow("15 03 24") << QByteArray::fromHex("150324") << "15 . 03 . 24"
                              << "15 : 03 : 24" << QTime(15, 3, 24);
    QTest::newRow("09 05 00") << QByteArray::fromHex("090500") << "09 . 05 . 00"
                              << "09 : 05 : 00" << QTime(9, 5, 0);
    // 31 12 99 still prints as a date and as a time; only clockTime rejects it, because 31 is not
    // an hour.
    QTest::newRow("31 12 99") << QByteArray::fromHex("311299") << "31 . 12 . 99"
                              << "31 : 12 : 99" << QTime();
    // Each byte prints as two uppercase hex digits, so a non-decimal byte such as 1A shows as it
    // is.
    QTest::newRow("not decimal") << QByteArray::fromHex("1a1fff") << "1A . 1F . FF"
                                 << "1A : 1F : FF" << QTime();
    QTest::newRow("23 59 59") << QByteArray::fromHex("235959") << "23 . 59 . 59"
                              << "23 : 59 : 59" << QTime(23, 59, 59);
    // Hour 24 is out of range, so there is no QTime even though every byte is decimal.
    QTest::newRow("24 00 00") << QByteArray::fromHex("240000") << "24 . 00 . 00"
                              << "24 : 00 : 00" << QTime();
    QTest::newRow("minutes not decimal") << QByteArray::fromHex("120a00") << "12 . 0A . 00"
                                         << "12 : 0A : 00" << QTime();
}

void TestFieldCodecs::dateAndTime() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QTime, timeOfDay);
    // Two filler bytes put the three clock bytes at offset 2.
    const QByteArray padded = QByteArray("\x42\x42") + bytes;
    QCOMPARE(dateText(padded, 2), date);
    QCOMPARE(timeText(padded, 2), time);
    // value_or maps an empty optional to a null QTime, which matches the rows marked as none.
    QCOMPARE(clockTime(padded, 2).value_or(QTime()), timeOfDay);
}

void TestFieldCodecs::texts() {
    // Only full stops and colons become underscores; other separators are kept, as the last case
    // shows.
    QCOMPARE(FormatsTimes("15.03.2024"), QStringLiteral("15_03_2024"));
    QCOMPARE(FormatsTimes("10:05:30"), QStringLiteral("10_05_30"));
    QCOMPARE(FormatsTimes("15.03.2024 10:05:30"), QStringLiteral("15_03_2024 10_05_30"));
    QCOMPARE(FormatsTimes("3/15/24 10-05"), QStringLiteral("3/15/24 10-05"));

    QCOMPARE(BytesToString({}), QString());
    // Each byte becomes two uppercase hex digits, with a single space between bytes and none at
    // either end; no bytes give an empty string.
    QCOMPARE(BytesToString(QByteArray::fromHex("03000d1f")), QStringLiteral("03 00 0D 1F"));
    QCOMPARE(BytesToString(QByteArray::fromHex("ab")), QStringLiteral("AB"));
}

// File heads and names carry the date and time as the operator's regional settings print them;
// the long time keeps hours, minutes and seconds and loses any time-zone element.
void TestFieldCodecs::localeDateAndTime_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // Every row uses the same date, 15 March 2024, and time, 14:05:09, so only the locale's short
    // date and long time formats decide the text.
    QTest::newRow("ru_RU") << kComma << "15.03.2024"
                           << "14:05:09";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "15.03.24"
                           << "14:05:09";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/15/24"
                           << "2:05:09 PM";
    // The row names tell where the zone element sits in that locale's long time format. The
    // expected texts show it removed with no leftover brackets or spaces.
    QTest::newRow("zone first") << QLocale(QLocale::Chinese, QLocale::China) << "2024/3/15"
                                << "14:05:09";
    QTest::newRow("zone in brackets") << QLocale(QLocale::Spanish, QLocale::Spain) << "15/3/24"
                                      << "14:05:09";
    // Quoted literal letters in the format are kept as text.
    QTest::newRow("quoted letters") << QLocale(QLocale::French, QLocale::Canada) << "2024-03-15"
                                    << "14 h 05 min 09 s";
}

void TestFieldCodecs::localeDateAndTime() {
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QCOMPARE(shortDateText(QDate(2024, 3, 15), locale), date);
    QCOMPARE(longTimeText(QTime(14, 5, 9), locale), time);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestFieldCodecs)
#include "test_field_codecs.moc"
