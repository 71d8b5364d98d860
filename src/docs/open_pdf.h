#pragma once

#include "docs/embedded_documents.h"

#include <QString>

class DocumentViewer;

// OpenPDF: copies the embedded document pdfName into a new file of the temporary folder and
// hands that file to the viewer. Returns the message for the operator when it cannot, otherwise
// an empty text (also for a document without bytes: then nothing happens). Every call makes a
// new copy, and no copy is ever deleted: the viewer reads it after this returns, and the
// operator may keep it.
QString openPdf(const QString &pdfName, DocumentViewer &viewer,
                const QString &folder = embeddedDocumentsFolder());

// What OpenPDF and the viewer tell the operator.
extern const QString MissingDocumentText;
extern const QString NoTemporaryFolderText;
extern const QString NoTemporaryNameText;
extern const QString TemporaryFileErrorText; // %1: the reason
extern const QString ViewerErrorText;        // %1: the viewer's exit code

// The messages of OpenPDF that the viewer also needs.
QString temporaryFileErrorMessage(const QString &reason);
QString viewerErrorMessage(int code);
