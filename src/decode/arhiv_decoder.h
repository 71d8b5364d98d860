#pragma once

#include "decode/archive_block.h"

#include <QByteArrayView>
#include <QLocale>
#include <QStringList>
#include <QStringView>

#include <optional>

// The value cell of a channel whose sensor reported a failure.
inline constexpr QStringView SensorFailureText = u"Отказ";

// Decodes one block of the measurement archive: one ArhivData row per record (number, date,
// time, sensor count, then gas and unit, value for each channel the record carries; columns in
// table_layouts.h), each offered to storeRecord.
//
// Answer layout: bytes 0-4 frame head (not used here), 5 record count m, 6-7 not used, then m
// records back to back from byte 8. A record with n channel groups is 5n + 9 bytes: number
// (2), n (1), n groups of gas, unit, resolution and value (5 each), date (3), time (3).
//
// An empty answer gives {false, 0, false} and no row. fullBlock is m == 10, also when the
// answer was cut short (see RazborAlarmData for why). Records are walked by their own sensor
// counts; a record whose bytes run past the answer's end is not decoded and ends the block
// (truncated). A sensor count above 5 still advances by its own 5n + 9 bytes, to stay in step
// with what the analyser sent, but only the first five groups fill the table; the count cell
// shows n as sent. A count above 10 is taken as sent, up to the whole records present, and
// never makes the block full.
BlockDecodeResult RazborArhivData(QByteArrayView answer, StringGrid &ArhivData,
                                  const QLocale &locale,
                                  const std::function<bool(const QStringList &cells)> &storeRecord);

// What one channel group of a measurement record measured.
struct ChannelReading {
    enum class Kind { Value, NoValue, SensorFailure };
    Kind kind = Kind::NoValue;
    unsigned word = 0; // the value word as sent
    double factor = 1; // the scale factor of the group's decimal-point code
    double value() const { return word * factor; }
};
// The reading of the channel group at group[0], group[ChannelGroupSize - 1]: no value ("-") when
// either byte of the value word is 0xFF, a failed sensor ("Отказ") when the word is 0xEEEE,
// otherwise the word times the scale factor. The caller guarantees the bytes are there.
ChannelReading channelReading(QByteArrayView group);

// The ArhivData cells of one measurement record, as RazborArhivData puts them in its row;
// nullopt unless the record is exactly 5n + 9 bytes for its own sensor count n.
std::optional<QStringList> measurementRecordCells(QByteArrayView record, const QLocale &locale);
