// The Excel workbook writer on arbitrary cell texts. It writes a workbook that holds every text,
// or reports in words why it could not (a full disk, a missing folder, a text longer than a
// cell holds). With ZUV_FUZZ_READERS set in the environment each workbook is also read back
// with openpyxl, as test.sh does for the corpus.
#include "fuzz_snapshot.h"
#include "reports/xlsx_export.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

bool tooLongForACell(const GridTexts &grid) {
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            if (grid.text(c, r).toUcs4().size() > 32767)
                return true;
    return false;
}

qsizetype textsIn(const GridTexts &grid) {
    qsizetype count = 0;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            count += grid.text(c, r).isEmpty() ? 0 : 1;
    return count;
}

// openpyxl opens the workbook and finds a cell for every text (and the separator line).
void readBack(const QString &path, const ReportSnapshot &snapshot) {
    QProcess python;
    python.start(QStringLiteral(ZUV_PYTHON), {QStringLiteral(ZUV_READ_WORKBOOK), path});
    FUZZ_CHECK(python.waitForFinished(120000));
    const QString errors = QString::fromUtf8(python.readAllStandardError());
    FUZZ_CHECK_TEXT(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, errors);
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const qsizetype expected = textsIn(snapshot.OsnPribor) + 1 + textsIn(snapshot.OsnData) +
                               textsIn(snapshot.AlarmTable) + textsIn(snapshot.ArhivData);
    FUZZ_CHECK(book[QStringLiteral("cells")].toArray().size() == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QTemporaryDir folder;
    static const bool readers = qEnvironmentVariableIsSet("ZUV_FUZZ_READERS");
    FUZZ_CHECK(folder.isValid());
    FuzzedDataProvider input(data, size);
    const FuzzTarget target = fuzzTarget(input, folder, QStringLiteral("report.xlsx"));
    const ReportSnapshot snapshot = fuzzSnapshot(input);
    const bool tooLong = tooLongForACell(snapshot.OsnPribor) || tooLongForACell(snapshot.OsnData) ||
                         tooLongForACell(snapshot.AlarmTable) ||
                         tooLongForACell(snapshot.ArhivData);

    ConsoleOnly progress;
    const ExportOutcome outcome = exportWorkbook(snapshot, target.path, progress);
    FUZZ_CHECK(outcome.succeeded == !(target.mustFail || tooLong));
    if (!outcome.succeeded) {
        checkFailureTold(outcome, QStringLiteral("Произошла ошибка при экспорте в Excel: "),
                         progress);
        FUZZ_CHECK(folderIsEmpty(folder));
        return 0;
    }

    QFile file(target.path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    FUZZ_CHECK(bytes.startsWith("PK\x03\x04") && bytes.contains("xl/worksheets/sheet3.xml"));
    FUZZ_CHECK(QDir(folder.path())
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System) == QStringList{QStringLiteral("report.xlsx")});
    if (readers)
        readBack(target.path, snapshot);
    FUZZ_CHECK(file.remove());
    return 0;
}
