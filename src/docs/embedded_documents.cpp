/*
 * Looks up a PDF in the program's resource folder by case-insensitive file name and returns its
 * bytes, telling an absent document apart from one that cannot be read.
 */
#include "docs/embedded_documents.h"

#include <QDir>
#include <QFile>

#include <algorithm>

QString embeddedDocumentsFolder() {
    return QStringLiteral(":/documents");
}

std::optional<QByteArray> findEmbeddedDocument(const QString &name, const QString &folder) {
    const QDir dir(folder);
    const QStringList stored = dir.entryList(QDir::Files);
    const auto match = std::find_if(stored.cbegin(), stored.cend(), [&](const QString &entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (match == stored.cend())
        return std::nullopt;
    QFile file(dir.filePath(*match));
    // A file that is listed but cannot be opened gives empty bytes rather than no value.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
