#include "commands/session.h"

#include "decode/alarm_decoder.h"
#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/osn_decoder.h"

#include <utility>

namespace {

constexpr int readingAnimationMs = 1600;

} // namespace

Session::Session(Clock &clock, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , progress(clock)
    , wait(archive)
    , engine(clock, log, *this, [this] { return archive.StopRequested; })
    , m_clock(clock)
    , m_locale(locale)
    , m_feedback(engine, archive, progress, wait) {
    engine.setLocale(locale);
    connect(&engine, &ExchangeEngine::mainDataHandedOver, this, &Session::mainDataRead);
    connect(&engine, &ExchangeEngine::archiveEnded, this, &Session::onArchiveEnded);
}

Session::~Session() = default;

Link &Session::attachDevices(LeDeviceLayer &devices) {
    if (m_link)
        return *m_link;
    m_leTransport = std::make_unique<LeTransport>(devices);
    m_link = std::make_unique<Link>(devices, log, m_clock);
    connect(m_link.get(), &Link::busyStarted, this, [this] {
        progress.setPosition(0);
        progress.startAnimation();
    });
    connect(m_link.get(), &Link::busyEnded, this, [this] {
        progress.stopAnimation();
        progress.setPosition(100);
    });
    connect(m_link.get(), &Link::ready, this, &Session::onLinkReady);
    connect(m_link.get(), &Link::down, this, &Session::onLinkDown);
    connect(m_link.get(), &Link::disconnected, this, &Session::onLinkDisconnected);
    connect(m_link.get(), &Link::linkLost, this, &Session::onLinkLost);
    return *m_link;
}

void Session::attachTransport(Transport &transport) {
    connect(&transport, &Transport::linkLost, this, &Session::onTransportLost);
    engine.setTransport(&transport);
    engine.startTick();
}

void Session::onLinkReady(const QBluetoothUuid &service,
                          const QBluetoothUuid &writeCharacteristic) {
    m_leTransport->setTarget(service, writeCharacteristic);
    engine.setTransport(m_leTransport.get());
    engine.startTick();
    m_linkConnected = true;
}

// The exchange stops at once. A link that was ready goes on to say why it went down (the
// operator's disconnection, or its loss), and the connection's end is told after that; a
// connect that failed ends here.
void Session::onLinkDown() {
    engine.stopExchange();
    engine.setTransport(nullptr);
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
    if (!std::exchange(m_linkConnected, false))
        return;
    emit connectionEnded();
    endMainDataDownload();
}

void Session::onTransportLost() {
    engine.stopExchange();
    emit linkLost();
    emit connectionEnded();
    endMainDataDownload();
}

// The operator's disconnection clears what was read from the analyser.
void Session::emptyTables() {
    tables.emptyMainData();
    for (StringGrid *grid : {&tables.AlarmTable, &tables.ArhivData}) {
        if (grid->rows() > StringGrid::FirstDataRow) {
            grid->cutToHeader();
            log.append(QStringLiteral("CountRow - ") + QString::number(grid->rows()));
        }
    }
}

void Session::readMainData() {
    beginDownload(Download::Command::MainData);
    m_readingMainData = true;
    requestMainData();
}

void Session::endMainDataDownload() {
    if (std::exchange(m_readingMainData, false))
        endDownload(Download::Command::MainData);
}

void Session::requestMainData() {
    engine.setNextState(StateMainData);
    log.append(QStringLiteral("Отправлен запрос"));
    progress.setPosition(0);
    progress.startAnimation(readingAnimationMs);
}

void Session::beginDownload(Download::Command command) {
    if (m_download)
        endDownload(*m_download);
    m_download = command;
    emit downloadBegan(command);
}

void Session::endDownload(Download::Command command, std::optional<Download::Outcome> outcome) {
    if (m_download != command)
        return;
    m_download.reset();
    emit downloadEnded(outcome);
}

void Session::emptyArchive(ArchiveKind kind) {
    (kind == ArchiveKind::Events ? tables.AlarmTable : tables.ArhivData).cutToHeader();
    archive.RecordsRead = 0;
}

void Session::requestArchive(ArchiveKind kind, StoreRecord storeRecord) {
    m_storeRecord = std::move(storeRecord);
    archive.ArchiveDone = false;
    archive.ArchiveAborted = false;
    engine.setNextState(stateOfArchive(kind));
}

void Session::mainDataAnswer(QByteArrayView answer) {
    m_lastAnswerSize = answer.size();
    RazborOsnData(answer, tables.OsnPribor, tables.OsnData, m_locale);
    emit mainDataAnswered(answer.toByteArray());
    endMainDataDownload();
}

ArchiveBlock Session::archiveAnswer(int readState, QByteArrayView answer) {
    m_lastAnswerSize = answer.size();
    const ArchiveKind kind = *exchangeOfState(readState)->archive;
    const BlockDecodeResult block =
        kind == ArchiveKind::Events
            ? RazborAlarmData(answer, tables.AlarmTable, m_locale, m_storeRecord)
            : RazborArhivData(answer, tables.ArhivData, m_locale, m_storeRecord);
    emit archiveBlockDecoded(kind, answer.toByteArray(),
                             block.recordsStored + (block.stoppedByStore ? 1 : 0));
    if (block.stoppedByStore)
        return ArchiveBlock::Failed;
    if (!answer.isEmpty()) {
        archive.RecordsRead += block.recordsStored;
        wait.setCount(QString::number(archive.RecordsRead));
    }
    if (block.truncated) {
        log.append(QStringLiteral("Блок архива пришёл не полностью, его недостающие записи не "
                                  "считаны (всего считано записей: %1)")
                       .arg(archive.RecordsRead));
        emit archiveBlockTruncated(archive.RecordsRead);
    }
    return block.fullBlock ? ArchiveBlock::MoreFollow : ArchiveBlock::Complete;
}

// A read ends as complete when a block never comes, but the archive may hold more: say so.
// The end flags are written here and nowhere else.
void Session::onArchiveEnded(int readState, ArchiveEnd how) {
    m_storeRecord = nullptr;
    archive.ArchiveDone = how == ArchiveEnd::Complete;
    archive.ArchiveAborted = how == ArchiveEnd::Aborted;
    if (how == ArchiveEnd::Complete && m_lastAnswerSize == 0) {
        log.append(QStringLiteral("Прибор перестал отвечать после %1 записей; архив мог быть "
                                  "считан не полностью")
                       .arg(archive.RecordsRead));
        emit analyserStoppedAnswering(archive.RecordsRead);
    }
    emit archiveEnded(*exchangeOfState(readState)->archive, how);
}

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
