/*
 * Keeps a protocol answer in two parts, a layout string and the concatenated bytes, which together
 * restore its notifications. downloadFingerprint feeds every field of a download into SHA-256 in a
 * fixed order, each prefixed by its length.
 */
#include "history/raw_answers.h"

#include <QCryptographicHash>
#include <QStringList>

QString notificationLayout(const ReplayScript::Answer &answer) {
    QStringList parts;
    for (const ReplayScript::Notification &notification : answer) {
        // Notifications of 20 and 20 bytes, then an empty one with status 3, give "20 20 0!3".
        QString part = QString::number(notification.bytes.size());
        if (notification.status != 0)
            part += u'!' + QString::number(notification.status);
        parts << part;
    }
    // A request without an answer has an empty layout, never a NULL one.
    return parts.isEmpty() ? QStringLiteral("") : parts.join(u' ');
}

QByteArray concatenatedBytes(const ReplayScript::Answer &answer) {
    QByteArray bytes(""); // empty, not NULL, for a request without an answer
    for (const ReplayScript::Notification &notification : answer)
        bytes += notification.bytes;
    return bytes;
}

namespace {

// Fields go in with their sizes, so that no two different downloads give the same stream.
void addField(QCryptographicHash &hash, QByteArrayView bytes) {
    // The length goes in first so that fields cannot run together: without it, "ab" then "c" would
    // hash the same as "a" then "bc".
    const qint64 size = bytes.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    hash.addData(bytes);
}

// Numbers go in as decimal text, which is length-prefixed like any other field.
void addNumber(QCryptographicHash &hash, qint64 number) {
    addField(hash, QByteArray::number(number));
}

// The count goes in first, so that the same bytes split into different records do not hash alike.
void addRecords(QCryptographicHash &hash, const QList<QByteArray> &records) {
    addNumber(hash, records.size());
    for (const QByteArray &record : records)
        addField(hash, record);
}

} // namespace

QByteArray downloadFingerprint(const Download &download) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The order and set of fields define the fingerprint; changing either gives different
    // fingerprints for downloads already stored, which then no longer match.
    addField(hash, download.mainDataAnswer);
    addField(hash, download.bluetoothName.toUtf8());
    addField(hash, download.bluetoothAddress.toUtf8());
    addNumber(hash, download.hostTimeUtc.toMSecsSinceEpoch());
    addNumber(hash, download.utcOffsetSeconds);
    addField(hash, download.programVersion.toUtf8());
    addNumber(hash, int(download.command));
    addNumber(hash, int(download.outcome));
    addRecords(hash, download.events);
    addRecords(hash, download.measurements);
    // Counts precede each list and each answer's notifications, so the nesting is part of the
    // hashed stream.
    addNumber(hash, download.answers.size());
    for (const Download::Answer &answer : download.answers) {
        addNumber(hash, int(answer.command));
        addNumber(hash, answer.notifications.size());
        for (const ReplayScript::Notification &notification : answer.notifications) {
            addNumber(hash, notification.status);
            addField(hash, notification.bytes);
        }
    }
    return hash.result();
}
