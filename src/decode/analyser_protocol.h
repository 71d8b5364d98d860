#pragma once

#include "decode/archive_kind.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// The three requests the analyser understands. A request frame is 03 00 N 1F followed by the
// ASCII command word without terminator, N being the number of bytes after N itself; the same
// frame asks for every block of an archive, the analyser moves on to the next block by itself.
enum class AnalyserCommand { MainData, EventArchive, MeasurementArchive };

// "JregisterCMD", "KrecordCMD", "MdataCMD".
QByteArrayView commandWord(AnalyserCommand command);
// The command with exactly this word (case-sensitive).
std::optional<AnalyserCommand> commandOfWord(QByteArrayView word);

QByteArray requestFrame(AnalyserCommand command);
// The command whose request frame is exactly these bytes.
std::optional<AnalyserCommand> commandOfFrame(QByteArrayView frame);

// Answers are framed like requests: 03 00 N 1F and the first letter of the command word, with
// N = (answer length - 3) & 0xFF; archive answers carry the record count at byte 5.
constexpr int AnswerHeaderSize = 5;
constexpr int ArchiveRecordsOffset = 8;
constexpr int EventsPerBlock = 20;
constexpr int MeasurementsPerBlock = 10;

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

// The exchange run by this engine state; nullopt for the idle state and any other number.
std::optional<Exchange> exchangeOfState(int state);
// The engine state that reads this archive.
int stateOfArchive(ArchiveKind kind);
