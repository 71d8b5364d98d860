/*
 * Holds the progress window's four texts and its visible, modal and button flags, and announces
 * each change by signal for a window to mirror. The shared ArchiveState carries the operator's
 * stop request to the reading code; shown and closed fire only when visibility actually flips.
 */
#include "commands/wait_model.h"

WaitModel::WaitModel(ArchiveState &state, QObject *parent)
    : QObject(parent)
    , m_state(state) {}

void WaitModel::setTexts(const QString &title, const QString &caption, const QString &count,
                         const QString &buttonText) {
    m_title = title;
    m_caption = caption;
    m_count = count;
    m_buttonText = buttonText;
    emit changed();
}

void WaitModel::setTitle(const QString &text) {
    m_title = text;
    emit changed();
}

void WaitModel::setCaption(const QString &text) {
    m_caption = text;
    emit changed();
}

void WaitModel::setCount(const QString &text) {
    m_count = text;
    emit changed();
}

void WaitModel::setButtonText(const QString &text) {
    m_buttonText = text;
    emit changed();
}

void WaitModel::reinitialise() {
    // The stop flag is cleared first so a request left from the previous run cannot end the next
    // one; closed fires only if the window was up.
    m_state.StopRequested = false;
    setButtonActive(true);
    if (m_visible) {
        m_visible = false;
        emit closed();
    }
}

void WaitModel::setButtonActive(bool active) {
    if (active == m_buttonActive)
        return;
    m_buttonActive = active;
    emit changed();
}

void WaitModel::requestStop() {
    if (!m_buttonActive)
        return;
    // This flag in the shared state is what the reading code acts on; the button text and signal
    // only inform the window.
    m_state.StopRequested = true;
    setButtonText(QStringLiteral(" Закрытие....."));
    emit stopRequested();
}

void WaitModel::showFinished(ArchiveKind kind) {
    m_title = QStringLiteral("Считывание завершено...");
    m_caption = kind == ArchiveKind::Events ? QStringLiteral("Считано событий - ")
                                            : QStringLiteral("Считано измерений - ");
    m_buttonText = QStringLiteral("ЗАКРЫТЬ");
    emit changed();
}

void WaitModel::show() {
    // A second show while already visible keeps the first call's modal mode.
    if (m_visible)
        return;
    m_modal = false;
    m_visible = true;
    emit shown();
}

void WaitModel::showModal() {
    if (m_visible)
        return;
    m_modal = true;
    m_visible = true;
    emit shown();
}

void WaitModel::close() {
    if (!m_visible)
        return;
    m_visible = false;
    emit closed();
}
