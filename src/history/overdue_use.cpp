/*
 * Finds the days an analyser was used after a channel's calibration fell due. The constructor
 * decodes each download once and dates its channels by calibrationDates. addEvent keeps
 * calibrations and per-day alarm counts, and addDay keeps the record days; all of them should be
 * fed in before periods() is called. periods() sorts the days, picks the download in force at each
 * day's first record, judges every channel, and grows or starts a period. It leaves the state
 * unchanged, so it can be called again.
 */
#include "history/overdue_use.h"

#include "decode/analyser_protocol.h"
#include "decode/event_codes.h"
#include "history/alarm_summary.h"
#include "history/calibration_due.h"
#include "history/main_data_facts.h"
#include "history/record_identity.h"

#include <QMap>

#include <algorithm>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

// Shown with every report; it describes the rules applied in periods() and must be kept in step
// with them.
const QString OverdueUseMethodText = QStringLiteral(
    "Как определено. День считается использованием с просроченной калибровкой канала, если в "
    "этот день газоанализатор записал хотя бы одно событие или измерение и день позже срока "
    "калибровки канала. Срок берётся из основных данных, действовавших в момент первой записи "
    "дня (последняя загрузка не позже этого момента; до первой загрузки — первая), и "
    "вычисляется так же, как в списке сроков калибровки: 0 дней датируется прежними загрузками "
    "того же сенсора или «не позднее» первой загрузки, где их стало 0. Если после той загрузки "
    "и не позже первой записи дня в архиве событий записана «Калибровка датчика» по газу "
    "канала, действует срок следующей загрузки (после последней загрузки день не считается "
    "просроченным). Без такой записи дни до загрузки, показавшей новый срок или новый сенсор, "
    "считаются по прежнему сроку: когда его продлили, неизвестно. Канал, отключённый в этих "
    "основных данных, не считается используемым. Периоды — подряд идущие дни; тревоги — "
    "тревоги по газу канала в эти дни; время — по часам газоанализатора.");

namespace {

// A day's first moment on the analyser's clock, held as UTC (recordClock).
QDateTime firstMoment(const HistoryStore::RecordDay &day) {
    // A day without a valid first time counts from midnight, so it is judged by a download made no
    // later than that day's start.
    return QDateTime(day.date, day.first.value_or(QTime(0, 0)), Qt::UTC);
}

// The channels of one download as the due list dates them, with their gas and state.
struct DownloadChannels {
    QDateTime readAt; // the computer's clock (hostClock)
    // dates and facts are both indexed by channel position.
    QList<CalibrationDate> dates;
    QList<ChannelFacts> facts;
};

} // namespace

struct OverdueUseFinder::State {
    QString device;
    std::vector<DownloadChannels> downloads;             // oldest first
    std::vector<std::pair<QDateTime, int>> calibrations; // moment, gas code
    QMap<std::pair<QDate, int>, int> alarms;             // by date and gas code
    std::vector<HistoryStore::RecordDay> days;
};

OverdueUseFinder::OverdueUseFinder(const QString &device, QList<MainDataRecord> history)
    : m_state(std::make_unique<State>()) {
    m_state->device = device;
    // all.first(k + 1) gives each download's dates only that download and the earlier ones, as the
    // due list had them at the time.
    const std::span<const MainDataRecord> all(history.constData(), std::size_t(history.size()));
    for (std::size_t k = 0; k < all.size(); ++k) {
        const std::optional<AnalyserFacts> facts = analyserFacts(all[k].answer);
        if (!facts)
            continue; // a head cut short dates nothing
        m_state->downloads.push_back(
            {all[k].hostClock(), calibrationDates(all.first(k + 1)), facts->channels});
    }
}

OverdueUseFinder::~OverdueUseFinder() = default;

// Scans every channel of every kept download; nullopt when no download could be decoded.
std::optional<QDate> OverdueUseFinder::earliestDueDate() const {
    std::optional<QDate> earliest;
    for (const DownloadChannels &download : m_state->downloads)
        for (const CalibrationDate &date : download.dates)
            if (!earliest || date.dueDate < *earliest)
                earliest = date.dueDate;
    return earliest;
}

void OverdueUseFinder::addEvent(QByteArrayView eventRecord) {
    // A record of the wrong length is ignored.
    if (eventRecord.size() != EventRecordSize)
        return;
    const int code = quint8(eventRecord[EventCodeAt]);
    const int gas = quint8(eventRecord[EventGasAt]);
    const std::optional<QDateTime> at = recordClock(ArchiveKind::Events, eventRecord);
    // An event without a valid clock counts neither as a calibration nor as an alarm.
    if (!at)
        return;
    if (code == SensorCalibrationEventCode)
        m_state->calibrations.emplace_back(*at, gas);
    else if (alarmKind(code))
        ++m_state->alarms[{at->date(), gas}];
}

void OverdueUseFinder::addDay(const HistoryStore::RecordDay &day) {
    m_state->days.push_back(day);
}

QList<OverdueUsePeriod> OverdueUseFinder::periods() const {
    const State &s = *m_state;
    QList<OverdueUsePeriod> periods;
    if (s.downloads.empty())
        return periods;
    // A sorted copy keeps periods() const; days that share a date come in no set order.
    std::vector<HistoryStore::RecordDay> days = s.days;
    std::ranges::sort(days, {}, &HistoryStore::RecordDay::date);
    // The period each channel has open (an index into periods).
    std::map<int, qsizetype> open;
    for (const HistoryStore::RecordDay &day : days) {
        const QDateTime first = firstMoment(day);
        // k stays 0 for a day before every download, so the first download applies. The loop keeps
        // the last index whose readAt is not later than the day's start, which relies on downloads
        // being oldest first.
        std::size_t k = 0;
        for (std::size_t i = 0; i < s.downloads.size(); ++i)
            if (s.downloads[i].readAt <= first)
                k = i;
        const DownloadChannels &inForce = s.downloads[k];
        for (qsizetype j = 0; j < inForce.dates.size(); ++j) {
            const int channel = int(j + 1);
            const ChannelFacts &facts = inForce.facts[j];
            const CalibrationDate *date = &inForce.dates[j];
            // Only a calibration of the channel's gas strictly after the download was read and no
            // later than the day's first record counts.
            const bool calibrated = std::ranges::any_of(s.calibrations, [&](const auto &mark) {
                return mark.second == facts.gasCode && inForce.readAt < mark.first &&
                       mark.first <= first;
            });
            if (calibrated) {
                // The next download's date for the same channel position is used. With no next
                // download, or a next one with fewer channels, date is null and the day is not
                // overdue.
                const bool later =
                    k + 1 < s.downloads.size() && j < s.downloads[k + 1].dates.size();
                date = later ? &s.downloads[k + 1].dates[j] : nullptr;
            }
            // A switched-off channel or a day on or before the due date closes that channel's open
            // period, so the next overdue day starts a new one.
            if (facts.state != 0 || !date || day.date <= date->dueDate) {
                open.erase(channel);
                continue;
            }
            const auto it = open.find(channel);
            OverdueUsePeriod *period = it == open.end() ? nullptr : &periods[it->second];
            // A day extends the open period only if it directly follows it and has the same
            // sensor, due date and flag. For example, overdue days on the 10th and the 12th, with
            // no record on the 11th, give two periods.
            if (!period || period->lastDay.addDays(1) != day.date ||
                period->sensorIdentifier != date->sensorIdentifier ||
                period->dueDate != date->dueDate || period->dueNotLater != date->dueNotLater) {
                OverdueUsePeriod started;
                started.device = s.device;
                started.type = date->type;
                started.channel = channel;
                started.gas = date->gas;
                started.sensorIdentifier = date->sensorIdentifier;
                started.dueDate = date->dueDate;
                started.dueNotLater = date->dueNotLater;
                started.firstDay = day.date;
                started.firstTime = day.first;
                // An index is stored rather than a pointer because append may reallocate; the
                // pointer is taken again after append.
                open[channel] = periods.size();
                periods.append(started);
                period = &periods.back();
            }
            period->lastDay = day.date;
            period->lastTime = day.last;
            ++period->days;
            period->records += day.records;
            // A day with no alarm of that gas adds 0.
            period->alarms += s.alarms.value({day.date, facts.gasCode});
        }
    }
    // Periods were appended in day order, so the stable sort keeps that order within each channel.
    std::ranges::stable_sort(periods, [](const OverdueUsePeriod &a, const OverdueUsePeriod &b) {
        return std::tie(a.channel, a.firstDay) < std::tie(b.channel, b.firstDay);
    });
    return periods;
}
