#include "commands/archive_read_command.h"

#include "commands/archive_file_names.h"
#include "commands/csv_file.h"
#include "commands/session.h"
#include "decode/field_codecs.h"

#include <QPointer>

namespace {

constexpr int readingAnimationMs = 1600;

} // namespace

ArchiveReadCommand::ArchiveReadCommand(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_archive(session.archive())
    , m_log(session.log())
    , m_progress(session.progress())
    , m_wait(session.wait()) {}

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
        if (!CsvFile(csvPath, kind).create(created, error))
            return false;
    } else {
        file.clear();
    }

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
