/*
 * Turns a main-data answer into the facts the history keeps. analyserFacts checks that the head is
 * whole, reads the device fields, and slices one fixed-size block for each channel reported by
 * mainDataChannels. channelFacts then reads each block at fixed offsets.
 */
#include "history/main_data_facts.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"

namespace {

// A limit carrying the no-value marker becomes nullopt, otherwise the word as an int.
std::optional<int> limitAt(QByteArrayView block, qsizetype at) {
    return isNoValueAt(block, at) ? std::nullopt : std::optional(int(wordAt(block, at)));
}

ChannelFacts channelFacts(QByteArrayView block) {
    ChannelFacts channel;
    channel.gasCode = quint8(block[ChannelGasAt]);
    channel.rangeWord = int(wordAt(block, ChannelRangeAt));
    channel.resolutionCode = quint8(block[ChannelResolutionAt]);
    channel.unitCode = quint8(block[ChannelUnitAt]);
    channel.lowerThreshold = limitAt(block, ChannelLowerThresholdAt);
    channel.upperThreshold = limitAt(block, ChannelUpperThresholdAt);
    channel.stel = limitAt(block, ChannelStelAt);
    channel.twa = limitAt(block, ChannelTwaAt);
    channel.daysToCalibration = int(wordAt(block, ChannelDaysToCalibrationAt));
    channel.sensorIdentifier = identifierText(block, ChannelSensorIdAt);
    channel.state = quint8(block[ChannelStateAt]);
    return channel;
}

} // namespace

std::optional<AnalyserFacts> analyserFacts(QByteArrayView answer) {
    // The head length is the only length checked here.
    if (answer.size() < MainDataHeadSize)
        return std::nullopt;
    AnalyserFacts facts;
    facts.identifier = identifierText(answer, MainDataDeviceIdAt);
    // The raw identifier bytes are kept beside the text because different bytes can produce the
    // same text.
    facts.identifierBytes = answer.sliced(MainDataDeviceIdAt, IdentifierSize).toByteArray();
    facts.typeCode = quint8(answer[MainDataDeviceTypeAt]);
    facts.typeText = deviceTypeText(facts.typeCode);
    for (qsizetype j = 0; j < mainDataChannels(answer); ++j)
        facts.channels.append(channelFacts(
            answer.sliced(MainDataHeadSize + MainDataChannelSize * j, MainDataChannelSize)));
    return facts;
}
