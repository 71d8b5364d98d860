/*
 * Cuts an archive answer into record views, walking from byte 8 by the fixed event size or each
 * measurement record's own size, and stops at the first record that has not fully arrived.
 */
#include "decode/archive_records.h"

#include "decode/analyser_protocol.h"

ArchiveRecords splitArchiveBlock(ArchiveKind kind, QByteArrayView answer) {
    ArchiveRecords block;
    if (answer.isEmpty())
        return block;
    if (answer.size() <= ArchiveRecordCountAt) {
        block.truncated = true;
        return block;
    }
    block.announced = quint8(answer[ArchiveRecordCountAt]);
    qsizetype at = ArchiveFirstRecordAt;
    for (int k = 0; k < block.announced; ++k) {
        qsizetype size = EventRecordSize;
        if (kind == ArchiveKind::Measurements) {
            // The record's size is known once its sensor count has arrived.
            if (answer.size() - at < MeasurementGroupsAt)
                break;
            size = measurementRecordSize(quint8(answer[at + MeasurementSensorCountAt]));
        }
        if (answer.size() - at < size)
            break;
        block.records.append(answer.sliced(at, size));
        at += size;
    }
    block.truncated = block.records.size() < block.announced;
    return block;
}
