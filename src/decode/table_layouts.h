#pragma once

#include "decode/analyser_protocol.h"
#include "decode/string_grid.h"

#include <QLatin1StringView>
#include <QString>

#include <utility>

// Where each text stands in the four data tables. The decoders write through these names, the
// views, charts, reports and tests read through them, and the tables are created from them, so
// a change of layout is made here once and the compiler finds every place it reaches.
//
// The main-data tables hold one named value per cell: a cell is addressed whole, as a GridCell
// built from its row's enumerator, so that a row and a column cannot be swapped unnoticed. The
// archive tables hold one record per row below the header row: only their columns are named.

// Column 0 of both main-data tables holds the label of each row.
constexpr int LabelColumn = 0;

// OsnPribor, the device table: one parameter of the analyser per row, its value in column 1.
enum class DeviceRow { Identifier = 1, Type, SensorCount, SoftwareVersion };
constexpr int DeviceValueColumn = 1;
constexpr int DeviceTableColumns = 2;
constexpr int DeviceTableRows = int(DeviceRow::SoftwareVersion) + 1;

constexpr GridCell labelCell(DeviceRow row) {
    return {LabelColumn, int(row)};
}
constexpr GridCell deviceCell(DeviceRow row) {
    return {DeviceValueColumn, int(row)};
}

// OsnData, the channel table: one parameter per row, one measuring channel per column. Channel
// j, counted from 0 in the order the analyser sends them, is in column j + 1 ("   Канал 1" for
// j = 0).
enum class ChannelRow {
    Gas = 1,
    Range,
    Resolution,
    Unit,
    LowerThreshold,
    UpperThreshold,
    Stel,
    Twa,
    DaysToCalibration,
    SensorId,
    State
};
constexpr int channelColumn(int j) {
    return LabelColumn + 1 + j;
}
constexpr int ChannelTableColumns = channelColumn(MaxChannels);
constexpr int ChannelTableRows = int(ChannelRow::State) + 1;

constexpr GridCell labelCell(ChannelRow row) {
    return {LabelColumn, int(row)};
}
constexpr GridCell channelCell(int j, ChannelRow row) {
    return {channelColumn(j), int(row)};
}

// AlarmTable, the event table: one event record per row.
namespace EventColumn {
constexpr int Number = 0;
constexpr int Type = 1; // the event's text, drawn in the colour of its group
constexpr int Gas = 2;  // the gas of the channel concerned
constexpr int Date = 3;
constexpr int Time = 4;
} // namespace EventColumn
constexpr int EventTableColumns = EventColumn::Time + 1;

// ArhivData, the measurement table: one measurement record per row, channel j (counted from 0)
// in two columns: its gas and unit ("Канал 1" for j = 0), then its value ("Данные К1"). The
// columns of channels the record does not carry are empty.
namespace MeasurementColumn {
constexpr int Number = 0;
constexpr int Date = 1;
constexpr int Time = 2;
constexpr int SensorCount = 3;
constexpr int gasAndUnit(int j) {
    return SensorCount + 1 + 2 * j;
}
constexpr int value(int j) {
    return gasAndUnit(j) + 1;
}
} // namespace MeasurementColumn
constexpr int MeasurementTableColumns = MeasurementColumn::gasAndUnit(MaxChannels);

// A channel's gas and unit cell of the measurement table: "CO, ppm". The unit may hold a comma
// of its own ("CH4, Lel, %"), so the text is split at its first separator.
inline constexpr QLatin1StringView GasUnitSeparator{", "};

inline QString gasAndUnitText(const QString &gas, const QString &unit) {
    return gas + GasUnitSeparator + unit;
}
inline std::pair<QString, QString> splitGasAndUnit(const QString &text) {
    const qsizetype separator = text.indexOf(GasUnitSeparator);
    if (separator < 0)
        return {text, QString()};
    return {text.left(separator), text.mid(separator + GasUnitSeparator.size())};
}
