/*
 * Appends an incremental update to an already written PDF. It reads the last trailer with regular
 * expressions to get the object numbers and offsets it needs, then writes a fresh information
 * dictionary under the same object number, a one-entry cross-reference section pointing at it, and
 * a new trailer whose /Prev links back to the earlier section. Strings are written as hexadecimal
 * UTF-16 and the date in PDF's D: form.
 */
#include "reports/pdf_info.h"

#include <QRegularExpression>

namespace {

// A text string as PDF keeps any Unicode text: UTF-16 big-endian after a byte-order mark,
// written in hexadecimal so that no character needs escaping.
QByteArray textString(const QString &text) {
    // Example: "Ab" becomes <FEFF00410062>; a character outside the basic plane arrives as its two
    // surrogate units, each written as four digits.
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// D:YYYYMMDDHHmmSS followed by the offset from UTC as +HH'mm' or -HH'mm'.
QByteArray dateString(const QDateTime &time) {
    // Example: an offset three and a half hours ahead of UTC gives 210 minutes, written +03'30';
    // ninety minutes behind gives -01'30'.
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int minutes = qAbs(offsetMinutes);
    return "(D:" + time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           (offsetMinutes < 0 ? '-' : '+') +
           QByteArray::number(minutes / 60).rightJustified(2, '0') + '\'' +
           QByteArray::number(minutes % 60).rightJustified(2, '0') + "')";
}

struct Trailer {
    QByteArray size;
    QByteArray root;
    QByteArray info;       // "number generation"
    QByteArray infoNumber; // number alone
    QByteArray infoGeneration;
    QByteArray id;        // the /ID entry with its array, if any
    QByteArray startXref; // offset of the previous cross-reference section
};

bool parseTrailer(const QByteArray &pdf, Trailer *trailer) {
    // Only the last trailer is read, so after an earlier update it is that update's trailer, and
    // repeated updates chain through /Prev.
    const qsizetype at = pdf.lastIndexOf("trailer");
    if (at < 0)
        return false;
    // Latin-1 maps every byte to one character, so binary stream bytes after the keyword convert
    // without loss.
    const QString tail = QString::fromLatin1(pdf.mid(at));
    const auto capture = [&tail](const QString &pattern, QByteArray *first,
                                 QByteArray *second = nullptr) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(tail);
        if (!match.hasMatch())
            return false;
        *first = match.captured(1).toLatin1();
        if (second)
            *second = match.captured(2).toLatin1();
        return true;
    };
    QByteArray rootNumber;
    QByteArray rootGeneration;
    // All four entries are required; a trailer without /Info fails here and produces the error
    // message.
    if (!capture(QStringLiteral(R"(/Size\s+(\d+))"), &trailer->size) ||
        !capture(QStringLiteral(R"(/Root\s+(\d+)\s+(\d+)\s+R)"), &rootNumber, &rootGeneration) ||
        !capture(QStringLiteral(R"(/Info\s+(\d+)\s+(\d+)\s+R)"), &trailer->infoNumber,
                 &trailer->infoGeneration) ||
        !capture(QStringLiteral(R"(startxref\s+(\d+))"), &trailer->startXref))
        return false;
    trailer->root = rootNumber + ' ' + rootGeneration;
    trailer->info = trailer->infoNumber + ' ' + trailer->infoGeneration;
    QByteArray idArray;
    // /ID is optional; when present it is copied into the new trailer unchanged.
    if (capture(QStringLiteral(R"((/ID\s*\[[^\]]*\]))"), &idArray))
        trailer->id = idArray;
    return true;
}

} // namespace

bool appendInfoUpdate(QByteArray &pdf, const PdfInfo &info, QString *error) {
    Trailer trailer;
    if (!parseTrailer(pdf, &trailer)) {
        if (error)
            *error = QStringLiteral("в файле PDF нет словаря сведений о документе");
        return false;
    }
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    // The new object must start on a line of its own; its byte offset is what the cross-reference
    // entry names.
    const qsizetype objectOffset = pdf.size();
    pdf += trailer.info + " obj\n<<\n/Title " + textString(info.title) + "\n/Author " +
           textString(info.author) + "\n/Producer " + textString(info.producer) +
           "\n/CreationDate " + dateString(info.created) + "\n>>\nendobj\n";
    // The new startxref points here, so readers find this section first.
    const qsizetype xrefOffset = pdf.size();
    // Each cross-reference entry is exactly 20 bytes: offset, generation, "n", a two-byte end.
    pdf += "xref\n" + trailer.infoNumber + " 1\n" +
           QByteArray::number(objectOffset).rightJustified(10, '0') + ' ' +
           trailer.infoGeneration.rightJustified(5, '0') + " n \n";
    // /Size stays the same because the update adds no new object number; /Prev is the old
    // startxref, which readers follow to the earlier sections.
    pdf += "trailer\n<<\n/Size " + trailer.size + "\n/Root " + trailer.root + " R\n/Info " +
           trailer.info + " R\n/Prev " + trailer.startXref + '\n' +
           (trailer.id.isEmpty() ? QByteArray() : trailer.id + '\n') + ">>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return true;
}
