/*
 * Simulates an analyser. The constructor generates demo main data, events and measurements from
 * the config. Each written frame is matched to its command, counted, and answered unless a
 * configured link loss comes first. answer() builds the bytes, the main data whole and each
 * archive one block per request through its own ArchiveCursor, then applies truncation and
 * padding. send() cuts the bytes into notifications on a NotificationQueue, at the config's fixed
 * delays or at LinkSchedule times when config.link is set.
 */
#include "link/standins/simulated_analyser.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace {

// Filler of padded (oversized) answers.
constexpr char PadByte = '\x5A';
// Bytes of the error-status notification; a receiver must drop them.
const QByteArray ErrorNotificationBytes("\xEE\xEE", 2);

// The five channels of the demo analyser: a mix of resolutions and units, thresholds with and
// without values, a channel due for calibration and a switched-off one.
const std::array<MainDataChannel, 5> demoChannels{{
    // CO, 0..500 ppm in whole units.
    {19, 500, 4, 1, 20, 100, 100, 20, 180, {21, 3, 0, 17}, 0},
    // H2S, 0..40.0 ppm in tenths: thresholds 3 and 10 ppm.
    {1, 400, 1, 1, 30, 100, 100, 30, 45, {21, 3, 1, 2}, 0},
    // O2, 0..30.0 vol,%: thresholds 19.5 and 23.5, no STEL or TWA.
    {11, 300, 1, 3, 195, 235, NoValueWord, NoValueWord, 365, {20, 11, 7, 99}, 0},
    // CH4, 0..100.0 Lel, %, calibration due today; a STEL with only its low byte 0xFF.
    {25, 1000, 1, 4, 200, 400, 0x00FF, NoValueWord, 0, {19, 12, 30, 4}, 0},
    // NH3, 0..20.00 mg/m3, switched off.
    {4, 2000, 2, 7, 1400, 2000, 0x0FA0, 0x07D0, 12, {22, 1, 15, 250}, 1},
}};
static_assert(demoChannels.size() == MaxChannels,
              "a demo channel for every channel an analyser can have");

// Measurement record sizes of the mixed demo archive, cycled.
constexpr std::array<int, 7> mixedChannelCounts{5, 3, 5, 0, 4, 1, 2};
static_assert(std::ranges::max(mixedChannelCounts) <= MaxChannels);

} // namespace

SimulatedAnalyser::SimulatedAnalyser(Clock &clock, const SimulatedAnalyserConfig &config,
                                     QObject *parent)
    : Transport(parent)
    , m_config(config)
    , m_mainData(demoMainData(config.channels))
    , m_events(demoEvents(config.events))
    , m_measurements(demoMeasurements(config.measurements,
                                      config.measurementChannels.value_or(config.channels)))
    , m_queue(clock)
    , m_clock(clock)
    , m_linkStart(clock.now()) {
    // The schedule exists only with a link configuration; send() takes the LinkSchedule path
    // exactly when it is set.
    if (config.link)
        m_schedule.emplace(*config.link);
    connect(&m_queue, &NotificationQueue::notified, this, &Transport::chunkReceived);
    connect(&m_queue, &NotificationQueue::linkLost, this, &Transport::linkLost);
}

SimulatedMainData SimulatedAnalyser::demoMainData(int channels) {
    SimulatedMainData record;
    record.deviceId = {20, 24, 1, 5};
    record.deviceType = 2;
    // Out-of-range counts are clamped, so 7 gives all 5 demo channels and -1 gives none. Channels
    // are taken from the front, in order.
    const int count = std::clamp(channels, 0, int(demoChannels.size()));
    record.channels.assign(demoChannels.begin(), demoChannels.begin() + count);
    return record;
}

std::vector<EventRecord> SimulatedAnalyser::demoEvents(int count) {
    // Capped at 65535 so the 1-based event number k + 1 fits its 16-bit field.
    count = std::clamp(count, 0, 65535);
    // Every known event code 0..33, then two the program does not know.
    constexpr int codeCycle = 36;
    constexpr std::array<std::uint8_t, 5> gases{0, 19, 1, 11, 25};
    const QDateTime start(QDate(2024, 1, 9), QTime(7, 30, 0));
    std::vector<EventRecord> events(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int step = k % codeCycle;
        // Events are 437 s apart, so the tenth (k = 9) is at 07:30:00 + 3933 s = 08:35:33.
        const QDateTime when = start.addSecs(qint64(k) * 437);
        EventRecord &event = events[size_t(k)];
        event.number = std::uint16_t(k + 1);
        // Steps 0..34 keep their value as the code and step 35 becomes 255: k = 70 gives 34, k =
        // 71 gives 255.
        event.code = std::uint8_t(step < 34 ? step : step == 34 ? 34 : 255);
        event.gas = gases[size_t(k) % gases.size()];
        event.date = bcdDate(when.date());
        event.time = bcdTime(when.time());
    }
    return events;
}

std::vector<MeasurementRecord> SimulatedAnalyser::demoMeasurements(int count,
                                                                   int channelsPerRecord) {
    count = std::clamp(count, 0, 65535);
    const QDateTime start(QDate(2024, 2, 1), QTime(0, 0, 0));
    std::vector<MeasurementRecord> records(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        // MixedChannels cycles through mixedChannelCounts: the fourth record (k = 3) has no
        // groups, and k = 7 starts the cycle again with 5.
        const int channels = channelsPerRecord == SimulatedAnalyserConfig::MixedChannels
                                 ? mixedChannelCounts[size_t(k) % mixedChannelCounts.size()]
                                 : std::clamp(channelsPerRecord, 0, int(demoChannels.size()));
        const QDateTime when = start.addSecs(qint64(k) * 300);
        MeasurementRecord &record = records[size_t(k)];
        record.number = std::uint16_t(k + 1);
        record.date = bcdDate(when.date());
        record.time = bcdTime(when.time());
        for (int j = 0; j < channels; ++j) {
            const MainDataChannel &source = demoChannels[size_t(j)];
            MeasurementChannel channel{source.gas, source.unit, source.decimalCode, 0};
            // Readings that wander a little, with now and then a missing value or a failed
            // sensor.
            channel.value = std::uint16_t((k * (3 + 2 * j)) % 97 + (j == 2 ? 180 : 0));
            // Record numbers 13, 26, 39 and so on get 0x00FF on channel 0. Numbers 17, 34, 51 and
            // so on get SensorFailureWord on channel 1. Each applies only when the record has that
            // channel.
            if (k % 13 == 12 && j == 0)
                channel.value = 0x00FF;
            if (k % 17 == 16 && j == 1)
                channel.value = SensorFailureWord;
            record.channels.push_back(channel);
        }
    }
    return records;
}

int SimulatedAnalyser::requestCount(AnalyserCommand command) const {
    // Indexed by the command's numeric value, which must be 0..2 to stay within m_requests.
    return m_requests[int(command)];
}

const SimulatedAnalyserConfig::AnswerFaults &
SimulatedAnalyser::faultsOf(AnalyserCommand command) const {
    switch (command) {
    case AnalyserCommand::EventArchive:
        return m_config.eventFaults;
    case AnalyserCommand::MeasurementArchive:
        return m_config.measurementFaults;
    case AnalyserCommand::MainData:
        break;
    }
    // MainData breaks out of the switch and gets mainDataFaults.
    return m_config.mainDataFaults;
}

QByteArray SimulatedAnalyser::withFaults(QByteArray answer,
                                         const SimulatedAnalyserConfig::AnswerFaults &faults) {
    // Truncation applies only within the answer: a 100-byte answer with truncateTo 30 keeps 30
    // bytes. Padding comes after it, so adding padTo 50 gives 20 filler bytes.
    if (faults.truncateTo >= 0 && faults.truncateTo < answer.size())
        answer.truncate(faults.truncateTo);
    if (faults.padTo > answer.size())
        answer.append(faults.padTo - answer.size(), PadByte);
    return answer;
}

std::optional<QByteArray> SimulatedAnalyser::archiveAnswer(AnalyserCommand command,
                                                           ArchiveCursor &cursor, int recordCount,
                                                           int blockSize) {
    // The request after the finished block starts a new read, resetting the cursor to the first
    // record and the request count to 0.
    if (cursor.finished)
        cursor = ArchiveCursor{};
    ++cursor.requestsInRead;
    // A silent request still counts but doesn't move the cursor. The read therefore never
    // finishes, and every later request of it stays silent.
    if (m_config.silentFromArchiveRequest > 0 &&
        cursor.requestsInRead >= m_config.silentFromArchiveRequest)
        return std::nullopt;

    const int first = cursor.next;
    // With 47 events in blocks of 20, the takes are 20, 20 and 7, the 7 finishing the read. With
    // 40 events, an empty third block finishes it.
    const int taken = std::min(blockSize, recordCount - first);
    cursor.next += taken;
    cursor.finished = taken < blockSize;
    const auto blockNumber = std::uint16_t(cursor.requestsInRead);
    // Counts blocks across both archives and every read; write() compares it with
    // linkLossAfterArchiveBlocks.
    ++m_archiveBlocksAnswered;
    if (command == AnalyserCommand::EventArchive)
        return eventBlockAnswer(std::span(m_events).subspan(size_t(first), size_t(taken)),
                                blockNumber);
    return measurementBlockAnswer(std::span(m_measurements).subspan(size_t(first), size_t(taken)),
                                  blockNumber);
}

std::optional<QByteArray> SimulatedAnalyser::answer(AnalyserCommand command) {
    const SimulatedAnalyserConfig::AnswerFaults &faults = faultsOf(command);
    if (faults.silent)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    switch (command) {
    case AnalyserCommand::MainData:
        bytes = mainDataAnswer(m_mainData);
        break;
    case AnalyserCommand::EventArchive:
        bytes = archiveAnswer(command, m_eventCursor, int(m_events.size()), EventsPerBlock);
        break;
    case AnalyserCommand::MeasurementArchive:
        bytes = archiveAnswer(command, m_measurementCursor, int(m_measurements.size()),
                              MeasurementsPerBlock);
        break;
    }
    if (!bytes)
        return std::nullopt;
    return withFaults(std::move(*bytes), faults);
}

void SimulatedAnalyser::write(const QByteArray &frame) {
    if (m_linkLost)
        return;
    const std::optional<AnalyserCommand> command = commandOfFrame(frame);
    if (!command)
        return;
    ++m_requests[int(*command)];

    // Only archive requests can trigger the loss. With linkLossAfterArchiveBlocks 2, the third
    // archive request drops the link; with 0, the first one does.
    if (*command != AnalyserCommand::MainData && m_config.linkLossAfterArchiveBlocks >= 0 &&
        m_archiveBlocksAnswered >= m_config.linkLossAfterArchiveBlocks) {
        // Reported later, not from inside the write: the receiver is still sending.
        m_linkLost = true;
        // Pending notifications are dropped so that linkLost is the last thing delivered.
        // m_linkLost then makes write() ignore every later frame.
        m_queue.clear();
        m_queue.enqueue({{}, 0, m_config.firstNotificationMs, true});
        return;
    }

    if (const std::optional<QByteArray> bytes = answer(*command))
        send(*bytes, faultsOf(*command).errorNotification);
}

void SimulatedAnalyser::send(const QByteArray &answer, bool errorNotification) {
    if (m_schedule) {
        sendOverLink(answer, errorNotification);
        return;
    }
    const int size = std::max(m_config.notificationSize, 1);
    int delay = m_config.firstNotificationMs;
    // A 45-byte answer with size 20 goes out as 20, 20 and 5 bytes. The first goes after
    // firstNotificationMs and the rest notificationIntervalMs apart.
    for (qsizetype at = 0; at < answer.size(); at += size) {
        m_queue.enqueue({answer.mid(at, size), 0, delay, false});
        delay = m_config.notificationIntervalMs;
        // The error-status notification follows the first chunk by one interval, and the next
        // chunk comes one interval after that.
        if (at == 0 && errorNotification)
            m_queue.enqueue({ErrorNotificationBytes, 1, delay, false});
    }
}

// Each notification is queued its delay after the one queued before it, or after now when the
// queue has nothing left to deliver.
void SimulatedAnalyser::sendOverLink(const QByteArray &answer, bool errorNotification) {
    const int size = std::max(m_config.link->attPayload, 1);
    const qint64 nowMs = m_linkStart.msecsTo(m_clock.now());
    const int count = int((answer.size() + size - 1) / size);
    const std::vector<qint64> times = m_schedule->answerTimes(nowMs * 1000, count);
    qint64 previousMs = m_queue.isEmpty() ? nowMs : m_lastQueuedMs;
    for (int i = 0; i < count; ++i) {
        // Event times are rounded up to whole milliseconds, so 30001 µs becomes 31 ms. The delay
        // is relative to the previous notification and is 0 when two share a millisecond.
        const qint64 atMs = (times[size_t(i)] + 999) / 1000;
        m_queue.enqueue({answer.mid(qsizetype(i) * size, size), 0, int(atMs - previousMs), false});
        if (i == 0 && errorNotification)
            m_queue.enqueue({ErrorNotificationBytes, 1, 0, false});
        previousMs = atMs;
    }
    // Kept so the next answer, if queued while this one is still pending, can time its first
    // notification from here.
    m_lastQueuedMs = previousMs;
}
