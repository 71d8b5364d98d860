#pragma once

#include "docs/document_viewer.h"

// Opens a file with xdg-open, the desktop's own choice of program for its type. xdg-open's exit
// code tells whether that worked (3: no program for PDF files, 4: the program failed); the
// program is not waited for.
class XdgDocumentViewer : public DocumentViewer {
    Q_OBJECT
public:
    using DocumentViewer::DocumentViewer;
    ~XdgDocumentViewer() override;

    void open(const QString &path) override;
};
