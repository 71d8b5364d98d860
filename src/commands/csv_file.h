#pragma once

#include "decode/archive_kind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QStringEncoder;

// An archive's CSV file as the operators' tools read it: Windows-1251 text without a byte-order
// mark, CR LF line ends, a head of two lines (creation date and time, column header) and then one
// line per record. A record line is the record's table cells, each followed by " ; " (events) or
// "; " (measurements); nothing is quoted. A character that Windows-1251 lacks is written as "?",
// except the invisible ones that Unicode lets a program ignore (zero-width space, word joiner,
// byte-order mark, variation selectors and the like), which the converter leaves out.
//
// The file is opened for appending and closed again for every record, so that what is on disk
// is a complete file after each record, whatever happens to the program or the link later.
class CsvFile {
public:
    // The failures, for the operator: %1 the file, %2 the system's reason.
    static const QString CreateFailedText;
    static const QString AppendFailedText;

    CsvFile(QString path, ArchiveKind kind);

    const QString &path() const { return m_path; }

    // Creates the file, or empties an existing one, and writes the head: createdText (the date
    // and time of creation) as line 1 and the column header as line 2. On failure returns false
    // and puts the file name and the system's reason into *error.
    bool create(const QString &createdText, QString *error) const;
    // Appends the line of one record (5 event cells or 14 measurement cells) to the existing
    // file; a file that is no longer there is not made again. On failure, including one that
    // only shows when the file is closed, returns false with the reason.
    bool appendRecord(const QStringList &cells, QString *error) const;

    static QString headerLine(ArchiveKind kind);
    // The record's line without its line end.
    static QString recordLine(ArchiveKind kind, const QStringList &cells);
    // The text in Windows-1251.
    static QByteArray encode(const QString &text);

private:
    static QByteArray encode(QStringEncoder &converter, const QString &text);
    bool write(const QStringList &lines, bool truncate, QString *error) const;

    QString m_path;
    ArchiveKind m_kind;
};
