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

using Bcd3 = std::array<std::uint8_t, DateSize>;
static_assert(TimeSize == DateSize, "dates and times share one field type");
using Id4 = std::array<std::uint8_t, IdentifierSize>;

// Binary-coded decimal day, month, two-digit year / hours, minutes, seconds, in that order.
Bcd3 bcdDate(const QDate &date);
Bcd3 bcdTime(const QTime &time);

// One measuring channel of the main data (a channel block of the answer). Limits default to
// NoValueWord, not set.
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

struct SimulatedMainData {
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

// The answers laid out as analyser_protocol.h describes; bytes the layout leaves unused are
// zero.
QByteArray mainDataAnswer(const SimulatedMainData &record);
QByteArray eventBlockAnswer(std::span<const EventRecord> records, std::uint16_t blockNumber);
QByteArray measurementBlockAnswer(std::span<const MeasurementRecord> records,
                                  std::uint16_t blockNumber);
