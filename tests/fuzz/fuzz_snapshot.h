#pragma once

#include "decode/string_grid.h"
#include "fuzz_check.h"
#include "reports/export_progress.h"
#include "reports/report_snapshot.h"

#include <QDir>
#include <QTemporaryDir>

// What the workbook and report targets share: a snapshot of small tables holding arbitrary
// texts, the place the export is asked to write to, and a progress that only keeps the console.

// A cell text: UTF-16 code units as they come (control characters, unpaired surrogates,
// characters no font has), or one code unit repeated up to beyond what a workbook cell holds.
inline QString fuzzText(FuzzedDataProvider &input) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
        static constexpr int lengths[] = {10000, 32767, 32768};
        const int length = lengths[input.ConsumeIntegralInRange(0, 2)];
        return QString(length, QChar(input.ConsumeIntegral<char16_t>()));
    }
    return fuzzUtf16(input, 12);
}

inline GridTexts fuzzGrid(FuzzedDataProvider &input) {
    const int columns = input.ConsumeIntegralInRange(0, 6);
    const int rows = input.ConsumeIntegralInRange(0, 4);
    StringGrid grid(QStringLiteral("fuzz"), columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.setCell(c, r, fuzzText(input));
    return GridTexts(grid);
}

inline ReportSnapshot fuzzSnapshot(FuzzedDataProvider &input) {
    ReportSnapshot snapshot;
    snapshot.OsnPribor = fuzzGrid(input);
    snapshot.OsnData = fuzzGrid(input);
    snapshot.AlarmTable = fuzzGrid(input);
    snapshot.ArhivData = fuzzGrid(input);
    snapshot.device = fuzzText(input);
    snapshot.user = {fuzzText(input), fuzzText(input), fuzzText(input)};
    snapshot.madeAt =
        QDateTime(QDate::fromJulianDay(input.ConsumeIntegralInRange<qint64>(0, 5373484)),
                  QTime::fromMSecsSinceStartOfDay(input.ConsumeIntegralInRange(0, 86399999)));
    snapshot.locale = fuzzLocale(input.ConsumeIntegral<std::uint8_t>());
    return snapshot;
}

// Where an export is asked to write: a new file in an empty folder, a full disk, or a folder
// that does not exist.
struct FuzzTarget {
    QString path;
    bool mustFail;
};

inline FuzzTarget fuzzTarget(FuzzedDataProvider &input, const QTemporaryDir &folder,
                             const QString &name) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return {QStringLiteral("/dev/full"), true};
    case 1:
        return {QDir(folder.path()).filePath(QStringLiteral("gone/") + name), true};
    default:
        return {QDir(folder.path()).filePath(name), false};
    }
}

inline bool folderIsEmpty(const QTemporaryDir &folder) {
    return QDir(folder.path())
        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

class ConsoleOnly : public ExportProgress {
public:
    void setTitle(const QString &) override {}
    void setCaption(const QString &) override {}
    void setCount(const QString &) override {}
    void setButtonText(const QString &) override {}
    void setProgressPosition(int) override {}
    void appendConsoleLine(const QString &line) override { lines.append(line); }
    QStringList lines;
};

// A failure is told in words: the message box's text has a reason after its opening, and the
// console has a line.
inline void checkFailureTold(const ExportOutcome &outcome, const QString &opening,
                             const ConsoleOnly &progress) {
    FUZZ_CHECK_TEXT(outcome.message.startsWith(opening) &&
                        !outcome.message.mid(opening.size()).trimmed().isEmpty(),
                    outcome.message);
    FUZZ_CHECK(!progress.lines.isEmpty());
}
