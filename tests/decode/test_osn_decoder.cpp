/*
 * Drives RazborOsnData, which decodes the analyser's basic-data answer into two string grids.
 * Device fields go into the value column of OsnPribor, and each channel gets one column in
 * OsnData. The helpers build answers from a 12-byte head (six filler bytes, four identifier bytes,
 * type, sensor count) followed by 20-byte channel blocks. They also prefill every value cell with
 * "old", so any cell the decoder skips stays visible. The tests check the decoded texts, which
 * cells are left alone, how short answers and inflated sensor counts are bounded, and that a
 * second decode into the same tables overwrites only what it decodes.
 */
#include "decode/data_tables.h"
#include "decode/osn_decoder.h"
#include "decode/table_layouts.h"

#include <QTest>

namespace {

// The comma locale, used for the scaled channel values.
const QLocale kComma(QLocale::Russian, QLocale::Russia);
const QString kOld = QStringLiteral("old");

QByteArray head(const char *identifierHex, quint8 type, quint8 sensors) {
    // Six 0x55 filler bytes put the identifier at offset 6, the type at 10 and the sensor count at
    // 11, 12 bytes in all.
    return QByteArray(6, '\x55') + QByteArray::fromHex(identifierHex) + char(type) + char(sensors);
}

// One 20-byte channel block: gas, range, resolution, unit, lower, upper, STEL, TWA, days,
// sensor identifier, state.
QByteArray channel(quint8 gas, const char *rangeHex = "03e8", quint8 resolution = 2,
                   quint8 unit = 1, const char *limitHex = "012c", const char *daysHex = "00b4",
                   quint8 state = 0) {
    // The same limit word fills all four limits (lower, upper, STEL and TWA), so one value shows
    // up four times.
    const QByteArray limit = QByteArray::fromHex(limitHex);
    // Sizes: 1 + 2 + 1 + 1 + 4 x 2 + 2 + 4 + 1 = 20 bytes. The sensor identifier 0C 22 38 4D
    // decodes with each byte in decimal: 12 34 56 77.
    return char(gas) + QByteArray::fromHex(rangeHex) + char(resolution) + char(unit) + limit +
           limit + limit + limit + QByteArray::fromHex(daysHex) + QByteArray::fromHex("0c22384d") +
           char(state);
}

// Tables whose value cells all hold "old", so that every cell the decoder leaves alone shows.
void fillOld(DataTables &t) {
    // Filling starts at FirstDataRow, so the header cells keep their texts.
    for (int r = StringGrid::FirstDataRow; r < t.OsnPribor.rows(); ++r)
        t.OsnPribor.setCell(DeviceValueColumn, r, kOld);
    for (int j = 0; j < MaxChannels; ++j)
        for (int r = StringGrid::FirstDataRow; r < t.OsnData.rows(); ++r)
            t.OsnData.setCell(channelColumn(j), r, kOld);
}

// The texts of a column below the header row, top to bottom.
QStringList column(const StringGrid &grid, int c) {
    QStringList cells;
    for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
        cells << grid.cell(c, r);
    return cells;
}

// Channel columns that still hold nothing but "old".
int untouchedChannels(const DataTables &t) {
    int count = 0;
    for (int j = 0; j < MaxChannels; ++j)
        count += column(t.OsnData, channelColumn(j)) ==
                 QStringList(ChannelTableRows - StringGrid::FirstDataRow, kOld);
    return count;
}

// The texts of channel j's cells in these rows.
QStringList channelTexts(const DataTables &t, int j, std::initializer_list<ChannelRow> rows) {
    QStringList texts;
    for (ChannelRow row : rows)
        texts << t.OsnData.cell(channelCell(j, row));
    return texts;
}

} // namespace

class TestOsnDecoder : public QObject {
    Q_OBJECT
private slots:
    void fiveChannels();
    void channelValues_data();
    void channelValues();
    void deviceFields_data();
    void deviceFields();
    void shortAndLyingAnswers_data();
    void shortAndLyingAnswers();
    void secondReadWithFewerChannels();
    void everyCutStaysInside();
};

void TestOsnDecoder::fiveChannels() {
    QByteArray answer = head("14180105", 2, 5);
    for (quint8 gas : {19, 11, 1, 25, 14})
        answer += channel(gas);
    // A 12-byte head plus five 20-byte blocks.
    QCOMPARE(answer.size(), 112);

    DataTables t;
    fillOld(t);
    RazborOsnData(answer, t.OsnPribor, t.OsnData, kComma);
    QCOMPARE(column(t.OsnPribor, DeviceValueColumn),
             QStringList({"20240105", "переносной,  диффузионный забор", "5", "V 2.89"}));
    QCOMPARE(column(t.OsnData, channelColumn(0)),
             QStringList(
                 {"CO", "10", "0,01", "ppm", "3", "3", "3", "3", "180", "12345677", "подключен"}));
    const QStringList gases = {"CO", "O2", "H2S", "CH4", "CO2"};
    for (int j = 0; j < MaxChannels; ++j)
        QCOMPARE(t.OsnData.cell(channelCell(j, ChannelRow::Gas)), gases[j]);
    // Header row and label column are never written.
    QCOMPARE(t.OsnData.cell(channelColumn(0), StringGrid::HeaderRow), QStringLiteral("   Канал 1"));
    QCOMPARE(t.OsnData.cell(labelCell(ChannelRow::Range)), QStringLiteral("Диапазон измерения"));

    // The resolution text is the same whatever the locale; the scaled values follow it.
    RazborOsnData(head("14180105", 2, 1) + channel(19, "0005", 1, 3, "0007"), t.OsnPribor,
                  t.OsnData, QLocale::c());
    using enum ChannelRow;
    // 0005 x 0.1 = 0.5 and 0007 x 0.1 = 0.7 take the full stop, while the resolution text keeps
    // its comma.
    QCOMPARE(channelTexts(t, 0, {Range, Resolution, Unit, LowerThreshold, UpperThreshold}),
             QStringList({"0.5", "0,1", "vol,%", "0.7", "0.7"}));
}

void TestOsnDecoder::channelValues_data() {
    QTest::addColumn<QByteArray>("block");
    // The channel's cells from the range to the state, without the sensor identifier.
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("range 03E8 code 2")
        << channel(19, "03e8", 2)
        << QStringList{"10", "0,01", "ppm", "3", "3", "3", "3", "180", "подключен"};
    QTest::newRow("code 1") << channel(19, "03e8", 1)
                            << QStringList{"100", "0,1", "ppm", "30",       "30",
                                           "30",  "30",  "180", "подключен"};
    QTest::newRow("code 3") << channel(19, "03e8", 3)
                            << QStringList{"1",   "0,001", "ppm", "0,3",      "0,3",
                                           "0,3", "0,3",   "180", "подключен"};
    QTest::newRow("code 4") << channel(19, "03e8", 4)
                            << QStringList{"1000", "1",   "ppm", "300",      "300",
                                           "300",  "300", "180", "подключен"};
    // With code 0 the values are unscaled (1000 and 300), and the decoder does not write the
    // resolution cell, so it still shows "old".
    QTest::newRow("code 0: unscaled, resolution cell kept")
        << channel(19, "03e8", 0)
        << QStringList{"1000", kOld, "ppm", "300", "300", "300", "300", "180", "подключен"};
    QTest::newRow("limits 00 FF") << channel(19, "03e8", 2, 1, "00ff")
                                  << QStringList{"10", "0,01", "ppm", "-",        "-",
                                                 "-",  "-",    "180", "подключен"};
    QTest::newRow("limits FF 00") << channel(19, "03e8", 2, 1, "ff00")
                                  << QStringList{"10", "0,01", "ppm", "-",        "-",
                                                 "-",  "-",    "180", "подключен"};
    // A limit with an FF byte becomes "-", but the same FF FF in range and days stays the number
    // 65535, because only the limits are checked for no value.
    QTest::newRow("range and days FF FF are numbers")
        << channel(19, "ffff", 4, 7, "ffff", "ffff", 1)
        << QStringList{"65535", "1", "mg/m3", "-", "-", "-", "-", "65535", "отключен"};
    // Unit 9 has no text, and its cell is written empty rather than kept; state 80 gives the same
    // text as state 1.
    QTest::newRow("unknown unit, state 80")
        << channel(19, "0000", 2, 9, "0000", "0000", 0x80)
        << QStringList{"0", "0,01", "", "0", "0", "0", "0", "0", "отключен"};
}

void TestOsnDecoder::channelValues() {
    QFETCH(QByteArray, block);
    QFETCH(QStringList, cells);
    DataTables t;
    fillOld(t);
    // Type 1 with one sensor, so only channel 0 is decoded.
    RazborOsnData(head("00000000", 1, 1) + block, t.OsnPribor, t.OsnData, kComma);
    using enum ChannelRow;
    QCOMPARE(channelTexts(t, 0,
                          {Range, Resolution, Unit, LowerThreshold, UpperThreshold, Stel, Twa,
                           DaysToCalibration, State}),
             cells);
}

void TestOsnDecoder::deviceFields_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("three-digit bytes, type 1")
        << head("6405ff00", 1, 0)
        << QStringList{"1000525500", "стацинарный, диффузионный забор", "0", "V 2.89"};
    QTest::newRow("type 3") << head("00000000", 3, 0)
                            << QStringList{"00000000", "стационарный, принудительный забор", "0",
                                           "V 2.89"};
    QTest::newRow("type 4") << head("00000000", 4, 0)
                            << QStringList{"00000000", "переносной,  принудительный забор", "0",
                                           "V 2.89"};
    // Types 0 and 9 have no text, so the type cell is left as it was; types 1 and 7 share one
    // text.
    QTest::newRow("type 9 keeps the cell")
        << head("01020304", 9, 0) << QStringList{"01020304", kOld, "0", "V 2.89"};
    QTest::newRow("type 0 keeps the cell")
        << head("01020304", 0, 0) << QStringList{"01020304", kOld, "0", "V 2.89"};
}

void TestOsnDecoder::deviceFields() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, cells);
    DataTables t;
    fillOld(t);
    RazborOsnData(answer, t.OsnPribor, t.OsnData, kComma);
    QCOMPARE(column(t.OsnPribor, DeviceValueColumn), cells);
    QCOMPARE(untouchedChannels(t), 5); // no sensors, no channel cell written
}

// Only whole channel blocks that arrived are decoded, at most five; nothing at all without the
// whole head.
void TestOsnDecoder::shortAndLyingAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("sensorCell");
    QTest::addColumn<int>("decodedChannels");
    // The count byte 200 claims far more than the five blocks sent.
    QByteArray five = head("01020304", 1, 200);
    for (int i = 0; i < 5; ++i)
        five += channel(19);
    QTest::newRow("empty") << QByteArray() << kOld << 0;
    // One byte short of the head, so not even the sensor count is written.
    QTest::newRow("11 bytes") << head("01020304", 1, 2).left(11) << kOld << 0;
    // A full head alone sets the device cells, sensor count included, but decodes no channel.
    QTest::newRow("head only") << head("01020304", 1, 2) << "2" << 0;
    QTest::newRow("second block cut")
        << head("01020304", 1, 2) + channel(19) + channel(19).left(19) << "2" << 1;
    QTest::newRow("count 200 with 112 bytes") << five << "200" << 5;
    // One extra byte past the fifth block is ignored, and MaxChannels caps decoding at five.
    QTest::newRow("count 200 with 113 bytes") << five + '\x01' << "200" << 5;
    // replace changes five in place at the count byte, offset 11. The earlier rows already hold
    // their own copies, so only this row sees count 3.
    QTest::newRow("count 3, five blocks sent") << five.replace(11, 1, "\x03") << "3" << 3;
}

void TestOsnDecoder::shortAndLyingAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, sensorCell);
    QFETCH(int, decodedChannels);
    DataTables t;
    fillOld(t);
    RazborOsnData(answer, t.OsnPribor, t.OsnData, kComma);
    QCOMPARE(t.OsnPribor.cell(deviceCell(DeviceRow::SensorCount)), sensorCell);
    QCOMPARE(untouchedChannels(t), 5 - decodedChannels);
    for (int j = 0; j < decodedChannels; ++j)
        QCOMPARE(t.OsnData.cell(channelCell(j, ChannelRow::Gas)), QStringLiteral("CO"));
    // The decoder never resizes the channel grid, whatever the count claims.
    QCOMPARE(t.OsnData.columns(), ChannelTableColumns);
    QCOMPARE(t.OsnData.rows(), ChannelTableRows);
}

void TestOsnDecoder::secondReadWithFewerChannels() {
    DataTables t;
    QByteArray first = head("01020304", 1, 3);
    for (quint8 gas : {19, 11, 1})
        first += channel(gas);
    RazborOsnData(first, t.OsnPribor, t.OsnData, kComma);
    // The third channel as the first read left it.
    const QStringList third = column(t.OsnData, channelColumn(2));

    // Type 7 with one channel: CH4, range 0064 = 100 at factor 1.
    RazborOsnData(head("01020304", 7, 1) + channel(25, "0064", 4), t.OsnPribor, t.OsnData, kComma);
    QCOMPARE(t.OsnPribor.cell(deviceCell(DeviceRow::Type)),
             QStringLiteral("стацинарный, диффузионный забор"));
    QCOMPARE(t.OsnPribor.cell(deviceCell(DeviceRow::SensorCount)), QStringLiteral("1"));
    QCOMPARE(t.OsnData.cell(channelCell(0, ChannelRow::Gas)), QStringLiteral("CH4"));
    QCOMPARE(t.OsnData.cell(channelCell(0, ChannelRow::Range)), QStringLiteral("100"));
    // Channels beyond the new count keep the first read's texts: channel 1 still says O2, and
    // channel 2 is unchanged.
    QCOMPARE(t.OsnData.cell(channelCell(1, ChannelRow::Gas)), QStringLiteral("O2"));
    QCOMPARE(column(t.OsnData, channelColumn(2)), third);
    // Channel 3 was never decoded and never prefilled here, so its cells are empty.
    QVERIFY(column(t.OsnData, channelColumn(3)).join(QString()).isEmpty());
}

// Every cut of a five-channel answer whose sensor count claims 255, each copied into a buffer
// of exactly its size so that the sanitizer build catches any read past the bytes received.
void TestOsnDecoder::everyCutStaysInside() {
    QByteArray full = head("01020304", 1, 255);
    for (int i = 0; i < 5; ++i)
        full += channel(19);
    // Sizes run from 0 to 112 inclusive.
    for (qsizetype size = 0; size <= full.size(); ++size) {
        // At least one byte is allocated, so size 0 still gets a valid pointer; the view itself
        // has length size.
        const auto exact = std::make_unique<char[]>(std::size_t(std::max<qsizetype>(size, 1)));
        std::copy_n(full.constData(), size, exact.get());
        DataTables t;
        fillOld(t);
        RazborOsnData(QByteArrayView(exact.get(), size), t.OsnPribor, t.OsnData, kComma);
        // Only whole blocks after the 12-byte head count: size 51 gives (51 - 12) / 20 = 1
        // channel, and sizes under 32 give none. The count of 255 never raises the number past the
        // bytes present.
        QCOMPARE(untouchedChannels(t), 5 - int(std::max<qsizetype>(size - 12, 0) / 20));
    }
}

QTEST_GUILESS_MAIN(TestOsnDecoder)
#include "test_osn_decoder.moc"
