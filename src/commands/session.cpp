/*
 * Runs one analyser's exchange and tracks its connection and its downloads. The engine hands
 * main-data and archive answers here; they are decoded into the tables, and signals report each
 * step to the commands. The link's down, lost and disconnected paths meet in endLinkConnection, so
 * connectionEnded is told once per ready link. beginDownload and endDownload keep at most one
 * download under way, keyed by its command. An archive read carries its store callback from
 * requestArchive until onArchiveEnded clears it.
 */
#include "commands/session.h"

#include "decode/alarm_decoder.h"
#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/osn_decoder.h"

#include <utility>

namespace {

// The animation period of the main-data read; the bar is put at 0 first, so it animates from
// empty.
constexpr int readingAnimationMs = 1600;

} // namespace

// The initialisers depend on declaration order: m_wait, m_engine and m_feedback take members
// declared above them.
Session::Session(Clock &clock, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_locale(locale)
    , m_progress(clock)
    , m_wait(m_archive)
    , m_engine(clock, m_log, *this, [this] { return m_archive.StopRequested; })
    , m_feedback(m_engine, m_archive, m_progress, m_wait) {
    m_engine.setLocale(locale);
    connect(&m_engine, &ExchangeEngine::mainDataHandedOver, this, &Session::mainDataRead);
    connect(&m_engine, &ExchangeEngine::archiveEnded, this, &Session::onArchiveEnded);
}

Session::~Session() = default;

Link &Session::attachDevices(LeDeviceLayer &devices) {
    // A second call returns the existing link and ignores the devices given, so the LE transport
    // and the connections are made only once.
    if (m_link)
        return *m_link;
    m_leTransport = std::make_unique<LeTransport>(devices);
    m_link = std::make_unique<Link>(devices, m_log, m_clock);
    connect(m_link.get(), &Link::busyStarted, this, [this] {
        m_progress.setPosition(0);
        m_progress.startAnimation();
    });
    connect(m_link.get(), &Link::busyEnded, this, [this] {
        m_progress.stopAnimation();
        m_progress.setPosition(100);
    });
    connect(m_link.get(), &Link::ready, this, &Session::onLinkReady);
    connect(m_link.get(), &Link::down, this, &Session::onLinkDown);
    connect(m_link.get(), &Link::disconnected, this, &Session::onLinkDisconnected);
    connect(m_link.get(), &Link::linkLost, this, &Session::onLinkLost);
    return *m_link;
}

void Session::attachTransport(Transport &transport) {
    connect(&transport, &Transport::linkLost, this, &Session::onTransportLost);
    // Takes the engine over from whatever transport it had and starts ticking at once, without
    // waiting for a link to become ready.
    m_engine.setTransport(&transport);
    m_engine.startTick();
}

void Session::onLinkReady(const QBluetoothUuid &service,
                          const QBluetoothUuid &writeCharacteristic) {
    // The LE transport learns its service and characteristic only here, so it becomes the engine's
    // transport only once the link is ready.
    m_leTransport->setTarget(service, writeCharacteristic);
    m_engine.setTransport(m_leTransport.get());
    m_engine.startTick();
    m_linkConnected = true;
}

// The exchange stops at once. A link that was ready goes on to say why it went down (the
// operator's disconnection, or its loss), and the connection's end is told after that; a
// connect that failed ends here.
void Session::onLinkDown() {
    m_engine.stopExchange();
    m_engine.setTransport(nullptr);
    // The link never became ready, so no disconnected or lost report will follow to tell the end.
    if (!m_linkConnected)
        emit connectionEnded();
}

void Session::onLinkLost() {
    emit linkLost();
    endLinkConnection();
}

void Session::onLinkDisconnected() {
    endLinkConnection();
    emptyTables();
}

void Session::endLinkConnection() {
    // std::exchange clears the flag and returns its old value, so a second down, lost or
    // disconnected report for the same link tells nothing more.
    if (!std::exchange(m_linkConnected, false))
        return;
    emit connectionEnded();
    endMainDataDownload();
}

void Session::onTransportLost() {
    // A transport has no ready flag, so its loss tells linkLost and connectionEnded without any
    // check.
    m_engine.stopExchange();
    emit linkLost();
    emit connectionEnded();
    endMainDataDownload();
}

// The operator's disconnection clears what was read from the analyser.
void Session::emptyTables() {
    m_tables.emptyMainData();
    for (StringGrid *grid : {&m_tables.AlarmTable, &m_tables.ArhivData}) {
        // Only grids holding rows beyond FirstDataRow are cut and logged; the log line gives the
        // row count after the cut.
        if (grid->rows() > StringGrid::FirstDataRow) {
            grid->cutToHeader();
            m_log.append(QStringLiteral("CountRow - ") + QString::number(grid->rows()));
        }
    }
}

void Session::readMainData() {
    beginDownload(Download::Command::MainData);
    m_readingMainData = true;
    requestMainData();
}

void Session::endMainDataDownload() {
    // Ends a download only when readMainData began it, so a requestMainData inside another
    // command's download leaves that download alone.
    if (std::exchange(m_readingMainData, false))
        endDownload(Download::Command::MainData);
}

void Session::requestMainData() {
    m_engine.setNextState(StateMainData);
    m_log.append(QStringLiteral("Отправлен запрос"));
    m_progress.setPosition(0);
    m_progress.startAnimation(readingAnimationMs);
}

void Session::beginDownload(Download::Command command) {
    // A download still under way ends first, with no outcome, before the new one is announced.
    if (m_download)
        endDownload(*m_download);
    m_download = command;
    emit downloadBegan(command);
}

void Session::endDownload(Download::Command command, std::optional<Download::Outcome> outcome) {
    // A command whose download was already replaced, or was never begun, ends nothing: a main-data
    // end after ReadAll began is ignored.
    if (m_download != command)
        return;
    m_download.reset();
    emit downloadEnded(outcome);
}

void Session::emptyArchive(ArchiveKind kind) {
    (kind == ArchiveKind::Events ? m_tables.AlarmTable : m_tables.ArhivData).cutToHeader();
    m_archive.RecordsRead = 0;
}

void Session::requestArchive(ArchiveKind kind, StoreRecord storeRecord) {
    // The callback is kept until onArchiveEnded clears it; the end flags are reset so that the
    // last read's result does not show for this one.
    m_storeRecord = std::move(storeRecord);
    m_archive.ArchiveDone = false;
    m_archive.ArchiveAborted = false;
    m_engine.setNextState(stateOfArchive(kind));
}

void Session::mainDataAnswer(QByteArrayView answer) {
    // Recorded for every answer, empty ones included, so that onArchiveEnded can tell whether the
    // last block got no answer.
    m_lastAnswerSize = answer.size();
    RazborOsnData(answer, m_tables.OsnPribor, m_tables.OsnData, m_locale);
    emit mainDataAnswered(answer.toByteArray());
    endMainDataDownload();
}

ArchiveBlock Session::archiveAnswer(int readState, QByteArrayView answer) {
    m_lastAnswerSize = answer.size();
    const ArchiveKind kind = *exchangeOfState(readState)->archive;
    const BlockDecodeResult block =
        kind == ArchiveKind::Events
            ? RazborAlarmData(answer, m_tables.AlarmTable, m_locale, m_storeRecord)
            : RazborArhivData(answer, m_tables.ArhivData, m_locale, m_storeRecord);
    // The record whose store was refused is counted, since its row is already in the table: 3
    // stored plus a refusal reports 4.
    emit archiveBlockDecoded(kind, answer.toByteArray(),
                             block.recordsStored + (block.stoppedByStore ? 1 : 0));
    // A refused store ends the read as Failed before the counter is raised, so RecordsRead leaves
    // out this block's records.
    if (block.stoppedByStore)
        return ArchiveBlock::Failed;
    // An empty answer adds nothing and leaves the wait window's count as it was.
    if (!answer.isEmpty()) {
        m_archive.RecordsRead += block.recordsStored;
        m_wait.setCount(QString::number(m_archive.RecordsRead));
    }
    if (block.truncated) {
        m_log.append(QStringLiteral("Блок архива пришёл не полностью, его недостающие записи не "
                                    "считаны (всего считано записей: %1)")
                         .arg(m_archive.RecordsRead));
        emit archiveBlockTruncated(m_archive.RecordsRead);
    }
    return block.fullBlock ? ArchiveBlock::MoreFollow : ArchiveBlock::Complete;
}

// A read ends as complete when a block never comes, but the archive may hold more: say so.
// The end flags are written here and nowhere else.
void Session::onArchiveEnded(int readState, ArchiveEnd how) {
    m_storeRecord = nullptr;
    m_archive.ArchiveDone = how == ArchiveEnd::Complete;
    m_archive.ArchiveAborted = how == ArchiveEnd::Aborted;
    // Complete with a last answer of 0 bytes means the read ended on silence, not on a short
    // block.
    if (how == ArchiveEnd::Complete && m_lastAnswerSize == 0) {
        m_log.append(QStringLiteral("Прибор перестал отвечать после %1 записей; архив мог быть "
                                    "считан не полностью")
                         .arg(m_archive.RecordsRead));
        emit analyserStoppedAnswering(m_archive.RecordsRead);
    }
    emit archiveEnded(*exchangeOfState(readState)->archive, how);
}

// Complete maps to nullopt, so endDownload is given no outcome of its own; the final return covers
// values outside the three cases.
std::optional<Download::Outcome> downloadOutcome(ArchiveEnd how) {
    switch (how) {
    case ArchiveEnd::Complete:
        return std::nullopt;
    case ArchiveEnd::Aborted:
        return Download::Outcome::Stopped;
    case ArchiveEnd::Failed:
        return Download::Outcome::Failed;
    }
    return std::nullopt;
}
