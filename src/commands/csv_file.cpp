#include "commands/csv_file.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

const QString CsvFile::CreateFailedText = QStringLiteral("Не удалось создать файл «%1»: %2");
const QString CsvFile::AppendFailedText =
    QStringLiteral("Не удалось дописать запись в файл «%1»: %2");

namespace {

constexpr char lineEnd[] = "\r\n";
constexpr char windows1251Name[] = "windows-1251";

} // namespace

CsvFile::CsvFile(QString path, ArchiveKind kind)
    : m_path(std::move(path))
    , m_kind(kind) {}

QString CsvFile::headerLine(ArchiveKind kind) {
    return kind == ArchiveKind::Events
               ? QStringLiteral(" Номер события  ;   Тип события  ;  Канал измерения   ;   Дата  "
                                "  ;   Время")
               : QStringLiteral("N  ;  Дата ; Время; Сенсоров ;  Канал1; Данные К1; Канал2; "
                                "Данные К2; Канал 3; Данные К3; Канал 4; Данные К4; Канал 5; "
                                "Данные К5");
}

QString CsvFile::recordLine(ArchiveKind kind, const QStringList &cells) {
    const QLatin1StringView separator =
        kind == ArchiveKind::Events ? QLatin1StringView(" ; ") : QLatin1StringView("; ");
    QString line;
    line.reserve(160);
    for (const QString &cell : cells) {
        line += cell;
        line += separator;
    }
    return line;
}

QByteArray CsvFile::encode(const QString &text) {
    QStringEncoder converter(windows1251Name);
    return encode(converter, text);
}

QByteArray CsvFile::encode(QStringEncoder &converter, const QString &text) {
    converter.resetState();
    QByteArray bytes = converter.encode(text);
    // The converter writes the code page's substitute byte 0x1A (a control character that some
    // readers take for the end of the file) for a character it lacks; "?" is what Windows
    // itself writes there.
    if (converter.hasError())
        bytes.replace('\x1A', '?');
    // The converter keeps a high surrogate at the end of the text back for a low one that never
    // comes and writes nothing for it (nor reports it); it is a missing character like any other.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        bytes += '?';
    return bytes;
}

bool CsvFile::create(const QString &createdText, QString *error) const {
    return write({createdText, headerLine(m_kind)}, true, error);
}

bool CsvFile::appendRecord(const QStringList &cells, QString *error) const {
    return write({recordLine(m_kind, cells)}, false, error);
}

bool CsvFile::write(const QStringList &lines, bool truncate, QString *error) const {
    QString reason;
    // A converter of its own for each write: files of several sessions may be written at once.
    QStringEncoder converter(windows1251Name);
    if (!converter.isValid()) {
        // Without the code page no line could be written as the readers expect it.
        reason = QStringLiteral("кодовая страница Windows-1251 недоступна");
    } else {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += encode(converter, line) + lineEnd;
        QFile file(m_path);
        // A record goes only into the file that create() made: one that has gone since is a
        // failure, not a new file without its date line and header.
        const QIODevice::OpenMode mode =
            QIODevice::WriteOnly | QIODevice::Unbuffered |
            (truncate ? QIODevice::Truncate : QIODevice::Append | QIODevice::ExistingOnly);
        if (!file.open(mode)) {
            reason = file.errorString();
        } else {
            const qint64 before = file.size();
            // A write cut short (the disk full) reports no error; the next attempt at the rest
            // does, with the system's reason.
            for (qint64 done = 0; done < bytes.size() && reason.isEmpty();) {
                const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
                if (written > 0)
                    done += written;
                else
                    reason = file.errorString();
            }
            // Part of a line is taken away again: the file ends with its last whole record.
            if (!reason.isEmpty())
                file.resize(before);
            // A failure that only shows when the data leaves for the disk is reported by close.
            file.close();
            if (reason.isEmpty() && file.error() != QFileDevice::NoError)
                reason = file.errorString();
        }
    }
    if (reason.isEmpty())
        return true;
    if (error) {
        *error = (truncate ? CreateFailedText : AppendFailedText)
                     .arg(QDir::toNativeSeparators(m_path), reason);
    }
    return false;
}
