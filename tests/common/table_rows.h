#pragma once

#include "decode/table_layouts.h"

#include <QStringList>

#include <algorithm>

// Rows of the archive tables as the decoders would append them, for filling tables directly.

inline QStringList eventCells(const QString &number, const QString &type, const QString &gas,
                              const QString &date, const QString &time) {
    QStringList cells(EventTableColumns);
    cells[EventColumn::Number] = number;
    cells[EventColumn::Type] = type;
    cells[EventColumn::Gas] = gas;
    cells[EventColumn::Date] = date;
    cells[EventColumn::Time] = time;
    return cells;
}

// channels: the "gas, unit" text and the value text of each channel the record carries, in
// channel order; the sensor count is their number, and as in the decoder only the first five
// fill the table.
inline QStringList measurementCells(const QString &number, const QString &date, const QString &time,
                                    const QStringList &channels) {
    using namespace MeasurementColumn;
    QStringList cells(MeasurementTableColumns);
    cells[Number] = number;
    cells[Date] = date;
    cells[Time] = time;
    const int sensors = int(channels.size() / 2);
    cells[SensorCount] = QString::number(sensors);
    for (int j = 0; j < std::min(sensors, MaxChannels); ++j) {
        cells[gasAndUnit(j)] = channels[2 * j];
        cells[value(j)] = channels[2 * j + 1];
    }
    return cells;
}
