#pragma once

#include "history/download.h"

#include <QList>
#include <QObject>

#include <optional>

class Session;

// What the history keeps of each command's download, taken from the session as it runs: every
// answer exactly as it arrived, every archive record exactly as it went into its table, the
// host time and how the command ended. A download begins and ends where its command announces
// it through the session (Session::downloadBegan and downloadEnded); the front end only chooses
// where the downloads ready go. The capture only listens: it never changes what a command sends
// or shows.
//
// A download belongs to the analyser whose main data was read over the same connection. A
// download ended before that main data is known waits for it; when the connection ends without
// it, the download is handed over without main data (stored under its Bluetooth address).
class DownloadCapture : public QObject {
    Q_OBJECT
public:
    explicit DownloadCapture(Session &session, QObject *parent = nullptr);
    ~DownloadCapture() override;

    // The front end is done with the analyser (the session's connectionEnded says the same for
    // a link or a transport that went down): waiting downloads are handed over without main
    // data, and the connection's main data is forgotten. A download under way goes on.
    void endConnection();
    // The front end is done with the capture: a download still under way ends as it stands
    // (its command's end would not be heard), then the connection ends.
    void finish();

    // The main data read over the current connection: the answer as handed to its decoder.
    const std::optional<QByteArray> &connectionMainData() const { return m_mainData; }
    // Downloads ended and waiting for the connection's main data.
    qsizetype waitingCount() const { return m_waiting.size(); }

signals:
    // A download is complete and its analyser known as far as this connection tells.
    void downloadReady(const Download &download);

private:
    // A command begins: from now on its download collects the answers and records, with the
    // host time and the Bluetooth device of this moment.
    void begin(Download::Command command);
    // The command is over. Its outcome is the worst of what the session reported while it ran
    // (the analyser silent, the operator's stop, a record that could not be stored, the link
    // lost) and of `outcome`, which the command gives for what the session cannot know (an
    // export or a file that failed). A download with no answer at all is dropped: nothing was
    // read.
    void end(std::optional<Download::Outcome> outcome = std::nullopt);
    void keepRequest(const QByteArray &frame);
    void keepChunk(const QByteArray &chunk, int status);
    void keepMainData(const QByteArray &answer);
    void keepArchiveBlock(ArchiveKind kind, const QByteArray &answer, int recordsInTable);
    void report(Download::Outcome outcome);
    void handOver(Download download);

    Session &m_session;
    std::optional<Download> m_open; // of the command under way
    bool m_answering = false;       // the open download's last request awaits its chunks
    bool m_openOutlivedConnection = false;
    std::optional<QByteArray> m_mainData; // of the current connection
    QList<Download> m_waiting;            // ended, for the main data of the current connection
};
