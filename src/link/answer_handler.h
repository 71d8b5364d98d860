#pragma once

#include <QByteArrayView>

// How an archive block ended for the engine: more blocks may follow (the block was full), the
// archive is complete, or the block could not be stored (a CSV line could not be written) and
// the read stops where it is, with the engine idle and no end flag set.
enum class ArchiveBlock { MoreFollow, Complete, Failed };

// How an archive read ended: the last block came (or none came), the operator stopped it at a
// block boundary, or a block could not be stored.
enum class ArchiveEnd { Complete, Aborted, Failed };

// The decoders as the exchange engine calls them once an answer is complete. The answer view
// covers exactly the received bytes (RxBuffer[0 .. RxCount)).
class AnswerHandler {
public:
    virtual ~AnswerHandler() = default;
    // State 30: RazborOsnData.
    virtual void mainDataAnswer(QByteArrayView answer) = 0;
    // State 31: RazborAlarmData; state 32: RazborArhivData.
    virtual ArchiveBlock archiveAnswer(int readState, QByteArrayView answer) = 0;
};
