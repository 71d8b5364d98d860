#pragma once

#include "decode/archive_kind.h"
#include "history/download.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

struct ArchiveState;
class ConsoleLog;
class ProgressBar;
class Session;
class WaitModel;

// The archive command of both front ends: the event or measurement archive read into its table
// and, record by record, into a CSV file, with the progress window's texts. It ends when the
// session reports the end of the archive read, or of the connection; its download (see
// Session::beginDownload) begins with the read and ends with the command.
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
    // The main data read ahead of the archive, so that the history knows the analyser: the
    // archive's download begins with it, and the next readArchive of that archive goes on with
    // it (should that fail on its file, the download ends as failed). The front end waits for
    // the session's mainDataRead, and the pause the analyser needs, before readArchive.
    void readMainDataFirst(ArchiveKind kind);

signals:
    // A CSV line could not be appended during the read; the read stopped at that record.
    void fileError(const QString &message);

private:
    bool appendLine(ArchiveKind kind, const QStringList &cells);
    void beginDownload(ArchiveKind kind);
    void endDownload(std::optional<Download::Outcome> outcome = std::nullopt);

    Session &m_session;
    ArchiveState &m_archive;
    ConsoleLog &m_log;
    ProgressBar &m_progress;
    WaitModel &m_wait;
    std::optional<ArchiveKind> m_download;   // the archive whose download this command began
    std::optional<ArchiveKind> m_mainDataOf; // read ahead of this archive, not yet read
};
