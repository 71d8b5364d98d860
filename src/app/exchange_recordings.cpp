#include "app/exchange_recordings.h"

#include "commands/archive_file_names.h"
#include "commands/session.h"
#include "link/ble/link.h"
#include "link/standins/exchange_recorder.h"

#include <QDir>
#include <QStandardPaths>

ExchangeRecordings::ExchangeRecordings(Session &session, Link &link, const QString &folder,
                                       QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_link(link)
    , m_folder(folder) {
    connect(&link, &Link::ready, this, &ExchangeRecordings::start);
    connect(&link, &Link::down, this, &ExchangeRecordings::stop);
}

ExchangeRecordings::~ExchangeRecordings() = default;

QString ExchangeRecordings::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/exchanges");
}

QString ExchangeRecordings::currentFile() const {
    return m_recorder ? m_recorder->path() : QString();
}

void ExchangeRecordings::start() {
    stop();
    const QString device = m_link.CurrentDevice ? m_link.CurrentDevice->name : QString();
    const QDateTime now = m_session.clock().now();
    if (!QDir().mkpath(m_folder)) {
        m_session.log.append(
            QStringLiteral("Запись обмена невозможна: папку %1 нельзя создать").arg(m_folder));
        return;
    }
    const QString name = fileNameSafe(device.isEmpty() ? QStringLiteral("-") : device) + u'_' +
                         now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz")) +
                         QStringLiteral(".replay");
    m_recorder = std::make_unique<ExchangeRecorder>(
        m_session.engine, QDir(m_folder).filePath(name),
        QStringList{QStringLiteral("Обмен с газоанализатором %1, записан zuvgaz %2")
                        .arg(device, now.toString(Qt::ISODate)),
                    QStringLiteral("Воспроизведение: zuvgaz-cli --replay <этот файл> main | "
                                   "events | measurements | all ...")});
    if (m_recorder->hasFailed()) {
        m_session.log.append(m_recorder->error());
        m_recorder.reset();
        return;
    }
    connect(m_recorder.get(), &ExchangeRecorder::failed, &m_session.log, &ConsoleLog::append);
    removeOldest();
}

void ExchangeRecordings::stop() {
    m_recorder.reset();
}

void ExchangeRecordings::removeOldest() {
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.replay")}, QDir::Files, QDir::Time);
    for (qsizetype i = Kept; i < files.size(); ++i)
        QFile::remove(files[i].filePath());
}
