#include "link/exchange_engine.h"

#include "decode/field_codecs.h"

#include <algorithm>
#include <cstring>

const QString ExchangeEngine::FastReadText = QStringLiteral(
    "Быстрое чтение: ответ принимается, как только пришли все объявленные в нём байты");
const QString ExchangeEngine::FastReadFallbackText =
    QStringLiteral("Быстрое чтение прекращено: %1. До конца этого чтения ответ принимается "
                   "после 300 мс без новых байтов");
const QString ExchangeEngine::MoreBytesThanAnnouncedText =
    QStringLiteral("пришло больше байтов, чем объявлено в ответе");
const QString ExchangeEngine::CountTooLargeText =
    QStringLiteral("число записей или каналов в ответе больше возможного");
const QString ExchangeEngine::RecordPastBlockText =
    QStringLiteral("запись архива выходит за пределы блока");
const QString ExchangeEngine::ErrorStatusText = QStringLiteral("уведомление с ошибкой");
const QString ExchangeEngine::EmptyNotificationText = QStringLiteral("пустое уведомление");
const QString ExchangeEngine::StrayNotificationText =
    QStringLiteral("уведомление до отправки запроса");
const QString ExchangeEngine::AnswerNotWholeText = QStringLiteral("ответ не пришёл целиком");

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

void ExchangeEngine::setFastRead(bool on, int settleMs) {
    m_fastReadOn = on;
    m_settleSettingMs = std::clamp(settleMs, 0, QuietTimeMs);
}

void ExchangeEngine::stopExchange() {
    m_ticking = false;
    m_tick->stop();
    m_wdt->stop();
    ReadState = StateIdle;
    RequestSent = 0;
    m_readingFast = false;
    m_settling = false;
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
            takeOver();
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

// A read starts: the state asked for becomes the engine's, in the mode switched on now.
void ExchangeEngine::takeOver() {
    ReadState = NextState;
    NextState = 0;
    RequestSent = 0;
    m_readingFast = m_fastReadOn;
    m_settling = false;
    m_longestGapMs = 0;
    if (m_readingFast)
        m_log.append(FastReadText);
}

void ExchangeEngine::sendRequest() {
    TxFrame = requestFrame(ReadState);

    // Every frame byte is written as a space and two hex digits, hence two spaces after ":".
    m_log.append(QStringLiteral(" - Write ") + longTimeText(m_clock.now().time(), m_locale) +
                 QStringLiteral(" ") + QStringLiteral(": ") + QStringLiteral(" ") +
                 BytesToString(TxFrame));

    RxCount = 0;
    m_droppedBytes = 0;
    m_settling = false;
    m_lastChunkAt = QDateTime();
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
        // Bytes of the answer may be lost with it: its length can no longer be trusted.
        if (isExchangeRunning())
            fallBack(ErrorStatusText);
        return;
    }
    BytesToMassiv(chunk);
    m_log.append(QStringLiteral("resive - ") + QString::number(RxCount));
    m_wdt->stop();
    m_wdt->setInterval(QuietTimeMs);
    m_wdt->start();
    if (m_readingFast && isExchangeRunning())
        judgeFastAnswer(chunk.isEmpty());
}

// Called after the quiet-time rule has restarted WDT for this chunk: a complete answer shortens
// the wait to the settle time, anything unexpected leaves the quiet time running for good.
void ExchangeEngine::judgeFastAnswer(bool emptyChunk) {
    m_settling = false;
    if (RequestSent == 0) {
        fallBack(StrayNotificationText);
        return;
    }
    if (emptyChunk) {
        fallBack(EmptyNotificationText);
        return;
    }
    const QDateTime now = m_clock.now();
    if (!m_lastChunkAt.isNull())
        m_longestGapMs = int(std::min<qint64>(
            std::max<qint64>(m_longestGapMs, m_lastChunkAt.msecsTo(now)), QuietTimeMs));
    m_lastChunkAt = now;
    const AnswerExtent extent =
        answerExtent(exchangeOfState(ReadState)->command, QByteArrayView(RxBuffer.data(), RxCount));
    switch (extent.status) {
    case AnswerExtent::Status::Incomplete:
        return;
    case AnswerExtent::Status::Complete:
        m_settling = true;
        m_wdt->start(settleMs());
        return;
    case AnswerExtent::Status::Overrun:
        fallBack(MoreBytesThanAnnouncedText);
        return;
    case AnswerExtent::Status::CountTooLarge:
        fallBack(CountTooLargeText);
        return;
    case AnswerExtent::Status::RecordPastBlock:
        fallBack(RecordPastBlockText);
        return;
    }
}

// Half a gap more than the longest, so that a trailing notification one gap late is caught
// whatever the jitter of its delivery.
int ExchangeEngine::settleMs() const {
    return std::min(std::max(m_settleSettingMs, m_longestGapMs + m_longestGapMs / 2), QuietTimeMs);
}

// The rest of the read ends its answers by the quiet-time rule. An answer that was settling
// waits the rest of the quiet time after its last chunk, as the rule would have had it.
void ExchangeEngine::fallBack(const QString &reason) {
    if (!m_readingFast)
        return;
    m_readingFast = false;
    m_log.append(FastReadFallbackText.arg(reason));
    emit fastReadFellBack(reason);
    if (m_settling) {
        m_settling = false;
        const qint64 quietLeft = QuietTimeMs - m_lastChunkAt.msecsTo(m_clock.now());
        m_wdt->start(int(std::clamp<qint64>(quietLeft, 0, QuietTimeMs)));
    }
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
    if (!m_readingFast || !isExchangeRunning() || RequestSent == 0)
        return;
    if (!m_settling) {
        // The window or the quiet time ran out before the announced bytes were in.
        fallBack(AnswerNotWholeText);
        return;
    }
    // The answer is whole: handed over now, and the next block asked for at once.
    m_settling = false;
    handOver();
    if (m_readingFast && isExchangeRunning() && RequestSent == 0)
        sendRequest();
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
