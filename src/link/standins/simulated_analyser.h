#pragma once

#include "link/clock.h"
#include "link/standins/analyser_answers.h"
#include "link/standins/link_timing.h"
#include "link/standins/notification_queue.h"
#include "link/transport.h"

#include <optional>

// What the simulated analyser holds, how it paces its answers, and which faults it shows.
struct SimulatedAnalyserConfig {
    // Contents (demo records are generated from these numbers).
    // Records of every size (0 to 5 channel groups) in the measurement archive, as
    // measurementChannels.
    static constexpr int MixedChannels = -1;

    int channels = 4;      // measuring channels of the main data, 0..5
    int events = 47;       // event records, 0..65535
    int measurements = 25; // measurement records, 0..65535
    // Channel groups per measurement record, 0..5, or MixedChannels; unset: as many as the main
    // data's channels, as an analyser records them.
    std::optional<int> measurementChannels;

    // Pacing: the first notification this long after the request, then one every interval.
    int firstNotificationMs = 20;
    int notificationIntervalMs = 5;
    int notificationSize = 20;
    // When set, the answers are paced as a Bluetooth LE link paces them instead (connection
    // events, notifications per event, ATT payload, the analyser's own answer time), and the
    // three numbers above are not used.
    std::optional<LinkTiming> link;

    // Faults of the answers to one command.
    struct AnswerFaults {
        bool silent = false;            // no answer at all
        bool errorNotification = false; // a notification with an error status after the first
        int truncateTo = -1;            // answer cut to this many bytes; -1 whole
        int padTo = 0;                  // answer padded with filler bytes to this length
    };
    AnswerFaults mainDataFaults;
    AnswerFaults eventFaults;
    AnswerFaults measurementFaults;
    // The analyser stops answering an archive from this request of a read on (1 = the first
    // block never comes); 0 never.
    int silentFromArchiveRequest = 0;
    // After this many archive blocks have been answered the link drops at the next archive
    // request (linkLost, then silence); -1 never.
    int linkLossAfterArchiveBlocks = -1;
};

// An analyser in software: answers the three request frames with the bytes a real analyser
// sends, cut into notifications a few milliseconds apart on the given clock. Archives are
// served in blocks of 20 events or 10 measurements; each request moves to the next block, the
// block after the last full one holds what is left (possibly nothing), and the request after
// that starts the archive over, so a second read gets the whole archive again.
class SimulatedAnalyser : public Transport {
    Q_OBJECT
public:
    explicit SimulatedAnalyser(Clock &clock, const SimulatedAnalyserConfig &config = {},
                               QObject *parent = nullptr);

    const SimulatedAnalyserConfig &config() const { return m_config; }
    const SimulatedMainData &mainData() const { return m_mainData; }
    const std::vector<EventRecord> &events() const { return m_events; }
    const std::vector<MeasurementRecord> &measurements() const { return m_measurements; }

    void write(const QByteArray &frame) override;

    // The answer to a request of this command, as write() would send it (faults included),
    // moving on through the archive as a request does; nullopt when the analyser stays silent.
    std::optional<QByteArray> answer(AnalyserCommand command);

    int requestCount(AnalyserCommand command) const;
    bool isLinkLost() const { return m_linkLost; }

    static SimulatedMainData demoMainData(int channels);
    static std::vector<EventRecord> demoEvents(int count);
    // channelsPerRecord 0..5, or SimulatedAnalyserConfig::MixedChannels.
    static std::vector<MeasurementRecord> demoMeasurements(int count, int channelsPerRecord);

private:
    struct ArchiveCursor {
        int next = 0; // index of the first record of the next block
        int requestsInRead = 0;
        bool finished = false; // the block with the rest has been sent
    };

    std::optional<QByteArray> archiveAnswer(AnalyserCommand command, ArchiveCursor &cursor,
                                            int recordCount, int blockSize);
    QByteArray withFaults(QByteArray answer, const SimulatedAnalyserConfig::AnswerFaults &faults);
    const SimulatedAnalyserConfig::AnswerFaults &faultsOf(AnalyserCommand command) const;
    void send(const QByteArray &answer, bool errorNotification);
    void sendOverLink(const QByteArray &answer, bool errorNotification);

    SimulatedAnalyserConfig m_config;
    SimulatedMainData m_mainData;
    std::vector<EventRecord> m_events;
    std::vector<MeasurementRecord> m_measurements;
    ArchiveCursor m_eventCursor;
    ArchiveCursor m_measurementCursor;
    int m_requests[3] = {0, 0, 0};
    int m_archiveBlocksAnswered = 0;
    bool m_linkLost = false;
    NotificationQueue m_queue;
    Clock &m_clock;
    QDateTime m_linkStart; // connection events are counted from here
    std::optional<LinkSchedule> m_schedule;
    qint64 m_lastQueuedMs = 0; // since m_linkStart, of the latest notification queued
};
