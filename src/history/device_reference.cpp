/*
 * Turns an analyser's identifier bytes and type code into the texts the history shows and takes as
 * a reference, and parses such a reference back.
 */
#include "history/device_reference.h"

#include "decode/analyser_protocol.h"

#include <algorithm>

QString hexBytesText(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

QString bytesReference(QByteArrayView identifierBytes, std::optional<int> typeCode) {
    QByteArray bytes = identifierBytes.toByteArray();
    if (typeCode)
        bytes += char(*typeCode);
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<BytesReference> parseBytesReference(const QString &text) {
    // digits counts every character after the prefix. Any length other than 8 or 10 is refused
    // here, so bytes.first(IdentifierSize) below always has enough bytes.
    const qsizetype digits = text.size() - 2;
    if (!text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ||
        (digits != 2 * IdentifierSize && digits != 2 * IdentifierSize + 2))
        return std::nullopt;
    const auto hexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    };
    // Checking every digit first means fromHex yields exactly digits / 2 bytes.
    if (!std::all_of(text.cbegin() + 2, text.cend(), hexDigit))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(text.sliced(2).toLatin1());
    BytesReference reference{bytes.first(IdentifierSize), std::nullopt};
    if (bytes.size() > IdentifierSize)
        reference.typeCode = quint8(bytes[IdentifierSize]);
    return reference;
}

QString deviceLabel(const QString &identifier, QByteArrayView identifierBytes, int typeCode,
                    bool textShared, bool bytesShared) {
    // Shared text and bytes with type 2 give "100111111 (64 0B 0B 0B, тип 2)".
    if (!textShared)
        return identifier;
    QString bytes = hexBytesText(identifierBytes);
    if (bytesShared)
        bytes += QStringLiteral(", тип %1").arg(typeCode);
    return QStringLiteral("%1 (%2)").arg(identifier, bytes);
}
