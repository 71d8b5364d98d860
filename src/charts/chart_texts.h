#pragma once

#include "charts/measurement_series.h"

#include <QLocale>
#include <QString>

// A moment of the archive as the charts state it: "31.12.2023 23:58:00" (local time).
QString momentText(double msecsSinceEpoch);

// What hovering shows of a record: its moment, a line break, then the reading with the unit
// ("12,5 ppm") or "Отказ".
QString readingText(const MeasurementSeries &series, const ChannelSeries &channel, size_t record,
                    const QLocale &locale);

// The records in view over [from, to]: "Записи с … по …" when that is the whole archive,
// "Показаны записи с … по … из архива с … по …" when it is part of it, and
// "Показан промежуток с … по …, в нём записей нет; архив с … по …" when the range holds none.
// series must hold at least one record.
QString recordsSpanText(const MeasurementSeries &series, double from, double to);

// The analyser a picture of the charts comes from: "Газоанализатор: ZUV-0815, идентификатор:
// 20240105"; the identifier is left out until the main data has been read, a device that is
// not named shows as "-".
QString analyserText(const QString &deviceName, const QString &identifier);

// What the marks of the charts mean, for a reader of the window or of a saved picture.
QString chartsLegendText();
