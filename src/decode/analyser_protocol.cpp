/*
 * Maps each analyser command to its command word and request frame and back, and engine states to
 * exchanges and archives through the exchanges table. Reverse lookups try each command in turn and
 * compare whole words or frames, so only exact matches are found.
 */
#include "decode/analyser_protocol.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<AnalyserCommand, 3> allCommands{
    AnalyserCommand::MainData, AnalyserCommand::EventArchive, AnalyserCommand::MeasurementArchive};

} // namespace

QByteArrayView commandWord(AnalyserCommand command) {
    switch (command) {
    case AnalyserCommand::MainData:
        return "JregisterCMD";
    case AnalyserCommand::EventArchive:
        return "KrecordCMD";
    case AnalyserCommand::MeasurementArchive:
        return "MdataCMD";
    }
    // Reached only for a value outside the enumeration, which gets an empty word.
    return {};
}

std::optional<AnalyserCommand> commandOfWord(QByteArrayView word) {
    for (AnalyserCommand command : allCommands)
        if (word == commandWord(command))
            return command;
    return std::nullopt;
}

void writeFrameHead(QByteArray &frame) {
    frame[0] = '\x03';
    frame[1] = '\x00';
    // N counts the bytes after index 2: the main-data request is 4 + 12 = 16 bytes, so N = 16 - 2
    // - 1 = 13.
    frame[FrameLengthAt] = char((frame.size() - FrameLengthAt - 1) & 0xFF);
    frame[3] = '\x1F';
}

QByteArray requestFrame(AnalyserCommand command) {
    QByteArray frame(FrameHeadSize, '\0');
    frame.append(commandWord(command));
    // The head is written after the word is appended so that its length byte counts the whole
    // frame.
    writeFrameHead(frame);
    return frame;
}

std::optional<AnalyserCommand> commandOfFrame(QByteArrayView frame) {
    for (AnalyserCommand command : allCommands)
        if (frame == requestFrame(command))
            return command;
    return std::nullopt;
}

std::optional<Exchange> exchangeOfState(int state) {
    for (const Exchange &exchange : exchanges)
        if (exchange.state == state)
            return exchange;
    return std::nullopt;
}

int stateOfArchive(ArchiveKind kind) {
    // Every archive kind has its exchange in the table.
    return std::find_if(exchanges.begin(), exchanges.end(),
                        [kind](const Exchange &exchange) { return exchange.archive == kind; })
        ->state;
}
