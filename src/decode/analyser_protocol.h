#pragma once

#include "decode/archive_kind.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <optional>

// The three requests the analyser understands. A request frame is the frame head followed by
// the ASCII command word without terminator; the same frame asks for every block of an
// archive, the analyser moves on to the next block by itself.
enum class AnalyserCommand { MainData, EventArchive, MeasurementArchive };

// "JregisterCMD", "KrecordCMD", "MdataCMD".
QByteArrayView commandWord(AnalyserCommand command);
// The command with exactly this word (case-sensitive).
std::optional<AnalyserCommand> commandOfWord(QByteArrayView word);

QByteArray requestFrame(AnalyserCommand command);
// The command whose request frame is exactly these bytes.
std::optional<AnalyserCommand> commandOfFrame(QByteArrayView frame);

// Every frame, request or answer, opens with 03 00 N 1F, where N counts the bytes after
// itself modulo 256.
constexpr int FrameLengthAt = 2;
constexpr int FrameHeadSize = 4;
// Writes the frame head over the first FrameHeadSize bytes of this whole frame.
void writeFrameHead(QByteArray &frame);

// An answer's frame head is followed by the first letter of the command word it answers.
constexpr int AnswerLetterAt = 4;
constexpr int AnswerHeaderSize = 5;

// 16-bit fields are sent high byte first. A value word with 0xFF in either byte carries no
// value; the analyser sends FF FF for a limit that is not set.
constexpr quint8 NoValueByte = 0xFF;
constexpr quint16 NoValueWord = 0xFFFF;
// A measured value of EE EE, whatever the resolution, marks a failed sensor.
constexpr quint16 SensorFailureWord = 0xEEEE;
// Dates (day, month, two-digit year) and times (hours, minutes, seconds) are three
// binary-coded decimal bytes each.
constexpr int DateSize = 3;
constexpr int TimeSize = 3;
// Device and sensor identifiers are four bytes, each a number 0..255.
constexpr int IdentifierSize = 4;

// An analyser carries at most five sensors; the tables have room for as many channels.
constexpr int MaxChannels = 5;

// Main-data answer: the header, one byte not used, the device identifier, the device type
// code, the sensor count n, then n channel blocks.
constexpr int MainDataDeviceIdAt = 6;
constexpr int MainDataDeviceTypeAt = 10;
constexpr int MainDataSensorCountAt = 11;
constexpr int MainDataHeadSize = 12;
static_assert(MainDataDeviceIdAt + IdentifierSize == MainDataDeviceTypeAt);
static_assert(MainDataSensorCountAt + 1 == MainDataHeadSize);

// One channel block of the main data. The range and the four limits are scaled by the
// channel's decimal-point code; the state is 0 for a switched-on sensor.
constexpr int ChannelGasAt = 0;
constexpr int ChannelRangeAt = 1;
constexpr int ChannelResolutionAt = 3;
constexpr int ChannelUnitAt = 4;
constexpr int ChannelLowerThresholdAt = 5;
constexpr int ChannelUpperThresholdAt = 7;
constexpr int ChannelStelAt = 9;
constexpr int ChannelTwaAt = 11;
constexpr int ChannelDaysToCalibrationAt = 13;
constexpr int ChannelSensorIdAt = 15;
constexpr int ChannelStateAt = 19;
constexpr int MainDataChannelSize = 20;
static_assert(ChannelSensorIdAt + IdentifierSize == ChannelStateAt);
static_assert(ChannelStateAt + 1 == MainDataChannelSize);

// The channel blocks a main-data answer carries whole, at most five; none when its head is
// short. The sensor count byte may claim more than arrived.
inline qsizetype mainDataChannels(QByteArrayView answer) {
    if (answer.size() < MainDataHeadSize)
        return 0;
    const qsizetype received = (answer.size() - MainDataHeadSize) / MainDataChannelSize;
    return std::min<qsizetype>({quint8(answer[MainDataSensorCountAt]), received, MaxChannels});
}

// Archive answers (one block of either archive): the header, the record count m, the block
// number (a word), then m records back to back.
constexpr int ArchiveRecordCountAt = 5;
constexpr int ArchiveBlockNumberAt = 6;
constexpr int ArchiveFirstRecordAt = 8;
static_assert(ArchiveRecordCountAt == AnswerHeaderSize);
static_assert(ArchiveBlockNumberAt + 2 == ArchiveFirstRecordAt);

// A full block; a block with fewer records is the archive's last.
constexpr int EventsPerBlock = 20;
constexpr int MeasurementsPerBlock = 10;

// One event record: number (word), event code, gas code of the channel concerned, date, time.
constexpr int EventNumberAt = 0;
constexpr int EventCodeAt = 2;
constexpr int EventGasAt = 3;
constexpr int EventDateAt = 4;
constexpr int EventTimeAt = 7;
constexpr int EventRecordSize = 10;
static_assert(EventDateAt + DateSize == EventTimeAt);
static_assert(EventTimeAt + TimeSize == EventRecordSize);

// One measurement record: number (word), sensor count n, n channel groups, date, time.
constexpr int MeasurementNumberAt = 0;
constexpr int MeasurementSensorCountAt = 2;
constexpr int MeasurementGroupsAt = 3;
static_assert(MeasurementSensorCountAt + 1 == MeasurementGroupsAt);
// One channel group: gas code, unit code, decimal-point code, value word.
constexpr int GroupGasAt = 0;
constexpr int GroupUnitAt = 1;
constexpr int GroupResolutionAt = 2;
constexpr int GroupValueAt = 3;
constexpr int ChannelGroupSize = 5;
static_assert(GroupValueAt + 2 == ChannelGroupSize);

// Where the record's group j starts; the date follows the last group.
constexpr qsizetype measurementGroupAt(qsizetype j) {
    return MeasurementGroupsAt + ChannelGroupSize * j;
}
constexpr qsizetype measurementDateAt(qsizetype groups) {
    return measurementGroupAt(groups);
}
constexpr qsizetype measurementTimeAt(qsizetype groups) {
    return measurementDateAt(groups) + DateSize;
}
// 5n + 9 bytes.
constexpr qsizetype measurementRecordSize(qsizetype groups) {
    return measurementTimeAt(groups) + TimeSize;
}

// The exchanges a command can ask the engine for, by the number of the engine state that runs
// them, with the request each sends and the archive it reads.
constexpr int StateMainData = 30;
constexpr int StateEventArchive = 31;
constexpr int StateMeasurementArchive = 32;

struct Exchange {
    int state;
    AnalyserCommand command;
    std::optional<ArchiveKind> archive;
};

constexpr std::array<Exchange, 3> exchanges{{
    {StateMainData, AnalyserCommand::MainData, std::nullopt},
    {StateEventArchive, AnalyserCommand::EventArchive, ArchiveKind::Events},
    {StateMeasurementArchive, AnalyserCommand::MeasurementArchive, ArchiveKind::Measurements},
}};
// stateOfArchive relies on every archive having exactly one exchange.
static_assert(std::ranges::count(exchanges, std::optional(ArchiveKind::Events),
                                 &Exchange::archive) == 1);
static_assert(std::ranges::count(exchanges, std::optional(ArchiveKind::Measurements),
                                 &Exchange::archive) == 1);

// The exchange run by this engine state; nullopt for the idle state and any other number.
std::optional<Exchange> exchangeOfState(int state);
// The engine state that reads this archive.
int stateOfArchive(ArchiveKind kind);
