#pragma once

#include "commands/archive_state.h"
#include "commands/progress_bar.h"
#include "commands/wait_model.h"
#include "link/exchange_engine.h"

#include <QObject>

// What the progress bar and the progress window show as the exchange goes on: the bar full
// when an answer has been decoded and held below full while archive blocks keep coming; the
// window's closing texts when an archive read is complete (not during the read-all command);
// the window closed on the first idle tick after the operator's stop or close request.
class ExchangeFeedback : public QObject {
    Q_OBJECT
public:
    // The archive hand-over keeps the bar below full while more blocks may follow.
    static constexpr int ArchiveBarCap = 80;

    ExchangeFeedback(ExchangeEngine &engine, ArchiveState &archive, ProgressBar &progress,
                     WaitModel &wait, QObject *parent = nullptr);

private:
    void closeWaitIfStopped();
    void capProgress();
    void finishProgress(int readState, ArchiveEnd how);

    ArchiveState &m_archive;
    ProgressBar &m_progress;
    WaitModel &m_wait;
};
