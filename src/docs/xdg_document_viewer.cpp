#include "docs/xdg_document_viewer.h"

#include "docs/open_pdf.h"

#include <QProcess>

XdgDocumentViewer::~XdgDocumentViewer() {
    // xdg-open may still be waiting for a viewer it started itself: the viewer stays open, only
    // the wait ends.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished();
    }
}

void XdgDocumentViewer::open(const QString &path) {
    auto *process = new QProcess(this);
    // Its complaints are summed up by its exit code; nothing of them goes anywhere else.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A crash is reported when it has finished.
        if (error != QProcess::FailedToStart)
            return;
        emit failed(temporaryFileErrorMessage(process->errorString()));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::CrashExit)
                    emit failed(temporaryFileErrorMessage(process->errorString()));
                else if (exitCode != 0)
                    emit failed(viewerErrorMessage(exitCode));
                process->deleteLater();
            });
    process->start(QStringLiteral("xdg-open"), {path});
}
