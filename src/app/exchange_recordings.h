#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ExchangeRecorder;
class Link;
class Session;

// Records each connected session of the desktop program, from the moment the link is ready to
// the moment it goes down, into a file of its own in the replay format, named by device and
// time; the newest Kept files are kept. Sent to support, a file reproduces the session exactly
// (zuvgaz-cli --replay). A recording that fails leaves one console line and nothing else.
class ExchangeRecordings : public QObject {
    Q_OBJECT
public:
    static constexpr int Kept = 20;

    ExchangeRecordings(Session &session, Link &link, const QString &folder = defaultFolder(),
                       QObject *parent = nullptr);
    ~ExchangeRecordings() override;

    // "exchanges" under the user's data location (XDG data home on Linux).
    static QString defaultFolder();
    // The file being recorded, empty when none is.
    QString currentFile() const;

private:
    void start();
    void stop();
    void removeOldest();

    Session &m_session;
    Link &m_link;
    QString m_folder;
    std::unique_ptr<ExchangeRecorder> m_recorder;
};
