/*
 * Writes a download that could not be stored as a replay text file. recordingText builds the
 * comment lines, the RecordedDownload header and one replay line per answer. write finds a file
 * name not yet taken in a private folder, writes the text whole, and removes the file when writing
 * fails.
 */
#include "app/history/unsaved_download.h"

#include "commands/archive_file_names.h"
#include "commands/display_text.h"
#include "commands/history_texts.h"
#include "commands/private_folder.h"
#include "commands/recorded_download.h"
#include "link/replay_script.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QByteArray recordingText(const Download &download) {
    // The time is shown in the UTC offset recorded with the download, not in the desktop's time
    // zone.
    const QDateTime hostTime = download.hostTimeUtc.toOffsetFromUtc(download.utcOffsetSeconds);
    QStringList lines{
        QStringLiteral("# Загрузка, не сохранённая в историю: %1, газоанализатор %2 (%3), %4, "
                       "zuvgaz %5")
            .arg(commandText(download.command).toLower(),
                 // Kept on its line: the name as the radio gave it is in the header below.
                 download.bluetoothName.isEmpty() ? QStringLiteral("-")
                                                  : displaySafe(download.bluetoothName),
                 download.bluetoothAddress.isEmpty() ? QStringLiteral("-")
                                                     : download.bluetoothAddress,
                 hostTime.toString(Qt::ISODate), download.programVersion),
        QStringLiteral("# Сохранить в историю: zuvgaz-cli --history <база> history import "
                       "<этот файл>")};
    const RecordedDownload header = RecordedDownload::of(download);
    lines << header.headerLines();
    // The connection's main-data answer is written only when the header says it came from the
    // connection rather than from this command.
    if (header.mainData == RecordedDownload::MainData::OfConnection)
        lines << ReplayScript::lineFor(AnalyserCommand::MainData, download.mainDataAnswer);
    for (const Download::Answer &answer : download.answers)
        lines << ReplayScript::lineFor(answer.command, answer.notifications);
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

namespace UnsavedDownload {

QString defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zuvgaz/unsaved");
}

QString write(const Download &download, const QString &folder, QString *error) {
    // Nothing is written when the folder cannot be made.
    if (!makePrivateFolder(folder)) {
        *error = QStringLiteral("папку %1 нельзя создать").arg(folder);
        return {};
    }
    const QString device =
        download.bluetoothName.isEmpty() ? QStringLiteral("-") : download.bluetoothName;
    // The stem joins the file-safe name and the local time to the millisecond, so two downloads of
    // one analyser rarely share it; the loop below handles it when they do.
    const QString stem = fileNameSafe(device) + u'_' +
                         download.hostTimeUtc.toOffsetFromUtc(download.utcOffsetSeconds)
                             .toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
    const QByteArray text = recordingText(download);
    // A new file each time, never one that is there already, readable by its owner alone (it is
    // a record of a workplace); a file not written whole goes.
    QFile file;
    // Tries stem.replay, then stem-2.replay, stem-3.replay and so on. NewOnly refuses a file that
    // exists, and only a failure with no file of that name present ends the search with an error.
    for (int copy = 1; !file.isOpen(); ++copy) {
        file.setFileName(
            QDir(folder).filePath(stem + (copy == 1 ? QString() : QStringLiteral("-%1").arg(copy)) +
                                  QStringLiteral(".replay")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFile::ReadOwner | QFile::WriteOwner) &&
            !file.exists()) {
            *error =
                QStringLiteral("файл %1 не создан: %2").arg(file.fileName(), file.errorString());
            return {};
        }
    }
    const QString path = file.fileName();
    // A short write or a failed flush removes the partial file, so the folder holds only whole
    // recordings.
    if (file.write(text) != text.size() || !file.flush()) {
        *error = QStringLiteral("файл %1 не записан: %2").arg(path, file.errorString());
        file.remove();
        return {};
    }
    return path;
}

} // namespace UnsavedDownload
