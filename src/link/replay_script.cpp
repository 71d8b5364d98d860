/*
 * Reads and writes the replay format. parse() walks the text line by line, keeps header lines in
 * file order, skips comments and blank lines, and appends each answer line to the list of its
 * command. load() adds the size limit and file errors before handing the bytes to parse(). The
 * helpers in the anonymous namespace check one line or one notification and return a message
 * instead of a value, so the first problem ends the parse. lineFor(), noteLine() and headerLine()
 * build the lines a recording writes, and headerValue() undoes the header escaping.
 */
#include "link/replay_script.h"

#include "decode/field_codecs.h"

#include <QFile>

#include <algorithm>

namespace {

// parse() tests for this mark before the general '#' comment test, so header lines are not
// swallowed as comments.
constexpr QByteArrayView HeaderMark = "#=";
// Kept as they are in a header value: besides letters and digits, what times and addresses are
// made of, so that a header stays readable.
constexpr char HeaderPlainCharacters[] = "-._~:+";

// Far beyond any recording (a full event archive is about 2 MB of text); a bigger file is not
// a replay and is refused before it is read into memory.
constexpr qint64 MaxReplayFileSize = 256 * 1024 * 1024;

// Returns 0..15 for one hexadecimal digit in either case and -1 otherwise; callers use -1 to
// refuse a byte token or a percent escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Printable ASCII without the space, '!' through '~'.
bool isKeyCharacter(char c) {
    return c > ' ' && c <= '~';
}

// A token of the file as the message shows it: cut short when long.
QString shown(QByteArrayView token) {
    constexpr qsizetype maxShown = 40;
    QString text = QString::fromUtf8(token.first(std::min(token.size(), maxShown)));
    if (token.size() > maxShown)
        text += QStringLiteral("…");
    return text;
}

// One notification: "!" or bytes. Returns what is wrong with it, empty when it is fine.
QString parseNotification(QByteArrayView segment, ReplayScript::Notification &notification) {
    // simplified() trims and folds runs of spaces and tabs into single spaces, so split(' ') below
    // yields no empty tokens; for example "  0a   0B " becomes "0a 0B" and gives bytes 0x0A, 0x0B.
    const QByteArray text = segment.toByteArray().simplified();
    if (text.isEmpty())
        return QStringLiteral("пустое уведомление между «|»");
    // A lone "!" is an error-status notification without bytes; the parse gives every such
    // notification status 1.
    if (text == "!") {
        notification = {{}, 1};
        return {};
    }
    QByteArray bytes;
    bytes.reserve(text.size() / 3 + 1);
    for (const QByteArray &token : text.split(' ')) {
        if (token == "!" || token == "none")
            return QStringLiteral("«%1» должно стоять отдельно, без байтов рядом")
                .arg(QString::fromLatin1(token));
        // Tokens of any other length get -1, so "A" or "0AB" get the same message as a bad digit.
        const int high = token.size() == 2 ? hexDigit(token[0]) : -1;
        const int low = token.size() == 2 ? hexDigit(token[1]) : -1;
        if (high < 0 || low < 0)
            return QStringLiteral("«%1» не байт: нужны две шестнадцатеричные цифры")
                .arg(shown(token));
        bytes.append(char(high << 4 | low));
    }
    notification = {bytes, 0};
    return {};
}

// One line that is neither blank nor a comment. Returns what is wrong with it, empty when fine.
QString parseLine(QByteArrayView line, AnalyserCommand &command, ReplayScript::Answer &answer) {
    // The command word runs to the first space or tab; a line with no blank is all word, and rest
    // is then empty.
    const qsizetype wordEnd = std::find_if(line.begin(), line.end(), isBlank) - line.begin();
    const QByteArrayView word = line.first(wordEnd);
    const std::optional<AnalyserCommand> known = commandOfWord(word);
    if (!known)
        return QStringLiteral("«%1» не команда: строка начинается с JregisterCMD, KrecordCMD "
                              "или MdataCMD")
            .arg(shown(word));
    command = *known;
    const QByteArrayView rest = line.sliced(wordEnd).trimmed();
    if (rest.isEmpty())
        return QStringLiteral("после команды нет ответа: байты или none");
    if (rest == "none")
        return {};
    qsizetype start = 0;
    // The <= lets a trailing "|" produce one more, empty segment, which parseNotification refuses;
    // "0A |" gives "0A" and then "", failing at notification 2.
    while (start <= rest.size()) {
        qsizetype end = rest.indexOf('|', start);
        if (end < 0)
            end = rest.size();
        ReplayScript::Notification notification;
        const QString problem = parseNotification(rest.sliced(start, end - start), notification);
        if (!problem.isEmpty())
            return QStringLiteral("уведомление %1: %2").arg(answer.size() + 1).arg(problem);
        answer.append(notification);
        start = end + 1;
    }
    return {};
}

} // namespace

std::optional<ReplayScript> ReplayScript::parse(QByteArrayView text, QString *error) {
    ReplayScript script;
    int lineNumber = 0;
    // Editors that save UTF-8 with a byte-order mark put it before the first command word.
    qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        // trimmed() also drops the '\r' of Windows line ends.
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        // Every line is counted, blank and comment lines included, so messages and
        // HeaderField::line match an editor's numbering.
        ++lineNumber;
        if (line.startsWith(HeaderMark)) {
            const QByteArrayView field = line.sliced(HeaderMark.size()).trimmed();
            const qsizetype keyEnd =
                std::find_if(field.begin(), field.end(), isBlank) - field.begin();
            const QByteArrayView key = field.first(keyEnd);
            // A key is a word of printable ASCII; any other "#=" line is a comment.
            if (!key.isEmpty() && std::all_of(key.begin(), key.end(), isKeyCharacter))
                script.m_header.append(
                    {lineNumber, key.toByteArray(), field.sliced(keyEnd).trimmed().toByteArray()});
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        AnalyserCommand command{};
        Answer answer;
        const QString problem = parseLine(line, command, answer);
        if (!problem.isEmpty()) {
            if (error)
                *error = QStringLiteral("Строка %1: %2").arg(lineNumber).arg(problem);
            return std::nullopt;
        }
        // Answers to one command keep the order of the file, whatever lines of other commands lie
        // between them.
        script.m_answers[size_t(command)].append(answer);
    }
    return script;
}

std::optional<ReplayScript> ReplayScript::load(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Checked before readAll(), so an oversized file is never held in memory.
    if (file.size() > MaxReplayFileSize) {
        if (error)
            *error = QStringLiteral("Файл %1 слишком велик для записи ответов (%2 байт)")
                         .arg(path)
                         .arg(file.size());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error =
                QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    std::optional<ReplayScript> script = parse(text, error);
    // parse() names only the line; the path is put in front so the message says which file.
    if (!script && error)
        *error = path + QStringLiteral(": ") + *error;
    return script;
}

QString ReplayScript::lineFor(AnalyserCommand command, QByteArrayView answer, int chunkSize) {
    // A chunkSize of zero or less is taken as 1, so the loop always advances; 45 bytes at 20 give
    // notifications of 20, 20 and 5 bytes, and an empty answer gives none, hence "none".
    const qsizetype size = std::max(chunkSize, 1);
    Answer notifications;
    for (qsizetype at = 0; at < answer.size(); at += size)
        notifications.append(
            {answer.sliced(at, std::min(size, answer.size() - at)).toByteArray(), 0});
    return lineFor(command, notifications);
}

QString ReplayScript::lineFor(AnalyserCommand command, const Answer &answer) {
    QString line = QString::fromLatin1(commandWord(command));
    if (answer.isEmpty())
        return line + QStringLiteral(" none");
    for (qsizetype i = 0; i < answer.size(); ++i) {
        line += i == 0 ? QStringLiteral(" ") : QStringLiteral(" | ");
        // An error-status notification is written as "!" without its bytes; reading it back gives
        // status 1 and no bytes, whatever its status was.
        line += answer[i].status != 0 ? QStringLiteral("!") : BytesToString(answer[i].bytes);
    }
    return line;
}

QString ReplayScript::noteLine(const QString &text) {
    QString line = QStringLiteral("#! ") + text;
    // Line breaks become spaces, so the note stays one line and the line after it is still read on
    // its own.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

QString ReplayScript::headerLine(QByteArrayView key, const QString &value) {
    QString line = QString::fromLatin1(HeaderMark) + u' ' + QString::fromLatin1(key);
    // An empty value writes the key alone, which parse() reads back as an empty value; escaping
    // everything but letters, digits and HeaderPlainCharacters keeps spaces, '#' and line breaks
    // out of the raw line.
    if (!value.isEmpty())
        line += u' ' + QString::fromLatin1(value.toUtf8().toPercentEncoding(HeaderPlainCharacters));
    return line;
}

std::optional<QString> ReplayScript::headerValue(QByteArrayView value) {
    // Every '%' must be followed by two hexadecimal digits before anything is decoded: "50%" or
    // "%4G" give nullopt, while "a%20b" gives "a b".
    for (qsizetype at = value.indexOf('%'); at >= 0; at = value.indexOf('%', at + 1)) {
        if (at + 2 >= value.size() || hexDigit(value[at + 1]) < 0 || hexDigit(value[at + 2]) < 0)
            return std::nullopt;
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toByteArray()));
}
