/*
 * Reads a finished workbook back by mapping the file and walking the zip directory, which is found
 * from the end record. Each directory entry points at a local header, and that header locates the
 * part's data. Only the .xml and .rels parts are unpacked, stored or deflated, and PartEnds keeps
 * just their size and their first and last bytes. A part counts as whole when its unpacked size
 * equals the directory's and its tail closes the root element named in its head. Any record that
 * does not fit the file reads as a damaged archive.
 */
#include "reports/workbook_parts.h"

#include <QByteArrayView>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace {

// The zip format's records, as far as they are read here (little-endian fields).
constexpr quint32 EndOfDirectorySignature = 0x06054b50;
// These are the fixed lengths of the records; the variable-length name, extra field and comment
// follow them.
constexpr qsizetype EndOfDirectorySize = 22;
constexpr quint32 DirectoryEntrySignature = 0x02014b50;
constexpr qsizetype DirectoryEntrySize = 46;
constexpr quint32 LocalHeaderSignature = 0x04034b50;
constexpr qsizetype LocalHeaderSize = 30;
constexpr int Stored = 0;
constexpr int Deflated = 8;

// The bytes of a part kept to judge it: its beginning names the root element, its end must
// close it.
constexpr qsizetype HeadKept = 512;
constexpr qsizetype TailKept = 64;

class ZipBytes {
public:
    explicit ZipBytes(QByteArrayView bytes)
        : m_bytes(bytes) {}

    bool has(qsizetype at, qsizetype size) const {
        // Compares size with the bytes left after at instead of computing at + size, so a huge
        // offset read from the file cannot overflow.
        return at >= 0 && size >= 0 && at <= m_bytes.size() && size <= m_bytes.size() - at;
    }
    // The fields are read little-endian with no bounds check, so callers confirm the range with
    // has() first.
    quint32 u16(qsizetype at) const { return byte(at) | byte(at + 1) << 8; }
    quint32 u32(qsizetype at) const { return u16(at) | u16(at + 2) << 16; }
    QByteArrayView view(qsizetype at, qsizetype size) const { return m_bytes.sliced(at, size); }
    qsizetype size() const { return m_bytes.size(); }

private:
    quint32 byte(qsizetype at) const { return quint8(m_bytes[at]); }

    QByteArrayView m_bytes;
};

// What is kept of a part while it is unpacked: its size, its first and its last bytes.
struct PartEnds {
    qint64 size = 0;
    QByteArray head;
    QByteArray tail;

    void append(QByteArrayView bytes) {
        size += bytes.size();
        if (head.size() < HeadKept)
            head.append(bytes.first(std::min(bytes.size(), HeadKept - head.size())));
        // A tail may span two chunks: the chunk's last 64 bytes are appended and the result is cut
        // back to 64. For example, 10 kept bytes and a 100-byte chunk leave that chunk's last 64.
        tail.append(bytes.last(std::min(bytes.size(), TailKept)));
        tail = tail.last(std::min(tail.size(), TailKept));
    }
};

// nullopt when the data cannot be unpacked.
std::optional<PartEnds> unpack(QByteArrayView data, int method) {
    PartEnds ends;
    if (method == Stored) {
        ends.append(data);
        return ends;
    }
    if (method != Deflated)
        return std::nullopt;
    z_stream stream{};
    // Negative window bits select raw deflate with no zlib header, which is how zip entries store
    // their data.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    QByteArray out(1 << 16, Qt::Uninitialized);
    int status = Z_OK;
    // Each pass refills the 64 KiB buffer and keeps what it produced. Input that is cut short
    // stops the loop before Z_STREAM_END and yields nullopt.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        ends.append(QByteArrayView(out).first(out.size() - qsizetype(stream.avail_out)));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return ends;
}

// The root element's name from the beginning of an XML document: the first tag that is no
// declaration, processing instruction or comment.
QByteArray rootName(const QByteArray &head) {
    for (qsizetype at = head.indexOf('<'); at >= 0; at = head.indexOf('<', at + 1)) {
        // Skips the XML declaration, comments and DOCTYPE.
        if (at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
            continue;
        qsizetype end = at + 1;
        while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[end]))
            ++end;
        // A name that is still running at the end of the head gives an empty root, so the part
        // reads as not whole.
        return end < head.size() ? head.mid(at + 1, end - at - 1) : QByteArray();
    }
    return {};
}

bool isWhole(const PartEnds &part) {
    const QByteArray root = rootName(part.head);
    // Trailing whitespace after the closing tag is allowed.
    return !root.isEmpty() && part.tail.trimmed().endsWith("</" + root + '>');
}

QString damagedText() {
    return QStringLiteral("файл книги повреждён: его не прочитать как архив zip");
}

bool checkParts(const ZipBytes &zip, QString *reason) {
    // The directory's end record closes the file, followed only by a comment of up to 64 KiB.
    qsizetype end = zip.size() - EndOfDirectorySize;
    // Because the comment holds at most 0xFFFF bytes, the search for the signature goes back no
    // further than that.
    const qsizetype earliest = std::max<qsizetype>(0, end - 0xFFFF);
    while (end >= earliest && zip.u32(end) != EndOfDirectorySignature)
        --end;
    if (end < earliest) {
        *reason = damagedText();
        return false;
    }
    // Offset 10 gives the total entry count and offset 16 the directory's start.
    const quint32 entries = zip.u16(end + 10);
    qsizetype entry = zip.u32(end + 16);
    for (quint32 i = 0; i < entries; ++i) {
        if (!zip.has(entry, DirectoryEntrySize) || zip.u32(entry) != DirectoryEntrySignature) {
            *reason = damagedText();
            return false;
        }
        const int method = int(zip.u16(entry + 10));
        const qsizetype packedSize = zip.u32(entry + 20);
        const qint64 size = zip.u32(entry + 24);
        const qsizetype nameSize = zip.u16(entry + 28);
        const qsizetype local = zip.u32(entry + 42);
        if (!zip.has(entry + DirectoryEntrySize, nameSize) || !zip.has(local, LocalHeaderSize) ||
            zip.u32(local) != LocalHeaderSignature) {
            *reason = damagedText();
            return false;
        }
        const QString name =
            QString::fromUtf8(zip.view(entry + DirectoryEntrySize, nameSize).toByteArray());
        // Uses the local header's own name and extra lengths, which may differ from those in the
        // directory entry.
        const qsizetype data = local + LocalHeaderSize + zip.u16(local + 26) + zip.u16(local + 28);
        // The next entry starts after this entry's name, extra field (offset 30) and comment
        // (offset 32).
        entry += DirectoryEntrySize + nameSize + zip.u16(entry + 30) + zip.u16(entry + 32);
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        if (!zip.has(data, packedSize)) {
            *reason = damagedText();
            return false;
        }
        const std::optional<PartEnds> part = unpack(zip.view(data, packedSize), method);
        // If the unpacked size differs from the size the directory records, the archive is treated
        // as damaged rather than cut.
        if (!part || part->size != size) {
            *reason = damagedText();
            return false;
        }
        if (!isWhole(*part)) {
            *reason = QStringLiteral("часть книги %1 записана не полностью: не хватило места на "
                                     "диске или файл превысил допустимый размер")
                          .arg(name);
            return false;
        }
    }
    return true;
}

} // namespace

bool workbookPartsWhole(const QString &path, QString *reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    // The whole file is mapped. An empty file cannot be mapped, and it is no zip file either.
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped) {
        *reason = size > 0 ? file.errorString() : damagedText();
        return false;
    }
    return checkParts(ZipBytes(QByteArrayView(mapped, size)), reason);
}
