#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// What the history keeps of a main-data answer, in the analyser's own codes and words.
struct ChannelFacts {
    int gasCode = 0;
    int rangeWord = 0;
    int resolutionCode = 0;
    int unitCode = 0;
    // nullopt: the limit is not set
    std::optional<int> lowerThreshold;
    std::optional<int> upperThreshold;
    std::optional<int> stel;
    std::optional<int> twa;
    int daysToCalibration = 0;
    QString sensorIdentifier;
    int state = 0;
};

struct AnalyserFacts {
    QString identifier; // the device table's "Идентификатор" text
    // The identifier's bytes as sent: its text runs their decimal numbers together, so that
    // different bytes may read alike (64 0B 0B 0B and 0A 01 6F 0B both read "100111111").
    QByteArray identifierBytes;
    int typeCode = 0;
    QString typeText; // empty for an unknown type code
    QList<ChannelFacts> channels;
};

// nullopt when the answer's head did not arrive whole (the decoder then shows nothing either).
std::optional<AnalyserFacts> analyserFacts(QByteArrayView mainDataAnswer);
