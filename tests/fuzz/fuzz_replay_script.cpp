// The replay file parser on arbitrary text. It either refuses the text, naming a line the text
// has and what is wrong with it, or yields a script whose answers, written back line by line
// (ReplayScript::lineFor), parse to the same script; an answer written back cut into
// notifications of another size parses to the same bytes; a header value written back reads
// the same.
#include "fuzz_check.h"
#include "link/replay_script.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr AnalyserCommand commands[] = {AnalyserCommand::MainData, AnalyserCommand::EventArchive,
                                        AnalyserCommand::MeasurementArchive};

void checkRefusal(QByteArrayView text, const QString &error) {
    static QRegularExpression shape(QStringLiteral("^Строка ([1-9][0-9]*): (.+)$"),
                                    QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(error);
    FUZZ_CHECK_TEXT(match.hasMatch(), error);
    FUZZ_CHECK_TEXT(!match.captured(2).trimmed().isEmpty(), error);
    const qsizetype lines = text.count('\n') + 1;
    FUZZ_CHECK_TEXT(match.captured(1).toLongLong() <= lines, error);
}

QByteArray joined(const ReplayScript::Answer &answer) {
    QByteArray bytes;
    for (const ReplayScript::Notification &notification : answer)
        bytes += notification.bytes;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<ReplayScript> script = ReplayScript::parse(text, &error);
    if (!script) {
        checkRefusal(text, error);
        return 0;
    }

    QStringList lines;
    for (AnalyserCommand command : commands)
        for (const ReplayScript::Answer &answer : script->answers(command))
            lines.append(ReplayScript::lineFor(command, answer));
    const QByteArray written = lines.join(u'\n').toLatin1();
    const std::optional<ReplayScript> again = ReplayScript::parse(written, &error);
    FUZZ_CHECK_TEXT(again, error);
    for (AnalyserCommand command : commands)
        FUZZ_CHECK(again->answers(command) == script->answers(command));

    // The same bytes cut anew: the error-status notifications are not part of an answer's bytes.
    const int chunkSize = int(size % 23) + 1;
    for (AnalyserCommand command : commands) {
        for (const ReplayScript::Answer &answer : script->answers(command)) {
            const QByteArray bytes = joined(answer);
            const QString line = ReplayScript::lineFor(command, bytes, chunkSize);
            const std::optional<ReplayScript> cut = ReplayScript::parse(line.toLatin1(), &error);
            FUZZ_CHECK_TEXT(cut, error);
            FUZZ_CHECK(cut->answers(command).size() == 1);
            const ReplayScript::Answer &recut = cut->answers(command).first();
            FUZZ_CHECK(joined(recut) == bytes);
            FUZZ_CHECK(std::all_of(recut.begin(), recut.end(), [&](const auto &notification) {
                return notification.status == 0 && notification.bytes.size() <= chunkSize;
            }));
        }
    }

    // A header value that reads, written back, reads the same, on one line and with its key.
    for (const ReplayScript::HeaderField &field : script->header()) {
        const std::optional<QString> value = ReplayScript::headerValue(field.value);
        if (!value)
            continue;
        const QString line = ReplayScript::headerLine(field.key, *value);
        FUZZ_CHECK(!line.contains(u'\n'));
        const std::optional<ReplayScript> header = ReplayScript::parse(line.toUtf8(), &error);
        FUZZ_CHECK_TEXT(header, error);
        FUZZ_CHECK(header->header().size() == 1);
        FUZZ_CHECK(header->header().first().key == field.key);
        FUZZ_CHECK(ReplayScript::headerValue(header->header().first().value) == value);
    }
    return 0;
}
