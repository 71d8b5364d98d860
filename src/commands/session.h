#pragma once

#include "commands/archive_state.h"
#include "commands/exchange_feedback.h"
#include "commands/progress_bar.h"
#include "commands/wait_model.h"
#include "decode/archive_block.h"
#include "decode/archive_kind.h"
#include "decode/data_tables.h"
#include "history/download.h"
#include "link/ble/le_transport.h"
#include "link/ble/link.h"
#include "link/clock.h"
#include "link/console_log.h"
#include "link/exchange_engine.h"

#include <QLocale>
#include <QObject>

#include <memory>
#include <optional>

// One analyser's exchange, the same in the desktop program and the command-line front end so
// that both run the same logic; several can run side by side in one process. It owns the log, the
// four tables, the archive flags, the progress bar and progress-window models, the exchange engine
// with the hand-over of its answers to the decoders, and the way to the analyser (a Bluetooth LE
// link, or a transport such as a replay). The commands (the main-data read here;
// ArchiveReadCommand, ReadAllCommand) ask it for exchanges, follow its reports and announce through
// it where each one's download begins and ends; no dialogs, no windows.
class Session : public QObject, private AnswerHandler {
    Q_OBJECT
public:
    explicit Session(Clock &clock, const QLocale &locale = QLocale::system(),
                     QObject *parent = nullptr);
    ~Session() override;

    Clock &clock() { return m_clock; }
    const QLocale &locale() const { return m_locale; }

    ConsoleLog &log() { return m_log; }
    const ConsoleLog &log() const { return m_log; }
    DataTables &tables() { return m_tables; }
    const DataTables &tables() const { return m_tables; }
    ArchiveState &archive() { return m_archive; }
    const ArchiveState &archive() const { return m_archive; }
    ProgressBar &progress() { return m_progress; }
    const ProgressBar &progress() const { return m_progress; }
    WaitModel &wait() { return m_wait; }
    const WaitModel &wait() const { return m_wait; }
    ExchangeEngine &engine() { return m_engine; }
    const ExchangeEngine &engine() const { return m_engine; }

    // The analyser is searched for and connected to through these Bluetooth LE devices; once
    // the link is ready, the requests go through it. Makes the link (once) and returns it.
    Link &attachDevices(LeDeviceLayer &devices);
    // The analyser answers through this transport (a replay): the exchange starts at once.
    void attachTransport(Transport &transport);
    // The link made by attachDevices, or nullptr.
    Link *link() const { return m_link.get(); }
    // The exchange runs: the link is ready, or a transport is attached.
    bool isLinked() const { return m_engine.isTicking(); }
    // Stops the exchange where it is (the front end is done with the analyser).
    void stopExchange() { m_engine.stopExchange(); }

    // The main-data command: a download of its own, which ends with the answer or with the
    // connection; the read itself is requestMainData's.
    void readMainData();
    // The main-data read without a download of its own (a step of another command's download,
    // or the connection's main data ahead of a recorded download): logs "Отправлен запрос",
    // asks the engine for state 30, puts the bar at 0 and animates it every 1600 ms.
    void requestMainData();

    // A command's download: every exchange from its beginning to its end is that command's,
    // and the history keeps them as one download. The command announces both: a download begun
    // while another is under way ends that one first, and a command's end is told only while
    // its own download is under way (a later command's has not replaced it). outcome is what
    // the command knows of its end beyond the session's reports (an export or a file that
    // failed, how its archive read ended).
    void beginDownload(Download::Command command);
    void endDownload(Download::Command command,
                     std::optional<Download::Outcome> outcome = std::nullopt);

    // Empties the archive's table down to its header row and zeroes the record counter.
    void emptyArchive(ArchiveKind kind);
    // Asks the engine for the archive. Until the read ends, each record decoded is offered to
    // storeRecord (when given), in order; a refusal stops the read at that record, whose row
    // stays in the table, and the read ends as Failed.
    void requestArchive(ArchiveKind kind, StoreRecord storeRecord = {});

    // Bytes of the last answer handed to a decoder; 0 when the analyser did not answer at all.
    qsizetype lastAnswerSize() const { return m_lastAnswerSize; }

signals:
    // The main-data answer exactly as it was handed to its decoder (empty: no answer at all);
    // told before mainDataRead.
    void mainDataAnswered(const QByteArray &answer);
    // The main-data answer has been decoded into its tables.
    void mainDataRead();
    // An archive block answer exactly as it was handed to its decoder, and how many of its
    // records went into the table: the first recordsInTable of splitArchiveBlock's, in order
    // (the one a refused store stopped at included, since its row stays in the table).
    void archiveBlockDecoded(ArchiveKind kind, const QByteArray &answer, int recordsInTable);
    // An archive read ended (see ExchangeEngine::archiveEnded); ArchiveDone and ArchiveAborted
    // already tell how.
    void archiveEnded(ArchiveKind kind, ArchiveEnd how);
    // An archive block held fewer whole records than it announced: bytes were lost on the way
    // and the missing records of that block are not in the table. recordsRead is the count
    // after the block.
    void archiveBlockTruncated(int recordsRead);
    // An archive read ended as complete because a block got no answer at all: the archive may
    // hold more than was read.
    void analyserStoppedAnswering(int recordsRead);
    // The analyser went away while the exchange ran; the tables keep what was read.
    void linkLost();
    // The connection to the analyser is over: the link went down (the operator disconnected,
    // the link was lost, a connect failed) or the transport was lost. A lost link or transport
    // is told first (linkLost), so that what ends with the connection knows how it ended. The
    // next exchange may be with another analyser.
    void connectionEnded();
    // A command's download begins: the exchanges from now on are its own.
    void downloadBegan(Download::Command command);
    // The download under way is over; outcome as given to endDownload.
    void downloadEnded(std::optional<Download::Outcome> outcome);

private:
    void mainDataAnswer(QByteArrayView answer) override;
    ArchiveBlock archiveAnswer(int readState, QByteArrayView answer) override;
    void onArchiveEnded(int readState, ArchiveEnd how);
    void onLinkReady(const QBluetoothUuid &service, const QBluetoothUuid &writeCharacteristic);
    void onLinkDown();
    void onLinkLost();
    void onLinkDisconnected();
    void endLinkConnection();
    void endMainDataDownload();
    void onTransportLost();
    void emptyTables();

    Clock &m_clock;
    QLocale m_locale;
    ConsoleLog m_log;
    DataTables m_tables;
    ArchiveState m_archive;
    ProgressBar m_progress;
    WaitModel m_wait;
    ExchangeEngine m_engine;
    ExchangeFeedback m_feedback;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<LeTransport> m_leTransport;
    StoreRecord m_storeRecord; // of the archive read under way
    qsizetype m_lastAnswerSize = 0;
    bool m_linkConnected = false;                // the link was ready and its end is not told yet
    std::optional<Download::Command> m_download; // the command whose download is under way
    bool m_readingMainData = false;              // readMainData's download is not ended yet
};

// What an archive read's end tells of its download: the operator's stop, or a record that
// could not be stored; nothing when the read ended as complete.
std::optional<Download::Outcome> downloadOutcome(ArchiveEnd how);
