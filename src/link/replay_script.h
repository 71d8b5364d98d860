#pragma once

#include "decode/analyser_protocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Answers recorded from an analyser (or written by hand), one line per answer, in the order the
// analyser gave them to each command:
//
//     # comment; blank lines are ignored
//     JregisterCMD 03 00 6D 1F 4A 00 14 18 01 05 | 02 05 13 03 E8 ...
//     KrecordCMD none
//     #! Запрос не дошёл до газоанализатора: ошибка записи в {9ECADC24-...}
//     MdataCMD 03 00 09 1F 4D 00 00 00 | ! | 0A 0B
//
// A line starts with the command word it answers, followed by the notifications separated by
// "|": each is a run of hexadecimal bytes (two digits, either case, separated by spaces), or a
// lone "!" for a notification with an error status. "none" stands for a request that got no
// answer at all. A line starting "#!" is a note of a recording: a failure the link reported
// while the request of the answer line above it ran (a write that could not start or was
// refused, an error of a service). It says why an answer is missing; to a replay it is a
// comment, so files with and without notes replay alike.
//
// Lines "#= key value" are the file's header: what it says of the download it holds (when it
// was made, by which command, how it ended, over which device), read by "history import". The
// value is percent-escaped UTF-8, so that any text stays on one line and comes back whole. To a
// replay, and to programs that know no header, they are comments.
class ReplayScript {
public:
    struct Notification {
        QByteArray bytes;
        int status = 0; // 0 for success
        bool operator==(const Notification &) const = default;
    };
    // One answer: its notifications in order; empty for "none".
    using Answer = QList<Notification>;
    // A header line as written: its number in the file (from 1), the key, the escaped value.
    struct HeaderField {
        int line = 0;
        QByteArray key;
        QByteArray value;
    };

    // nullopt and a message naming the line and what is wrong when the text is malformed.
    static std::optional<ReplayScript> parse(QByteArrayView text, QString *error);
    static std::optional<ReplayScript> load(const QString &path, QString *error);

    const QList<Answer> &answers(AnalyserCommand command) const {
        return m_answers[size_t(command)];
    }
    // The header lines in the order of the file; the parse never refuses one, their meaning is
    // checked by whoever reads them.
    const QList<HeaderField> &header() const { return m_header; }

    // The line that replays an answer cut into notifications of chunkSize bytes; an empty
    // answer gives "none".
    static QString lineFor(AnalyserCommand command, QByteArrayView answer, int chunkSize = 20);
    // The line of an answer given notification by notification.
    static QString lineFor(AnalyserCommand command, const Answer &answer);
    // The note line of a failure the link reported, kept on one line.
    static QString noteLine(const QString &text);
    // The header line of a key and its value.
    static QString headerLine(QByteArrayView key, const QString &value);
    // The text of a header value as written; nullopt when a "%" is not followed by two
    // hexadecimal digits.
    static std::optional<QString> headerValue(QByteArrayView value);

private:
    std::array<QList<Answer>, 3> m_answers;
    QList<HeaderField> m_header;
};
