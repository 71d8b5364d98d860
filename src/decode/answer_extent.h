#pragma once

#include "decode/analyser_protocol.h"

#include <QByteArrayView>

// How far an answer has come, judged only by what its own bytes announce: the record count of
// an archive block (and, for measurements, the sensor count of each record), the sensor count
// of the main data. The first five bytes, which no decoder reads, are not judged.
struct AnswerExtent {
    enum class Status {
        // Fewer bytes than announced, or not yet enough to know how many are announced.
        Incomplete,
        // Exactly the announced bytes.
        Complete,
        // More bytes than announced.
        Overrun,
        // The count announces more than an answer holds: more records than a full block, more
        // sensors than an analyser carries.
        CountTooLarge,
        // A measurement record's own sensor count makes it run past the longest block an
        // analyser sends (ten records of five channel groups).
        RecordPastBlock,
    };
    Status status;
    // The announced length in bytes, once it is known (Complete, Overrun, and Incomplete once
    // every count has arrived); 0 otherwise.
    qsizetype expectedSize = 0;

    friend bool operator==(const AnswerExtent &, const AnswerExtent &) = default;
};

// The longest answers of each kind: main data of five channels, a full event block, a full
// measurement block of five-channel records.
constexpr qsizetype LongestMainDataAnswer = MainDataHeadSize + MainDataChannelSize * MaxChannels;
constexpr qsizetype LongestEventBlock = ArchiveFirstRecordAt + EventRecordSize * EventsPerBlock;
constexpr qsizetype LongestMeasurementBlock =
    ArchiveFirstRecordAt + MeasurementsPerBlock * measurementRecordSize(MaxChannels);

// The extent of the answer to this command whose first bytes are `received`.
AnswerExtent answerExtent(AnalyserCommand command, QByteArrayView received);
