// The main-data decoder on arbitrary answers. Input: the answer, then one byte choosing the
// locale. Every value cell starts with a text the decoder never writes, so the target sees which
// cells an answer reached. The tables live across runs (fewer allocations, more runs a second).
#include "decode/analyser_protocol.h"
#include "decode/data_tables.h"
#include "decode/field_codecs.h"
#include "decode/osn_decoder.h"
#include "decode/table_layouts.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

const QString untouched = QStringLiteral("\u2400untouched");

// Every cell right of the label column and below the header row.
void markValueCells(StringGrid &grid) {
    for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
        for (int c = LabelColumn + 1; c < grid.columns(); ++c)
            grid.setCell(c, r, untouched);
}

bool isIdentifier(const QString &text) {
    static QRegularExpression shape(QStringLiteral("^[0-9]{8,12}$"));
    return shape.match(text).hasMatch();
}

// The texts of device type codes 1 to 4, as the decoder itself writes them.
QSet<QString> deviceTypeTexts() {
    QSet<QString> texts;
    for (int type = 1; type <= 4; ++type) {
        QByteArray answer(MainDataHeadSize, '\0');
        answer[MainDataDeviceTypeAt] = char(type);
        DataTables tables;
        RazborOsnData(answer, tables.OsnPribor, tables.OsnData, QLocale::c());
        texts.insert(tables.OsnPribor.cell(deviceCell(DeviceRow::Type)));
    }
    return texts;
}

void checkChannel(const StringGrid &OsnData, int j, QByteArrayView block, const QLocale &locale) {
    static const QSet<QString> gases = tableTexts(ShkalaToString);
    static const QSet<QString> units = tableTexts(EdIzmToString);
    static const QSet<QString> resolutions = tableTexts(TochnostToText);
    using enum ChannelRow;
    const auto cell = [&](ChannelRow row) { return OsnData.cell(channelCell(j, row)); };
    FUZZ_CHECK_TEXT(gases.contains(cell(Gas)), cell(Gas));
    FUZZ_CHECK_TEXT(isScaledValue(cell(Range), locale), cell(Range));
    if (TochnostToText(quint8(block[ChannelResolutionAt])).isEmpty())
        FUZZ_CHECK(cell(Resolution) == untouched);
    else
        FUZZ_CHECK_TEXT(resolutions.contains(cell(Resolution)), cell(Resolution));
    FUZZ_CHECK_TEXT(units.contains(cell(Unit)), cell(Unit));
    for (ChannelRow row : {LowerThreshold, UpperThreshold, Stel, Twa})
        FUZZ_CHECK_TEXT(cell(row) == QStringLiteral("-") || isScaledValue(cell(row), locale),
                        cell(row));
    FUZZ_CHECK_TEXT(isWordNumber(cell(DaysToCalibration)), cell(DaysToCalibration));
    FUZZ_CHECK_TEXT(isIdentifier(cell(SensorId)), cell(SensorId));
    FUZZ_CHECK_TEXT(cell(State) == QStringLiteral("подключен") ||
                        cell(State) == QStringLiteral("отключен"),
                    cell(State));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QSet<QString> deviceTypes = deviceTypeTexts();
    FuzzedDataProvider input(data, size);
    const QLocale locale = fuzzLocale(input.ConsumeIntegral<std::uint8_t>());
    const std::vector<char> bytes = input.ConsumeRemainingBytes<char>();
    const QByteArrayView answer(bytes.data(), qsizetype(bytes.size()));

    static const DataTables fresh;
    static DataTables tables;
    markValueCells(tables.OsnPribor);
    markValueCells(tables.OsnData);
    RazborOsnData(answer, tables.OsnPribor, tables.OsnData, locale);

    // The shapes, the header row and the label column never change.
    for (const auto &[grid, before] : {std::pair{&tables.OsnPribor, &fresh.OsnPribor},
                                       std::pair{&tables.OsnData, &fresh.OsnData}}) {
        FUZZ_CHECK(grid->rows() == before->rows() && grid->columns() == before->columns());
        FUZZ_CHECK(grid->row(StringGrid::HeaderRow) == before->row(StringGrid::HeaderRow));
        for (int r = 0; r < grid->rows(); ++r)
            FUZZ_CHECK(grid->cell(LabelColumn, r) == before->cell(LabelColumn, r));
    }

    const StringGrid &OsnPribor = tables.OsnPribor;
    const StringGrid &OsnData = tables.OsnData;
    if (answer.size() < MainDataHeadSize) {
        for (int r = StringGrid::FirstDataRow; r < OsnPribor.rows(); ++r)
            FUZZ_CHECK(OsnPribor.cell(DeviceValueColumn, r) == untouched);
        for (int r = StringGrid::FirstDataRow; r < OsnData.rows(); ++r)
            for (int j = 0; j < MaxChannels; ++j)
                FUZZ_CHECK(OsnData.cell(channelColumn(j), r) == untouched);
        return 0;
    }

    const auto device = [&](DeviceRow row) { return OsnPribor.cell(deviceCell(row)); };
    FUZZ_CHECK_TEXT(isIdentifier(device(DeviceRow::Identifier)), device(DeviceRow::Identifier));
    const int deviceType = quint8(answer[MainDataDeviceTypeAt]);
    if (deviceType >= 1 && deviceType <= 4)
        FUZZ_CHECK(deviceTypes.contains(device(DeviceRow::Type)));
    else
        FUZZ_CHECK(device(DeviceRow::Type) == untouched);
    // The sensor count shown is the count sent, whatever arrived after it.
    const int sensorCount = quint8(answer[MainDataSensorCountAt]);
    FUZZ_CHECK(device(DeviceRow::SensorCount) == QString::number(sensorCount));
    FUZZ_CHECK(device(DeviceRow::SoftwareVersion) == QStringLiteral("V 2.89"));

    // Only channel blocks that arrived whole are decoded, and no more than the table has room
    // for.
    const qsizetype whole = (answer.size() - MainDataHeadSize) / MainDataChannelSize;
    const qsizetype decoded = std::min<qsizetype>({sensorCount, whole, MaxChannels});
    for (int j = 0; j < MaxChannels; ++j) {
        if (j < decoded) {
            checkChannel(
                OsnData, j,
                answer.sliced(MainDataHeadSize + MainDataChannelSize * j, MainDataChannelSize),
                locale);
        } else {
            for (int r = StringGrid::FirstDataRow; r < OsnData.rows(); ++r)
                FUZZ_CHECK(OsnData.cell(channelColumn(j), r) == untouched);
        }
    }
    return 0;
}
