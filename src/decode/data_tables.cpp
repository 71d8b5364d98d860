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
    using enum ChannelRow;
    OsnData.setCell(LabelColumn, Header, QStringLiteral("Параметр"));
    for (int j = 0; j < MaxChannels; ++j)
        OsnData.setCell(channelColumn(j), Header, QStringLiteral("   Канал %1").arg(j + 1));
    writeLabels<ChannelRow>(OsnData, {{Gas, u"Определяемый компонент"},
                                      {Range, u"Диапазон измерения"},
                                      {Resolution, u"Точность измерения"},
                                      {Unit, u"Еденицы измерения"},
                                      {LowerThreshold, u"Нижний порог"},
                                      {UpperThreshold, u"Верхний порог"},
                                      {Stel, u"STEL"},
                                      {Twa, u"TWA"},
                                      {DaysToCalibration, u"Дней до калибровки"},
                                      {SensorId, u"Идентификатор"},
                                      {State, u"Состояние"}});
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
    OsnPribor.clearCells(DeviceValueColumn, StringGrid::FirstDataRow);
    OsnData.clearCells(channelColumn(0), StringGrid::FirstDataRow);
}
