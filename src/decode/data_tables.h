#pragma once

#include "decode/string_grid.h"

// The four tables that hold everything read from the analyser, created with their header texts.
// OsnPribor: device table, 2 columns x 5 rows; OsnData: channel table, 6 columns x 12 rows;
// AlarmTable: event archive, 5 columns; ArhivData: measurement archive, 14 columns. The archive
// tables start with their header row only and grow by one row per record.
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
