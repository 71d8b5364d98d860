#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The main data of one stored download: what the analyser said about itself and its channels
// at the time of that download.
struct MainDataRecord {
    QString device; // the analyser's identifier as lists show it (DeviceSummary::label)
    QString type;   // the type text of this main data; empty for an unknown type code
    qint64 downloadId = 0;
    QDateTime hostTimeUtc;    // when the download started, UTC
    int utcOffsetSeconds = 0; // the computer's offset from UTC at that moment
    QByteArray answer;        // the main-data answer as stored (see analyserFacts, RazborOsnData)

    // The computer's clock at the download as the operator saw it, held as UTC like the
    // analyser's own clock readings (recordClock), so that the two compare.
    QDateTime hostClock() const { return hostTimeUtc.toUTC().addSecs(utcOffsetSeconds); }
};

// The main data in force at a moment of the analyser's clock (UTC-held, see recordClock): that
// of the newest download at or before it; for a moment before the first download, the first
// download's. history is oldest first; nullopt when it is empty.
inline std::optional<MainDataRecord> mainDataInForce(const QList<MainDataRecord> &history,
                                                     const QDateTime &analyserClock) {
    if (history.isEmpty())
        return std::nullopt;
    const MainDataRecord *inForce = &history.front();
    for (const MainDataRecord &record : history)
        if (record.hostClock() <= analyserClock)
            inForce = &record;
    return *inForce;
}
