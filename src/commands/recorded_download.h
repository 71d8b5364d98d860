#pragma once

#include "history/download.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class ReplayScript;

// What the header of a recording says of the download it holds, so that "history import"
// stores the download as it was read rather than as the import's own: its host time with the
// host's offset, the command, how it ended, the Bluetooth name and address, the program's
// version. The records come from replaying the file's answers through the session, by the
// command the header names. What a header leaves out is what the replay gives.
//
//     #= time 2026-12-12T14:03:22.117+03:00
//     #= command events
//     #= outcome analyser-silent
//     #= name ZUV-0815
//     #= address 00:1A:7D:DA:71:13
//     #= version 1.4.0
//     #= main-data connection
struct RecordedDownload {
    // Where the file's main data stands.
    enum class MainData {
        // Its first main-data answer was read over the connection before the command (as the
        // desktop program reads it) and is none of the download's own answers.
        OfConnection,
        // It is among the download's answers (read-all, main data, or an archive read by
        // zuvgaz-cli with a history, which reads the main data first).
        InDownload,
        // The file has none: the download belongs to its Bluetooth address.
        Missing,
    };

    std::optional<QDateTime> hostTime; // with the host's offset from UTC
    std::optional<Download::Command> command;
    std::optional<Download::Outcome> outcome;
    std::optional<QString> programVersion;
    QString bluetoothName;
    QString bluetoothAddress;
    MainData mainData = MainData::InDownload;

    // The header of a download being written to a file (its answers after the connection's
    // main data, when that is none of them).
    static RecordedDownload of(const Download &download);
    // The header of a script; nullopt when it has none, or, with *error naming the line, when
    // it is malformed: a key given twice, a value that is not one of the key's, a broken
    // escape. Lines of keys this program does not know are left alone (files of later
    // versions, comments that happen to start with "#=").
    static std::optional<RecordedDownload> read(const ReplayScript &script, QString *error);

    QStringList headerLines() const;
    // The download as it was read: what the header says replaces what the replay gave.
    void restore(Download &download) const;
};
