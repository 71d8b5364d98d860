#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// The alarms of the event archive, in the alarm report's order: those of the gas limits
// (thresholds 1 and 2, STEL, TWA), then a concentration out of the measuring range, an SOS and
// an immobility alarm.
enum class AlarmKind { Threshold1, Threshold2, Stel, Twa, OutOfRange, Sos, Immobility };
constexpr std::size_t AlarmKindCount = std::size_t(AlarmKind::Immobility) + 1;
// nullopt for an event code that is not one of them.
std::optional<AlarmKind> alarmKind(int eventCode);
// The event codes of the alarms, in AlarmKind's order.
QList<int> alarmEventCodes();
// Whether the alarm concerns the gas of a channel (the limits and the measuring range), not the
// wearer (SOS, immobility).
bool isGasAlarm(AlarmKind kind);

// Whether an event record is an alarm (one of the kinds above): what the history window's
// "alarms only" filter shows. False for bytes that are not an event record.
bool isAlarmEvent(QByteArrayView eventRecord);

// One analyser's alarms of one gas over a range: the gas of the channel the event names, or for
// an event that names none, "-", as the event table shows it.
struct AlarmSummaryRow {
    QString device;
    QString gas;                              // the event table's gas text
    std::array<int, AlarmKindCount> counts{}; // by AlarmKind
    // The first and last of them by the analyser's clock (UTC-held, see recordClock); none
    // when none of them carried a valid date and time.
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    int count(AlarmKind kind) const { return counts[std::size_t(kind)]; }
    int total() const;
};

// Counts alarms record by record, across analysers.
class AlarmSummary {
public:
    // Any event record of the device's archive; those that are not alarms are passed over.
    void add(const QString &device, QByteArrayView eventRecord);
    // By analyser, then gas text.
    QList<AlarmSummaryRow> rows() const;

private:
    QMap<std::pair<QString, QString>, AlarmSummaryRow> m_rows;
};
