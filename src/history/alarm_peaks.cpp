/*
 * Matches each recorded alarm with the archived readings of its gas to find the peak, the
 * threshold in force and how long readings stayed at or above it. Events are added first;
 * measurementDates then names the days of measurements needed, addMeasurement collects readings by
 * gas, and peaks works everything out at the end. Thresholds come from the main-data answer in
 * force at each alarm's moment. All state sits behind one pointer, so the header shows none of it.
 */
#include "history/alarm_peaks.h"

#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/record_intervals.h"
#include "history/exposure.h"
#include "history/main_data_facts.h"
#include "history/record_identity.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

// The method peaks() follows, told to the operator: the two-interval reach, one typical interval
// for a cut-off stretch, and the fallback to the largest nearby reading.
const QString AlarmPeakMethodText = QStringLiteral(
    "Пик и время тревоги — по архиву измерений, по показаниям канала с газом, который назван в "
    "событии. Порог — из основных данных, действовавших в момент тревоги: «Нижний порог» для "
    "«Сработал 1 Порог», «Верхний порог» для «Сработал 2 Порог», STEL, TWA, диапазон измерения "
    "для концентрации вне диапазона. Берётся непрерывный ряд показаний не ниже порога, в "
    "который входит первое такое показание не дальше двух типичных интервалов между записями "
    "от момента тревоги; время — от первого показания ряда до первого показания ниже порога. "
    "Если ряд оборвался (конец архива, перерыв больше двух типичных интервалов, «Отказ» или "
    "показание без значения), последнему показанию отводится один типичный интервал и время "
    "указано как «не менее». Если показаний не ниже порога рядом нет, указано наибольшее "
    "показание рядом с тревогой; «нет измерений» — если рядом с тревогой нет показаний канала.");

namespace {

// The typical interval when no two records differ, doubled as doubledTypicalInterval gives it.
constexpr qint64 DoubledIntervalWithoutRecords = 2 * 60; // seconds

// One reading of a gas, at a moment of the analyser's clock in seconds since 1970.
struct GasReading {
    qint64 seconds = 0;
    std::optional<qint64> value; // thousandths; none: a failed sensor or no value
    int unitCode = 0;
};

// An event whose code maps to an alarm kind; at is empty when the record's clock could not be
// read, and such an alarm still yields an entry, without readings.
struct Alarm {
    std::optional<QDateTime> at;
    AlarmKind kind = AlarmKind::Threshold1;
    int code = 0;
    int gasCode = 0;
};

// The threshold of an alarm's kind for a channel, in thousandths of its unit.
std::optional<qint64> thresholdOf(AlarmKind kind, const ChannelFacts &channel) {
    std::optional<int> word;
    // Sos and Immobility have no threshold word, and a channel without the word also gives none,
    // which leaves the peak without a threshold.
    switch (kind) {
    case AlarmKind::Threshold1:
        word = channel.lowerThreshold;
        break;
    case AlarmKind::Threshold2:
        word = channel.upperThreshold;
        break;
    case AlarmKind::Stel:
        word = channel.stel;
        break;
    case AlarmKind::Twa:
        word = channel.twa;
        break;
    case AlarmKind::OutOfRange:
        word = channel.rangeWord;
        break;
    case AlarmKind::Sos:
    case AlarmKind::Immobility:
        break;
    }
    if (!word)
        return std::nullopt;
    // Scaled by the channel's resolution into thousandths, the same unit as GasReading values, so
    // reaches compares them directly.
    return valueThousandths(*word, channel.resolutionCode);
}

// A reading without a value never reaches a threshold, so a failed sensor ends a stretch.
bool reaches(const GasReading &reading, qint64 threshold) {
    return reading.value && *reading.value >= threshold;
}

} // namespace

struct AlarmPeakFinder::State {
    QString device;
    QList<MainDataRecord> history;
    std::vector<Alarm> alarms;
    std::map<int, std::vector<GasReading>> readings; // by gas code, in the order added
    std::vector<qint64> moments;                     // of every dated measurement record
};

AlarmPeakFinder::AlarmPeakFinder(const QString &device, QList<MainDataRecord> history)
    : m_state(std::make_unique<State>()) {
    m_state->device = device;
    m_state->history = std::move(history);
}

AlarmPeakFinder::~AlarmPeakFinder() = default;

void AlarmPeakFinder::addEvent(QByteArrayView eventRecord) {
    // Records of any other size are ignored, as are events whose code is no alarm.
    if (eventRecord.size() != EventRecordSize)
        return;
    const int code = quint8(eventRecord[EventCodeAt]);
    const std::optional<AlarmKind> kind = alarmKind(code);
    if (!kind)
        return;
    m_state->alarms.push_back({recordClock(ArchiveKind::Events, eventRecord), *kind, code,
                               quint8(eventRecord[EventGasAt])});
}

QList<QDate> AlarmPeakFinder::measurementDates() const {
    QSet<QDate> dates;
    // Only gas alarms with a clock ask for days; the day before and after are added so that
    // readings near an alarm close to midnight are fetched too.
    for (const Alarm &alarm : m_state->alarms)
        if (alarm.at && isGasAlarm(alarm.kind))
            for (int d = -1; d <= 1; ++d)
                dates.insert(alarm.at->date().addDays(d));
    QList<QDate> sorted(dates.begin(), dates.end());
    std::ranges::sort(sorted);
    return sorted;
}

void AlarmPeakFinder::addMeasurement(QByteArrayView measurementRecord) {
    // Faulty or undated records are dropped whole and do not count towards the typical interval
    // either.
    if (recordFault(ArchiveKind::Measurements, measurementRecord))
        return;
    const std::optional<QDateTime> clock =
        recordClock(ArchiveKind::Measurements, measurementRecord);
    if (!clock)
        return;
    const qint64 seconds = clock->toSecsSinceEpoch();
    m_state->moments.push_back(seconds);
    const int groups = quint8(measurementRecord[MeasurementSensorCountAt]);
    QSet<int> seen; // a gas on two channels: the first one's reading
    // At most MaxChannels groups are read, whatever the count byte says.
    for (int j = 0; j < std::min(groups, MaxChannels); ++j) {
        const QByteArrayView group =
            measurementRecord.sliced(measurementGroupAt(j), ChannelGroupSize);
        const int gas = quint8(group[GroupGasAt]);
        if (seen.contains(gas))
            continue;
        seen.insert(gas);
        const ChannelReading reading = channelReading(group);
        // A group that holds no value is still kept, without one, so that it breaks a stretch.
        GasReading kept{seconds, std::nullopt, quint8(group[GroupUnitAt])};
        if (reading.kind == ChannelReading::Kind::Value)
            kept.value = valueThousandths(reading.word, quint8(group[GroupResolutionAt]));
        m_state->readings[gas].push_back(kept);
    }
}

QList<AlarmPeak> AlarmPeakFinder::peaks() const {
    State &s = *m_state;
    // The state sits behind a pointer, so this const method sorts it in place; moments and
    // readings added in any order give the same result.
    std::ranges::sort(s.moments);
    // With fewer than two distinct moments the typical interval falls back to 60 seconds (120
    // doubled).
    const qint64 doubledTypical = doubledTypicalInterval(s.moments.size(), [&](std::size_t i) {
                                      return s.moments[i];
                                  }).value_or(DoubledIntervalWithoutRecords);
    // Two readings this many seconds apart or fewer have no gap between them.
    const qint64 reach = LongestStandIntervals * doubledTypical / 2;
    // Ties reach to isGapBetweenRecords at an odd doubled interval: with 61, reach is 2 * 61 / 2 =
    // 61 seconds, so 61 is no gap and 62 is one.
    static_assert(!isGapBetweenRecords(LongestStandIntervals * 61 / 2, 61) &&
                  isGapBetweenRecords(LongestStandIntervals * 61 / 2 + 1, 61));
    for (auto &[gas, readings] : s.readings)
        std::ranges::stable_sort(readings, {}, &GasReading::seconds);

    QList<AlarmPeak> peaks;
    for (const Alarm &alarm : s.alarms) {
        AlarmPeak peak;
        peak.device = s.device;
        peak.at = alarm.at;
        peak.kind = alarm.kind;
        peak.eventText = AlarmToString(alarm.code);
        peak.gas = ShkalaToString(alarm.gasCode);
        if (isGasAlarm(alarm.kind)) {
            peak.readings = AlarmPeak::Readings::NotCovered;
            const auto found = s.readings.find(alarm.gasCode);
            if (alarm.at && found != s.readings.end()) {
                const std::vector<GasReading> &readings = found->second;
                const qint64 moment = alarm.at->toSecsSinceEpoch();
                // The readings near the moment: from the one standing at it (or the first after
                // it) to the last within reach after it.
                auto begin = std::ranges::upper_bound(readings, moment, {}, &GasReading::seconds);
                if (begin != readings.begin() && moment - std::prev(begin)->seconds <= reach)
                    --begin;
                const auto end =
                    std::ranges::upper_bound(readings, moment + reach, {}, &GasReading::seconds);
                // Empty when no reading stands at the moment and none follows within reach; the
                // entry then stays NotCovered.
                if (begin < end) {
                    // Without main data in force, or without a channel of this gas in it, there is
                    // no threshold and only the largest nearby reading is reported.
                    const std::optional<MainDataRecord> inForce =
                        mainDataInForce(s.history, *alarm.at);
                    const std::optional<AnalyserFacts> facts =
                        inForce ? analyserFacts(inForce->answer) : std::nullopt;
                    if (facts)
                        for (const ChannelFacts &channel : facts->channels)
                            if (channel.gasCode == alarm.gasCode) {
                                peak.threshold = thresholdOf(alarm.kind, channel);
                                break;
                            }
                    // The unit is that of the first nearby reading.
                    peak.unit = EdIzmToString(begin->unitCode);
                    auto first = end;
                    if (peak.threshold)
                        first = std::find_if(begin, end, [&](const GasReading &reading) {
                            return reaches(reading, *peak.threshold);
                        });
                    if (first != end) {
                        // The whole unbroken stretch at or above the threshold.
                        auto last = first;
                        // The stretch is widened both ways, also beyond the nearby readings, while
                        // neighbours reach the threshold and lie within reach of each other.
                        while (first != readings.begin() &&
                               reaches(*std::prev(first), *peak.threshold) &&
                               first->seconds - std::prev(first)->seconds <= reach)
                            --first;
                        while (std::next(last) != readings.end() &&
                               reaches(*std::next(last), *peak.threshold) &&
                               std::next(last)->seconds - last->seconds <= reach)
                            ++last;
                        const auto after = std::next(last);
                        // The end is seen only when the next reading exists, has a value and is
                        // within reach; such a reading is then below the threshold, or the
                        // widening would have taken it.
                        const bool endsSeen = after != readings.end() && after->value &&
                                              after->seconds - last->seconds <= reach;
                        peak.atLeast = !endsSeen;
                        // A last reading stands one typical interval (whole seconds of it).
                        peak.secondsAbove =
                            (endsSeen ? after->seconds : last->seconds + doubledTypical / 2) -
                            first->seconds;
                        // Every reading from first up to after reached the threshold, so each has
                        // a value.
                        for (auto it = first; it != after; ++it)
                            peak.peak = std::max(peak.peak.value_or(*it->value), *it->value);
                        peak.readings = AlarmPeak::Readings::Covered;
                    } else {
                        // Without a reading at the threshold, the peak is the largest valued
                        // nearby reading, and the alarm counts as covered only if one has a value.
                        for (auto it = begin; it != end; ++it)
                            if (it->value) {
                                peak.peak = std::max(peak.peak.value_or(*it->value), *it->value);
                                peak.readings = AlarmPeak::Readings::Covered;
                            }
                    }
                }
            }
        }
        // Each alarm yields one entry, in the order its event was added, whether or not readings
        // were found.
        peaks.append(peak);
    }
    return peaks;
}
