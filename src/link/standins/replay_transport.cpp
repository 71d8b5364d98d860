/*
 * Answers each written frame with the next recorded answer for its command. Its notifications are
 * queued on a NotificationQueue, whose deliveries are forwarded as chunkReceived.
 */
#include "link/standins/replay_transport.h"

ReplayTransport::ReplayTransport(const ReplayScript &script, Clock &clock, QObject *parent)
    : Transport(parent)
    , m_script(script)
    , m_queue(clock) {
    connect(&m_queue, &NotificationQueue::notified, this, &Transport::chunkReceived);
}

int ReplayTransport::remaining(AnalyserCommand command) const {
    return int(m_script.answers(command).size() - m_used[size_t(command)]);
}

void ReplayTransport::write(const QByteArray &frame) {
    const std::optional<AnalyserCommand> command = commandOfFrame(frame);
    if (!command || remaining(*command) == 0)
        return;
    // The post-increment consumes the answer, so a repeated request gets the next one until
    // remaining() reaches 0.
    const ReplayScript::Answer &answer = m_script.answers(*command)[m_used[size_t(*command)]++];
    for (const ReplayScript::Notification &notification : answer)
        m_queue.enqueue({notification.bytes, notification.status, NotificationIntervalMs, false});
}
