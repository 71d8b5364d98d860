// The PDF report writer on arbitrary cell and heading texts. It writes a complete PDF file, or
// reports in words why it could not (a full disk, a missing folder). With ZUV_FUZZ_READERS set
// in the environment each report is also read back with poppler's pdfinfo and pdftotext, as
// test.sh does for the corpus.
#include "fuzz_snapshot.h"
#include "reports/pdf_report.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>

namespace {

QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    FUZZ_CHECK(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    FUZZ_CHECK_TEXT(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                    program + QStringLiteral(": ") + errors);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// poppler opens the report, and its text starts with the heading.
void readBack(const QString &path) {
    FUZZ_CHECK(run(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("ZUV Gaz 4.5")));
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    FUZZ_CHECK_TEXT(text.contains(QStringLiteral("Отчет по прибору:")), text.left(200));
}

} // namespace

// The fonts come from the platform's font database.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QTemporaryDir folder;
    static const bool readers = qEnvironmentVariableIsSet("ZUV_FUZZ_READERS");
    FUZZ_CHECK(folder.isValid());
    FuzzedDataProvider input(data, size);
    const FuzzTarget target = fuzzTarget(input, folder, QStringLiteral("report.pdf"));
    const ReportSnapshot snapshot = fuzzSnapshot(input);

    ConsoleOnly progress;
    const ExportOutcome outcome = exportReport(snapshot, target.path, progress);
    FUZZ_CHECK(outcome.succeeded == !target.mustFail);
    if (!outcome.succeeded) {
        checkFailureTold(outcome, QStringLiteral("Произошла ошибка при экспорте в PDF: "),
                         progress);
        FUZZ_CHECK(folderIsEmpty(folder));
        return 0;
    }

    QFile file(target.path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    FUZZ_CHECK(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"));
    FUZZ_CHECK(QDir(folder.path())
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System) == QStringList{QStringLiteral("report.pdf")});
    if (readers)
        readBack(target.path);
    FUZZ_CHECK(file.remove());
    return 0;
}
