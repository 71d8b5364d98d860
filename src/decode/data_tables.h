#pragma once

#include "decode/string_grid.h"
#include "decode/table_layouts.h"

// The four tables that hold everything read from the analyser, created with their header texts
// and laid out as table_layouts.h describes: OsnPribor, the device table, and OsnData, the
// channel table, with a label column and a fixed set of rows; AlarmTable, the event table, and
// ArhivData, the measurement table, which start with their header row only and grow by one row
// per record.
class DataTables {
public:
    DataTables();
    DataTables(const DataTables &) = delete;
    DataTables &operator=(const DataTables &) = delete;

    StringGrid OsnPribor;
    StringGrid OsnData;
    StringGrid AlarmTable;
    StringGrid ArhivData;

    // Empties the value cells of the two main-data tables, keeping their header row and label
    // column (what a closed link leaves behind).
    void emptyMainData();
};

// The label of a row of the channel table, as its column 0 shows it: "Нижний порог".
QString channelRowLabel(ChannelRow row);
