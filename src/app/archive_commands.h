#pragma once

#include "decode/archive_kind.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class Session;
class TWait;
class UserPrompts;

// The two archive commands of the main window: Button2Click reads the event archive and
// Button4Click the measurement archive, each into its table and into a CSV file the operator
// names in the save dialog, with the progress window up until the operator closes it.
class ArchiveCommands : public QObject {
    Q_OBJECT
public:
    // deviceText gives the current text of the device box (CbDevices), the device part of the
    // default file name.
    ArchiveCommands(Session &session, TWait &wait, UserPrompts &prompts,
                    std::function<QString()> deviceText, QWidget *mainWindow,
                    QObject *parent = nullptr);

    // Each returns once the progress window has closed (or at once when the dialog is cancelled
    // or the file cannot be created).
    void Button2Click();
    void Button4Click();

    // The save dialog's filter as the operator sees it: " files  data (*.csv)   |*.csv".
    static const QString SaveDialog1Filter;
    static const QString SaveDialog1DefaultExt;

    // A filter of "description|pattern" pairs, all joined by "|", as the file dialog's entries
    // "description (pattern)" joined by ";;". Trailing spaces of a description are dropped (they
    // would hide the pattern from the dialog); a pattern already shown in it is not repeated.
    static QString dialogNameFilter(const QString &pairs);

    // The analyser went away: a read in progress has stopped with the engine, so the progress
    // window's button now closes the window instead of promising to stop the read.
    void linkLost();

private:
    void runArchiveCommand(ArchiveKind kind);
    void fileError(const QString &message);
    void waitButtonPressed();

    Session &m_session;
    TWait &m_wait;
    UserPrompts &m_prompts;
    std::function<QString()> m_deviceText;
    QWidget *m_mainWindow;
};
