/*
 * Builds analyser answers with SimulatedAnalyser or measurementBlockAnswer, decodes them with
 * RazborOsnData, RazborAlarmData and RazborArhivData into the grids of DataTables, and compares
 * each grid cell by cell with text rebuilt independently from the simulated records. The helpers
 * below rebuild each cell from a record's fields through the same format functions the tables use,
 * so only the byte layout differs between the two sides. The rows cover every channel count, full
 * and partial archive blocks, and the special value words.
 */
#include "grid_rows.h"
// The simulated analyser's records go through its answer bytes and the decoders, and must come
// out as the cells the records call for: the answer builders and the decoders read the frame
// layout from the same protocol facts, and this is where a disagreement between them shows.

#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/osn_decoder.h"
#include "decode/table_layouts.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"
#include "table_rows.h"

#include <QTest>

namespace {

// The Russian locale gives the comma decimal separator, as in "20,9".
const QLocale kComma(QLocale::Russian, QLocale::Russia);

// The cells each record should decode to, worked out from its fields.

QString identifierText(const Id4 &id) {
    QString text;
    // The text of each of the four bytes from IntaToStra, joined with no separator.
    for (std::uint8_t byte : id)
        text += IntaToStra(byte);
    return text;
}

// Limits and measured values without a value show "-"; ranges are always numbers.
QString limitText(std::uint16_t word, std::uint8_t decimalCode) {
    // The word is tested as its high and low byte; 0x00FF gives high 0x00 and low 0xFF.
    return isNoValueWord(quint8(word >> 8), quint8(word & 0xFF))
               ? QStringLiteral("-")
               : scaledValueText(word, TochnostToFactor(decimalCode), kComma);
}

QString measuredText(std::uint16_t word, std::uint8_t decimalCode) {
    // The failure word is tested before the no-value check.
    return word == SensorFailureWord ? QStringLiteral("Отказ") : limitText(word, decimalCode);
}

QStringList channelCells(const MainDataChannel &c) {
    // Eleven cells in the channel column's order; threshold, STEL and TWA share limitText while
    // the range is always a number, and any state other than 0 shows "отключен".
    return {ShkalaToString(c.gas),
            scaledValueText(c.range, TochnostToFactor(c.decimalCode), kComma),
            TochnostToText(c.decimalCode),
            EdIzmToString(c.unit),
            limitText(c.lowThreshold, c.decimalCode),
            limitText(c.highThreshold, c.decimalCode),
            limitText(c.stel, c.decimalCode),
            limitText(c.twa, c.decimalCode),
            QString::number(c.daysToCalibration),
            identifierText(c.sensorId),
            c.state == 0 ? QStringLiteral("подключен") : QStringLiteral("отключен")};
}

QStringList eventCells(const EventRecord &e) {
    // The :: prefix reaches the global eventCells; unqualified, the name would find this function,
    // whose declaration hides the outer one.
    return ::eventCells(QString::number(e.number), AlarmToString(e.code), ShkalaToString(e.gas),
                        dateText(QByteArrayView(e.date), 0), timeText(QByteArrayView(e.time), 0));
}

QStringList measurementCells(const MeasurementRecord &m) {
    QStringList channels;
    // Each channel adds two cells: gas and unit joined by ", ", then the measured value.
    for (const MeasurementChannel &c : m.channels)
        channels << ShkalaToString(c.gas) + QStringLiteral(", ") + EdIzmToString(c.unit)
                 << measuredText(c.value, c.decimalCode);
    return ::measurementCells(QString::number(m.number), dateText(QByteArrayView(m.date), 0),
                              timeText(QByteArrayView(m.time), 0), channels);
}

QStringList valueColumn(const StringGrid &grid, int column) {
    QStringList cells;
    // Rows from FirstDataRow to the last, so header rows are left out.
    for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
        cells << grid.cell(column, r);
    return cells;
}

} // namespace

class TestProtocolRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void mainData_data();
    void mainData();
    void archiveBlock_data();
    void archiveBlock();
    void measuredValues_data();
    void measuredValues();
};

void TestProtocolRoundTrip::mainData_data() {
    QTest::addColumn<int>("channels");
    // One row per channel count, 1 through MaxChannels.
    for (int channels = 1; channels <= MaxChannels; ++channels)
        QTest::addRow("%d channels", channels) << channels;
}

void TestProtocolRoundTrip::mainData() {
    QFETCH(int, channels);
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.channels = channels;
    SimulatedAnalyser analyser(clock, config);
    const std::optional<QByteArray> answer = analyser.answer(AnalyserCommand::MainData);
    QVERIFY(answer);
    const SimulatedMainData &record = analyser.mainData();
    QCOMPARE(record.channels.size(), std::size_t(channels));
    QCOMPARE(int(record.deviceType), 2);

    DataTables t;
    RazborOsnData(*answer, t.OsnPribor, t.OsnData, kComma);
    QCOMPARE(valueColumn(t.OsnPribor, DeviceValueColumn),
             QStringList({identifierText(record.deviceId), "переносной,  диффузионный забор",
                          QString::number(channels), "V 2.89"}));
    for (int j = 0; j < MaxChannels; ++j) {
        // Columns past the configured count must be empty, one empty string per data row.
        const QStringList expected =
            j < channels ? channelCells(record.channels[std::size_t(j)])
                         : QStringList(t.OsnData.rows() - StringGrid::FirstDataRow, QString());
        QCOMPARE(valueColumn(t.OsnData, channelColumn(j)), expected);
    }
}

// The block-th block the analyser sends for an archive of `records` records: its records,
// whether it announces a full block, and each record's cells.
void TestProtocolRoundTrip::archiveBlock_data() {
    QTest::addColumn<AnalyserCommand>("command");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("channelsPerRecord");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("expectedRecords");
    const auto events = AnalyserCommand::EventArchive;
    const auto measurements = AnalyserCommand::MeasurementArchive;
    // 27 events leave 7 for the second block once the first holds EventsPerBlock, so
    // EventsPerBlock is 20; likewise 25 measurements leave 5 in the third block, so
    // MeasurementsPerBlock is 10.
    QTest::newRow("events: full block") << events << 27 << 0 << 1 << EventsPerBlock;
    QTest::newRow("events: partial block") << events << 27 << 0 << 2 << 7;
    QTest::newRow("measurements: 1 channel, full block")
        << measurements << 10 << 1 << 1 << MeasurementsPerBlock;
    QTest::newRow("measurements: 5 channels, full block")
        << measurements << 25 << 5 << 2 << MeasurementsPerBlock;
    QTest::newRow("measurements: 5 channels, partial block") << measurements << 25 << 5 << 3 << 5;
    // Records of 0 to 5 channels, one without a value and one with a failed sensor.
    QTest::newRow("measurements: mixed channels")
        << measurements << 25 << -1 << 2 << MeasurementsPerBlock;
}

void TestProtocolRoundTrip::archiveBlock() {
    QFETCH(AnalyserCommand, command);
    QFETCH(int, records);
    QFETCH(int, channelsPerRecord);
    QFETCH(int, block);
    QFETCH(int, expectedRecords);
    const bool isEvents = command == AnalyserCommand::EventArchive;
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.events = records;
    config.measurements = records;
    config.measurementChannels = channelsPerRecord;
    SimulatedAnalyser analyser(clock, config);
    std::optional<QByteArray> answer;
    // Each call returns the next block of the archive; only the block-th one is kept.
    for (int k = 0; k < block; ++k)
        answer = analyser.answer(command);
    QVERIFY(answer);

    const int blockSize = isEvents ? EventsPerBlock : MeasurementsPerBlock;
    // Index of the block's first record: the second event block starts at 20.
    const auto first = std::size_t(blockSize * (block - 1));
    QList<QStringList> expected;
    for (std::size_t k = first; k < first + std::size_t(expectedRecords); ++k)
        expected << (isEvents ? eventCells(analyser.events()[k])
                              : measurementCells(analyser.measurements()[k]));

    DataTables t;
    StringGrid &grid = isEvents ? t.AlarmTable : t.ArhivData;
    const BlockDecodeResult result = isEvents ? RazborAlarmData(*answer, grid, kComma, {})
                                              : RazborArhivData(*answer, grid, kComma, {});
    // fullBlock is true only when the block holds a whole blockSize records; the partial rows
    // expect false.
    QCOMPARE(result.fullBlock, expectedRecords == blockSize);
    QCOMPARE(result.recordsStored, expectedRecords);
    QVERIFY(!result.truncated);
    QCOMPARE(dataRows(grid), expected);
}

// The value words the analyser sends for a missing value and a failed sensor, among ordinary
// readings, as the measurement table shows them.
void TestProtocolRoundTrip::measuredValues_data() {
    QTest::addColumn<std::uint16_t>("word");
    QTest::addColumn<std::uint8_t>("decimalCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("no value") << NoValueWord << std::uint8_t(1) << "-";
    QTest::newRow("no value, low byte only") << std::uint16_t(0x00FF) << std::uint8_t(4) << "-";
    QTest::newRow("sensor failure") << SensorFailureWord << std::uint8_t(3) << "Отказ";
    QTest::newRow("tenths") << std::uint16_t(0x00D1) << std::uint8_t(1) << "20,9";
    QTest::newRow("high byte first") << std::uint16_t(0x0102) << std::uint8_t(4) << "258";
}

void TestProtocolRoundTrip::measuredValues() {
    QFETCH(std::uint16_t, word);
    QFETCH(std::uint8_t, decimalCode);
    QFETCH(QString, text);
    // The value in every channel position, the others holding readings of their own.
    for (int position = 0; position < MaxChannels; ++position) {
        // Every channel starts with its own value 100 + j, which the table shows as a plain
        // integer.
        MeasurementRecord record{7, {}, bcdDate(QDate(2024, 3, 15)), bcdTime(QTime(9, 5, 0))};
        for (int j = 0; j < MaxChannels; ++j)
            record.channels.push_back({19, 1, 4, std::uint16_t(100 + j)});
        // Only the channel at position gets the tested word and decimal code.
        record.channels[std::size_t(position)].value = word;
        record.channels[std::size_t(position)].decimalCode = decimalCode;

        DataTables t;
        // A block of this one record; the grid then holds its header row and one data row.
        RazborArhivData(measurementBlockAnswer(std::span(&record, 1), 1), t.ArhivData, kComma, {});
        QCOMPARE(t.ArhivData.rows(), 2);
        for (int j = 0; j < MaxChannels; ++j)
            QCOMPARE(t.ArhivData.cell(MeasurementColumn::value(j), 1),
                     j == position ? text : QString::number(100 + j));
    }
}

QTEST_GUILESS_MAIN(TestProtocolRoundTrip)
#include "test_protocol_round_trip.moc"
