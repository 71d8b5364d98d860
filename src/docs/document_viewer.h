#pragma once

#include <QObject>
#include <QString>

// Hands a file to the program the desktop opens PDF files with. The viewer runs on its own:
// open() returns at once, and a viewer that cannot be started or refuses the file is reported
// later, as failed() with the text for the operator.
class DocumentViewer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void open(const QString &path) = 0;

signals:
    void failed(const QString &message);
};
