#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The document information of a PDF file: what readers show as its title, author and date.
struct PdfInfo {
    QString title;
    QString author;
    QString producer;
    QDateTime created;
};

// Gives a finished PDF file new document information by an incremental update appended to it: a
// new version of the information dictionary under the object number the file's trailer names, a
// cross-reference section for that one object, and a trailer that points back to the previous
// one. Readers take the newest version of an object, so nothing before the update is touched.
// (The PDF writer of Qt 6.4 can set a title but not an author.) Returns false with the reason
// when pdf does not end with a trailer that names its information dictionary.
bool appendInfoUpdate(QByteArray &pdf, const PdfInfo &info, QString *error);
