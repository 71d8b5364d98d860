/*
 * Judges how much of an answer has arrived and how long it should be, from the counts in its own
 * bytes. Each command has its own rule, and each ends in against, which compares the announced
 * length with what was received.
 */
#include "decode/answer_extent.h"

namespace {

using Status = AnswerExtent::Status;

// The extent of an answer whose announced length is known.
AnswerExtent against(qsizetype expected, qsizetype received) {
    const Status status = received < expected    ? Status::Incomplete
                          : received == expected ? Status::Complete
                                                 : Status::Overrun;
    return {status, expected};
}

quint8 byteAt(QByteArrayView bytes, qsizetype at) {
    return quint8(bytes[at]);
}

AnswerExtent mainDataExtent(QByteArrayView received) {
    // The sensor count sits at byte 11, so 11 bytes or fewer cannot yet tell the length; three
    // sensors announce 12 + 3 * 20 = 72 bytes.
    if (received.size() <= MainDataSensorCountAt)
        return {Status::Incomplete};
    const int sensors = byteAt(received, MainDataSensorCountAt);
    if (sensors > MaxChannels)
        return {Status::CountTooLarge};
    return against(MainDataHeadSize + MainDataChannelSize * qsizetype(sensors), received.size());
}

AnswerExtent eventExtent(QByteArrayView received) {
    if (received.size() <= ArchiveRecordCountAt)
        return {Status::Incomplete};
    const int records = byteAt(received, ArchiveRecordCountAt);
    if (records > EventsPerBlock)
        return {Status::CountTooLarge};
    // Four records announce 8 + 4 * 10 = 48 bytes.
    return against(ArchiveFirstRecordAt + EventRecordSize * qsizetype(records), received.size());
}

// Walks the records by their own sensor counts as far as the bytes received tell them.
AnswerExtent measurementExtent(QByteArrayView received) {
    if (received.size() <= ArchiveRecordCountAt)
        return {Status::Incomplete};
    const int records = byteAt(received, ArchiveRecordCountAt);
    if (records > MeasurementsPerBlock)
        return {Status::CountTooLarge};
    qsizetype at = ArchiveFirstRecordAt;
    for (int k = 0; k < records; ++k) {
        // Stops as soon as a record's sensor count has not arrived; expectedSize stays 0 because
        // the total is not yet known.
        if (received.size() <= at + MeasurementSensorCountAt)
            return {Status::Incomplete};
        at += measurementRecordSize(byteAt(received, at + MeasurementSensorCountAt));
        // Checked after each record, so a count of 255 (a 1284-byte record) is refused at once
        // instead of being waited for; the limit is 8 + 10 * 34 = 348.
        if (at > LongestMeasurementBlock)
            return {Status::RecordPastBlock};
    }
    return against(at, received.size());
}

} // namespace

AnswerExtent answerExtent(AnalyserCommand command, QByteArrayView received) {
    switch (command) {
    case AnalyserCommand::MainData:
        return mainDataExtent(received);
    case AnalyserCommand::EventArchive:
        return eventExtent(received);
    case AnalyserCommand::MeasurementArchive:
        return measurementExtent(received);
    }
    return {Status::Incomplete};
}
