#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The PDF documents carried inside the program, each a resource file in one folder named after
// the document: KATALOG, RE1, RE4 and RE5 (the maker's, present when the build was given them)
// and GUIDE (the program's own operator guide, always present).
QString embeddedDocumentsFolder();

// The bytes of the document stored under name in folder, the name compared without regard to
// letter case ("Katalog" finds KATALOG). No value: there is no such document. Empty bytes: it
// is there but cannot be read, or it is empty.
std::optional<QByteArray> findEmbeddedDocument(const QString &name,
                                               const QString &folder = embeddedDocumentsFolder());
