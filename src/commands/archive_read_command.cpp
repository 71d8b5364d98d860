#include "commands/archive_read_command.h"

#include "commands/archive_file_names.h"
#include "commands/csv_file.h"
#include "commands/session.h"
#include "decode/field_codecs.h"

#include <QPointer>

#include <utility>

namespace {

constexpr int readingAnimationMs = 1600;

Download::Command downloadCommand(ArchiveKind kind) {
    return kind == ArchiveKind::Events ? Download::Command::EventArchive
                                       : Download::Command::MeasurementArchive;
}

} // namespace

ArchiveReadCommand::ArchiveReadCommand(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_archive(session.archive())
    , m_log(session.log())
    , m_progress(session.progress())
    , m_wait(session.wait()) {
    connect(&session, &Session::archiveEnded, this, [this](ArchiveKind kind, ArchiveEnd how) {
        if (m_download == kind)
            endDownload(downloadOutcome(how));
    });
    connect(&session, &Session::connectionEnded, this, [this] { endDownload(); });
}

QString ArchiveReadCommand::defaultFileName(ArchiveKind kind, const QString &deviceText) const {
    return defaultArchiveFileName(kind, deviceText, m_session.clock().now(), m_session.locale());
}

bool ArchiveReadCommand::readArchive(ArchiveKind kind, const QString &csvPath, QString *error) {
    const bool events = kind == ArchiveKind::Events;
    QString &file = events ? m_archive.AlarmFile : m_archive.ArhivFile;
    if (!csvPath.isEmpty()) {
        m_log.append(QStringLiteral("Создан файл - ") + csvPath);
        file = csvPath;
        const QDateTime now = m_session.clock().now();
        const QLocale &locale = m_session.locale();
        const QString created =
            shortDateText(now.date(), locale) + u' ' + longTimeText(now.time(), locale);
        if (!CsvFile(csvPath, kind).create(created, error)) {
            if (m_mainDataOf == kind)
                endDownload(Download::Outcome::Failed);
            return false;
        }
    } else {
        file.clear();
    }

    if (std::exchange(m_mainDataOf, std::nullopt) != kind)
        beginDownload(kind);
    m_session.emptyArchive(kind);
    // A read without a file goes to the table only. Should the command go before its read
    // ends, the rest of the read goes to the table only too.
    StoreRecord storeRecord;
    if (!csvPath.isEmpty()) {
        storeRecord = [command = QPointer(this), kind](const QStringList &cells) {
            return !command || command->appendLine(kind, cells);
        };
    }
    m_session.requestArchive(kind, std::move(storeRecord));
    m_progress.setPosition(0);
    m_progress.startAnimation(readingAnimationMs);
    m_wait.setTexts(events ? QStringLiteral("Идет считывание событий...")
                           : QStringLiteral("Идет считывание измерений.."),
                    events ? QStringLiteral("Считано событий - ")
                           : QStringLiteral("Считано измерений - "),
                    QStringLiteral("0"), QStringLiteral("Прервать чтение..."));
    m_archive.WaitModal = true;
    m_wait.reinitialise();
    return true;
}

void ArchiveReadCommand::readMainDataFirst(ArchiveKind kind) {
    beginDownload(kind);
    m_mainDataOf = kind;
    m_session.requestMainData();
}

void ArchiveReadCommand::beginDownload(ArchiveKind kind) {
    m_session.beginDownload(downloadCommand(kind));
    m_download = kind;
}

// Once another command's download has begun, this one's end is not told (the session
// knows whose download is under way).
void ArchiveReadCommand::endDownload(std::optional<Download::Outcome> outcome) {
    m_mainDataOf.reset();
    if (const std::optional<ArchiveKind> kind = std::exchange(m_download, std::nullopt))
        m_session.endDownload(downloadCommand(*kind), outcome);
}

// The record's line goes to the file bound to the archive, opened and closed for this one line.
// During the read-all command records go to the table only.
bool ArchiveReadCommand::appendLine(ArchiveKind kind, const QStringList &cells) {
    if (m_archive.ReadAllActive)
        return true;
    const QString &path = kind == ArchiveKind::Events ? m_archive.AlarmFile : m_archive.ArhivFile;
    QString error;
    if (CsvFile(path, kind).appendRecord(cells, &error))
        return true;
    emit fileError(error);
    return false;
}
