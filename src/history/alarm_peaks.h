#pragma once

#include "history/alarm_summary.h"
#include "history/main_data_record.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One alarm event with the readings of its channel around it, from the measurement archive.
struct AlarmPeak {
    QString device;
    std::optional<QDateTime> at; // the analyser's clock, held as UTC (recordClock)
    AlarmKind kind = AlarmKind::Threshold1;
    QString eventText; // the event table's text
    QString gas;       // of the channel the event names, "-" for none
    enum class Readings {
        NotApplicable, // SOS, immobility: no channel's reading
        NotCovered,    // no reading of the channel near the moment: «нет измерений»
        Covered,
    };
    Readings readings = Readings::NotApplicable;
    QString unit; // of the readings
    // In thousandths of the unit. The threshold of the alarm's kind from the main data in force
    // at the moment (Порог 1, Порог 2, STEL, TWA, the measuring range); none when it is not set.
    std::optional<qint64> threshold;
    // The highest reading of the stretch at or above the threshold; when there is none, the
    // highest reading near the moment.
    std::optional<qint64> peak;
    // How long the readings stayed at or above the threshold; none when they never reached it
    // near the moment (or no threshold is set).
    std::optional<qint64> secondsAbove;
    // The stretch ran into the end of the readings (the end of the archive or a gap, a failed
    // reading or one without a value): it lasted at least secondsAbove.
    bool atLeast = false;
};

// How the peaks and durations are worked out, stated with the alarm report.
extern const QString AlarmPeakMethodText;

// Collects one analyser's alarm events and the measurement records around them, and works out
// each alarm's peak and time at or above its threshold. Readings stand as the exposure has them:
// two readings of a channel more than two typical intervals apart (the median interval between
// records) have a gap between them.
class AlarmPeakFinder {
public:
    // history: the analyser's main data, oldest first, for the thresholds; device: its label.
    AlarmPeakFinder(const QString &device, QList<MainDataRecord> history);
    ~AlarmPeakFinder();

    // Alarm events are kept, any other bytes passed over.
    void addEvent(QByteArrayView eventRecord);
    // The dates whose measurements are wanted: those of the dated gas alarms and the day on
    // either side, ascending without repeats.
    QList<QDate> measurementDates() const;
    // Bytes that are not a dated measurement record are passed over.
    void addMeasurement(QByteArrayView measurementRecord);
    // In the order the alarms were added.
    QList<AlarmPeak> peaks() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
