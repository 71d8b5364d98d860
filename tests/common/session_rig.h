#pragma once

#include "commands/session.h"
#include "link/standins/analyser_answers.h"
#include "link/virtual_clock.h"

#include <QFile>
#include <QStringList>

#include <deque>
#include <memory>

// Answers each request with the next queued answer, in one notification 20 ms after the write;
// an empty answer, or none left, is no answer at all.
class QueuedAnswerTransport : public Transport {
public:
    QueuedAnswerTransport(Clock &clock, std::deque<QByteArray> answers)
        : m_answers(std::move(answers))
        , m_timer(clock.createTimer()) {
        m_timer->setSingleShot(true);
        connect(m_timer.get(), &Timer::timeout, this, [this] { emit chunkReceived(m_pending, 0); });
    }
    void write(const QByteArray &frame) override {
        frames.append(frame);
        if (m_answers.empty())
            return;
        m_pending = m_answers.front();
        m_answers.pop_front();
        if (!m_pending.isEmpty())
            m_timer->start(20);
    }
    QList<QByteArray> frames;

private:
    std::deque<QByteArray> m_answers;
    QByteArray m_pending;
    std::unique_ptr<Timer> m_timer;
};

inline std::vector<EventRecord> events(int count, int first = 1) {
    std::vector<EventRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({std::uint16_t(first + i), std::uint8_t(2), std::uint8_t(19),
                           Bcd3{0x15, 0x03, 0x24}, Bcd3{0x09, 0x05, 0x00}});
    return records;
}

// An event archive answer of count records numbered from first.
inline QByteArray eventBlock(int count, int first = 1) {
    return eventBlockAnswer(events(count, first), 0);
}

// The lines of a CSV file as Latin-1 text (the bytes of Windows-1251 one to one), without their
// CR LF.
inline QStringList fileLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    return lines;
}

// A session in Russian on a virtual clock that starts on 9 December 2025 at 13:07:45, with the
// analyser's answers queued on a transport.
struct SessionRig {
    VirtualClock clock{QDateTime(QDate(2025, 12, 9), QTime(13, 7, 45))};
    Session session{clock, QLocale(QLocale::Russian, QLocale::Russia)};
    std::unique_ptr<QueuedAnswerTransport> transport;

    void connectTransport(std::deque<QByteArray> answers) {
        transport = std::make_unique<QueuedAnswerTransport>(clock, std::move(answers));
        session.attachTransport(*transport);
    }

    // Runs the clock until the engine has nothing more to do (or a minute has passed).
    void runUntilIdle() {
        const qint64 end = clock.elapsedMs() + 60000;
        do {
            clock.advance(10);
        } while ((!session.engine().isIdle() || session.engine().RequestSent) &&
                 clock.elapsedMs() < end);
    }
};
