/*
 * Builds the byte answers a simulated analyser sends: main data, one block of the event archive
 * and one block of the measurement archive. Every answer starts as a zero-filled buffer of its
 * exact final size, with the frame head and the command's letter written in. Each field is then
 * stored at its layout offset, 16-bit words high byte first and byte arrays as they are. Archive
 * answers also carry a record count and a block number, and lay their records back to back from
 * ArchiveFirstRecordAt.
 */
#include "link/standins/analyser_answers.h"

namespace {

// Packs the tens digit into the high nibble and the units into the low one: 47 gives 0x47. A
// hundreds digit is dropped, so 2024 gives 0x24.
std::uint8_t bcd(int value) {
    return std::uint8_t((value / 10 % 10) << 4 | value % 10);
}

// Stores the word big-endian, so 0x1234 becomes 0x12 then 0x34. Callers size the buffer first so
// that at and at + 1 lie inside it.
void putWord(QByteArray &bytes, qsizetype at, std::uint16_t word) {
    bytes[at] = char(word >> 8);
    bytes[at + 1] = char(word & 0xFF);
}

void putBytes(QByteArray &bytes, qsizetype at, std::span<const std::uint8_t> values) {
    for (std::uint8_t value : values)
        bytes[at++] = char(value);
}

// An answer of this many bytes to this command: the header written, every other byte zero.
QByteArray newAnswer(AnalyserCommand command, qsizetype size) {
    // The buffer is zero-filled, so fields left at their defaults and bytes the layout doesn't use
    // read as 0.
    QByteArray bytes(size, '\0');
    writeFrameHead(bytes);
    bytes[AnswerLetterAt] = commandWord(command).front();
    return bytes;
}

// An archive answer of this size announcing `records` records, written up to its first record.
QByteArray newArchiveAnswer(AnalyserCommand command, qsizetype size, std::size_t records,
                            std::uint16_t blockNumber) {
    QByteArray bytes = newAnswer(command, size);
    // The count is stored in one byte, and char() keeps only its low 8 bits.
    bytes[ArchiveRecordCountAt] = char(records);
    putWord(bytes, ArchiveBlockNumberAt, blockNumber);
    return bytes;
}

} // namespace

Bcd3 bcdDate(const QDate &date) {
    return {bcd(date.day()), bcd(date.month()), bcd(date.year() % 100)};
}

Bcd3 bcdTime(const QTime &time) {
    return {bcd(time.hour()), bcd(time.minute()), bcd(time.second())};
}

QByteArray mainDataAnswer(const SimulatedMainData &record) {
    const auto channels = qsizetype(record.channels.size());
    QByteArray bytes =
        newAnswer(AnalyserCommand::MainData, MainDataHeadSize + MainDataChannelSize * channels);
    putBytes(bytes, MainDataDeviceIdAt, record.deviceId);
    bytes[MainDataDeviceTypeAt] = char(record.deviceType);
    bytes[MainDataSensorCountAt] = char(channels);
    // Channel blocks follow the head back to back: channel i starts at MainDataHeadSize + i *
    // MainDataChannelSize, which matches the size allocated above.
    qsizetype at = MainDataHeadSize;
    for (const MainDataChannel &channel : record.channels) {
        bytes[at + ChannelGasAt] = char(channel.gas);
        putWord(bytes, at + ChannelRangeAt, channel.range);
        bytes[at + ChannelResolutionAt] = char(channel.decimalCode);
        bytes[at + ChannelUnitAt] = char(channel.unit);
        putWord(bytes, at + ChannelLowerThresholdAt, channel.lowThreshold);
        putWord(bytes, at + ChannelUpperThresholdAt, channel.highThreshold);
        putWord(bytes, at + ChannelStelAt, channel.stel);
        putWord(bytes, at + ChannelTwaAt, channel.twa);
        putWord(bytes, at + ChannelDaysToCalibrationAt, channel.daysToCalibration);
        putBytes(bytes, at + ChannelSensorIdAt, channel.sensorId);
        bytes[at + ChannelStateAt] = char(channel.state);
        at += MainDataChannelSize;
    }
    return bytes;
}

QByteArray eventBlockAnswer(std::span<const EventRecord> records, std::uint16_t blockNumber) {
    QByteArray bytes =
        newArchiveAnswer(AnalyserCommand::EventArchive,
                         ArchiveFirstRecordAt + EventRecordSize * qsizetype(records.size()),
                         records.size(), blockNumber);
    qsizetype at = ArchiveFirstRecordAt;
    for (const EventRecord &record : records) {
        putWord(bytes, at + EventNumberAt, record.number);
        bytes[at + EventCodeAt] = char(record.code);
        bytes[at + EventGasAt] = char(record.gas);
        putBytes(bytes, at + EventDateAt, record.date);
        putBytes(bytes, at + EventTimeAt, record.time);
        at += EventRecordSize;
    }
    return bytes;
}

QByteArray measurementBlockAnswer(std::span<const MeasurementRecord> records,
                                  std::uint16_t blockNumber) {
    // Measurement records differ in size with their channel count, so the total is summed before
    // the buffer is made. An empty span leaves only the head, with a count of 0.
    qsizetype size = ArchiveFirstRecordAt;
    for (const MeasurementRecord &record : records)
        size += measurementRecordSize(qsizetype(record.channels.size()));
    QByteArray bytes =
        newArchiveAnswer(AnalyserCommand::MeasurementArchive, size, records.size(), blockNumber);
    qsizetype at = ArchiveFirstRecordAt;
    for (const MeasurementRecord &record : records) {
        const auto groups = qsizetype(record.channels.size());
        putWord(bytes, at + MeasurementNumberAt, record.number);
        bytes[at + MeasurementSensorCountAt] = char(groups);
        for (qsizetype j = 0; j < groups; ++j) {
            const MeasurementChannel &channel = record.channels[std::size_t(j)];
            const qsizetype group = at + measurementGroupAt(j);
            bytes[group + GroupGasAt] = char(channel.gas);
            bytes[group + GroupUnitAt] = char(channel.unit);
            bytes[group + GroupResolutionAt] = char(channel.decimalCode);
            putWord(bytes, group + GroupValueAt, channel.value);
        }
        // Date and time follow the channel groups, so their offsets depend on the group count.
        putBytes(bytes, at + measurementDateAt(groups), record.date);
        putBytes(bytes, at + measurementTimeAt(groups), record.time);
        at += measurementRecordSize(groups);
    }
    return bytes;
}
