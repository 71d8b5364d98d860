#pragma once

#include "docs/document_viewer.h"

#include <QStringList>

// Stands in for the desktop's PDF viewer: keeps the paths it was asked to open.
class RecordingViewer : public DocumentViewer {
public:
    using DocumentViewer::DocumentViewer;

    void open(const QString &path) override { opened << path; }

    QStringList opened;
};
