#include "history/sqlite_access.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether this program may write the file or folder and its mode lets its owner write it. A
// file made read-only (a backup) counts as read-only for root too: SQLite gives the -wal and
// -shm files it creates the database file's mode, and a store by root would leave files its
// owner cannot write once the database is writable again.
bool writable(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && (info.st_mode & S_IWUSR) != 0 &&
           ::access(name.constData(), W_OK) == 0;
}

QString uri(const QFileInfo &file, const char *parameter) {
    return QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) + u'?' +
           QLatin1StringView(parameter);
}

// Creates the missing file, empty (SQLite makes a new database of it), for its owner only;
// one that another program created meanwhile is left as it is.
bool createPrivately(const QString &path, QString *error) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST)
        return true;
    if (error)
        *error = QStringLiteral("Файл истории %1 не создать: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The -wal and -shm files beside the database, for writing: each one found must be writable.
std::optional<QString> unwritableCompanion(const QString &path) {
    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal) && !writable(wal))
        return QStringLiteral("Нет права записи в файл %1 (журнал истории, в нём могут быть "
                              "последние сохранённые загрузки): разрешите запись в него так "
                              "же, как в файл истории; не удаляйте его")
            .arg(wal);
    const QString shm = path + QStringLiteral("-shm");
    if (QFileInfo::exists(shm) && !writable(shm))
        return QStringLiteral("Нет права записи в файл %1: разрешите запись в него или, когда "
                              "историю не открывает ни одна программа, удалите его (SQLite "
                              "создаст его заново)")
            .arg(shm);
    return std::nullopt;
}

bool companionsExist(const QString &path) {
    return QFileInfo::exists(path + QStringLiteral("-wal")) &&
           QFileInfo::exists(path + QStringLiteral("-shm"));
}

} // namespace

std::optional<QString> sqliteOpeningUri(const QString &path, HistoryAccess access, QString *error) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    auto refused = [error](const QString &reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (file.isDir())
        return refused(QStringLiteral("%1 — папка, а не файл истории").arg(path));

    if (access == HistoryAccess::Read) {
        if (!file.exists())
            return refused(QStringLiteral("Файла истории %1 нет").arg(path));
        // Where this program may write the file and its companions, a connection that writes
        // (its statements kept to reading) takes part in SQLite's locking as any other and,
        // closing last, removes the -wal and -shm files it made: the folder is left as it was.
        // A read-only connection would leave them behind, with the database file's mode and
        // this program as their owner: files a store may not be able to use. Companions that
        // exist are read through; without them the file is read as it stands (no locks, no
        // companions), as on a read-only file system.
        if (writable(path) && writable(folder) && !unwritableCompanion(path))
            return uri(file, "mode=rw");
        if (companionsExist(path))
            return uri(file, "mode=ro");
        return uri(file, "immutable=1");
    }

    // The folder is not created: a share that is not mounted fails instead of starting a
    // history underneath it.
    if (!QFileInfo(folder).isDir())
        return refused(
            QStringLiteral("Нет папки %1 для файла истории %2%3: создайте её или "
                           "выберите файл в другой папке")
                .arg(folder, file.fileName(),
                     QFileInfo::exists(folder) ? QStringLiteral(" (это файл)") : QString()));
    if (!file.exists()) {
        if (!writable(folder))
            return refused(QStringLiteral("Нет права записи в папку %1: файл истории %2 в ней "
                                          "не создать")
                               .arg(folder, file.fileName()));
        if (!createPrivately(path, error))
            return std::nullopt;
    } else {
        if (!writable(path))
            return refused(QStringLiteral("Файл истории %1 только для чтения: разрешите запись "
                                          "в него или выберите другой файл")
                               .arg(path));
        if (const std::optional<QString> companion = unwritableCompanion(path))
            return refused(*companion);
        if (!companionsExist(path) && !writable(folder))
            return refused(QStringLiteral("Нет права записи в папку %1: рядом с файлом истории "
                                          "%2 SQLite создаёт при записи файлы -wal и -shm")
                               .arg(folder, file.fileName()));
    }
    return uri(file, "mode=rw");
}
