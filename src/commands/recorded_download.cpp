/*
 * Converts between a Download and the "#=" header lines of a recording. of() takes the header from
 * a download being written, headerLines() turns it into lines, read() parses a script's header
 * back, and restore() writes the header's values over the download a replay produced. Command and
 * outcome values go through two word tables used in both directions, so a value written by
 * headerLines() reads back as the same value. read() drops unknown keys first, then refuses a
 * repeated key, a broken escape or a bad value, naming the line.
 */
#include "commands/recorded_download.h"

#include "link/replay_script.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The key words of the header lines; Keys lists all seven so that read() can tell this program's
// fields from any other "#=" line.
constexpr QByteArrayView TimeKey = "time";
constexpr QByteArrayView CommandKey = "command";
constexpr QByteArrayView OutcomeKey = "outcome";
constexpr QByteArrayView VersionKey = "version";
constexpr QByteArrayView NameKey = "name";
constexpr QByteArrayView AddressKey = "address";
constexpr QByteArrayView MainDataKey = "main-data";
constexpr std::array<QByteArrayView, 7> Keys{TimeKey, CommandKey, OutcomeKey, VersionKey,
                                             NameKey, AddressKey, MainDataKey};
// The only value the main-data key takes: Missing and InDownload are never written, since read()
// derives them from the script's answers.
constexpr QLatin1StringView OfConnectionWord("connection");

// Exact byte comparison, so a key in another letter case counts as unknown and is dropped rather
// than refused.
bool isKey(const ReplayScript::HeaderField &field) {
    return std::find(Keys.begin(), Keys.end(), field.key) != Keys.end();
}

// The words of the header for each value: the command words of zuvgaz-cli, and the outcomes.
constexpr std::array<std::pair<Download::Command, QLatin1StringView>, 4> CommandWords{{
    {Download::Command::MainData, QLatin1StringView("main")},
    {Download::Command::EventArchive, QLatin1StringView("events")},
    {Download::Command::MeasurementArchive, QLatin1StringView("measurements")},
    {Download::Command::ReadAll, QLatin1StringView("all")},
}};
// Each value and each word appears once, so wordOf and valueOf undo each other: Outcome::LinkLost
// gives "link-lost", and "link-lost" gives LinkLost back.
constexpr std::array<std::pair<Download::Outcome, QLatin1StringView>, 5> OutcomeWords{{
    {Download::Outcome::Complete, QLatin1StringView("complete")},
    {Download::Outcome::Stopped, QLatin1StringView("stopped")},
    {Download::Outcome::LinkLost, QLatin1StringView("link-lost")},
    {Download::Outcome::AnalyserSilent, QLatin1StringView("analyser-silent")},
    {Download::Outcome::Failed, QLatin1StringView("failed")},
}};

// Linear search; a value missing from the table gives an empty string, which headerLines would
// write as an empty value.
template <typename Value, size_t N>
QString wordOf(const std::array<std::pair<Value, QLatin1StringView>, N> &words, Value value) {
    const auto found = std::find_if(words.begin(), words.end(),
                                    [value](const auto &word) { return word.first == value; });
    return found == words.end() ? QString() : QString(found->second);
}

// Matches the whole text exactly and with its letter case, so "Events" or " events" give nullopt
// and the header is refused.
template <typename Value, size_t N>
std::optional<Value> valueOf(const std::array<std::pair<Value, QLatin1StringView>, N> &words,
                             const QString &text) {
    const auto found = std::find_if(words.begin(), words.end(),
                                    [&text](const auto &word) { return word.second == text; });
    return found == words.end() ? std::nullopt : std::optional(found->first);
}

// The table's words joined by ", " for the error messages, e.g. "main, events, measurements, all"
// for the commands.
template <typename Value, size_t N>
QString wordList(const std::array<std::pair<Value, QLatin1StringView>, N> &words) {
    QStringList list;
    for (const auto &word : words)
        list.append(QString(word.second));
    return list.join(QStringLiteral(", "));
}

// What is wrong with one field's value, empty when it is fine; the field is taken into header.
QString readField(const QByteArray &key, const QString &value, RecordedDownload &header) {
    if (key == TimeKey) {
        const QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
        // A time without its offset would be taken on the importing computer's clock.
        if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
            return QStringLiteral("«%1» не время загрузки: нужно вида "
                                  "2026-12-12T14:03:22.117+03:00")
                .arg(value);
        header.hostTime = time;
    } else if (key == CommandKey) {
        // The optional is assigned even when the word is unknown; read() then discards the whole
        // header, so the nullopt left here is never used.
        header.command = valueOf(CommandWords, value);
        if (!header.command)
            return QStringLiteral("«%1» не команда загрузки: нужна одна из %2")
                .arg(value, wordList(CommandWords));
    } else if (key == OutcomeKey) {
        header.outcome = valueOf(OutcomeWords, value);
        if (!header.outcome)
            return QStringLiteral("«%1» не итог загрузки: нужен один из %2")
                .arg(value, wordList(OutcomeWords));
    } else if (key == VersionKey) {
        header.programVersion = value;
    } else if (key == NameKey) {
        header.bluetoothName = value;
    } else if (key == AddressKey) {
        header.bluetoothAddress = value;
    } else if (key == MainDataKey) {
        if (value != OfConnectionWord)
            return QStringLiteral("«%1» не значение: бывает только %2")
                .arg(value, OfConnectionWord);
        header.mainData = RecordedDownload::MainData::OfConnection;
    }
    return {};
}

} // namespace

// The UTC time is moved to the host's offset, so the header shows the reading computer's clock
// with its offset: 11:03:22.117Z with 10800 seconds becomes 14:03:22.117+03:00.
RecordedDownload RecordedDownload::of(const Download &download) {
    RecordedDownload header;
    header.hostTime = download.hostTimeUtc.toOffsetFromUtc(download.utcOffsetSeconds);
    header.command = download.command;
    header.outcome = download.outcome;
    header.programVersion = download.programVersion;
    header.bluetoothName = download.bluetoothName;
    header.bluetoothAddress = download.bluetoothAddress;
    // InDownload wins when any answer is a main-data one. Otherwise a stored main-data answer of
    // the connection means OfConnection, and neither means Missing.
    const bool mainDataAmongAnswers = std::any_of(
        download.answers.cbegin(), download.answers.cend(),
        [](const Download::Answer &a) { return a.command == AnalyserCommand::MainData; });
    header.mainData = mainDataAmongAnswers                ? MainData::InDownload
                      : download.mainDataAnswer.isEmpty() ? MainData::Missing
                                                          : MainData::OfConnection;
    return header;
}

std::optional<RecordedDownload> RecordedDownload::read(const ReplayScript &script, QString *error) {
    // Only what this program knows makes a header: any other "#=" line, or a banner of "=",
    // is left to whoever wrote it.
    QList<ReplayScript::HeaderField> fields = script.header();
    // Unknown keys go before any check, so a script whose only "#=" lines are foreign gets nullopt
    // without an error, and repeated foreign keys are never refused.
    fields.removeIf([](const ReplayScript::HeaderField &field) { return !isKey(field); });
    if (fields.isEmpty())
        return std::nullopt;
    RecordedDownload header;
    // Set from the answers before the loop, so that a main-data field later in the loop can
    // override it with OfConnection.
    header.mainData = script.answers(AnalyserCommand::MainData).isEmpty() ? MainData::Missing
                                                                          : MainData::InDownload;
    // Every refusal returns nullopt. error may be null, in which case the message is dropped. The
    // line is the script's own, as kept in the field.
    const auto refuse = [error](int line, const QString &problem) {
        if (error)
            *error = QStringLiteral("Строка %1: %2").arg(line).arg(problem);
        return std::nullopt;
    };
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ReplayScript::HeaderField &field = fields[i];
        const QString key = QString::fromUtf8(field.key);
        // Searches only the fields before i, so the second occurrence of a key is the one refused,
        // and the message names the line of the first.
        const auto earlier = std::find_if(
            fields.cbegin(), fields.cbegin() + i,
            [&field](const ReplayScript::HeaderField &other) { return other.key == field.key; });
        if (earlier != fields.cbegin() + i)
            return refuse(
                field.line,
                QStringLiteral("поле «%1» уже задано в строке %2").arg(key).arg(earlier->line));
        // The escapes are undone before readField, so the word tables are matched against the
        // decoded text.
        const std::optional<QString> value = ReplayScript::headerValue(field.value);
        if (!value)
            return refuse(field.line, QStringLiteral("в значении поля «%1» знак «%» не перед двумя "
                                                     "шестнадцатеричными цифрами")
                                          .arg(key));
        const QString problem = readField(field.key, *value, header);
        if (!problem.isEmpty())
            return refuse(field.line, QStringLiteral("поле «%1»: %2").arg(key, problem));
    }
    return header;
}

QStringList RecordedDownload::headerLines() const {
    QStringList lines;
    if (hostTime)
        // Written with its offset, whatever the time's own kind (a clock gives local time).
        lines << ReplayScript::headerLine(
            TimeKey,
            hostTime->toOffsetFromUtc(hostTime->offsetFromUtc()).toString(Qt::ISODateWithMs));
    if (command)
        lines << ReplayScript::headerLine(CommandKey, wordOf(CommandWords, *command));
    if (outcome)
        lines << ReplayScript::headerLine(OutcomeKey, wordOf(OutcomeWords, *outcome));
    // An empty name or address is left out; restore() then sets it empty, which is the same as
    // when the line is absent.
    if (!bluetoothName.isEmpty())
        lines << ReplayScript::headerLine(NameKey, bluetoothName);
    if (!bluetoothAddress.isEmpty())
        lines << ReplayScript::headerLine(AddressKey, bluetoothAddress);
    if (programVersion)
        lines << ReplayScript::headerLine(VersionKey, *programVersion);
    if (mainData == MainData::OfConnection)
        lines << ReplayScript::headerLine(MainDataKey, OfConnectionWord);
    return lines;
}

// Only the fields the header has replace the replay's values. The exception is the name and
// address: they are always copied, so an absent line clears what the replay gave.
void RecordedDownload::restore(Download &download) const {
    if (hostTime) {
        // Split back into UTC and the offset in seconds, the reverse of of().
        download.hostTimeUtc = hostTime->toUTC();
        download.utcOffsetSeconds = hostTime->offsetFromUtc();
    }
    if (command)
        download.command = *command;
    if (outcome)
        download.outcome = *outcome;
    if (programVersion)
        download.programVersion = *programVersion;
    download.bluetoothName = bluetoothName;
    download.bluetoothAddress = bluetoothAddress;
}
