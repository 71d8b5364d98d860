#pragma once

#include "history/main_data_record.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// An average of a channel's readings held exactly, in the analyser's whole numbers: the sum of
// "value × time it holds" in thousandths of the record's unit (every resolution the analyser
// has, 1 to 0.001, is a whole number of thousandths) × half-seconds (readings hold whole or half
// seconds), over the window it is averaged on, in half-seconds.
struct ExposureAverage {
    qint64 sum = 0;
    qint64 window = 1;
    double value() const { return double(sum) / (double(window) * 1000); }
    // Above a limit given in thousandths of the unit; an average equal to it is not.
    bool above(qint64 limitThousandths) const { return sum > limitThousandths * window; }
};

// A value word of a channel (a reading or a limit) in thousandths of its unit, by its
// resolution code.
qint64 valueThousandths(qint64 word, int resolutionCode);

// One channel's exposure over one shift of the analyser, recomputed from the measurement
// archive: the 8-hour time-weighted average of the shift and its highest 15-minute average, each
// against the limit of the main data in force at the shift's first reading. The method is
// ExposureMethodText.
struct ExposureShift {
    // The analyser's clock, held as UTC (see recordClock): from its switching on to its
    // switching off, or from the first reading to the end of the last one's stand.
    QDateTime start;
    QDateTime end;
    int channel = 0; // from 1
    QString gas;     // the measurement table's texts
    QString unit;
    std::optional<ExposureAverage> twa;  // none when no reading covers the shift
    std::optional<ExposureAverage> stel; // none when no reading covers the shift
    // In thousandths of the unit; none: the main data sets no limit or is unknown.
    std::optional<qint64> twaLimit;
    std::optional<qint64> stelLimit;
    int minutesCovered = 0;  // by valid readings
    int failedReadings = 0;  // "Отказ", left out
    int missingReadings = 0; // no value ("-") or no such channel in the record, left out
    bool twaExceeded() const { return twa && twaLimit && twa->above(*twaLimit); }
    bool stelExceeded() const { return stel && stelLimit && stel->above(*stelLimit); }
};

// The method, stated in every exposure report.
extern const QString ExposureMethodText;

// Collects an analyser's event and measurement records and works out the exposure of each of
// its shifts. The shifts come from the whole archive given; a report over a range picks the
// shifts that start in it, so that a shift's figures never depend on the range.
class ExposureCalculator {
public:
    // The analyser's main data history, oldest first, for the limits in force.
    explicit ExposureCalculator(QList<MainDataRecord> mainDataHistory);
    ~ExposureCalculator();
    // Only the moments of dated switching-on and switching-off events are kept; any other bytes
    // are passed over.
    void addEvent(QByteArrayView eventRecord);
    // Bytes that are not a dated measurement record are counted in undatedRecords and left out.
    void addMeasurement(QByteArrayView measurementRecord);
    // By shift start, then channel.
    QList<ExposureShift> shifts() const;
    int undatedRecords() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
