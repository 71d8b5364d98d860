#include "docs/open_pdf.h"

#include "docs/document_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// "pdf", a unique part and ".TMP", as temporary file names are made, then ".pdf" so that the
// desktop knows the type.
constexpr QLatin1StringView copyTemplate("pdfXXXXXX.TMP.pdf");

} // namespace

const QString MissingDocumentText =
    QStringLiteral("Ресурс \"PDF1\" не найден. Убедитесь, что он правильно встроен.");
const QString NoTemporaryFolderText = QStringLiteral("Не удалось получить путь к временной папке.");
const QString NoTemporaryNameText = QStringLiteral("Не удалось сгенерировать временное имя файла.");
const QString TemporaryFileErrorText = QStringLiteral("Ошибка при работе с временным файлом: %1");
const QString ViewerErrorText = QStringLiteral("Ошибка при открытии PDF файла. Код ошибки: %1");

QString temporaryFileErrorMessage(const QString &reason) {
    return TemporaryFileErrorText.arg(reason);
}

QString viewerErrorMessage(int code) {
    return ViewerErrorText.arg(code);
}

QString openPdf(const QString &pdfName, DocumentViewer &viewer, const QString &folder) {
    const std::optional<QByteArray> bytes = findEmbeddedDocument(pdfName, folder);
    // The same text whichever document is missing.
    if (!bytes)
        return MissingDocumentText;
    if (bytes->isEmpty())
        return {};

    // Empty when the folder (TMPDIR) does not exist.
    const QString temporaryFolder = QDir::tempPath();
    if (temporaryFolder.isEmpty() || !QFileInfo(temporaryFolder).isDir())
        return NoTemporaryFolderText;

    // The copy is created under its final name, and only if no file has that name: in a folder
    // that every user can write to, a name reserved, given up and created again could be taken
    // in between, by a link to another file for instance.
    QTemporaryFile copy(QDir(temporaryFolder).filePath(copyTemplate));
    if (!copy.open())
        return NoTemporaryNameText;
    // Until the copy is complete it is removed again on the way out.
    if (copy.write(*bytes) != bytes->size() || !copy.flush())
        return temporaryFileErrorMessage(copy.errorString());
    const QString path = copy.fileName();
    if (path.isEmpty())
        return NoTemporaryNameText;
    copy.setAutoRemove(false);
    copy.close();
    viewer.open(path);
    return {};
}
