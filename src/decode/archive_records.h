#pragma once

#include "decode/archive_kind.h"

#include <QByteArrayView>
#include <QList>

// One archive block answer cut into its records, exactly as the analyser sent them.
struct ArchiveRecords {
    // The record count the block announced (byte 5); 0 for an answer too short to hold it.
    int announced = 0;
    // The whole records that arrived, in order, at most `announced`: an event's 10 bytes, a
    // measurement record's 5n + 9 bytes walked by its own sensor count n. Views into the answer.
    QList<QByteArrayView> records;
    // Fewer whole records arrived than announced, or the answer was too short to hold its count.
    bool truncated = false;
};

// The records of one block of the event or measurement archive (layouts in
// analyser_protocol.h). An empty answer holds nothing and is not truncated. A measurement
// record whose bytes run past the answer's end ends the block.
ArchiveRecords splitArchiveBlock(ArchiveKind kind, QByteArrayView answer);
