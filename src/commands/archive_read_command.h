#pragma once

#include "decode/archive_kind.h"

#include <QObject>
#include <QString>
#include <QStringList>

struct ArchiveState;
class ConsoleLog;
class ProgressBar;
class Session;
class WaitModel;

// The archive command of both front ends: the event or measurement archive read into its table
// and, record by record, into a CSV file, with the progress window's texts. It ends when the
// session reports the end of the archive read.
class ArchiveReadCommand : public QObject {
    Q_OBJECT
public:
    explicit ArchiveReadCommand(Session &session, QObject *parent = nullptr);

    // The default file name offered for an archive's CSV file:
    // prefix, device text, "_", date, "_", time.
    QString defaultFileName(ArchiveKind kind, const QString &deviceText) const;

    // The command once the operator has chosen the file: logs "Создан файл - ", creates the file
    // with its two head lines, empties the table, asks for the archive, starts the bar, resets
    // the counter and sets the progress window's texts. On a file error nothing after the file
    // step happens and the error (file name and the system's reason) is returned. An empty
    // csvPath reads the archive into its table only, without a file and its log line.
    bool readArchive(ArchiveKind kind, const QString &csvPath, QString *error);

signals:
    // A CSV line could not be appended during the read; the read stopped at that record.
    void fileError(const QString &message);

private:
    bool appendLine(ArchiveKind kind, const QStringList &cells);

    Session &m_session;
    ArchiveState &m_archive;
    ConsoleLog &m_log;
    ProgressBar &m_progress;
    WaitModel &m_wait;
};
