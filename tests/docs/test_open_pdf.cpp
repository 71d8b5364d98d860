/*
 * Tests findEmbeddedDocument and openPdf against a resource folder of test documents. Lookup
 * ignores letter case but matches only the bare name. Each successful open writes a fresh copy
 * into the folder that TMPDIR names and passes its path to a RecordingViewer. Every failure
 * (missing document, unusable temporary folder, failed write) returns its message text, opens
 * nothing and leaves no file behind. An empty document gives no message and opens nothing. Scratch
 * binds TMPDIR to a private QTemporaryDir for one test.
 */
#include "docs/open_pdf.h"
#include "recording_viewer.h"
#include "scoped_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Stand-ins for two of the maker's documents, embedded by the build as -DZUV_DOCUMENTS_DIR
// embeds the real ones (from files named Katalog.PDF and re1.pdf), in a folder of their own.
const QString testDocuments = QStringLiteral(":/test-documents");

// A missing or unreadable file gives an empty array, which can never equal a found document since
// those start with the PDF signature.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points into the test data's documents folder, so each lookup result can be compared byte for
// byte with the file it was built from.
QByteArray sourceBytes(const QString &fileName) {
    return fileBytes(QStringLiteral(ZUV_TEST_DATA "/documents/") + fileName);
}

// The copies go to a temporary folder of the test's own.
struct Scratch {
    // Declaration order matters: the folder must exist before tmpdir reads its path, and members
    // are destroyed in reverse, so tmpdir goes before the folder is removed.
    QTemporaryDir folder;
    ScopedEnv tmpdir{"TMPDIR", folder.path().toLocal8Bit()};
    RecordingViewer viewer;

    // Only regular files are listed, so the folder's own dot entries never count.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }
};

} // namespace

class TestOpenPdf : public QObject {
    Q_OBJECT
private slots:
    void findsDocumentsWithoutRegardToCase_data();
    void findsDocumentsWithoutRegardToCase();
    void eachCallMakesANewCopyWithTheSameBytes_data();
    void eachCallMakesANewCopyWithTheSameBytes();
    void missingDocumentIsReported_data();
    void missingDocumentIsReported();
    void emptyDocumentDoesNothing();
    void unusableTemporaryFolderIsReported_data();
    void unusableTemporaryFolderIsReported();
    void copyThatCannotBeWrittenIsReportedAndRemoved();
};

void TestOpenPdf::findsDocumentsWithoutRegardToCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sourceFile"); // empty: not found

    QTest::newRow("catalogue as the menu asks") << "Katalog"
                                                << "Katalog.PDF";
    QTest::newRow("catalogue as stored") << "KATALOG"
                                         << "Katalog.PDF";
    QTest::newRow("catalogue in lower case") << "katalog"
                                             << "Katalog.PDF";
    QTest::newRow("manual 1") << "RE1"
                              << "re1.pdf";
    QTest::newRow("manual 1 in lower case") << "re1"
                                            << "re1.pdf";
    // The name is matched whole. An extension, an extra digit or an empty name finds nothing, even
    // though "Katalog.pdf" differs from the stored file name only in case.
    QTest::newRow("manual 4 not supplied") << "RE4"
                                           << "";
    QTest::newRow("with the file's extension") << "Katalog.pdf"
                                               << "";
    QTest::newRow("a longer name") << "RE10"
                                   << "";
    QTest::newRow("empty name") << ""
                                << "";
}

void TestOpenPdf::findsDocumentsWithoutRegardToCase() {
    QFETCH(QString, name);
    QFETCH(QString, sourceFile);
    const std::optional<QByteArray> found = findEmbeddedDocument(name, testDocuments);
    // The presence of a result must agree with whether a source file is expected, and any result
    // must match that source's bytes.
    QCOMPARE(found.has_value(), !sourceFile.isEmpty());
    if (found) {
        QVERIFY(found->startsWith("%PDF-"));
        QCOMPARE(*found, sourceBytes(sourceFile));
    }
}

void TestOpenPdf::eachCallMakesANewCopyWithTheSameBytes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sourceFile");
    QTest::newRow("catalogue") << "Katalog"
                               << "Katalog.PDF";
    QTest::newRow("manual 1") << "RE1"
                              << "re1.pdf";
}

void TestOpenPdf::eachCallMakesANewCopyWithTheSameBytes() {
    QFETCH(QString, name);
    QFETCH(QString, sourceFile);
    Scratch scratch;

    // An empty QString means success; both calls open the same document.
    QCOMPARE(openPdf(name, scratch.viewer, testDocuments), QString());
    QCOMPARE(openPdf(name, scratch.viewer, testDocuments), QString());

    QCOMPARE(scratch.viewer.opened.size(), 2);
    // Different paths prove the second call wrote a new copy instead of reusing the first.
    QVERIFY(scratch.viewer.opened[0] != scratch.viewer.opened[1]);
    // Both copies stay for the viewer, and nothing else is left in the folder.
    QCOMPARE(scratch.files().size(), 2);
    // A copy name is "pdf", six letters or digits, then ".TMP.pdf", for example pdfAb12Cd.TMP.pdf.
    static const QRegularExpression copyName(QStringLiteral("^pdf[A-Za-z0-9]{6}\\.TMP\\.pdf$"));
    for (const QString &path : std::as_const(scratch.viewer.opened)) {
        const QFileInfo copy(path);
        // The copy's folder must equal the scratch folder with links resolved, so openPdf reports
        // paths in canonical form.
        QCOMPARE(copy.absolutePath(), QFileInfo(scratch.folder.path()).canonicalFilePath());
        QVERIFY2(copyName.match(copy.fileName()).hasMatch(), qPrintable(copy.fileName()));
        QCOMPARE(fileBytes(path), sourceBytes(sourceFile));
    }
}

void TestOpenPdf::missingDocumentIsReported_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("manual 4") << "RE4";
    QTest::newRow("manual 5") << "RE5";
}

void TestOpenPdf::missingDocumentIsReported() {
    QFETCH(QString, name);
    Scratch scratch;
    // The same text, with its double quotes, whichever document it is.
    QCOMPARE(openPdf(name, scratch.viewer, testDocuments),
             QStringLiteral("Ресурс \"PDF1\" не найден. Убедитесь, что он правильно встроен."));
    QVERIFY(scratch.viewer.opened.isEmpty());
    QVERIFY(scratch.files().isEmpty());
}

void TestOpenPdf::emptyDocumentDoesNothing() {
    Scratch scratch;
    // A document folder of its own holds a zero-byte file named RE5. The test expects no message,
    // no copy and no viewer call.
    QTemporaryDir documents;
    QFile empty(documents.filePath(QStringLiteral("RE5")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    QCOMPARE(openPdf(QStringLiteral("RE5"), scratch.viewer, documents.path()), QString());
    QVERIFY(scratch.viewer.opened.isEmpty());
    QVERIFY(scratch.files().isEmpty());
}

void TestOpenPdf::unusableTemporaryFolderIsReported_data() {
    QTest::addColumn<QString>("temporaryFolder"); // "<file>": a file instead of a folder
    QTest::addColumn<QString>("message");

    const QString noFolder = QStringLiteral("Не удалось получить путь к временной папке.");
    QTest::newRow("folder that does not exist") << "/nonexistent/zuvgaz-tmp" << noFolder;
    QTest::newRow("a file, not a folder") << "<file>" << noFolder;
    // Nobody, not even the superuser, can create a file there.
    QTest::newRow("folder that takes no files")
        << "/proc" << QStringLiteral("Не удалось сгенерировать временное имя файла.");
}

void TestOpenPdf::unusableTemporaryFolderIsReported() {
    QFETCH(QString, temporaryFolder);
    QFETCH(QString, message);
    QTemporaryDir scratch;
    // The placeholder becomes a real file inside a scratch folder, so TMPDIR names something that
    // exists but is not a folder.
    if (temporaryFolder == u"<file>") {
        temporaryFolder = scratch.filePath(QStringLiteral("plain-file"));
        QFile file(temporaryFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // openPdf takes its temporary folder from TMPDIR, so each row steers it to the place under
    // test.
    const ScopedEnv tmpdir("TMPDIR", temporaryFolder.toLocal8Bit());
    RecordingViewer viewer;

    QCOMPARE(openPdf(QStringLiteral("Katalog"), viewer, testDocuments), message);
    QVERIFY(viewer.opened.isEmpty());
}

void TestOpenPdf::copyThatCannotBeWrittenIsReportedAndRemoved() {
    Scratch scratch;
    // Files of this process may not grow beyond 100 bytes: the copy's write fails (EFBIG)
    // instead of raising SIGXFSZ.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered, so the old value can be set back. An unprivileged process
    // could not raise a lowered hard limit again.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString message = openPdf(QStringLiteral("Katalog"), scratch.viewer, testDocuments);
    // Limit and handler are restored right after the call and before any check. A failing QCOMPARE
    // returns early and would otherwise leave later writes of the process capped at 100 bytes.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    const QString prefix = QStringLiteral("Ошибка при работе с временным файлом: ");
    // The message must carry detail after the prefix, not the prefix alone.
    QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(), qPrintable(message));
    QVERIFY(scratch.viewer.opened.isEmpty());
    // The partial copy must be removed, not left in the folder.
    QVERIFY(scratch.files().isEmpty());
}

QTEST_GUILESS_MAIN(TestOpenPdf)
#include "test_open_pdf.moc"
