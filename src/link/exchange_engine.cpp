#include "link/exchange_engine.h"

#include "decode/field_codecs.h"

#include <algorithm>
#include <cstring>

ExchangeEngine::ExchangeEngine(Clock &clock, ConsoleLog &log, AnswerHandler &answers,
                               StopQuery stopRequested, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_log(log)
    , m_answers(answers)
    , m_stopRequested(std::move(stopRequested))
    , m_tick(clock.createTimer())
    , m_wdt(clock.createTimer()) {
    m_tick->setInterval(TickMs);
    m_wdt->setSingleShot(true);
    connect(m_tick.get(), &Timer::timeout, this, &ExchangeEngine::Timer1Timer);
    connect(m_wdt.get(), &Timer::timeout, this, &ExchangeEngine::WDTTimer);
}

ExchangeEngine::~ExchangeEngine() = default;

void ExchangeEngine::setTransport(Transport *transport) {
    if (m_transport)
        m_transport->disconnect(this);
    m_transport = transport;
    if (!transport)
        return;
    connect(transport, &Transport::chunkReceived, this,
            &ExchangeEngine::BluetoothLE1CharacteristicRead);
    connect(transport, &Transport::failure, this, [this](const QString &text) {
        m_log.append(text);
        emit failureReported(text);
    });
}

void ExchangeEngine::startTick() {
    m_ticking = true;
    m_tick->start();
}

void ExchangeEngine::stopExchange() {
    m_ticking = false;
    m_tick->stop();
    m_wdt->stop();
    ReadState = StateIdle;
    RequestSent = 0;
}

void ExchangeEngine::setNextState(int state) {
    NextState = state;
    wake();
}

// A sleeping tick starts afresh, so that its first run comes one tick interval from now, as
// the next run of a tick that had kept running would at the latest.
void ExchangeEngine::wake() {
    if (m_ticking && !m_tick->isActive())
        m_tick->start();
}

bool ExchangeEngine::isTickAwake() const {
    return m_tick->isActive();
}

bool ExchangeEngine::isCollecting() const {
    return m_wdt->isActive();
}

QByteArray ExchangeEngine::requestFrame(int state) {
    const auto exchange = exchangeOfState(state);
    return exchange ? ::requestFrame(exchange->command) : QByteArray();
}

// Runs a hundred times a second while an exchange is pending or running; the idle and
// collecting paths only compare numbers and build nothing. An idle tick with nothing pending
// puts the tick to sleep until the next command or wake().
void ExchangeEngine::Timer1Timer() {
    switch (ReadState) {
    case StateIdle:
        emit idleTick();
        if (NextState != 0) {
            ReadState = NextState;
            NextState = 0;
            RequestSent = 0;
        } else {
            m_tick->stop();
        }
        break;
    case StateMainData:
    case StateEventArchive:
    case StateMeasurementArchive:
        if (RequestSent == 0)
            sendRequest();
        else if (!m_wdt->isActive())
            handOver();
        break;
    default:
        break;
    }
}

void ExchangeEngine::sendRequest() {
    TxFrame = requestFrame(ReadState);

    // Every frame byte is written as a space and two hex digits, hence two spaces after ":".
    m_log.append(QStringLiteral(" - Write ") + longTimeText(m_clock.now().time(), m_locale) +
                 QStringLiteral(" ") + QStringLiteral(": ") + QStringLiteral(" ") +
                 BytesToString(TxFrame));

    RxCount = 0;
    m_droppedBytes = 0;
    // Told first, so that a failure the write reports at once belongs to this request.
    emit requestWritten(TxFrame);
    if (m_transport)
        m_transport->write(TxFrame);
    RequestSent = 1;
    m_wdt->start(ReadState == StateMainData ? MainDataWindowMs : ArchiveWindowMs);
}

// Appends a chunk behind the bytes already received. The buffer never grows: what does not fit
// is counted and dropped, and reported once when the answer ends.
int ExchangeEngine::BytesToMassiv(const QByteArray &chunk) {
    const qsizetype room = RxBufferSize - RxCount;
    const qsizetype taken = std::min(chunk.size(), room);
    if (taken > 0)
        std::memcpy(RxBuffer.data() + RxCount, chunk.constData(), size_t(taken));
    m_droppedBytes += int(chunk.size() - taken);
    RxCount += int(taken);
    return RxCount;
}

void ExchangeEngine::BluetoothLE1CharacteristicRead(const QByteArray &chunk, int status) {
    emit chunkArrived(chunk, status);
    if (status != 0) {
        m_log.append(QStringLiteral("Error reading Characteristic "));
        return;
    }
    BytesToMassiv(chunk);
    m_log.append(QStringLiteral("resive - ") + QString::number(RxCount));
    m_wdt->stop();
    m_wdt->setInterval(QuietTimeMs);
    m_wdt->start();
}

void ExchangeEngine::WDTTimer() {
    m_wdt->stop();
    if (RxCount == 0) {
        m_log.append(QStringLiteral("No data"));
    } else {
        const auto received = QByteArrayView(RxBuffer.data(), RxCount);
        m_log.append(QStringLiteral("Принято - ") + BytesToString(received));
    }
    if (m_droppedBytes > 0) {
        m_log.append(QStringLiteral("Ответ не поместился в приёмный буфер (%1 байт), "
                                    "отброшено байт - %2")
                         .arg(RxBufferSize)
                         .arg(m_droppedBytes));
        m_droppedBytes = 0;
    }
}

void ExchangeEngine::handOver() {
    const int state = ReadState;
    ReadState = StateIdle;
    if (state == StateMainData) {
        m_answers.mainDataAnswer(QByteArrayView(RxBuffer.data(), RxCount));
        RxCount = 0;
        RequestSent = 0;
        emit mainDataHandedOver();
        return;
    }
    handOverArchiveBlock(state);
}

void ExchangeEngine::handOverArchiveBlock(int state) {
    const ArchiveBlock how =
        m_answers.archiveAnswer(state, QByteArrayView(RxBuffer.data(), RxCount));
    RequestSent = 0;
    switch (how) {
    case ArchiveBlock::MoreFollow:
        // The operator's stop is honoured only between blocks.
        if (m_stopRequested()) {
            emit archiveEnded(state, ArchiveEnd::Aborted);
            return;
        }
        ReadState = state;
        emit archiveBlockHandedOver(state);
        return;
    case ArchiveBlock::Complete:
        emit archiveEnded(state, ArchiveEnd::Complete);
        return;
    case ArchiveBlock::Failed:
        // The block could not be stored: the read stops here, idle.
        emit archiveEnded(state, ArchiveEnd::Failed);
        return;
    }
}
