#include "commands/private_folder.h"

#include <QDir>
#include <QFileInfo>

bool makePrivateFolder(const QString &path) {
    const QFileInfo folder(QDir::cleanPath(QDir(path).absolutePath()));
    if (folder.isDir())
        return true;
    QDir parent = folder.absoluteDir();
    if (!parent.mkpath(QStringLiteral(".")))
        return false;
    // Made by another program meanwhile, it is there all the same.
    return parent.mkdir(folder.fileName(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(folder.filePath()).isDir();
}
