#pragma once

#include "history/main_data_record.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One channel's exposure on one day of the analyser's clock, recomputed from the measurement
// archive: the 8-hour time-weighted average and the highest 15-minute average, each against the
// limit of the main data in force that day. The method is ExposureMethodText.
struct ExposureDay {
    QDate day;
    int channel = 0; // from 1
    QString gas;     // the measurement table's texts
    QString unit;
    std::optional<double> twa;      // none when no reading covers the day
    std::optional<double> stel;     // none when no reading covers the day
    std::optional<double> twaLimit; // none: the main data sets no limit or is unknown
    std::optional<double> stelLimit;
    int minutesCovered = 0;  // by valid readings
    int failedReadings = 0;  // "Отказ", left out
    int missingReadings = 0; // no value ("-"), left out
    bool twaExceeded() const { return twa && twaLimit && *twa > *twaLimit; }
    bool stelExceeded() const { return stel && stelLimit && *stel > *stelLimit; }
};

// The method, stated in every exposure report.
extern const QString ExposureMethodText;

// Collects an analyser's measurement records in its order and works out the exposures.
class ExposureCalculator {
public:
    // The analyser's main data history, oldest first, for the limits in force.
    explicit ExposureCalculator(QList<MainDataRecord> mainDataHistory);
    ~ExposureCalculator();
    // Bytes that are not a dated measurement record are counted in undatedRecords and left out.
    void addRecord(QByteArrayView measurementRecord);
    // By day, then channel.
    QList<ExposureDay> days() const;
    int undatedRecords() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
