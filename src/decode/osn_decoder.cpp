#include "decode/osn_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"

#include <algorithm>
#include <array>

namespace {

// Device type codes 1 to 4; the double space in codes 2 and 4 is the analyser's own text.
constexpr std::array<const char16_t *, 4> kDeviceTypes = {
    u"стацинарный, диффузионный забор", u"переносной,  диффузионный забор",
    u"стационарный, принудительный забор", u"переносной,  принудительный забор"};
static_assert(kDeviceTypes.size() == 4, "device type codes run from 1 to 4");

quint8 byteAt(QByteArrayView bytes, qsizetype at) {
    return quint8(bytes[at]);
}

QString identifierText(QByteArrayView bytes, qsizetype at) {
    QString text;
    for (qsizetype i = 0; i < IdentifierSize; ++i)
        text += IntaToStra(byteAt(bytes, at + i));
    return text;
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
    OsnData.setCell(channelCell(j, State), byteAt(block, ChannelStateAt) == 0
                                               ? QStringLiteral("подключен")
                                               : QStringLiteral("отключен"));
}

} // namespace

void RazborOsnData(QByteArrayView answer, StringGrid &OsnPribor, StringGrid &OsnData,
                   const QLocale &locale) {
    if (answer.size() < MainDataHeadSize)
        return;

    OsnPribor.setCell(deviceCell(DeviceRow::Identifier),
                      identifierText(answer, MainDataDeviceIdAt));
    const int deviceType = byteAt(answer, MainDataDeviceTypeAt);
    if (deviceType >= 1 && deviceType <= int(kDeviceTypes.size()))
        OsnPribor.setCell(deviceCell(DeviceRow::Type),
                          QString::fromUtf16(kDeviceTypes[std::size_t(deviceType - 1)]));
    const qsizetype sensorCount = byteAt(answer, MainDataSensorCountAt);
    OsnPribor.setCell(deviceCell(DeviceRow::SensorCount), QString::number(sensorCount));
    // The answer carries no firmware version; the cell always shows this text.
    OsnPribor.setCell(deviceCell(DeviceRow::SoftwareVersion), QStringLiteral("V 2.89"));

    const qsizetype received = (answer.size() - MainDataHeadSize) / MainDataChannelSize;
    const qsizetype channels = std::min<qsizetype>({sensorCount, received, MaxChannels});
    for (qsizetype j = 0; j < channels; ++j)
        decodeChannel(
            answer.sliced(MainDataHeadSize + MainDataChannelSize * j, MainDataChannelSize), OsnData,
            int(j), locale);
}
