#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ExchangeRecorder;
class Clock;
class ConsoleLog;
class ExchangeEngine;
class Link;

// Records each connected session of the desktop program, from the moment the link is ready to
// the moment it goes down, into a file of its own in the replay format, named by device and
// time; the newest Kept files are kept. Sent to support, a file reproduces the session exactly
// (zuvgaz-cli --replay). A session in which no request went out leaves no file. A recording
// that fails leaves one console line and a notice for the operator; the exchange goes on.
class ExchangeRecordings : public QObject {
    Q_OBJECT
public:
    static constexpr int Kept = 20;
    // The notice of a session that is not being recorded; %1: why, in a few words.
    static const QString NotRecordedNotice;

    ExchangeRecordings(ExchangeEngine &engine, ConsoleLog &log, Clock &clock, Link &link,
                       const QString &folder = defaultFolder(), QObject *parent = nullptr);
    ~ExchangeRecordings() override;

    // "exchanges" under the user's data location (XDG data home on Linux).
    static QString defaultFolder();
    // The file being recorded, empty when none is.
    QString currentFile() const;

signals:
    // What the operator should know about the recording of the current session: the notice
    // that it is not being recorded and the console line that tells the whole story, or empty
    // texts when a new session is being recorded.
    void noticeChanged(const QString &notice, const QString &details);

private:
    void start();
    void stop();
    void fail(const QString &consoleLine, const QString &reason);
    void removeOldest();

    ExchangeEngine &m_engine;
    ConsoleLog &m_log;
    Clock &m_clock;
    Link &m_link;
    QString m_folder;
    std::unique_ptr<ExchangeRecorder> m_recorder;
};
