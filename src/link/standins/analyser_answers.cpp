#include "link/standins/analyser_answers.h"

namespace {

std::uint8_t bcd(int value) {
    return std::uint8_t((value / 10 % 10) << 4 | value % 10);
}

void appendWord(QByteArray &bytes, std::uint16_t word) {
    bytes.append(char(word >> 8)).append(char(word & 0xFF));
}

void appendBytes(QByteArray &bytes, std::span<const std::uint8_t> values) {
    for (std::uint8_t value : values)
        bytes.append(char(value));
}

// The answer header 03 00 N 1F <first letter of the command word>; N is filled in by
// finishAnswer once the length is known.
QByteArray startAnswer(AnalyserCommand command, qsizetype expectedSize) {
    QByteArray bytes;
    bytes.reserve(expectedSize);
    bytes.append('\x03').append('\x00').append('\x00').append('\x1F');
    bytes.append(commandWord(command).front());
    return bytes;
}

QByteArray finishAnswer(QByteArray bytes) {
    bytes[2] = char((bytes.size() - 3) & 0xFF);
    return bytes;
}

} // namespace

Bcd3 bcdDate(const QDate &date) {
    return {bcd(date.day()), bcd(date.month()), bcd(date.year() % 100)};
}

Bcd3 bcdTime(const QTime &time) {
    return {bcd(time.hour()), bcd(time.minute()), bcd(time.second())};
}

QByteArray mainDataAnswer(const MainDataRecord &record) {
    QByteArray bytes = startAnswer(AnalyserCommand::MainData, 12 + 20 * record.channels.size());
    bytes.append('\x00');
    appendBytes(bytes, record.deviceId);
    bytes.append(char(record.deviceType));
    bytes.append(char(record.channels.size()));
    for (const MainDataChannel &channel : record.channels) {
        bytes.append(char(channel.gas));
        appendWord(bytes, channel.range);
        bytes.append(char(channel.decimalCode));
        bytes.append(char(channel.unit));
        appendWord(bytes, channel.lowThreshold);
        appendWord(bytes, channel.highThreshold);
        appendWord(bytes, channel.stel);
        appendWord(bytes, channel.twa);
        appendWord(bytes, channel.daysToCalibration);
        appendBytes(bytes, channel.sensorId);
        bytes.append(char(channel.state));
    }
    return finishAnswer(std::move(bytes));
}

QByteArray eventBlockAnswer(std::span<const EventRecord> records, std::uint16_t blockNumber) {
    QByteArray bytes = startAnswer(AnalyserCommand::EventArchive, 8 + 10 * records.size());
    bytes.append(char(records.size()));
    appendWord(bytes, blockNumber);
    for (const EventRecord &record : records) {
        appendWord(bytes, record.number);
        bytes.append(char(record.code));
        bytes.append(char(record.gas));
        appendBytes(bytes, record.date);
        appendBytes(bytes, record.time);
    }
    return finishAnswer(std::move(bytes));
}

QByteArray measurementBlockAnswer(std::span<const MeasurementRecord> records,
                                  std::uint16_t blockNumber) {
    QByteArray bytes = startAnswer(AnalyserCommand::MeasurementArchive, 8 + 34 * records.size());
    bytes.append(char(records.size()));
    appendWord(bytes, blockNumber);
    for (const MeasurementRecord &record : records) {
        appendWord(bytes, record.number);
        bytes.append(char(record.channels.size()));
        for (const MeasurementChannel &channel : record.channels) {
            bytes.append(char(channel.gas));
            bytes.append(char(channel.unit));
            bytes.append(char(channel.decimalCode));
            appendWord(bytes, channel.value);
        }
        appendBytes(bytes, record.date);
        appendBytes(bytes, record.time);
    }
    return finishAnswer(std::move(bytes));
}
