#include "decode/osn_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

namespace {

quint8 byteAt(QByteArrayView bytes, qsizetype at) {
    return quint8(bytes[at]);
}

// Thresholds, STEL and TWA: either byte 0xFF means the limit is not set.
QString limitText(QByteArrayView bytes, qsizetype at, double factor, const QLocale &locale) {
    return isNoValueAt(bytes, at) ? QStringLiteral("-")
                                  : scaledValueText(wordAt(bytes, at), factor, locale);
}

// Channel j's block, into its column of the channel table.
void decodeChannel(QByteArrayView block, StringGrid &OsnData, int j, const QLocale &locale) {
    using enum ChannelRow;
    OsnData.setCell(channelCell(j, Gas), ShkalaToString(byteAt(block, ChannelGasAt)));

    // The channel's own resolution scales its range and all four limits.
    const int resolution = byteAt(block, ChannelResolutionAt);
    const double factor = TochnostToFactor(resolution);
    const QString resolutionText = TochnostToText(resolution);
    if (!resolutionText.isEmpty())
        OsnData.setCell(channelCell(j, Resolution), resolutionText);

    // The range is always a number: 0xFF bytes are part of it.
    OsnData.setCell(channelCell(j, Range),
                    scaledValueText(wordAt(block, ChannelRangeAt), factor, locale));
    OsnData.setCell(channelCell(j, Unit), EdIzmToString(byteAt(block, ChannelUnitAt)));
    OsnData.setCell(channelCell(j, LowerThreshold),
                    limitText(block, ChannelLowerThresholdAt, factor, locale));
    OsnData.setCell(channelCell(j, UpperThreshold),
                    limitText(block, ChannelUpperThresholdAt, factor, locale));
    OsnData.setCell(channelCell(j, Stel), limitText(block, ChannelStelAt, factor, locale));
    OsnData.setCell(channelCell(j, Twa), limitText(block, ChannelTwaAt, factor, locale));
    OsnData.setCell(channelCell(j, DaysToCalibration),
                    QString::number(wordAt(block, ChannelDaysToCalibrationAt)));
    OsnData.setCell(channelCell(j, SensorId), identifierText(block, ChannelSensorIdAt));
    OsnData.setCell(channelCell(j, State), channelStateText(byteAt(block, ChannelStateAt)));
}

} // namespace

void RazborOsnData(QByteArrayView answer, StringGrid &OsnPribor, StringGrid &OsnData,
                   const QLocale &locale) {
    if (answer.size() < MainDataHeadSize)
        return;

    OsnPribor.setCell(deviceCell(DeviceRow::Identifier),
                      identifierText(answer, MainDataDeviceIdAt));
    const QString deviceType = deviceTypeText(byteAt(answer, MainDataDeviceTypeAt));
    if (!deviceType.isEmpty())
        OsnPribor.setCell(deviceCell(DeviceRow::Type), deviceType);
    const qsizetype sensorCount = byteAt(answer, MainDataSensorCountAt);
    OsnPribor.setCell(deviceCell(DeviceRow::SensorCount), QString::number(sensorCount));
    // The answer carries no firmware version; the cell always shows this text.
    OsnPribor.setCell(deviceCell(DeviceRow::SoftwareVersion), QStringLiteral("V 2.89"));

    const qsizetype channels = mainDataChannels(answer);
    for (qsizetype j = 0; j < channels; ++j)
        decodeChannel(
            answer.sliced(MainDataHeadSize + MainDataChannelSize * j, MainDataChannelSize), OsnData,
            int(j), locale);
}
