#include "reports/replacing_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 chunkSize = qint64(1) << 20;

// Copies the rest of content into the open file and flushes it; the first failure's reason.
bool copyAll(QIODevice &content, QFileDevice &file, QString *reason) {
    while (!content.atEnd()) {
        const QByteArray chunk = content.read(chunkSize);
        if (chunk.isEmpty()) {
            *reason = content.errorString();
            return false;
        }
        // A write cut short (a full disk, a file size limit) reports no error; the next attempt
        // at the rest does, with the system's reason.
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 written = file.write(chunk.constData() + done, chunk.size() - done);
            if (written <= 0) {
                *reason = file.errorString();
                return false;
            }
            done += written;
        }
    }
    if (!file.flush()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

bool writeDirectly(const QString &target, QIODevice &content, QString *reason) {
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    return copyAll(content, file, reason);
}

bool writeReplacing(const QString &target, QIODevice &content, QString *reason) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    // Leaving without commit() removes the temporary file.
    if (!copyAll(content, file, reason))
        return false;
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool replaceFileWith(const QString &target, QIODevice &content, QString *error) {
    const QFileInfo existing(target);
    const bool special = existing.exists() && !existing.isFile() && !existing.isDir();
    QString reason;
    if (special ? writeDirectly(target, content, &reason)
                : writeReplacing(target, content, &reason))
        return true;
    if (error) {
        *error = QStringLiteral("Не удалось записать файл «%1»: %2")
                     .arg(QDir::toNativeSeparators(target), reason);
    }
    return false;
}
