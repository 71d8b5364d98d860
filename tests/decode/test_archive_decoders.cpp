/*
 * Tests the two archive decoders, RazborAlarmData for event blocks and RazborArhivData for
 * measurement blocks, together with the value codecs behind their cells. Byte builders assemble
 * block heads, big-endian words, ten-byte event records, and measurement records whose length is
 * nine bytes plus five per channel group. Store stands in for the store callback and can refuse
 * one record. Each decoder appends rows to a DataTables grid and reports in BlockDecodeResult how
 * many records it stored, whether the block was full, whether it was cut short and whether the
 * store stopped it. Later tests check typed readings against the text cells and decode every cut
 * of a block to catch reads past the end.
 */
#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "grid_rows.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Russian locale, whose decimal separator is a comma, as in expected cells such as "12,5".
const QLocale kComma(QLocale::Russian, QLocale::Russia);

using Decoder = BlockDecodeResult (*)(QByteArrayView, StringGrid &, const QLocale &,
                                      const std::function<bool(const QStringList &)> &);

// The count sits at offset 5, and records start at offset 8.
QByteArray blockHead(int count) {
    return QByteArray::fromHex("0300aa1f55") + char(count) + QByteArray::fromHex("0000");
}

// Big-endian, high byte first, so 0x0100 reads back as record number 256. Starting from a one-byte
// QByteArray makes the + append a byte instead of summing integers.
QByteArray word(int value) {
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// Number word, event code, gas code, then three date and three time bytes, ten bytes in all. The
// date and time hex gives the digits shown in the cells, so "150324" becomes "15 . 03 . 24".
QByteArray eventRecord(int number, quint8 code = 2, quint8 gas = 19, const char *dateHex = "150324",
                       const char *timeHex = "090500") {
    return word(number) + char(code) + char(gas) + QByteArray::fromHex(dateHex) +
           QByteArray::fromHex(timeHex);
}

// `records` whole event records numbered from 1, under a head announcing `announced`.
QByteArray eventBlock(int announced, int records) {
    QByteArray block = blockHead(announced);
    for (int k = 1; k <= records; ++k)
        block += eventRecord(k);
    return block;
}

// A channel group: gas, unit, resolution code, then the value word's two bytes.
QByteArray group(quint8 gas, quint8 unit, quint8 resolution, const char *valueHex) {
    // The nesting makes every + join a char to a QByteArray; written left to right, char(gas) +
    // char(unit) would add the two as integers.
    return char(gas) + (char(unit) + (char(resolution) + QByteArray::fromHex(valueHex)));
}

QByteArray measurement(int number, const QList<QByteArray> &groups, const char *dateHex = "150324",
                       const char *timeHex = "090500") {
    // The group count byte follows the number, then five bytes per group and six of date and time,
    // 9 + 5 × groups in all.
    QByteArray record = word(number) + char(groups.size());
    for (const QByteArray &g : groups)
        record += g;
    return record + QByteArray::fromHex(dateHex) + QByteArray::fromHex(timeHex);
}

QByteArray measurementBlock(int announced, int records) {
    QByteArray block = blockHead(announced);
    for (int k = 1; k <= records; ++k)
        block += measurement(k, {group(19, 1, 1, "007d"), group(11, 3, 1, "00d1")});
    return block;
}

// The store side of a decoder: keeps every record offered and refuses the one at failAt.
struct Store {
    // -1 matches no offer index, so the default store accepts everything.
    int failAt = -1;
    QList<QStringList> offered;
    std::function<bool(const QStringList &)> callback() {
        return [this](const QStringList &cells) {
            offered << cells;
            // Records the row as offered first, then refuses it when its zero-based offer index
            // equals failAt.
            return offered.size() - 1 != failAt;
        };
    }
};

} // namespace

class TestArchiveDecoders : public QObject {
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void storeRefuses_data();
    void storeRefuses();
    void eventCells();
    void measurementLayout();
    void measurementValues_data();
    void measurementValues();
    void channelReadings_data();
    void channelReadings();
    void typedValuesAndTheirCells_data();
    void typedValuesAndTheirCells();
    void everyValueReadsAsItsText();
    void sensorCounts();
    void everyCutStaysInside();
};

// Full, partial, empty, cut and lying blocks of both archives: which records reach the table
// and the store, and whether the next block is asked for.
void TestArchiveDecoders::blocks_data() {
    QTest::addColumn<bool>("events");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("truncated");

    // Whether a block is full goes by its announced count of 20, whatever arrived; blocks
    // announcing 19, 25 or 255 are not full.
    QTest::newRow("events: 20") << true << eventBlock(20, 20) << true << 20 << false;
    QTest::newRow("events: 19") << true << eventBlock(19, 19) << false << 19 << false;
    QTest::newRow("events: 0") << true << eventBlock(0, 0) << false << 0 << false;
    // When nothing is received, the block is neither full nor truncated.
    QTest::newRow("events: empty") << true << QByteArray() << false << 0 << false;
    QTest::newRow("events: no count byte") << true << blockHead(20).left(5) << false << 0 << true;
    // The count alone makes the block full, while the missing records make it truncated.
    QTest::newRow("events: count, no records")
        << true << blockHead(20).left(6) << true << 0 << true;
    QTest::newRow("events: 20 announced, 15 and a half sent")
        << true << eventBlock(20, 15) + eventRecord(16).left(5) << true << 15 << true;
    // Records beyond the announced count are ignored, and the block is not counted as truncated.
    QTest::newRow("events: 19 announced, 20 sent")
        << true << eventBlock(19, 20) << false << 19 << false;
    QTest::newRow("events: 25 announced and sent")
        << true << eventBlock(25, 25) << false << 25 << false;
    // An oversized count keeps the 20 records that arrived and reports the rest as missing.
    QTest::newRow("events: 255 announced, 20 sent")
        << true << eventBlock(255, 20) << false << 20 << true;

    // A measurement block is full when it announces exactly ten records.
    QTest::newRow("measurements: 10") << false << measurementBlock(10, 10) << true << 10 << false;
    QTest::newRow("measurements: 9") << false << measurementBlock(9, 9) << false << 9 << false;
    QTest::newRow("measurements: 0") << false << measurementBlock(0, 0) << false << 0 << false;
    QTest::newRow("measurements: empty") << false << QByteArray() << false << 0 << false;
    QTest::newRow("measurements: no count byte")
        << false << blockHead(10).left(3) << false << 0 << true;
    // word(7) is only the number of a seventh record, one byte short of its count byte, so six
    // records are kept.
    QTest::newRow("measurements: 10 announced, 6 and a head sent")
        << false << measurementBlock(10, 6) + word(7) << true << 6 << true;
    // The tenth record lacks its last byte and is dropped; the nine before it are stored.
    QTest::newRow("measurements: 10 announced, last record short a byte")
        << false << measurementBlock(10, 10).chopped(1) << true << 9 << true;
    QTest::newRow("measurements: 12 announced and sent")
        << false << measurementBlock(12, 12) << false << 12 << false;
}

void TestArchiveDecoders::blocks() {
    QFETCH(bool, events);
    QFETCH(QByteArray, answer);
    QFETCH(bool, full);
    QFETCH(int, records);
    QFETCH(bool, truncated);

    DataTables t;
    StringGrid &grid = events ? t.AlarmTable : t.ArhivData;
    const Decoder decode = events ? &RazborAlarmData : &RazborArhivData;
    // A row from an earlier block has to survive unchanged, showing that the decoder appends
    // instead of clearing.
    grid.appendRow(QStringList(grid.columns(), QStringLiteral("earlier block")));
    const QStringList earlier = grid.row(StringGrid::FirstDataRow);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    Store store;

    const BlockDecodeResult result = decode(answer, grid, kComma, store.callback());
    QCOMPARE(result.fullBlock, full);
    QCOMPARE(result.recordsStored, records);
    QVERIFY(!result.stoppedByStore);
    QCOMPARE(result.truncated, truncated);

    // A fresh table already holds one row, the earlier block adds another, and each stored record
    // adds one more.
    QCOMPARE(grid.rows(), 2 + records);
    QCOMPARE(grid.row(StringGrid::FirstDataRow), earlier);
    QCOMPARE(inserted.size(), records > 0 ? 1 : 0); // one model insertion per block
    // What the store was offered matches the new rows cell for cell, with the earlier row left
    // out.
    QCOMPARE(store.offered, dataRows(grid).mid(1));
    const int numberColumn = events ? EventColumn::Number : MeasurementColumn::Number;
    for (int k = 0; k < records; ++k) {
        // Each offered row spans every column of the table.
        QCOMPARE(store.offered[k].size(), grid.columns());
        QCOMPARE(store.offered[k][numberColumn], QString::number(k + 1)); // in the order received
    }
}

// A record that cannot be stored ends the block there: its row stays in the table, later
// records are neither decoded into rows nor offered, and no further block is asked for.
void TestArchiveDecoders::storeRefuses_data() {
    QTest::addColumn<bool>("events");
    QTest::addColumn<int>("failAt");
    QTest::newRow("events: first") << true << 0;
    QTest::newRow("events: eighth") << true << 7;
    QTest::newRow("events: last") << true << 19;
    QTest::newRow("measurements: first") << false << 0;
    QTest::newRow("measurements: last") << false << 9;
}

void TestArchiveDecoders::storeRefuses() {
    QFETCH(bool, events);
    QFETCH(int, failAt);
    DataTables t;
    StringGrid &grid = events ? t.AlarmTable : t.ArhivData;
    const Decoder decode = events ? &RazborAlarmData : &RazborArhivData;
    Store store{failAt, {}};

    const BlockDecodeResult result = decode(events ? eventBlock(20, 20) : measurementBlock(10, 10),
                                            grid, kComma, store.callback());
    QVERIFY(result.stoppedByStore);
    QVERIFY(!result.fullBlock);
    // Records before the refused one count as stored; the refused one does not, although it was
    // offered and its row was written.
    QCOMPARE(result.recordsStored, failAt);
    QCOMPARE(store.offered.size(), failAt + 1);
    // The table ends at the refused row, which shows that no later record was decoded.
    QCOMPARE(dataRows(grid), store.offered);
}

void TestArchiveDecoders::eventCells() {
    DataTables t;
    // 0x0100 and 0xFFFF show that the number is read as an unsigned big-endian word. Codes 34 and
    // 255 fall outside the known events, gas 0 shows as "-", and date bytes 1F 1A are printed as
    // hex digits without any check.
    const QByteArray answer = blockHead(4) + eventRecord(0x0100, 34, 0, "311299", "235959") +
                              eventRecord(0xFFFF, 255, 19, "1f1a00", "000000") +
                              eventRecord(1, 5, 25) + eventRecord(2, 21, 26);
    // An empty callback lets the decoder fill the table with no store attached.
    RazborAlarmData(answer, t.AlarmTable, kComma, {});
    QCOMPARE(dataRows(t.AlarmTable),
             QList<QStringList>(
                 {{"256", "Неизвестное событие", "-", "31 . 12 . 99", "23 : 59 : 59"},
                  {"65535", "Неизвестное событие", "CO", "1F . 1A . 00", "00 : 00 : 00"},
                  {"1", "Превышено средневзвешенное  значение TWA !!!", "CH4", "15 . 03 . 24",
                   "09 : 05 : 00"},
                  {"2", "Ошибка связи с прибором", "H2", "15 . 03 . 24", "09 : 05 : 00"}}));
}

// Records are walked by their own sensor counts: 3 groups take 24 bytes from offset 8, 5 groups
// 34 bytes from offset 32, and a third record would start at 66.
void TestArchiveDecoders::measurementLayout() {
    const QByteArray first =
        measurement(1, {group(19, 1, 1, "007d"), group(11, 3, 1, "00d1"), group(25, 4, 4, "eeee")},
                    "010224", "120000");
    const QByteArray second =
        measurement(0x0100,
                    {group(1, 1, 2, "0001"), group(2, 1, 3, "00ff"), group(3, 6, 4, "1234"),
                     group(4, 7, 0, "0000"), group(5, 2, 2, "ffee")},
                    "311299", "235959");
    QCOMPARE(first.size(), 24);
    QCOMPARE(second.size(), 34);
    const QByteArray answer = blockHead(3) + first + second;
    QCOMPARE(answer.indexOf(second), 32);
    QCOMPARE(answer.size(), 66);

    DataTables t;
    const BlockDecodeResult result = RazborArhivData(answer, t.ArhivData, kComma, {});
    QCOMPARE(result.recordsStored, 2);
    // Three records were announced but only two were sent, so the block is truncated.
    QVERIFY(result.truncated);
    // Each value is the word divided by the code's factor: 0x007D = 125 at code 1 gives 12,5,
    // 0x00D1 = 209 gives 20,9, and 0x1234 = 4660 at code 4 stays unscaled. EEEE reads as failure,
    // and FFEE and 00FF as no value. Channels past the record's count leave empty cells.
    QCOMPARE(dataRows(t.ArhivData),
             QList<QStringList>(
                 {{"1", "01 . 02 . 24", "12 : 00 : 00", "3", "CO, ppm", "12,5", "O2, vol,%", "20,9",
                   "CH4, Lel, %", "Отказ", "", "", "", ""},
                  {"256", "31 . 12 . 99", "23 : 59 : 59", "5", "H2S, ppm", "0,01", "SO2, ppm", "-",
                   "HCN, ppb", "4660", "NH3, mg/m3", "0", "H2, umol/mol", "-"}}));
}

void TestArchiveDecoders::measurementValues_data() {
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("fullStop");
    // Code 1 divides by 10, 2 by 100 and 3 by 1000, while codes 4 and 0 leave 125 as it is.
    QTest::newRow("007D code 1") << group(19, 1, 1, "007d") << "CO, ppm"
                                 << "12,5"
                                 << "12.5";
    QTest::newRow("007D code 2") << group(19, 1, 2, "007d") << "CO, ppm"
                                 << "1,25"
                                 << "1.25";
    QTest::newRow("007D code 3") << group(19, 1, 3, "007d") << "CO, ppm"
                                 << "0,125"
                                 << "0.125";
    QTest::newRow("007D code 4") << group(19, 1, 4, "007d") << "CO, ppm"
                                 << "125"
                                 << "125";
    QTest::newRow("007D code 0") << group(19, 1, 0, "007d") << "CO, ppm"
                                 << "125"
                                 << "125";
    // EEEE reads as failure at any code, while EEEF, one step away, is the value 61167 / 1000.
    QTest::newRow("EEEE code 1") << group(19, 1, 1, "eeee") << "CO, ppm"
                                 << "Отказ"
                                 << "Отказ";
    QTest::newRow("EEEE code 4") << group(19, 1, 4, "eeee") << "CO, ppm"
                                 << "Отказ"
                                 << "Отказ";
    QTest::newRow("FF EE") << group(19, 1, 1, "ffee") << "CO, ppm"
                           << "-"
                           << "-";
    QTest::newRow("EE FF") << group(19, 1, 1, "eeff") << "CO, ppm"
                           << "-"
                           << "-";
    QTest::newRow("00 FF") << group(19, 1, 1, "00ff") << "CO, ppm"
                           << "-"
                           << "-";
    QTest::newRow("EEEF is a value") << group(19, 1, 3, "eeef") << "CO, ppm"
                                     << "61,167"
                                     << "61.167";
    // An unknown gas shows as "-" and an unknown unit as nothing after the comma and space.
    QTest::newRow("unknown gas and unit") << group(0, 0, 1, "0000") << "-, "
                                          << "0"
                                          << "0";
}

void TestArchiveDecoders::measurementValues() {
    QFETCH(QByteArray, group);
    QFETCH(QString, channel);
    QFETCH(QString, comma);
    QFETCH(QString, fullStop);
    const QByteArray answer = blockHead(1) + measurement(7, {group});
    DataTables t;
    // The same answer is decoded twice into one table, first with the comma locale and then with
    // the C locale, so rows 1 and 2 hold the two spellings of one value.
    RazborArhivData(answer, t.ArhivData, kComma, {});
    RazborArhivData(answer, t.ArhivData, QLocale::c(), {});
    QCOMPARE(t.ArhivData.cell(MeasurementColumn::gasAndUnit(0), 1), channel);
    QCOMPARE(t.ArhivData.cell(MeasurementColumn::value(0), 1), comma);
    QCOMPARE(t.ArhivData.cell(MeasurementColumn::value(0), 2), fullStop);
}

// The numbers behind the value cells, for those that compute with the readings.
void TestArchiveDecoders::channelReadings_data() {
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<ChannelReading::Kind>("kind");
    QTest::addColumn<double>("value");
    using Kind = ChannelReading::Kind;
    QTest::newRow("007D code 1") << group(19, 1, 1, "007d") << Kind::Value << 12.5;
    QTest::newRow("007D code 3") << group(19, 1, 3, "007d") << Kind::Value << 0.125;
    QTest::newRow("007D code 0") << group(19, 1, 0, "007d") << Kind::Value << 125.0;
    QTest::newRow("EEEF is a value") << group(19, 1, 3, "eeef") << Kind::Value << 61.167;
    QTest::newRow("EEEE") << group(19, 1, 4, "eeee") << Kind::SensorFailure << 0.0;
    QTest::newRow("FF EE") << group(19, 1, 1, "ffee") << Kind::NoValue << 0.0;
    QTest::newRow("00 FF") << group(19, 1, 1, "00ff") << Kind::NoValue << 0.0;
}

void TestArchiveDecoders::channelReadings() {
    QFETCH(QByteArray, group);
    QFETCH(ChannelReading::Kind, kind);
    QFETCH(double, value);
    // channelReading takes a single five-byte group.
    const ChannelReading reading = channelReading(group);
    QCOMPARE(reading.kind, kind);
    // The number is compared only for Value readings; the other kinds are checked by kind alone.
    if (kind == ChannelReading::Kind::Value)
        QCOMPARE(reading.value(), value);
}

// A record's typed values, and the same read back from the cells written of it.
void TestArchiveDecoders::typedValuesAndTheirCells_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QDate>("date"); // invalid: none
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QStringList>("gases"); // of the channels the record carries
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<double>>("values");
    const int value = int(ChannelReading::Kind::Value);
    const int none = int(ChannelReading::Kind::NoValue);
    const int failed = int(ChannelReading::Kind::SensorFailure);
    QTest::newRow("two channels") << measurement(1,
                                                 {group(19, 1, 1, "007d"), group(11, 3, 3, "0003")})
                                  << QDate(2024, 3, 15) << QTime(9, 5, 0) << QStringList{"CO", "O2"}
                                  << QList<int>{value, value} << QList<double>{12.5, 0.003};
    QTest::newRow("failure and no value")
        << measurement(2, {group(19, 1, 1, "eeee"), group(25, 4, 2, "ff00")}, "311223", "235959")
        << QDate(2023, 12, 31) << QTime(23, 59, 59) << QStringList{"CO", "CH4"}
        << QList<int>{failed, none} << QList<double>{0, 0};
    // Day 1F is not a pair of decimal digits and hour 24 is out of range, so there is neither date
    // nor time. Gas 99 shows as "-", and code 7 leaves 0x0102 = 258 unscaled.
    QTest::newRow("stray clock bytes")
        << measurement(3, {group(99, 9, 7, "0102")}, "1f1223", "245900") << QDate() << QTime()
        << QStringList{"-"} << QList<int>{value} << QList<double>{258};
    // There is no 31 April, so the date is dropped while the time stays; a record with no groups
    // gives no channels.
    QTest::newRow("no such day") << measurement(4, {}, "310424", "120000") << QDate()
                                 << QTime(12, 0, 0) << QStringList{} << QList<int>{}
                                 << QList<double>{};
    const QList<QByteArray> seven(7, group(19, 1, 2, "0007"));
    // Seven groups of 0x0007 at code 2 give 0.07 each, but only the first five are kept.
    QTest::newRow("seven channels, five in the table")
        << measurement(5, seven) << QDate(2024, 3, 15) << QTime(9, 5, 0)
        << QStringList(5, QStringLiteral("CO")) << QList<int>(5, value) << QList<double>(5, 0.07);
}

void TestArchiveDecoders::typedValuesAndTheirCells() {
    QFETCH(QByteArray, record);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QStringList, gases);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<double>, values);
    const std::optional<MeasurementValues> typed = measurementRecordValues(record);
    QVERIFY(typed);
    const std::optional<QStringList> cells = measurementRecordCells(record, kComma);
    QVERIFY(cells);
    // The typed values and the values parsed back from the comma-locale cells must agree, so both
    // go through the same checks.
    for (const MeasurementValues &v : {*typed, measurementCellValues(*cells, kComma)}) {
        QCOMPARE(v.date, date.isValid() ? std::optional(date) : std::nullopt);
        QCOMPARE(v.time, time.isValid() ? std::optional(time) : std::nullopt);
        for (int j = 0; j < MaxChannels; ++j) {
            const std::optional<MeasurementValues::Channel> &channel = v.channels[size_t(j)];
            QCOMPARE(channel.has_value(), j < gases.size());
            if (!channel)
                continue;
            QCOMPARE(channel->gas, gases[j]);
            // Units are compared with the typed record's own, since the rows give no expected
            // unit.
            QCOMPARE(channel->unit, typed->channels[size_t(j)]->unit);
            QCOMPARE(int(channel->kind), kinds[j]);
            // Exactly: the typed value is the number the cell's text reads as.
            QVERIFY(channel->value == values[j]);
        }
    }
    // Bytes that are not a whole record have no values.
    QVERIFY(!measurementRecordValues(record.chopped(1)));
    // The length must match the sensor count exactly: one byte short or one byte over gives no
    // values.
    QVERIFY(!measurementRecordValues(record + '\0'));
}

// Every value word at every decimal-point code: the cell's text is the same whether written from
// the word and its scale factor or from the typed value, and reads back as the typed value.
void TestArchiveDecoders::everyValueReadsAsItsText() {
    // Codes 0 to 5 against all 65536 words.
    for (int code = 0; code <= 5; ++code)
        for (unsigned word = 0; word <= 0xFFFF; ++word) {
            const double value = scaledValue(word, code);
            const QString text = readingValueText(value, kComma);
            // Failing only on a mismatch lets the message name the word and code that went wrong.
            if (text != scaledValueText(word, TochnostToFactor(code), kComma) ||
                kComma.toDouble(text) != value)
                QFAIL(qPrintable(
                    QStringLiteral("word %1 code %2: %3").arg(word).arg(code).arg(text)));
        }
}

// The sensor count of each record sets its length; the table has room for five channels.
void TestArchiveDecoders::sensorCounts() {
    QList<QByteArray> seven;
    for (quint8 gas = 1; gas <= 7; ++gas)
        seven << group(gas, 1, 4, "0009");
    // Seven groups give 9 + 7 × 5 = 44 bytes.
    const QByteArray sevenGroups = measurement(2, seven, "020202", "030303");
    QCOMPARE(sevenGroups.size(), 44);
    // Four records are announced: one with no groups, the seven-group one, a one-group one, and
    // eight bytes of a fourth, one short of its nine-byte length.
    const QByteArray answer = blockHead(4) + measurement(1, {}, "010101", "111111") + sevenGroups +
                              measurement(3, {group(19, 1, 1, "0001")}) +
                              measurement(4, {}).left(8);

    DataTables t;
    Store store;
    const BlockDecodeResult result = RazborArhivData(answer, t.ArhivData, kComma, store.callback());
    QCOMPARE(result.recordsStored, 3);
    QVERIFY(result.truncated);
    // Zero sensors leave every channel cell empty.
    QCOMPARE(t.ArhivData.row(1), QStringList({"1", "01 . 01 . 01", "11 : 11 : 11", "0", "", "", "",
                                              "", "", "", "", "", "", ""}));
    // Only gases 1 to 5 reach the table; the sixth and seventh groups are skipped over so that the
    // next record is found.
    QCOMPARE(t.ArhivData.row(2),
             QStringList({"2", "02 . 02 . 02", "03 : 03 : 03", "7", "H2S, ppm", "9", "SO2, ppm",
                          "9", "HCN, ppm", "9", "NH3, ppm", "9", "H2, ppm", "9"}));
    QCOMPARE(t.ArhivData.row(3).mid(0, 6),
             QStringList({"3", "15 . 03 . 24", "09 : 05 : 00", "1", "CO, ppm", "0,1"}));
    // Each offered row has all 14 columns, whatever its record's sensor count.
    for (const QStringList &cells : store.offered)
        QCOMPARE(cells.size(), 14);

    // A count of 200 in an answer far too short for it decodes nothing and reads nothing past
    // the end.
    const QByteArray lying = blockHead(1) + word(9) + char(200) + QByteArray(40, '\x01');
    // The record would need 9 + 200 × 5 = 1009 bytes, but only 43 follow the head.
    const BlockDecodeResult none = RazborArhivData(lying, t.ArhivData, kComma, {});
    QCOMPARE(none.recordsStored, 0);
    QVERIFY(none.truncated);
    // The table keeps its four rows, so no partial row was appended.
    QCOMPARE(t.ArhivData.rows(), 4);
}

// Every cut of a block, each copied into a buffer of exactly its size so that the sanitizer
// build catches any read past the bytes received; the records kept never exceed those whole.
void TestArchiveDecoders::everyCutStaysInside() {
    const QByteArray events = eventBlock(20, 20);
    // Ten records of 14, 9 and then eight of 19 bytes each; mid(8) drops the second block's head.
    const QByteArray measurements = blockHead(10) + measurement(1, {group(19, 1, 1, "007d")}) +
                                    measurement(2, {}) + measurementBlock(8, 8).mid(8);
    for (const bool isEvents : {true, false}) {
        const QByteArray &full = isEvents ? events : measurements;
        const Decoder decode = isEvents ? &RazborAlarmData : &RazborArhivData;
        int previous = 0;
        for (qsizetype size = 0; size <= full.size(); ++size) {
            // At least one byte is allocated, but the view passed on still covers exactly size
            // bytes.
            const auto exact = std::make_unique<char[]>(std::size_t(std::max<qsizetype>(size, 1)));
            std::copy_n(full.constData(), size, exact.get());
            DataTables t;
            StringGrid &grid = isEvents ? t.AlarmTable : t.ArhivData;
            const BlockDecodeResult result =
                decode(QByteArrayView(exact.get(), size), grid, kComma, {});
            // The number of records kept never falls as more bytes arrive.
            QVERIFY(result.recordsStored >= previous);
            // Only the empty buffer and the whole block are not truncated.
            QCOMPARE(result.truncated, size > 0 && size < full.size());
            QCOMPARE(grid.rows(), 1 + result.recordsStored);
            previous = result.recordsStored;
        }
        // A whole block yields 20 events or 10 measurements.
        QCOMPARE(previous, 10 * (isEvents ? 2 : 1));
    }
}

// Runs the tests under a QCoreApplication, since no window is needed.
QTEST_GUILESS_MAIN(TestArchiveDecoders)
#include "test_archive_decoders.moc"
