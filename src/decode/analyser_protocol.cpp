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
    return {};
}

std::optional<AnalyserCommand> commandOfWord(QByteArrayView word) {
    for (AnalyserCommand command : allCommands)
        if (word == commandWord(command))
            return command;
    return std::nullopt;
}

QByteArray requestFrame(AnalyserCommand command) {
    const QByteArrayView word = commandWord(command);
    QByteArray frame;
    frame.reserve(4 + word.size());
    frame.append('\x03').append('\x00').append(char(word.size() + 1)).append('\x1F');
    frame.append(word);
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
