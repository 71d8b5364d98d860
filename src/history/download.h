#pragma once

#include "decode/analyser_protocol.h"
#include "link/replay_script.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One download as it was read over one connection: what the history keeps of it. Filled from
// the session's reports while its command runs (or from a recording being imported); the store
// decodes nothing it does not need and never trusts these bytes.
struct Download {
    // The command that made the download.
    enum class Command { MainData, EventArchive, MeasurementArchive, ReadAll };
    // How the command ended.
    enum class Outcome { Complete, Stopped, LinkLost, AnalyserSilent, Failed };

    // One answer exactly as it arrived: the request it answers and its notifications in order
    // (error-status ones included); no notifications for a request that got no answer.
    struct Answer {
        AnalyserCommand command;
        ReplayScript::Answer notifications;
    };

    // The analyser: the bytes of the main-data answer read over the same connection (as handed
    // to the main-data decoder), empty when it did not come. Identifier and type are decoded
    // from it by the store.
    QByteArray mainDataAnswer;
    // How it was reached; empty for a replay or an import without them.
    QString bluetoothName;
    QString bluetoothAddress;

    QDateTime hostTimeUtc;    // when the command started, UTC
    int utcOffsetSeconds = 0; // the host's offset from UTC at that moment
    QString programVersion;
    Command command = Command::ReadAll;
    Outcome outcome = Outcome::Complete;

    // Every archive record decoded into the tables, oldest first as read: an event's 10 bytes,
    // a measurement record's whole 5n + 9 bytes.
    QList<QByteArray> events;
    QList<QByteArray> measurements;

    // Every answer of the connection's exchanges for this command, in order.
    QList<Answer> answers;
};
