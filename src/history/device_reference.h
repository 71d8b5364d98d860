#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// How people name one stored analyser. The history tells analysers apart by the identifier's
// four bytes and the type code of their main data; the identifier's text runs the bytes'
// decimal numbers together, so that two analysers may show the same text.

// The bytes as messages show them: "64 0B 0B 0B".
QString hexBytesText(QByteArrayView bytes);

// "0x640B0B0B": the identifier's bytes in hexadecimal, as --device takes them; with the type
// code, its byte follows as the main data sends it after them ("0x640B0B0B02").
QString bytesReference(QByteArrayView identifierBytes, std::optional<int> typeCode = std::nullopt);

// What a text of bytesReference's form names (either case, 8 or 10 hexadecimal digits after
// "0x"); nullopt for any other text.
struct BytesReference {
    QByteArray identifierBytes;
    std::optional<int> typeCode;
};
std::optional<BytesReference> parseBytesReference(const QString &text);

// The identifier as the history's lists show it: its text, followed by its bytes when another
// stored analyser's text reads the same ("100111111 (64 0B 0B 0B)"), and by the type code as
// well when that one's bytes are the same too.
QString deviceLabel(const QString &identifier, QByteArrayView identifierBytes, int typeCode,
                    bool textShared, bool bytesShared);
