#pragma once

#include "link/replay_script.h"

#include <QObject>
#include <QString>

#include <optional>

class ExchangeEngine;

// Writes every answer the engine receives, request by request and as it arrived (the
// notifications as they came, error-status ones included, "none" for no answer), to a file in
// the replay format, so that replaying the file gives the same tables. Each answer is written
// when the next request goes out or when the recording is finished, followed by a note line for
// each failure the link reported while its request ran. A recording that fails stops and
// reports once; the exchange goes on untouched.
class ExchangeRecorder : public QObject {
    Q_OBJECT
public:
    // Starts the file with the comment lines given (without "# "), then the header lines given
    // as they are (ReplayScript::headerLine).
    ExchangeRecorder(ExchangeEngine &engine, const QString &path, const QStringList &comments,
                     const QStringList &headerLines = {}, QObject *parent = nullptr);
    ~ExchangeRecorder() override;

    const QString &path() const { return m_path; }
    bool hasFailed() const { return !m_error.isEmpty(); }
    // A request went out since the recording began.
    bool hasExchange() const { return m_exchanged; }
    // Why the recording stopped, naming the file; empty while it runs.
    const QString &error() const { return m_error; }
    // The same in a few words, as the system gave them, without the file.
    const QString &reason() const { return m_reason; }
    // Writes header lines learnt once the recording runs (the device reached), as they are;
    // header lines may stand anywhere in the file.
    void addHeaderLines(const QStringList &lines);
    // Writes the answer in progress; later traffic is not recorded.
    void finish();

signals:
    // The first request of the recording went out.
    void exchangeStarted();
    // The file could not be written: message names it and says why.
    void failed(const QString &message);

private:
    void recordRequest(const QByteArray &frame);
    void recordChunk(const QByteArray &chunk, int status);
    void recordFailure(const QString &text);
    void writeAnswer();
    bool append(const QString &text, bool create);

    QString m_path;
    std::optional<AnalyserCommand> m_command; // of the answer in progress
    ReplayScript::Answer m_answer;
    QStringList m_notes; // note lines of the answer in progress
    QString m_error;
    QString m_reason;
    bool m_finished = false;
    bool m_exchanged = false;
};
