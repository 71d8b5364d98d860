// The default CSV file name and the Windows-1251 writer on arbitrary device names, dates, times
// and texts. The name never leads out of the chosen folder; the file then holds what was asked
// (a character the code page lacks as one "?", an invisible one left out), or the error names the
// file and says why.
#include "commands/archive_file_names.h"
#include "commands/csv_file.h"
#include "fuzz_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

// The code points that the converter leaves out instead of marking them: Unicode's
// default-ignorable code points (invisible formatting characters) that Windows-1251 lacks.
bool leftOut(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const auto &range) { return c >= range.first && c <= range.second; });
}

// written is asked with each character (a surrogate pair counts as one) kept, or "?" for one the
// code page lacks, or left out when invisible.
bool keptOrMarked(const QString &written, const QString &asked) {
    qsizetype w = 0;
    for (qsizetype a = 0; a < asked.size(); ++a) {
        const bool pair =
            a + 1 < asked.size() && asked[a].isHighSurrogate() && asked[a + 1].isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(asked[a], asked[a + 1]) : asked[a].unicode();
        a += pair ? 1 : 0;
        if (leftOut(c))
            continue;
        if (w >= written.size() || (written[w] != u'?' && (pair || written[w] != QChar(c))))
            return false;
        ++w;
    }
    return w == written.size();
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    FuzzedDataProvider input(data, size);
    const ArchiveKind kind = input.ConsumeBool() ? ArchiveKind::Events : ArchiveKind::Measurements;
    const QLocale locale = fuzzLocale(input.ConsumeIntegral<std::uint8_t>());
    const QDateTime now(
        QDate::fromJulianDay(input.ConsumeIntegral<qint64>()),
        QTime::fromMSecsSinceStartOfDay(input.ConsumeIntegralInRange(0, 24 * 3600 * 1000 - 1)));
    const QString device = fuzzUtf16(input, 300);

    const QString name = defaultArchiveFileName(kind, device, now, locale) + QStringLiteral(".csv");
    FUZZ_CHECK_TEXT(name.startsWith(archiveFilePrefix(kind)), name);
    FUZZ_CHECK_TEXT(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0)),
                    name);
    const QString path = QDir(folder.path()).filePath(name);
    FUZZ_CHECK_TEXT(QFileInfo(path).absolutePath() == folder.path(), path);

    const QString created = fuzzUtf16(input, 40);
    const int columns = kind == ArchiveKind::Events ? 5 : 14;
    QList<QStringList> records;
    for (int count = input.ConsumeIntegralInRange(0, 3); count > 0; --count) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(fuzzUtf16(input, 12));
        records.append(cells);
    }

    const CsvFile file(path, kind);
    QString error;
    const bool madeIt = file.create(created, &error);
    if (!madeIt) {
        // The only thing that may stop it here is the name itself (longer than a file system
        // allows a name to be); the error names the file and gives the reason.
        const QString prefix = QStringLiteral("Не удалось создать файл «%1»: ").arg(path);
        FUZZ_CHECK_TEXT(error.startsWith(prefix) && error.size() > prefix.size(), error);
        FUZZ_CHECK(
            QDir(folder.path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        return 0;
    }
    QStringList lines{created, CsvFile::headerLine(kind)};
    for (const QStringList &cells : std::as_const(records)) {
        FUZZ_CHECK_TEXT(file.appendRecord(cells, &error), error);
        lines.append(CsvFile::recordLine(kind, cells));
    }

    // One file, in the folder, holding the lines asked for.
    const QStringList entries =
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    FUZZ_CHECK(entries.size() == 1);
    const QByteArray bytes = readAll(path);
    QStringDecoder windows1251("windows-1251");
    const QString written = windows1251.decode(bytes);
    const QString asked = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    FUZZ_CHECK_TEXT(keptOrMarked(written, asked), written);
    FUZZ_CHECK(QFile::remove(path));
    return 0;
}
