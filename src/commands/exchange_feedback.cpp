#include "commands/exchange_feedback.h"

ExchangeFeedback::ExchangeFeedback(ExchangeEngine &engine, ArchiveState &archive,
                                   ProgressBar &progress, WaitModel &wait, QObject *parent)
    : QObject(parent)
    , m_archive(archive)
    , m_progress(progress)
    , m_wait(wait) {
    connect(&engine, &ExchangeEngine::idleTick, this, &ExchangeFeedback::closeWaitIfStopped);
    connect(&engine, &ExchangeEngine::mainDataHandedOver, this,
            [this] { m_progress.setPosition(100); });
    connect(&engine, &ExchangeEngine::archiveBlockHandedOver, this, &ExchangeFeedback::capProgress);
    connect(&engine, &ExchangeEngine::archiveEnded, this, &ExchangeFeedback::finishProgress);
    // The engine's tick sleeps while idle; the request must be seen on the next tick.
    connect(&wait, &WaitModel::stopRequested, &engine, &ExchangeEngine::wake);
}

// This is what closes the progress window of an archive command when the operator presses its
// button.
void ExchangeFeedback::closeWaitIfStopped() {
    if (m_archive.WaitModal && m_archive.StopRequested)
        m_wait.close();
}

void ExchangeFeedback::capProgress() {
    if (m_progress.position() > ArchiveBarCap)
        m_progress.setPosition(ArchiveBarCap);
}

void ExchangeFeedback::finishProgress(int readState, ArchiveEnd how) {
    if (how == ArchiveEnd::Failed)
        return;
    m_progress.setPosition(100);
    if (how == ArchiveEnd::Complete && !m_archive.ReadAllActive)
        m_wait.showFinished(*exchangeOfState(readState)->archive);
}
