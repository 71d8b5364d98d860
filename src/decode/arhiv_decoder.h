#pragma once

#include "decode/analyser_protocol.h"
#include "decode/archive_block.h"

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <array>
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
    unsigned word = 0;         // the value word as sent
    quint8 resolutionCode = 0; // the group's decimal-point code
    // The reading in the record's unit: the nearest double to word / 10^decimals, the number
    // the value cell's text reads as.
    double value() const;
};
// The reading of the channel group at group[0], group[ChannelGroupSize - 1]: no value ("-") when
// either byte of the value word is 0xFF, a failed sensor ("Отказ") when the word is 0xEEEE,
// otherwise a value. The caller guarantees the bytes are there.
ChannelReading channelReading(QByteArrayView group);

// What a measurement record says, typed: its date and time (none when the clock's bytes make
// no date or time of the calendar) and, for each channel group it carries (the first five),
// the gas, the unit and the reading.
struct MeasurementValues {
    struct Channel {
        QString gas; // as the measurement table names them
        QString unit;
        ChannelReading::Kind kind = ChannelReading::Kind::NoValue;
        // The reading in the record's unit when kind is Value: the nearest double to the
        // decimal the analyser means (word / 10^decimals), the number the table's text reads.
        double value = 0;
    };
    std::optional<QDate> date;
    std::optional<QTime> time;
    std::array<std::optional<Channel>, MaxChannels> channels; // none: not in the record
};

// The values of one measurement record's bytes; nullopt unless the record is exactly 5n + 9
// bytes for its own sensor count n. measurementRecordCells writes its table cells from them.
std::optional<MeasurementValues> measurementRecordValues(QByteArrayView record);
// The values of an ArhivData row's cells, read back in the locale the decoder wrote them in: a
// date or time cell that is no date or time gives none; a channel is in the record when its
// "gas, unit" or value cell is not empty; "Отказ" is a failed sensor, and a value that is no
// number (as "-") no value. For a row the decoder wrote, the same as measurementRecordValues of
// its record.
MeasurementValues measurementCellValues(const QStringList &cells, const QLocale &locale);

// The ArhivData cells of one measurement record, as RazborArhivData puts them in its row;
// nullopt unless the record is exactly 5n + 9 bytes for its own sensor count n.
std::optional<QStringList> measurementRecordCells(QByteArrayView record, const QLocale &locale);
