#include "commands/session.h"

#include "commands/archive_file_names.h"
#include "commands/csv_file.h"
#include "decode/alarm_decoder.h"
#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/field_codecs.h"
#include "decode/osn_decoder.h"

namespace {

constexpr int readingAnimationMs = 1600;

} // namespace

Session::Session(Clock &clock, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , progress(clock)
    , wait(archive)
    , engine(clock, log, archive, *this)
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
    connect(m_link.get(), &Link::disconnected, this, &Session::emptyTables);
    connect(m_link.get(), &Link::linkLost, this, &Session::linkLost);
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
}

void Session::onLinkDown() {
    engine.stopExchange();
    engine.setTransport(nullptr);
}

void Session::onTransportLost() {
    engine.stopExchange();
    emit linkLost();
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

void Session::Button3Click() {
    engine.setNextState(StateMainData);
    log.append(QStringLiteral("Отправлен запрос"));
    progress.setPosition(0);
    progress.startAnimation(readingAnimationMs);
}

QString Session::defaultArchiveFileName(ArchiveKind kind, const QString &deviceText) const {
    return ::defaultArchiveFileName(kind, deviceText, m_clock.now(), m_locale);
}

bool Session::startArchiveRead(ArchiveKind kind, const QString &csvPath, QString *error) {
    const bool events = kind == ArchiveKind::Events;
    if (!csvPath.isEmpty()) {
        log.append(QStringLiteral("Создан файл - ") + csvPath);
        (events ? archive.AlarmFile : archive.ArhivFile) = csvPath;
        const QDateTime now = m_clock.now();
        const QString created =
            shortDateText(now.date(), m_locale) + u' ' + longTimeText(now.time(), m_locale);
        if (!CsvFile(csvPath, kind).create(created, error))
            return false;
    } else {
        (events ? archive.AlarmFile : archive.ArhivFile).clear();
    }

    (events ? tables.AlarmTable : tables.ArhivData).cutToHeader();
    engine.setNextState(stateOfArchive(kind));
    progress.setPosition(0);
    progress.startAnimation(readingAnimationMs);
    archive.RecordsRead = 0;
    wait.setTexts(events ? QStringLiteral("Идет считывание событий...")
                         : QStringLiteral("Идет считывание измерений.."),
                  events ? QStringLiteral("Считано событий - ")
                         : QStringLiteral("Считано измерений - "),
                  QStringLiteral("0"), QStringLiteral("Прервать чтение..."));
    archive.WaitModal = true;
    wait.FormCreate();
    return true;
}

void Session::mainDataAnswer(QByteArrayView answer) {
    m_lastAnswerSize = answer.size();
    RazborOsnData(answer, tables.OsnPribor, tables.OsnData, m_locale);
}

ArchiveBlock Session::archiveAnswer(int readState, QByteArrayView answer) {
    m_lastAnswerSize = answer.size();
    const ArchiveKind kind = *exchangeOfState(readState)->archive;
    const QString &path = kind == ArchiveKind::Events ? archive.AlarmFile : archive.ArhivFile;
    // During the read-all command, and in a read without a file, records go to the table only.
    const bool writeLines = !archive.ReadAllActive && !path.isEmpty();
    const CsvFile file(path, kind);
    QString error;
    const auto storeRecord = [&](const QStringList &cells) {
        return !writeLines || file.appendRecord(cells, &error);
    };

    const BlockDecodeResult block =
        kind == ArchiveKind::Events
            ? RazborAlarmData(answer, tables.AlarmTable, m_locale, storeRecord)
            : RazborArhivData(answer, tables.ArhivData, m_locale, storeRecord);
    if (block.stoppedByStore) {
        emit fileError(error);
        return ArchiveBlock::Failed;
    }
    if (!answer.isEmpty()) {
        archive.RecordsRead += block.recordsStored;
        wait.setEdit1(QString::number(archive.RecordsRead));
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
void Session::onArchiveEnded(int readState, ArchiveEnd how) {
    if (how == ArchiveEnd::Complete && m_lastAnswerSize == 0) {
        log.append(QStringLiteral("Прибор перестал отвечать после %1 записей; архив мог быть "
                                  "считан не полностью")
                       .arg(archive.RecordsRead));
        emit analyserStoppedAnswering(archive.RecordsRead);
    }
    emit archiveEnded(*exchangeOfState(readState)->archive, how);
}
