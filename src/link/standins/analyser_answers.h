#pragma once

#include "decode/analyser_protocol.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Plain records of what an analyser holds, and the answer bytes it sends for them. The
// simulated analyser answers with these bytes; tests and tools build answers and replay files
// from them.

using Bcd3 = std::array<std::uint8_t, 3>;
using Id4 = std::array<std::uint8_t, 4>;

// Binary-coded decimal day, month, two-digit year / hours, minutes, seconds, in that order.
Bcd3 bcdDate(const QDate &date);
Bcd3 bcdTime(const QTime &time);

// A 16-bit field with either byte 0xFF carries no value.
constexpr std::uint16_t NoValueWord = 0xFFFF;
// A measured value of a failed sensor.
constexpr std::uint16_t SensorFailureWord = 0xEEEE;

// One measuring channel of the main data (a 20-byte block of the answer).
struct MainDataChannel {
    std::uint8_t gas = 0;         // gas (scale) code
    std::uint16_t range = 0;      // raw, scaled by the decimal-point code
    std::uint8_t decimalCode = 4; // 1: 0.1, 2: 0.01, 3: 0.001, 4: 1
    std::uint8_t unit = 0;        // unit code
    std::uint16_t lowThreshold = NoValueWord;
    std::uint16_t highThreshold = NoValueWord;
    std::uint16_t stel = NoValueWord;
    std::uint16_t twa = NoValueWord;
    std::uint16_t daysToCalibration = 0;
    Id4 sensorId{};
    std::uint8_t state = 0; // 0 switched on, anything else switched off
};

struct MainDataRecord {
    Id4 deviceId{};
    std::uint8_t deviceType = 2;
    std::vector<MainDataChannel> channels; // the sensor count is their number
};

struct EventRecord {
    std::uint16_t number = 0;
    std::uint8_t code = 0;
    std::uint8_t gas = 0;
    Bcd3 date{};
    Bcd3 time{};
};

struct MeasurementChannel {
    std::uint8_t gas = 0;
    std::uint8_t unit = 0;
    std::uint8_t decimalCode = 4;
    std::uint16_t value = 0;
};

struct MeasurementRecord {
    std::uint16_t number = 0;
    std::vector<MeasurementChannel> channels; // the sensor count is their number
    Bcd3 date{};
    Bcd3 time{};
};

// 12 + 20 * channels bytes: header, one byte not used, device identifier, type, sensor count,
// channel blocks.
QByteArray mainDataAnswer(const MainDataRecord &record);
// 8 + 10 * records bytes: header, record count, block number (big-endian), records.
QByteArray eventBlockAnswer(std::span<const EventRecord> records, std::uint16_t blockNumber);
// 8 + sum of (9 + 5 * channels) bytes, laid out as the event block.
QByteArray measurementBlockAnswer(std::span<const MeasurementRecord> records,
                                  std::uint16_t blockNumber);
