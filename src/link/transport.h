#pragma once

#include <QByteArray>
#include <QObject>

// The byte link to an analyser as the exchange engine sees it: request frames go out, notified
// chunks come in with a status (0 = success), in arrival order, on the user-interface thread.
class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts writing the frame; the engine neither waits for the write nor looks at its result.
    virtual void write(const QByteArray &frame) = 0;

signals:
    void chunkReceived(const QByteArray &chunk, int status);
    // The analyser went away without being asked to (out of range, switched off).
    void linkLost();
    // A request could not be written, or the link reported an error while it stays up: text
    // says what, for the console. The answer to the request will not come.
    void failure(const QString &text);
};
