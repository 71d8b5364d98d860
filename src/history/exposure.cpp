#include "history/exposure.h"

#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/record_intervals.h"
#include "history/main_data_facts.h"
#include "history/record_identity.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

const QString ExposureMethodText = QStringLiteral(
    "Как рассчитано. Показания каждого канала берутся в порядке часов газоанализатора; записи "
    "без действительных даты и времени не учитываются (их число — по всему архиву). Воздействие "
    "считается по сменам. Смена длится от события «Включение газоанализатора» до ближайшего "
    "следующего события «Выключение газоанализатора». Показания, не попавшие ни в одну такую "
    "пару (архив событий перезаписан или событий нет), делятся на смены перерывами: промежуток "
    "больше 2 часов между соседними по времени записями начинает новую смену; такая смена длится "
    "от первого показания до конца действия последнего. Показание действует от своего момента "
    "до момента следующей записи, но не дольше двух типичных интервалов между записями и не "
    "дольше своей смены (до выключения газоанализатора или до включения, с которого начинается "
    "следующая смена); последнее показание архива действует один типичный интервал. Типичный "
    "интервал — медиана положительных промежутков между соседними по времени записями (если "
    "таких нет — 1 минута). Время сверх этого — пропуск, не покрытый показаниями. Показания "
    "«Отказ» и отсутствующие («-» или канала нет в записи, хотя в других записях смены он есть) "
    "ничего не покрывают и в расчёт не входят; их число указано за каждую смену. TWA — сумма "
    "произведений «показание × время его действия» за всю смену, делённая на 8 часов, какой бы "
    "длины ни была смена (12 часов при 10 ppm дают TWA 15). STEL — наибольшая такая сумма за "
    "любые 15 минут подряд внутри смены, делённая на 15 минут (у смены короче 15 минут — сумма "
    "за всю смену, делённая на 15 минут). Непокрытое время входит в суммы как ноль, поэтому в "
    "отчёте указано, сколько минут смены покрыто показаниями. Если у канала сменился газ или "
    "единица, для каждого газа своя строка. Пределы STEL и TWA берутся из основных данных, "
    "действовавших в момент первого показания смены; предел не указан, если он не задан или если "
    "у этого канала в основных данных другой газ или другая единица. Превышен — только больше "
    "предела: значение, равное пределу, в пределах (сравнение точное, в единицах разрешения "
    "газоанализатора). Значения — в единицах записи, без пересчёта. Отбор по датам выбирает "
    "смены по дате их начала и не меняет их значений.");

qint64 valueThousandths(qint64 word, int resolutionCode) {
    qint64 scaled = word;
    for (int d = TochnostToDecimals(resolutionCode); d < 3; ++d)
        scaled *= 10;
    return scaled;
}

namespace {

// Moments are kept in half-seconds since 1970-01-01 00:00 of the analyser's clock: a reading
// may stand a half second (the typical interval is a median, possibly of two).
constexpr qint64 HalfSecondsPerSecond = 2;
constexpr qint64 StelWindow = 15 * 60 * HalfSecondsPerSecond;
constexpr qint64 TwaWindow = 8 * 3600 * HalfSecondsPerSecond;
constexpr qint64 IntervalWithoutRecords = 60 * HalfSecondsPerSecond;
// Readings no switching on and off encloses: a longer gap between two of them starts a shift.
constexpr qint64 LongestGapInShift = 2 * 3600; // seconds

QDateTime momentOf(qint64 halfSeconds) {
    return QDateTime::fromSecsSinceEpoch(halfSeconds / HalfSecondsPerSecond, Qt::UTC);
}

// A dated record as kept until the shifts are worked out: its moment on the analyser's clock in
// seconds since 1970-01-01 00:00, and its channel groups (the first five) as received (decoded
// later, so that a million records of five channels take some 40 MB).
struct DatedRecord {
    qint64 seconds = 0;
    std::array<char, MaxChannels * ChannelGroupSize> groups{};
    quint8 channels = 0;

    QByteArrayView group(int channel) const {
        return QByteArrayView(groups.data() + channel * ChannelGroupSize, ChannelGroupSize);
    }
};

// A dated switching on or off, in seconds like DatedRecord.
struct Switching {
    qint64 seconds = 0;
    bool on = false;
};

// From a switching on to the switching off right after it, in seconds.
struct SwitchedOn {
    qint64 on = 0;
    qint64 off = 0;
};

// The periods the analyser was on, in time order: each switching on directly followed by a
// switching off. A switching on followed by another one (the switching off lost) or a switching
// off without one before it bounds nothing.
std::vector<SwitchedOn> switchedOnPeriods(std::vector<Switching> switchings) {
    std::ranges::stable_sort(switchings, {}, &Switching::seconds);
    std::vector<SwitchedOn> periods;
    for (std::size_t i = 1; i < switchings.size(); ++i)
        if (switchings[i - 1].on && !switchings[i].on)
            periods.push_back({switchings[i - 1].seconds, switchings[i].seconds});
    return periods;
}

// One channel carrying one gas in one unit within a shift; a channel whose sensor changed its
// gas or unit has a row for each, as their readings do not average together.
struct RowKey {
    int channel = 0;
    quint8 gasCode = 0;
    quint8 unitCode = 0;
    auto operator<=>(const RowKey &) const = default;
};

// A stretch over which a reading stands, in half-seconds, its value in thousandths.
struct Span {
    qint64 from = 0;
    qint64 to = 0;
    qint64 value = 0;
};

struct Row {
    qint64 firstMoment = 0;  // seconds
    std::vector<Span> spans; // in time order, not overlapping
    int failed = 0;
    int missing = 0;
};

// The typical interval between records next to each other in time, or a minute when no two
// differ; in half-seconds (the doubled interval of moments in seconds).
qint64 typicalInterval(const std::vector<DatedRecord> &records,
                       const std::vector<std::size_t> &order) {
    static_assert(HalfSecondsPerSecond == 2);
    return doubledTypicalInterval(order.size(),
                                  [&](std::size_t p) { return records[order[p]].seconds; })
        .value_or(IntervalWithoutRecords);
}

// The integral of a shift's readings from its start to moments asked in rising order.
class RisingIntegral {
public:
    explicit RisingIntegral(const std::vector<Span> &spans)
        : m_spans(spans) {}

    qint64 to(qint64 moment) {
        for (; m_next < m_spans.size() && m_spans[m_next].to <= moment; ++m_next)
            m_passed += m_spans[m_next].value * (m_spans[m_next].to - m_spans[m_next].from);
        if (m_next == m_spans.size())
            return m_passed;
        const Span &span = m_spans[m_next];
        return m_passed + span.value * std::max<qint64>(0, moment - span.from);
    }

private:
    const std::vector<Span> &m_spans;
    std::size_t m_next = 0; // the first span not wholly before the last moment asked
    qint64 m_passed = 0;    // the integral over the spans before it
};

// The highest integral of the readings over a window of this length, uncovered time counting as
// nothing. The readings lie within their shift, and a window reaching out of the shift gains
// nothing there, so over all windows this is the highest within the shift (or, for a shift
// shorter than the window, the whole shift's). The integral over a sliding window of a step
// function changes its slope only where an end of the window meets a step, so the highest is
// at a window starting or ending at a span's edge.
qint64 highestIntegral(const std::vector<Span> &spans, qint64 window) {
    qint64 highest = 0;
    // The windows starting at each edge, then those ending at each, both in rising order.
    for (const qint64 shift : {qint64(0), -window}) {
        RisingIntegral toStart(spans);
        RisingIntegral toEnd(spans);
        const auto consider = [&](qint64 start) {
            const qint64 beforeStart = toStart.to(start);
            highest = std::max(highest, toEnd.to(start + window) - beforeStart);
        };
        for (const Span &span : spans) {
            consider(span.from + shift);
            consider(span.to + shift);
        }
    }
    return highest;
}

// The channel's STEL and TWA limits from the main data in force at this moment, when that main
// data has the channel with the same gas and unit.
void setLimits(ExposureShift &exposure, const RowKey &key, qint64 moment,
               const QList<MainDataRecord> &mainDataHistory) {
    const std::optional<MainDataRecord> inForce =
        mainDataInForce(mainDataHistory, QDateTime::fromSecsSinceEpoch(moment, Qt::UTC));
    if (!inForce)
        return;
    const std::optional<AnalyserFacts> facts = analyserFacts(inForce->answer);
    if (!facts || key.channel >= facts->channels.size())
        return;
    const ChannelFacts &channel = facts->channels[key.channel];
    if (channel.gasCode != key.gasCode || channel.unitCode != key.unitCode)
        return;
    if (channel.stel)
        exposure.stelLimit = valueThousandths(*channel.stel, channel.resolutionCode);
    if (channel.twa)
        exposure.twaLimit = valueThousandths(*channel.twa, channel.resolutionCode);
}

// The shift a walk has open: its bounds and its rows so far.
struct OpenShift {
    qint64 start = 0; // half-seconds
    qint64 end = 0;
    bool switchedOn = false; // from a switching on to a switching off
    qint64 firstReading = 0; // seconds
    std::map<RowKey, Row> rows;
    std::array<std::optional<RowKey>, MaxChannels> lastKeys;
    // Records without the channel before its first record in the shift.
    std::array<int, MaxChannels> absentBeforeFirst{};
};

// Walks the records in time order, one shift at a time; a shift's rows hold their spans only
// until the next shift begins.
class ShiftWalk {
public:
    explicit ShiftWalk(const QList<MainDataRecord> &mainDataHistory)
        : m_mainDataHistory(mainDataHistory) {}

    // A shift begins at this moment (seconds) with a reading at firstReading; off is its
    // switching off, if it is a switched-on period.
    void begin(qint64 start, std::optional<qint64> off, qint64 firstReading) {
        close();
        m_shift.emplace();
        m_shift->start = start * HalfSecondsPerSecond;
        m_shift->end = off ? *off * HalfSecondsPerSecond : m_shift->start;
        m_shift->switchedOn = off.has_value();
        m_shift->firstReading = firstReading;
    }

    // Whether a shift is open and whether it is a switched-on period.
    bool open() const { return m_shift.has_value(); }
    bool inSwitchedOnPeriod() const { return m_shift && m_shift->switchedOn; }

    // The record stands until this moment (half-seconds).
    void add(const DatedRecord &record, qint64 until) {
        OpenShift &shift = *m_shift;
        if (!shift.switchedOn)
            shift.end = std::max(shift.end, until);
        for (int channel = 0; channel < MaxChannels; ++channel) {
            const auto c = std::size_t(channel);
            if (channel >= record.channels) {
                // Counted against the channel's row once the shift shows which one it is.
                if (const std::optional<RowKey> &last = shift.lastKeys[c])
                    ++shift.rows[*last].missing;
                else
                    ++shift.absentBeforeFirst[c];
                continue;
            }
            const QByteArrayView group = record.group(channel);
            const RowKey key{channel, quint8(group[GroupGasAt]), quint8(group[GroupUnitAt])};
            shift.lastKeys[c] = key;
            const auto [at, created] = shift.rows.try_emplace(key);
            Row &row = at->second;
            if (created)
                row.firstMoment = record.seconds;
            const ChannelReading reading = channelReading(group);
            switch (reading.kind) {
            case ChannelReading::Kind::NoValue:
                ++row.missing;
                break;
            case ChannelReading::Kind::SensorFailure:
                ++row.failed;
                break;
            case ChannelReading::Kind::Value:
                if (const qint64 from = record.seconds * HalfSecondsPerSecond; from < until)
                    row.spans.push_back(
                        {from, until, valueThousandths(reading.word, reading.resolutionCode)});
                break;
            }
        }
    }

    QList<ExposureShift> finish() {
        close();
        return std::move(m_shifts);
    }

private:
    // A channel's rows (one per gas it carried) in the order they began; records without the
    // channel before its first one count against its first row. A channel no record of the
    // shift carries has no row.
    void close() {
        if (!m_shift)
            return;
        OpenShift &shift = *m_shift;
        std::vector<std::pair<RowKey, Row>> rows(std::make_move_iterator(shift.rows.begin()),
                                                 std::make_move_iterator(shift.rows.end()));
        std::ranges::sort(rows, {}, [](const std::pair<RowKey, Row> &row) {
            const auto &[key, open] = row;
            return std::tuple(key.channel, open.firstMoment, key.gasCode, key.unitCode);
        });
        int countedChannel = -1;
        for (auto &[key, row] : rows) {
            if (key.channel != countedChannel) {
                row.missing += shift.absentBeforeFirst[std::size_t(key.channel)];
                countedChannel = key.channel;
            }
            m_shifts.append(exposureOf(shift, key, row));
        }
        m_shift.reset();
    }

    ExposureShift exposureOf(const OpenShift &shift, const RowKey &key, const Row &row) const {
        ExposureShift exposure;
        exposure.start = momentOf(shift.start);
        exposure.end = momentOf(shift.end);
        exposure.channel = key.channel + 1;
        exposure.gas = ShkalaToString(key.gasCode);
        exposure.unit = EdIzmToString(key.unitCode);
        exposure.failedReadings = row.failed;
        exposure.missingReadings = row.missing;
        qint64 covered = 0;
        qint64 sum = 0;
        for (const Span &span : row.spans) {
            covered += span.to - span.from;
            sum += span.value * (span.to - span.from);
        }
        constexpr qint64 Minute = 60 * HalfSecondsPerSecond;
        exposure.minutesCovered = int((covered + Minute / 2) / Minute);
        if (covered > 0) {
            exposure.twa = ExposureAverage{sum, TwaWindow};
            exposure.stel = ExposureAverage{highestIntegral(row.spans, StelWindow), StelWindow};
        }
        setLimits(exposure, key, shift.firstReading, m_mainDataHistory);
        return exposure;
    }

    const QList<MainDataRecord> &m_mainDataHistory;
    std::optional<OpenShift> m_shift;
    QList<ExposureShift> m_shifts;
};

} // namespace

struct ExposureCalculator::State {
    QList<MainDataRecord> mainDataHistory;
    std::vector<DatedRecord> records;  // in the order added
    std::vector<Switching> switchings; // in the order added
    int undated = 0;
};

ExposureCalculator::ExposureCalculator(QList<MainDataRecord> mainDataHistory)
    : m_state(std::make_unique<State>()) {
    m_state->mainDataHistory = std::move(mainDataHistory);
}

ExposureCalculator::~ExposureCalculator() = default;

void ExposureCalculator::addEvent(QByteArrayView eventRecord) {
    if (eventRecord.size() != EventRecordSize)
        return;
    const int code = quint8(eventRecord[EventCodeAt]);
    if (code != SwitchedOnEventCode && code != SwitchedOffEventCode)
        return;
    if (const std::optional<QDateTime> clock = recordClock(ArchiveKind::Events, eventRecord))
        m_state->switchings.push_back({clock->toSecsSinceEpoch(), code == SwitchedOnEventCode});
}

void ExposureCalculator::addMeasurement(QByteArrayView measurementRecord) {
    const QByteArray bytes =
        QByteArray::fromRawData(measurementRecord.data(), measurementRecord.size());
    const std::optional<QDateTime> clock =
        recordFault(ArchiveKind::Measurements, bytes)
            ? std::nullopt
            : recordClock(ArchiveKind::Measurements, measurementRecord);
    if (!clock) {
        ++m_state->undated;
        return;
    }
    DatedRecord record;
    record.seconds = clock->toSecsSinceEpoch();
    record.channels = quint8(std::min<int>(quint8(bytes[MeasurementSensorCountAt]), MaxChannels));
    std::copy_n(bytes.constData() + MeasurementGroupsAt, record.channels * ChannelGroupSize,
                record.groups.begin());
    m_state->records.push_back(record);
}

QList<ExposureShift> ExposureCalculator::shifts() const {
    const std::vector<DatedRecord> &records = m_state->records;
    // Time order; records whose clock went back keep their order among equal moments.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return records[i].seconds; });
    const qint64 typical = typicalInterval(records, order);
    const std::vector<SwitchedOn> periods = switchedOnPeriods(m_state->switchings);
    std::size_t period = 0; // the first period not ended before the record
    std::optional<std::size_t> shiftPeriod;
    ShiftWalk walk(m_state->mainDataHistory);
    for (std::size_t p = 0; p < order.size(); ++p) {
        const DatedRecord &record = records[order[p]];
        while (period < periods.size() && periods[period].off < record.seconds)
            ++period;
        const bool switchedOn = period < periods.size() && periods[period].on <= record.seconds;
        if (switchedOn && shiftPeriod != period) {
            walk.begin(periods[period].on, periods[period].off, record.seconds);
            shiftPeriod = period;
        } else if (!switchedOn &&
                   (!walk.open() || walk.inSwitchedOnPeriod() ||
                    record.seconds - records[order[p - 1]].seconds > LongestGapInShift)) {
            walk.begin(record.seconds, std::nullopt, record.seconds);
        }
        const qint64 from = record.seconds * HalfSecondsPerSecond;
        qint64 until = p + 1 < order.size()
                           ? std::min(records[order[p + 1]].seconds * HalfSecondsPerSecond,
                                      from + LongestStandIntervals * typical)
                           : from + typical;
        // Never past the switching off of its shift, nor into the switched-on period next.
        if (switchedOn)
            until = std::min(until, periods[period].off * HalfSecondsPerSecond);
        else if (period < periods.size())
            until = std::min(until, periods[period].on * HalfSecondsPerSecond);
        walk.add(record, until);
    }
    return walk.finish();
}

int ExposureCalculator::undatedRecords() const {
    return m_state->undated;
}
