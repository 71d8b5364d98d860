#pragma once

#include "decode/analyser_protocol.h"
#include "history/download.h"

#include <QDateTime>

// Downloads of made-up analysers for the history's tests and benchmark. A record is given by
// its serial: the count of records the analyser ever wrote before it, so that the record
// number (serial mod 65536) wraps like the analyser's while the bytes stay distinct (the date
// and time follow the serial).

namespace history_samples {

inline char bcd(int value) {
    return char((value / 10) << 4 | (value % 10));
}

// The date and time bytes of a record at this moment of the analyser's clock.
inline void appendClock(QByteArray &record, const QDateTime &at) {
    record += bcd(at.date().day());
    record += bcd(at.date().month());
    record += bcd(at.date().year() % 100);
    record += bcd(at.time().hour());
    record += bcd(at.time().minute());
    record += bcd(at.time().second());
}

inline void appendDateTime(QByteArray &record, qint64 serial) {
    appendClock(record,
                QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(serial * 7 * 60));
}

inline QByteArray eventRecord(qint64 serial) {
    QByteArray record;
    record += char((serial >> 8) & 0xFF);
    record += char(serial & 0xFF);
    record += char(1 + serial % 12); // event code
    record += char(1 + serial % 26); // gas code
    appendDateTime(record, serial);
    return record;
}

inline QByteArray measurementRecord(qint64 serial, int channels = 5) {
    QByteArray record;
    record += char((serial >> 8) & 0xFF);
    record += char(serial & 0xFF);
    record += char(channels);
    for (int j = 0; j < channels; ++j) {
        record += char(1 + j); // gas
        record += char(1);     // unit
        record += char(1);     // resolution
        const int value = int((serial * 31 + j * 7) % 1000);
        record += char(value >> 8);
        record += char(value & 0xFF);
    }
    appendDateTime(record, serial);
    return record;
}

// The main-data answer of an analyser with this identifier (four bytes, high first).
inline QByteArray mainDataAnswer(quint32 identifier, int channels = 2) {
    QByteArray answer(MainDataHeadSize, '\0');
    answer[AnswerLetterAt] = 'J';
    for (int i = 0; i < IdentifierSize; ++i)
        answer[MainDataDeviceIdAt + i] = char(identifier >> (8 * (3 - i)));
    answer[MainDataDeviceTypeAt] = 2;
    answer[MainDataSensorCountAt] = char(channels);
    for (int j = 0; j < channels; ++j) {
        QByteArray block(MainDataChannelSize, '\0');
        block[ChannelGasAt] = char(19 + j);
        block[ChannelRangeAt + 1] = char(200);
        block[ChannelResolutionAt] = 1;
        block[ChannelUnitAt] = 1;
        block[ChannelLowerThresholdAt + 1] = 20;
        block[ChannelUpperThresholdAt + 1] = 60;
        block[ChannelStelAt] = char(0xFF);
        block[ChannelStelAt + 1] = char(0xFF);
        block[ChannelTwaAt + 1] = 10;
        block[ChannelDaysToCalibrationAt + 1] = 90;
        block[ChannelSensorIdAt + 3] = char(j + 1);
        answer += block;
    }
    writeFrameHead(answer);
    return answer;
}

// An answer cut into 20-byte notifications, as it arrives over the link.
inline Download::Answer answerOf(AnalyserCommand command, const QByteArray &bytes) {
    Download::Answer answer{command, {}};
    for (qsizetype at = 0; at < bytes.size(); at += 20)
        answer.notifications.append({bytes.mid(at, 20), 0});
    return answer;
}

// The archive's answers: blocks of perBlock records, the last one shorter.
inline void appendArchiveAnswers(Download &download, AnalyserCommand command, char letter,
                                 const QList<QByteArray> &records, int perBlock) {
    for (qsizetype at = 0, block = 0; at <= records.size(); at += perBlock, ++block) {
        const qsizetype count = std::min<qsizetype>(perBlock, records.size() - at);
        QByteArray answer(ArchiveFirstRecordAt, '\0');
        answer[AnswerLetterAt] = letter;
        answer[ArchiveRecordCountAt] = char(count);
        answer[ArchiveBlockNumberAt] = char(block >> 8);
        answer[ArchiveBlockNumberAt + 1] = char(block & 0xFF);
        for (qsizetype i = 0; i < count; ++i)
            answer += records[at + i];
        writeFrameHead(answer);
        download.answers.append(answerOf(command, answer));
        if (count < perBlock)
            break;
    }
}

// A read-all download of the analyser: events and measurements of the given serials
// (first..last inclusive; none when last < first), with its raw answers.
inline Download download(quint32 identifier, qint64 firstEvent, qint64 lastEvent,
                         qint64 firstMeasurement = 0, qint64 lastMeasurement = -1,
                         const QDateTime &hostTime = QDateTime(QDate(2025, 3, 1), QTime(9, 0),
                                                               Qt::UTC)) {
    Download d;
    d.mainDataAnswer = mainDataAnswer(identifier);
    d.bluetoothName = QStringLiteral("ZUV-%1").arg(identifier);
    d.bluetoothAddress = QStringLiteral("00:11:22:33:%1:%2")
                             .arg((identifier >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                             .arg(identifier & 0xFF, 2, 16, QLatin1Char('0'))
                             .toUpper();
    d.hostTimeUtc = hostTime;
    d.utcOffsetSeconds = 3 * 3600;
    d.programVersion = QStringLiteral("1.0.0");
    for (qint64 s = firstEvent; s <= lastEvent; ++s)
        d.events.append(eventRecord(s));
    for (qint64 s = firstMeasurement; s <= lastMeasurement; ++s)
        d.measurements.append(measurementRecord(s));
    d.answers.append(answerOf(AnalyserCommand::MainData, d.mainDataAnswer));
    appendArchiveAnswers(d, AnalyserCommand::EventArchive, 'K', d.events, EventsPerBlock);
    appendArchiveAnswers(d, AnalyserCommand::MeasurementArchive, 'M', d.measurements,
                         MeasurementsPerBlock);
    return d;
}

} // namespace history_samples
