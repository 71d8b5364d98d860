#pragma once

#include "commands/archive_state.h"
#include "decode/archive_kind.h"

#include <QObject>
#include <QString>

// What the progress window (TWait) shows and whether it is up: its title line Label1, the
// caption Label2, the counter Edit1 and the button Button1. The archive commands, the engine
// and the decoders drive this model; the window only mirrors it and forwards its button.
class WaitModel : public QObject {
    Q_OBJECT
public:
    explicit WaitModel(ArchiveState &state, QObject *parent = nullptr);

    QString label1() const { return m_label1; }
    QString label2() const { return m_label2; }
    QString edit1() const { return m_edit1; }
    QString button1() const { return m_button1; }
    bool isVisible() const { return m_visible; }

    void setTexts(const QString &label1, const QString &label2, const QString &edit1,
                  const QString &button1);
    void setLabel1(const QString &text);
    void setLabel2(const QString &text);
    void setEdit1(const QString &text);
    void setButton1(const QString &text);

    // Re-initialises the window before each use: clears StopRequested, makes the button usable
    // and hides the window.
    void FormCreate();
    // The operator's abort or close request; the window closes on the engine's next idle tick.
    // Ignored while the button is inactive.
    void Button1Click();
    // While an export writes its file the button does nothing, and the window shows it disabled.
    void setButtonActive(bool active);
    bool isButtonActive() const { return m_buttonActive; }
    // Closing texts of an archive read that ended.
    void showFinished(ArchiveKind kind);

    // Up without a modal loop (the read-all command keeps the main window disabled itself), or
    // modal: the window on the screen returns from showModal() only once the model has closed.
    void show();
    void showModal();
    bool isModal() const { return m_modal; }
    void close();

signals:
    void changed();
    // The operator pressed the button: StopRequested is set.
    void stopRequested();
    void shown();
    void closed();

private:
    ArchiveState &m_state;
    QString m_label1 = QStringLiteral("Label1");
    QString m_label2 = QStringLiteral("Label2");
    QString m_edit1 = QStringLiteral("Edit1");
    QString m_button1 = QStringLiteral("Button1");
    bool m_visible = false;
    bool m_modal = false;
    bool m_buttonActive = true;
};
