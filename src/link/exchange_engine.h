#pragma once

#include "decode/analyser_protocol.h"
#include "decode/answer_extent.h"
#include "link/answer_handler.h"
#include "link/clock.h"
#include "link/console_log.h"
#include "link/transport.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The request/answer exchange with the connected analyser. Commands only put the wanted state
// into NextState; the 10 ms tick (Timer1) takes it over when idle, writes the request frame,
// collects notified chunks in RxBuffer and treats the answer as complete when the end-of-answer
// timer (WDT) expires: 1000 ms (main data) or 5000 ms (archive block) after the write when
// nothing arrives, 300 ms after the last chunk otherwise. The complete answer goes to the
// decoder of the state; archives are asked for block after block while blocks come back full.
//
// Fast read, when switched on, ends an answer as soon as the bytes its own counts announce are
// in (answerExtent), after a short settle time that catches trailing bytes, and sends the next
// block's request at once. Anything unexpected returns that read to the quiet-time rule above
// for the rest of the read, with one console line; what reaches the decoders is then what the
// quiet-time rule gives. With fast read off (the default) the engine does exactly the above.
//
// The engine reports what happened through its signals and leaves windows and bars to the layer
// above. While idle with nothing pending the tick sleeps; setting a command wakes it, so the
// command is still taken over on the next tick and its request goes out on the tick after.
class ExchangeEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int StateMainData = ::StateMainData;
    static constexpr int StateEventArchive = ::StateEventArchive;
    static constexpr int StateMeasurementArchive = ::StateMeasurementArchive;
    static constexpr int StateIdle = 200;
    static constexpr int RxBufferSize = 1500;
    static constexpr int TickMs = 10;
    static constexpr int MainDataWindowMs = 1000;
    static constexpr int ArchiveWindowMs = 5000;
    static constexpr int QuietTimeMs = 300;
    // Fast read: how long after the last announced byte the answer waits for trailing bytes.
    static constexpr int DefaultSettleMs = 20;

    // The console's first line of each fast read, and its line when a read falls back to the
    // quiet-time rule (%1: one of the reasons below).
    static const QString FastReadText;
    static const QString FastReadFallbackText;
    static const QString MoreBytesThanAnnouncedText;
    static const QString CountTooLargeText;
    static const QString RecordPastBlockText;
    static const QString ErrorStatusText;
    static const QString EmptyNotificationText;
    static const QString StrayNotificationText;
    static const QString AnswerNotWholeText;

    // Asked at each block boundary with more blocks to come: whether the operator has asked the
    // read to stop (StopRequested).
    using StopQuery = std::function<bool()>;

    ExchangeEngine(Clock &clock, ConsoleLog &log, AnswerHandler &answers, StopQuery stopRequested,
                   QObject *parent = nullptr);
    ~ExchangeEngine() override;

    // The transport requests go to and chunks come from; nullptr detaches.
    void setTransport(Transport *transport);
    // The locale whose long time format the " - Write " lines use (the system's by default).
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // Fast read for the reads that start from now on (a read under way keeps its mode), with
    // this settle time (0..QuietTimeMs). The settle time used is never shorter than one and a
    // half times the longest gap seen between two notifications of one answer in the read, so
    // that a trailing notification one connection interval behind the last is still caught.
    void setFastRead(bool on, int settleMs = DefaultSettleMs);
    bool isFastReadOn() const { return m_fastReadOn; }
    // The read under way ends its answers by their announced length (false once it fell back).
    bool isReadingFast() const { return m_readingFast && isExchangeRunning(); }

    // Starts the tick (the link is ready).
    void startTick();
    // Disconnection: tick and end-of-answer timer stopped, engine idle; NextState keeps its value.
    void stopExchange();

    // A command: asks for state 30, 31 or 32, replacing a command not yet taken over.
    void setNextState(int state);
    // Lets a sleeping tick run once more, so that idleTick() reports a change of the flags.
    void wake();

    bool isIdle() const { return NextState == 0 && ReadState == StateIdle; }
    // The tick runs (the link is up), whether or not it sleeps while idle.
    bool isTicking() const { return m_ticking; }
    // The tick's timer is running: false while it sleeps.
    bool isTickAwake() const;
    bool isCollecting() const; // WDT running

    // Handlers, public so that tests can drive them one by one.
    void Timer1Timer();
    void WDTTimer();
    void BluetoothLE1CharacteristicRead(const QByteArray &chunk, int status);

    // The request frame of state 30, 31 or 32 (03 00 N 1F + command word); empty otherwise.
    static QByteArray requestFrame(int state);

    int ReadState = StateIdle;
    int NextState = 0;
    int RequestSent = 0;
    QByteArray TxFrame = QByteArray(16, '\0');
    // Never grows: bytes of an answer beyond its 1500 bytes are dropped, and how many were
    // dropped is logged once when the answer ends.
    std::array<std::uint8_t, RxBufferSize> RxBuffer{};
    int RxCount = 0;

signals:
    // A tick found the engine idle, before it took over a pending command.
    void idleTick();
    // The traffic as it passes, for a recording of the exchange: a request frame going out
    // (told before the transport writes it), every notified chunk with its status (also those
    // the engine drops), and every failure the transport reported, once it is in the console.
    void requestWritten(const QByteArray &frame);
    void chunkArrived(const QByteArray &chunk, int status);
    void failureReported(const QString &text);
    // The main-data answer has been handed to its decoder.
    void mainDataHandedOver();
    // A full archive block has been handed to its decoder and the next block will be asked for.
    void archiveBlockHandedOver(int readState);
    // An archive read ended: Complete (the last block came, or a block never came), Aborted at a
    // block boundary on the operator's stop, or Failed (the block could not be stored). The
    // engine is idle when this is told.
    void archiveEnded(int readState, ArchiveEnd how);
    // The fast read fell back to the quiet-time rule for the rest of the read; reason is one of
    // the texts above, as the console line gives it.
    void fastReadFellBack(const QString &reason);

private:
    void sendRequest();
    void handOver();
    void handOverArchiveBlock(int state);
    int BytesToMassiv(const QByteArray &chunk);
    void takeOver();
    void judgeFastAnswer(bool emptyChunk);
    void fallBack(const QString &reason);
    int settleMs() const;

    bool isExchangeRunning() const { return exchangeOfState(ReadState).has_value(); }

    Clock &m_clock;
    ConsoleLog &m_log;
    AnswerHandler &m_answers;
    StopQuery m_stopRequested;
    std::unique_ptr<Timer> m_tick; // Timer1
    std::unique_ptr<Timer> m_wdt;  // WDT
    QPointer<Transport> m_transport;
    QLocale m_locale = QLocale::system();
    int m_droppedBytes = 0; // of the answer being collected
    bool m_ticking = false; // between startTick() and stopExchange()

    bool m_fastReadOn = false;
    int m_settleSettingMs = DefaultSettleMs;
    bool m_readingFast = false; // the read under way ends its answers by their length
    bool m_settling = false;    // its answer is whole; WDT runs the settle time
    int m_longestGapMs = 0;     // between two notifications of one answer, in this read
    QDateTime m_lastChunkAt;    // of the answer being collected; null before its first chunk
};
