/*
 * Builds the four tables of DataTables with their fixed texts. The constructor sizes each
 * StringGrid, then the helpers below write the header rows and, in the device and channel tables,
 * the label column. The device and channel tables get all their rows at once. The event and
 * measurement tables get only FirstDataRow rows, their header row. emptyMainData later empties the
 * value cells of the first two tables and leaves the texts written here in place.
 */
#include "decode/data_tables.h"

#include "decode/table_layouts.h"

#include <QStringView>

#include <initializer_list>
#include <utility>

namespace {

constexpr int Header = StringGrid::HeaderRow;

// Writes each row's label into the label column.
template <typename Row>
void writeLabels(StringGrid &grid, std::initializer_list<std::pair<Row, QStringView>> labels) {
    // Each pair names a row and its text, and labelCell turns the row into that row's cell in the
    // label column.
    for (const auto &[row, text] : labels)
        grid.setCell(labelCell(row), text.toString());
}

// Writes each column's header text into the header row.
void writeHeader(StringGrid &grid, std::initializer_list<std::pair<int, QStringView>> texts) {
    for (const auto &[column, text] : texts)
        grid.setCell(column, Header, text.toString());
}

void writeDeviceLabels(StringGrid &OsnPribor) {
    using enum DeviceRow;
    writeHeader(OsnPribor, {{LabelColumn, u"Параметр"}, {DeviceValueColumn, u"Значение"}});
    writeLabels<DeviceRow>(OsnPribor, {{Identifier, u"Идентификатор"},
                                       {Type, u"Тип прибора"},
                                       {SensorCount, u"Количество сенсоров"},
                                       {SoftwareVersion, u"Версия ПО"}});
}

void writeChannelLabels(StringGrid &OsnData) {
    OsnData.setCell(LabelColumn, Header, QStringLiteral("Параметр"));
    // j + 1 numbers channels from 1, so channelColumn(0) is headed "   Канал 1". The leading
    // spaces are part of the header text.
    for (int j = 0; j < MaxChannels; ++j)
        OsnData.setCell(channelColumn(j), Header, QStringLiteral("   Канал %1").arg(j + 1));
    // The loop walks from Gas to State by their numbers, so it labels every row only while those
    // enumerators run without a gap. channelRowLabel gives each of them its text.
    for (int row = int(ChannelRow::Gas); row <= int(ChannelRow::State); ++row)
        OsnData.setCell(labelCell(ChannelRow(row)), channelRowLabel(ChannelRow(row)));
}

void writeEventHeader(StringGrid &AlarmTable) {
    using namespace EventColumn;
    writeHeader(AlarmTable, {{Number, u"Номер события"},
                             {Type, u"       Тип события"},
                             {Gas, u"Канал измерения"},
                             {Date, u"  Дата"},
                             {Time, u" Время"}});
}

void writeMeasurementHeader(StringGrid &ArhivData) {
    using namespace MeasurementColumn;
    writeHeader(
        ArhivData,
        {{Number, u"N"}, {Date, u" Дата "}, {Time, u" Время "}, {SensorCount, u"Сенсоров"}});
    // Each channel has two columns, gasAndUnit(j) and value(j). For j = 0 they are headed "Канал
    // 1" and "Данные К1".
    for (int j = 0; j < MaxChannels; ++j) {
        ArhivData.setCell(gasAndUnit(j), Header, QStringLiteral("Канал %1").arg(j + 1));
        ArhivData.setCell(value(j), Header, QStringLiteral("Данные К%1").arg(j + 1));
    }
}

} // namespace

DataTables::DataTables()
    : OsnPribor(QStringLiteral("OsnPribor"), DeviceTableColumns, DeviceTableRows)
    , OsnData(QStringLiteral("OsnData"), ChannelTableColumns, ChannelTableRows)
    , AlarmTable(QStringLiteral("AlarmTable"), EventTableColumns, StringGrid::FirstDataRow)
    , ArhivData(QStringLiteral("ArhivData"), MeasurementTableColumns, StringGrid::FirstDataRow) {
    writeDeviceLabels(OsnPribor);
    writeChannelLabels(OsnData);
    writeEventHeader(AlarmTable);
    writeMeasurementHeader(ArhivData);
}

void DataTables::emptyMainData() {
    // Both calls start at the first data row, below the header row, and at the first value column,
    // so the header texts and labels written by the constructor are kept.
    OsnPribor.clearCells(DeviceValueColumn, StringGrid::FirstDataRow);
    OsnData.clearCells(channelColumn(0), StringGrid::FirstDataRow);
}

QString channelRowLabel(ChannelRow row) {
    switch (row) {
    case ChannelRow::Gas:
        return QStringLiteral("Определяемый компонент");
    case ChannelRow::Range:
        return QStringLiteral("Диапазон измерения");
    case ChannelRow::Resolution:
        return QStringLiteral("Точность измерения");
    case ChannelRow::Unit:
        return QStringLiteral("Еденицы измерения");
    case ChannelRow::LowerThreshold:
        return QStringLiteral("Нижний порог");
    case ChannelRow::UpperThreshold:
        return QStringLiteral("Верхний порог");
    case ChannelRow::Stel:
        return QStringLiteral("STEL");
    case ChannelRow::Twa:
        return QStringLiteral("TWA");
    case ChannelRow::DaysToCalibration:
        return QStringLiteral("Дней до калибровки");
    case ChannelRow::SensorId:
        return QStringLiteral("Идентификатор");
    case ChannelRow::State:
        return QStringLiteral("Состояние");
    }
    // This line is reached only for a value that is none of the enumerators, such as an int cast
    // to ChannelRow, and it gives an empty label.
    return {};
}
