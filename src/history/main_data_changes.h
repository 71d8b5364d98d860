#pragma once

#include "history/main_data_facts.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

// One difference between an analyser's main data at one download and at the next.
struct MainDataChange {
    enum class Kind {
        Thresholds,     // a threshold, the STEL or the TWA limit changed
        SensorReplaced, // the sensor's identifier changed
        ChannelSetUp,   // gas, range, resolution or unit changed
        ChannelAdded,
        ChannelRemoved,
        State, // switched on or off
        // Due later than before, as after a calibration: more days than before, or a new
        // sensor's due date later than the old one's
        CalibrationExtended,
    };
    Kind kind;
    int channel = 0; // from 1
    // The channel table's rows (1 to 11, as in OsnData) whose texts show the change.
    QList<int> tableRows;
    QString text; // for the operator, e.g. "Канал 2: заменён датчик 00123456 на 00123999"
};

// The differences, by channel, with values as the channel table shows them in this locale; days
// to calibration counting down is not a change. beforeRead and afterRead are the dates of the
// two downloads on this computer's clock: with the counts they give the due dates, as in
// "Канал 1: калибровка продлена: срок 15.09.2026 → 20.03.2027".
QList<MainDataChange> mainDataChanges(const AnalyserFacts &before, const QDate &beforeRead,
                                      const AnalyserFacts &after, const QDate &afterRead,
                                      const QLocale &locale = QLocale::system());
