/*
 * Opens a replay recording when the link reports ready and closes it when the link goes down.
 * start names the file by device and time and creates an ExchangeRecorder on the engine. A
 * recording's first exchange prunes old files, and stop deletes a recording that never exchanged
 * anything. Failures go to the console log and to noticeChanged.
 */
#include "app/exchange_recordings.h"

#include "commands/archive_file_names.h"
#include "commands/private_folder.h"
#include "link/ble/link.h"
#include "link/clock.h"
#include "link/console_log.h"
#include "link/exchange_engine.h"
#include "link/exchange_recorder.h"

#include <QDir>
#include <QStandardPaths>

const QString ExchangeRecordings::NotRecordedNotice =
    QStringLiteral("Сеанс связи не записывается: %1");

ExchangeRecordings::ExchangeRecordings(ExchangeEngine &engine, ConsoleLog &log, Clock &clock,
                                       Link &link, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_log(log)
    , m_clock(clock)
    , m_link(link)
    , m_folder(folder) {
    // start and stop are private, so only these connections, start itself and the destructor call
    // them.
    connect(&link, &Link::ready, this, &ExchangeRecordings::start);
    connect(&link, &Link::down, this, &ExchangeRecordings::stop);
}

ExchangeRecordings::~ExchangeRecordings() {
    // A session still open at destruction is closed like one that went down, so an empty file is
    // removed.
    stop();
}

QString ExchangeRecordings::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/exchanges");
}

QString ExchangeRecordings::currentFile() const {
    return m_recorder ? m_recorder->path() : QString();
}

void ExchangeRecordings::start() {
    // A second ready without a down first closes the previous recording. The empty notice clears
    // one left by an earlier failure.
    stop();
    emit noticeChanged({}, {});
    const QString device = m_link.CurrentDevice ? m_link.CurrentDevice->name : QString();
    const QDateTime now = m_clock.now();
    if (!makePrivateFolder(m_folder)) {
        const QString reason = QStringLiteral("папку %1 нельзя создать").arg(m_folder);
        fail(QStringLiteral("Запись обмена невозможна: ") + reason, reason);
        return;
    }
    // The time includes milliseconds, so two sessions started in the same second still get
    // different names; when there is no device, the name part is "-".
    const QString name = fileNameSafe(device.isEmpty() ? QStringLiteral("-") : device) + u'_' +
                         now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz")) +
                         QStringLiteral(".replay");
    m_recorder = std::make_unique<ExchangeRecorder>(
        m_engine, QDir(m_folder).filePath(name),
        QStringList{QStringLiteral("Обмен с газоанализатором %1, записан zuvgaz %2")
                        .arg(device, now.toString(Qt::ISODate)),
                    QStringLiteral("Воспроизведение: zuvgaz-cli --replay <этот файл> main | "
                                   "events | measurements | all ...")});
    if (m_recorder->hasFailed()) {
        const QString error = m_recorder->error();
        const QString reason = m_recorder->reason();
        // The recorder is dropped before fail, so currentFile is empty for a session that could
        // not be recorded.
        m_recorder.reset();
        fail(error, reason);
        return;
    }
    connect(m_recorder.get(), &ExchangeRecorder::failed, this,
            [this](const QString &error) { fail(error, m_recorder->reason()); });
    // Only a session that exchanged something takes one of the places.
    connect(m_recorder.get(), &ExchangeRecorder::exchangeStarted, this,
            &ExchangeRecordings::removeOldest);
}

void ExchangeRecordings::stop() {
    if (!m_recorder)
        return;
    const QString path = m_recorder->path();
    const bool empty = !m_recorder->hasExchange();
    m_recorder.reset();
    if (empty)
        QFile::remove(path);
}

void ExchangeRecordings::fail(const QString &consoleLine, const QString &reason) {
    m_log.append(consoleLine);
    emit noticeChanged(NotRecordedNotice.arg(reason), consoleLine);
}

void ExchangeRecordings::removeOldest() {
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.replay")}, QDir::Files, QDir::Time);
    // QDir::Time puts the newest files first, so the indexes from Kept on are the oldest ones.
    // With 23 files, the three at indexes 20 to 22 are removed.
    for (qsizetype i = Kept; i < files.size(); ++i)
        QFile::remove(files[i].filePath());
}
