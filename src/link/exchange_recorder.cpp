#include "link/exchange_recorder.h"

#include "link/exchange_engine.h"

#include <QFile>

ExchangeRecorder::ExchangeRecorder(ExchangeEngine &engine, const QString &path,
                                   const QStringList &comments, const QStringList &headerLines,
                                   QObject *parent)
    : QObject(parent)
    , m_path(path) {
    QString head;
    for (const QString &comment : comments)
        head += QStringLiteral("# ") + comment + u'\n';
    for (const QString &line : headerLines)
        head += line + u'\n';
    if (!append(head, true))
        return;
    connect(&engine, &ExchangeEngine::requestWritten, this, &ExchangeRecorder::recordRequest);
    connect(&engine, &ExchangeEngine::chunkArrived, this, &ExchangeRecorder::recordChunk);
    connect(&engine, &ExchangeEngine::failureReported, this, &ExchangeRecorder::recordFailure);
}

ExchangeRecorder::~ExchangeRecorder() {
    finish();
}

void ExchangeRecorder::finish() {
    if (m_finished)
        return;
    writeAnswer();
    m_finished = true;
}

void ExchangeRecorder::addHeaderLines(const QStringList &lines) {
    // The answer in progress is written later, whole with its notes.
    if (!m_finished && !lines.isEmpty())
        append(lines.join(u'\n') + u'\n', false);
}

void ExchangeRecorder::recordRequest(const QByteArray &frame) {
    if (m_finished)
        return;
    writeAnswer();
    m_command = commandOfFrame(frame);
    if (!m_exchanged) {
        m_exchanged = true;
        emit exchangeStarted();
    }
}

// Chunks before the first request belong to no answer; chunks after an answer was handed over
// still belong to it, as they do in the receive buffer until the next request. An empty chunk
// adds nothing to the answer and the format has no word for it: it is left out.
void ExchangeRecorder::recordChunk(const QByteArray &chunk, int status) {
    if (!m_command || m_finished || (status == 0 && chunk.isEmpty()))
        return;
    m_answer.append({status == 0 ? chunk : QByteArray(), status});
}

// A failure before the first request belongs to no answer and is written at once.
void ExchangeRecorder::recordFailure(const QString &text) {
    if (m_finished)
        return;
    if (m_command)
        m_notes.append(ReplayScript::noteLine(text));
    else
        append(ReplayScript::noteLine(text) + u'\n', false);
}

void ExchangeRecorder::writeAnswer() {
    if (!m_command)
        return;
    QString lines = ReplayScript::lineFor(*m_command, m_answer) + u'\n';
    for (const QString &note : std::as_const(m_notes))
        lines += note + u'\n';
    append(lines, false);
    m_command.reset();
    m_answer.clear();
    m_notes.clear();
}

// The file is reopened for each answer, so that what was recorded is on disk even when the
// program ends abruptly; an append goes only to the file this recording made. A file made here
// is readable by its owner alone: it is a record of a workplace.
bool ExchangeRecorder::append(const QString &text, bool create) {
    if (hasFailed())
        return false;
    QFile file(m_path);
    const QIODevice::OpenMode mode = create ? QIODevice::WriteOnly | QIODevice::Truncate
                                            : QIODevice::Append | QIODevice::ExistingOnly;
    const QByteArray bytes = text.toUtf8();
    if (file.open(mode, QFile::ReadOwner | QFile::WriteOwner) &&
        file.write(bytes) == bytes.size() && file.flush())
        return true;
    m_reason = file.errorString();
    m_error = QStringLiteral("Запись обмена в файл %1 остановлена: %2").arg(m_path, m_reason);
    emit failed(m_error);
    return false;
}
