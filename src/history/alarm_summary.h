#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// The gas alarms of the event archive that the alarm report counts.
enum class AlarmKind { Threshold1, Threshold2, Stel, Twa };
// nullopt for an event code that is not one of them.
std::optional<AlarmKind> alarmKind(int eventCode);

// Whether an event record is an alarm the history window's "alarms only" filter shows: the gas
// alarms above, a concentration out of the measuring range, an SOS and an immobility alarm.
// False for bytes that are not an event record.
bool isAlarmEvent(QByteArrayView eventRecord);

// One analyser's alarms of one gas over a range.
struct AlarmSummaryRow {
    QString device;
    QString gas; // the event table's gas text
    int threshold1 = 0;
    int threshold2 = 0;
    int stel = 0;
    int twa = 0;
    // The first and last of them by the analyser's clock (UTC-held, see recordClock); none
    // when none of them carried a valid date and time.
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    int total() const { return threshold1 + threshold2 + stel + twa; }
};

// Counts alarms record by record, across analysers.
class AlarmSummary {
public:
    // Any event record of the device's archive; those that are not gas alarms are passed over.
    void add(const QString &device, QByteArrayView eventRecord);
    // By analyser, then gas text.
    QList<AlarmSummaryRow> rows() const;

private:
    QMap<std::pair<QString, QString>, AlarmSummaryRow> m_rows;
};
