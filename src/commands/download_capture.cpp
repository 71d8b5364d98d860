#include "commands/download_capture.h"

#include "commands/program_version.h"
#include "commands/session.h"
#include "decode/archive_records.h"

namespace {

// Which of two outcomes tells more of what went wrong.
int severity(Download::Outcome outcome) {
    switch (outcome) {
    case Download::Outcome::Complete:
        return 0;
    case Download::Outcome::AnalyserSilent:
        return 1;
    case Download::Outcome::Stopped:
        return 2;
    case Download::Outcome::Failed:
        return 3;
    case Download::Outcome::LinkLost:
        return 4;
    }
    return 0;
}

// A main-data answer names its analyser only when its whole head arrived (the decoder writes
// nothing otherwise).
bool namesAnalyser(const QByteArray &answer) {
    return answer.size() >= MainDataHeadSize;
}

} // namespace

DownloadCapture::DownloadCapture(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session) {
    connect(&session.engine(), &ExchangeEngine::requestWritten, this,
            &DownloadCapture::keepRequest);
    connect(&session.engine(), &ExchangeEngine::chunkArrived, this, &DownloadCapture::keepChunk);
    connect(&session, &Session::mainDataAnswered, this, &DownloadCapture::keepMainData);
    connect(&session, &Session::archiveBlockDecoded, this, &DownloadCapture::keepArchiveBlock);
    connect(&session, &Session::analyserStoppedAnswering, this,
            [this] { report(Download::Outcome::AnalyserSilent); });
    connect(&session, &Session::linkLost, this, [this] { report(Download::Outcome::LinkLost); });
    // Read-all's archives end within its download, and tell its outcome here.
    connect(&session, &Session::archiveEnded, this, [this](ArchiveKind, ArchiveEnd how) {
        if (const std::optional<Download::Outcome> outcome = downloadOutcome(how))
            report(*outcome);
    });
    connect(&session, &Session::connectionEnded, this, &DownloadCapture::endConnection);
    connect(&session, &Session::downloadBegan, this, &DownloadCapture::begin);
    connect(&session, &Session::downloadEnded, this, &DownloadCapture::end);
}

DownloadCapture::~DownloadCapture() = default;

void DownloadCapture::begin(Download::Command command) {
    Download download;
    const QDateTime now = m_session.clock().now();
    download.hostTimeUtc = now.toUTC();
    download.utcOffsetSeconds = now.offsetFromUtc();
    download.programVersion = programVersion();
    download.command = command;
    if (const Link *link = m_session.link(); link && link->CurrentDevice) {
        download.bluetoothName = link->CurrentDevice->name;
        download.bluetoothAddress = link->CurrentDevice->address;
    }
    m_open = std::move(download);
    m_answering = false;
    m_openOutlivedConnection = false;
}

void DownloadCapture::end(std::optional<Download::Outcome> outcome) {
    if (!m_open)
        return;
    if (outcome)
        report(*outcome);
    Download download = std::move(*m_open);
    m_open.reset();
    m_answering = false;
    if (download.answers.isEmpty())
        return;
    if (m_openOutlivedConnection || m_mainData) {
        // A download whose connection ended keeps that connection's main data, if any.
        if (!m_openOutlivedConnection)
            download.mainDataAnswer = *m_mainData;
        emit downloadReady(download);
    } else {
        m_waiting.append(std::move(download));
    }
}

void DownloadCapture::endConnection() {
    if (m_open && !m_openOutlivedConnection) {
        m_openOutlivedConnection = true;
        if (m_mainData)
            m_open->mainDataAnswer = *m_mainData;
    }
    m_mainData.reset();
    const QList<Download> waiting = std::exchange(m_waiting, {});
    for (const Download &download : waiting)
        emit downloadReady(download);
}

void DownloadCapture::finish() {
    end();
    endConnection();
}

// Each request opens its answer; the chunks that follow belong to it until the next request,
// as they do in the engine's receive buffer (the same rule as a recording of the exchange).
void DownloadCapture::keepRequest(const QByteArray &frame) {
    m_answering = false;
    const std::optional<AnalyserCommand> command = commandOfFrame(frame);
    if (!m_open || !command)
        return;
    m_open->answers.append({*command, {}});
    m_answering = true;
}

// An empty chunk adds nothing to the answer and a recording has no word for it: left out.
void DownloadCapture::keepChunk(const QByteArray &chunk, int status) {
    if (!m_answering || (status == 0 && chunk.isEmpty()))
        return;
    m_open->answers.last().notifications.append({status == 0 ? chunk : QByteArray(), status});
}

void DownloadCapture::keepMainData(const QByteArray &answer) {
    if (answer.isEmpty())
        report(Download::Outcome::AnalyserSilent);
    if (!namesAnalyser(answer))
        return;
    m_mainData = answer;
    const QList<Download> waiting = std::exchange(m_waiting, {});
    for (Download download : waiting) {
        download.mainDataAnswer = answer;
        emit downloadReady(download);
    }
}

void DownloadCapture::keepArchiveBlock(ArchiveKind kind, const QByteArray &answer,
                                       int recordsInTable) {
    if (!m_open)
        return;
    const ArchiveRecords block = splitArchiveBlock(kind, answer);
    QList<QByteArray> &records =
        kind == ArchiveKind::Events ? m_open->events : m_open->measurements;
    for (qsizetype k = 0; k < std::min<qsizetype>(recordsInTable, block.records.size()); ++k)
        records.append(block.records[k].toByteArray());
}

void DownloadCapture::report(Download::Outcome outcome) {
    if (m_open && severity(outcome) > severity(m_open->outcome))
        m_open->outcome = outcome;
}
