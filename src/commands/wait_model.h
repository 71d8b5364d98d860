#pragma once

#include "commands/archive_state.h"
#include "decode/archive_kind.h"

#include <QObject>
#include <QString>

// What the progress window shows and whether it is up: its title line, the caption, the counter
// and the text of its button. The archive commands, the engine and the decoders drive this
// model; the window only mirrors it and forwards its button.
class WaitModel : public QObject {
    Q_OBJECT
public:
    explicit WaitModel(ArchiveState &state, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString caption() const { return m_caption; }
    QString count() const { return m_count; }
    QString buttonText() const { return m_buttonText; }
    bool isVisible() const { return m_visible; }

    void setTexts(const QString &title, const QString &caption, const QString &count,
                  const QString &buttonText);
    void setTitle(const QString &text);
    void setCaption(const QString &text);
    void setCount(const QString &text);
    void setButtonText(const QString &text);

    // Re-initialises the window before each use: clears StopRequested, makes the button usable
    // and hides the window.
    void reinitialise();
    // The operator's abort or close request; the window closes on the engine's next idle tick.
    // Ignored while the button is inactive.
    void requestStop();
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
    // Until a command sets them, the texts are the window's designed ones: its widgets' names.
    QString m_title = QStringLiteral("Label1");
    QString m_caption = QStringLiteral("Label2");
    QString m_count = QStringLiteral("Edit1");
    QString m_buttonText = QStringLiteral("Button1");
    bool m_visible = false;
    bool m_modal = false;
    bool m_buttonActive = true;
};
