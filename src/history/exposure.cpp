#include "history/exposure.h"

#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/field_codecs.h"
#include "history/main_data_facts.h"
#include "history/record_identity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

const QString ExposureMethodText = QStringLiteral(
    "Как рассчитано. Показания каждого канала берутся в порядке часов газоанализатора; записи "
    "без действительных даты и времени не учитываются. Показание действует от своего момента "
    "до момента следующей записи, но не дольше двух типичных интервалов между записями; "
    "последнее показание действует один типичный интервал. Типичный интервал — медиана "
    "положительных промежутков между соседними по времени записями (если таких нет — 1 минута). "
    "Время сверх этого — пропуск, не покрытый показаниями. Показания «Отказ» и отсутствующие "
    "(«-» или канала нет в записи) ничего не покрывают и в расчёт не входят; их число указано "
    "за каждые сутки. Каждые сутки (от полуночи до полуночи по часам газоанализатора) считаются "
    "отдельно. STEL — наибольшее среднее за любые 15 минут внутри суток, TWA — наибольшее "
    "среднее за любые 8 часов внутри суток. Среднее за окно — сумма произведений «показание × "
    "время его действия» по покрытому времени окна, делённая на всю длину окна (15 минут или "
    "8 часов): непокрытое время входит в среднее как ноль, поэтому в отчёте указано, сколько "
    "минут суток покрыто показаниями. Если у канала сменился газ или единица, для каждого газа "
    "своя строка. Пределы STEL и TWA берутся из основных данных, действовавших в момент первого "
    "за сутки показания канала; предел не указан, если он не задан или если у этого канала в "
    "основных данных другой газ или другая единица. Значения — в единицах записи, без "
    "пересчёта.");

namespace {

constexpr qint64 SecondsPerDay = 24 * 3600;
constexpr double StelWindow = 15 * 60;
constexpr double TwaWindow = 8 * 3600;
constexpr double IntervalWithoutRecords = 60;
// A reading stands until the next record, but at most this many typical intervals.
constexpr double LongestStand = 2;

// Days since 1970-01-01 of a moment since 1970-01-01 00:00 (the analyser's dates are from 2000).
qint64 dayOf(qint64 seconds) {
    return seconds / SecondsPerDay;
}

// A dated record as kept until the days are worked out: its moment on the analyser's clock in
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

// One channel carrying one gas in one unit on one day; a channel whose sensor changed its gas or
// unit during the day has a row for each, as their readings do not average together.
struct RowKey {
    qint64 day = 0; // since 1970-01-01
    int channel = 0;
    quint8 gasCode = 0;
    quint8 unitCode = 0;
    auto operator<=>(const RowKey &) const = default;
};

// A stretch of the day over which a reading stands, in seconds from the day's midnight.
struct Span {
    double from = 0;
    double to = 0;
    double value = 0;
};

struct Row {
    qint64 firstMoment = 0; // of a reading, or of time covered from the day before
    std::optional<qint64> firstReading;
    std::vector<Span> spans; // in time order, not overlapping
    int failed = 0;
    int missing = 0;
};

// The median of the positive intervals between records next to each other in time, or a minute
// when there are none.
double typicalInterval(const std::vector<DatedRecord> &records,
                       const std::vector<std::size_t> &order) {
    std::vector<qint64> intervals;
    intervals.reserve(order.size());
    for (std::size_t p = 1; p < order.size(); ++p)
        if (const qint64 interval = records[order[p]].seconds - records[order[p - 1]].seconds;
            interval > 0)
            intervals.push_back(interval);
    if (intervals.empty())
        return IntervalWithoutRecords;
    const auto middle = intervals.begin() + std::ptrdiff_t(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    if (intervals.size() % 2 == 1)
        return double(*middle);
    return (double(*std::max_element(intervals.begin(), middle)) + double(*middle)) / 2;
}

// The integral of a day's readings from midnight to moments asked in rising order.
class RisingIntegral {
public:
    explicit RisingIntegral(const std::vector<Span> &spans)
        : m_spans(spans) {}

    double to(double moment) {
        for (; m_next < m_spans.size() && m_spans[m_next].to <= moment; ++m_next)
            m_passed += m_spans[m_next].value * (m_spans[m_next].to - m_spans[m_next].from);
        if (m_next == m_spans.size())
            return m_passed;
        const Span &span = m_spans[m_next];
        return m_passed + span.value * std::max(0.0, moment - span.from);
    }

private:
    const std::vector<Span> &m_spans;
    std::size_t m_next = 0; // the first span not wholly before the last moment asked
    double m_passed = 0;    // the integral over the spans before it
};

// The highest average of the day's readings over a window of this length lying within the day,
// uncovered time counting as nothing. The integral over a sliding window of a step function
// changes its slope only where an end of the window meets a step, so the highest is at a window
// starting or ending at a span's edge, or at either end of the day.
double highestAverage(const std::vector<Span> &spans, double window) {
    const double lastStart = double(SecondsPerDay) - window;
    double highest = 0;
    // The windows starting at each edge, then those ending at each, both in rising order.
    for (const double shift : {0.0, -window}) {
        RisingIntegral toStart(spans);
        RisingIntegral toEnd(spans);
        const auto consider = [&](double start) {
            start = std::clamp(start, 0.0, lastStart);
            const double beforeStart = toStart.to(start);
            highest = std::max(highest, toEnd.to(start + window) - beforeStart);
        };
        consider(0);
        for (const Span &span : spans) {
            consider(span.from + shift);
            consider(span.to + shift);
        }
        consider(lastStart);
    }
    return highest / window;
}

// The channel's STEL and TWA limits from the main data in force at this moment, when that main
// data has the channel with the same gas and unit.
void setLimits(ExposureDay &exposure, const RowKey &key, qint64 moment,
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
    const double factor = TochnostToFactor(channel.resolutionCode);
    if (channel.stel)
        exposure.stelLimit = *channel.stel * factor;
    if (channel.twa)
        exposure.twaLimit = *channel.twa * factor;
}

ExposureDay exposureDay(const RowKey &key, const Row &row,
                        const QList<MainDataRecord> &mainDataHistory) {
    ExposureDay exposure;
    exposure.day = QDate(1970, 1, 1).addDays(key.day);
    exposure.channel = key.channel + 1;
    exposure.gas = ShkalaToString(key.gasCode);
    exposure.unit = EdIzmToString(key.unitCode);
    exposure.failedReadings = row.failed;
    exposure.missingReadings = row.missing;
    double covered = 0;
    for (const Span &span : row.spans)
        covered += span.to - span.from;
    exposure.minutesCovered = int(std::lround(covered / 60));
    if (covered > 0) {
        exposure.stel = highestAverage(row.spans, StelWindow);
        exposure.twa = highestAverage(row.spans, TwaWindow);
    }
    setLimits(exposure, key, row.firstReading.value_or(row.firstMoment), mainDataHistory);
    return exposure;
}

// Walks the records in time order and closes each day once the walk has passed it; a day's rows
// hold their spans only until then.
class DayWalk {
public:
    explicit DayWalk(const QList<MainDataRecord> &mainDataHistory)
        : m_mainDataHistory(mainDataHistory) {}

    // The record stands until this moment (seconds, possibly a half).
    void add(const DatedRecord &record, double until) {
        const qint64 day = dayOf(record.seconds);
        closeDaysBefore(day);
        for (int channel = 0; channel < MaxChannels; ++channel) {
            if (channel >= record.channels) {
                // Counted against the channel's row of the day, if it has one when the day closes.
                if (const std::optional<RowKey> &last = m_lastKeys[std::size_t(channel)])
                    ++m_absent[{day, channel, last->gasCode, last->unitCode}];
                continue;
            }
            const QByteArrayView group = record.group(channel);
            const RowKey key{day, channel, quint8(group[GroupGasAt]), quint8(group[GroupUnitAt])};
            m_lastKeys[std::size_t(channel)] = key;
            Row &row = rowOf(key, record.seconds);
            if (!row.firstReading)
                row.firstReading = record.seconds;
            const ChannelReading reading = channelReading(group);
            switch (reading.kind) {
            case ChannelReading::Kind::NoValue:
                ++row.missing;
                break;
            case ChannelReading::Kind::SensorFailure:
                ++row.failed;
                break;
            case ChannelReading::Kind::Value:
                cover(key, record.seconds, until, reading.value());
                break;
            }
        }
    }

    QList<ExposureDay> finish() {
        closeDaysBefore(std::numeric_limits<qint64>::max());
        return std::move(m_days);
    }

private:
    Row &rowOf(const RowKey &key, qint64 moment) {
        const auto [at, created] = m_open.try_emplace(key);
        if (created)
            at->second.firstMoment = moment;
        return at->second;
    }

    // The reading stands over [from, until), cut at each midnight.
    void cover(RowKey key, qint64 from, double until, double value) {
        while (double(from) < until) {
            key.day = dayOf(from);
            const qint64 midnight = key.day * SecondsPerDay;
            const qint64 nextMidnight = midnight + SecondsPerDay;
            const double to = std::min(until, double(nextMidnight));
            rowOf(key, from).spans.push_back(
                {double(from - midnight), to - double(midnight), value});
            from = nextMidnight;
        }
    }

    // A channel's rows of one day (one per gas it carried) in the order they began.
    void closeDaysBefore(qint64 day) {
        std::vector<std::pair<RowKey, Row>> closing;
        while (!m_open.empty() && m_open.begin()->first.day < day) {
            auto node = m_open.extract(m_open.begin());
            if (const auto absent = m_absent.find(node.key()); absent != m_absent.end())
                node.mapped().missing += absent->second;
            closing.emplace_back(node.key(), std::move(node.mapped()));
        }
        std::ranges::sort(closing, {}, [](const std::pair<RowKey, Row> &row) {
            const auto &[key, open] = row;
            return std::tuple(key.day, key.channel, open.firstMoment, key.gasCode, key.unitCode);
        });
        for (const auto &[key, row] : closing)
            m_days.append(exposureDay(key, row, m_mainDataHistory));
        while (!m_absent.empty() && m_absent.begin()->first.day < day)
            m_absent.erase(m_absent.begin());
    }

    const QList<MainDataRecord> &m_mainDataHistory;
    std::map<RowKey, Row> m_open;   // rows of the days not yet closed
    std::map<RowKey, int> m_absent; // records of the open days without the channel, by its last gas
    std::array<std::optional<RowKey>, MaxChannels> m_lastKeys;
    QList<ExposureDay> m_days;
};

} // namespace

struct ExposureCalculator::State {
    QList<MainDataRecord> mainDataHistory;
    std::vector<DatedRecord> records; // in the order added
    int undated = 0;
};

ExposureCalculator::ExposureCalculator(QList<MainDataRecord> mainDataHistory)
    : m_state(std::make_unique<State>()) {
    m_state->mainDataHistory = std::move(mainDataHistory);
}

ExposureCalculator::~ExposureCalculator() = default;

void ExposureCalculator::addRecord(QByteArrayView measurementRecord) {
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

QList<ExposureDay> ExposureCalculator::days() const {
    const std::vector<DatedRecord> &records = m_state->records;
    // Time order; records whose clock went back keep their order among equal moments.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return records[i].seconds; });
    const double typical = typicalInterval(records, order);
    DayWalk walk(m_state->mainDataHistory);
    for (std::size_t p = 0; p < order.size(); ++p) {
        const DatedRecord &record = records[order[p]];
        const double until = p + 1 < order.size()
                                 ? std::min(double(records[order[p + 1]].seconds),
                                            double(record.seconds) + LongestStand * typical)
                                 : double(record.seconds) + typical;
        walk.add(record, until);
    }
    return walk.finish();
}

int ExposureCalculator::undatedRecords() const {
    return m_state->undated;
}
