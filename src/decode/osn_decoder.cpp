#include "decode/osn_decoder.h"

#include "decode/analyser_protocol.h"
#include "decode/field_codecs.h"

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

void decodeChannel(QByteArrayView block, StringGrid &OsnData, int column, const QLocale &locale) {
    OsnData.setCell(column, Gas, ShkalaToString(byteAt(block, ChannelGasAt)));

    // The channel's own resolution scales its range and all four limits.
    const int resolution = byteAt(block, ChannelResolutionAt);
    const double factor = TochnostToFactor(resolution);
    const QString resolutionText = TochnostToText(resolution);
    if (!resolutionText.isEmpty())
        OsnData.setCell(column, Resolution, resolutionText);

    // The range is always a number: 0xFF bytes are part of it.
    OsnData.setCell(column, Range, scaledValueText(wordAt(block, ChannelRangeAt), factor, locale));
    OsnData.setCell(column, Unit, EdIzmToString(byteAt(block, ChannelUnitAt)));
    OsnData.setCell(column, LowerThreshold,
                    limitText(block, ChannelLowerThresholdAt, factor, locale));
    OsnData.setCell(column, UpperThreshold,
                    limitText(block, ChannelUpperThresholdAt, factor, locale));
    OsnData.setCell(column, Stel, limitText(block, ChannelStelAt, factor, locale));
    OsnData.setCell(column, Twa, limitText(block, ChannelTwaAt, factor, locale));
    OsnData.setCell(column, DaysToCalibration,
                    QString::number(wordAt(block, ChannelDaysToCalibrationAt)));
    OsnData.setCell(column, SensorId, identifierText(block, ChannelSensorIdAt));
    OsnData.setCell(column, State,
                    byteAt(block, ChannelStateAt) == 0 ? QStringLiteral("подключен")
                                                       : QStringLiteral("отключен"));
}

} // namespace

void RazborOsnData(QByteArrayView answer, StringGrid &OsnPribor, StringGrid &OsnData,
                   const QLocale &locale) {
    if (answer.size() < MainDataHeadSize)
        return;

    OsnPribor.setCell(1, DeviceIdentifier, identifierText(answer, MainDataDeviceIdAt));
    const int deviceType = byteAt(answer, MainDataDeviceTypeAt);
    if (deviceType >= 1 && deviceType <= int(kDeviceTypes.size()))
        OsnPribor.setCell(1, DeviceType,
                          QString::fromUtf16(kDeviceTypes[std::size_t(deviceType - 1)]));
    const qsizetype sensorCount = byteAt(answer, MainDataSensorCountAt);
    OsnPribor.setCell(1, DeviceSensorCount, QString::number(sensorCount));
    // The answer carries no firmware version; the cell always shows this text.
    OsnPribor.setCell(1, DeviceSoftwareVersion, QStringLiteral("V 2.89"));

    const qsizetype received = (answer.size() - MainDataHeadSize) / MainDataChannelSize;
    const qsizetype channels = std::min<qsizetype>({sensorCount, received, MaxChannels});
    for (qsizetype i = 0; i < channels; ++i)
        decodeChannel(
            answer.sliced(MainDataHeadSize + MainDataChannelSize * i, MainDataChannelSize), OsnData,
            int(i) + 1, locale);
}
