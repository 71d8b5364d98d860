#include "commands/wait_model.h"

WaitModel::WaitModel(ArchiveState &state, QObject *parent)
    : QObject(parent)
    , m_state(state) {}

void WaitModel::setTexts(const QString &label1, const QString &label2, const QString &edit1,
                         const QString &button1) {
    m_label1 = label1;
    m_label2 = label2;
    m_edit1 = edit1;
    m_button1 = button1;
    emit changed();
}

void WaitModel::setLabel1(const QString &text) {
    m_label1 = text;
    emit changed();
}

void WaitModel::setLabel2(const QString &text) {
    m_label2 = text;
    emit changed();
}

void WaitModel::setEdit1(const QString &text) {
    m_edit1 = text;
    emit changed();
}

void WaitModel::setButton1(const QString &text) {
    m_button1 = text;
    emit changed();
}

void WaitModel::FormCreate() {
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

void WaitModel::Button1Click() {
    if (!m_buttonActive)
        return;
    m_state.StopRequested = true;
    setButton1(QStringLiteral(" Закрытие....."));
    emit stopRequested();
}

void WaitModel::showFinished(ArchiveKind kind) {
    m_label1 = QStringLiteral("Считывание завершено...");
    m_label2 = kind == ArchiveKind::Events ? QStringLiteral("Считано событий - ")
                                           : QStringLiteral("Считано измерений - ");
    m_button1 = QStringLiteral("ЗАКРЫТЬ");
    emit changed();
}

void WaitModel::show() {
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
