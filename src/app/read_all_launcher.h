#pragma once

#include "commands/read_all_command.h"

#include <QObject>

#include <functional>

class QMainWindow;
class Session;
class UserPrompts;

// The desktop half of the read-all command (the main window's Button5Click): the link check, the
// save dialog with its Excel and PDF filters, the operator details for a report; then the shared
// sequence runs with the progress window up and the main window disabled until it is over.
class ReadAllLauncher : public QObject {
    Q_OBJECT
public:
    ReadAllLauncher(Session &session, UserPrompts &prompts, std::function<QString()> deviceText,
                    QMainWindow *mainWindow, QObject *parent = nullptr);

    // Returns at once; the command runs on, driven by the message loop.
    void readAll();

    const ReadAllCommand &command() const { return m_command; }

signals:
    // The command is over and the main window usable again.
    void finished();

private:
    void setMainWindowEnabled(bool enabled);

    Session &m_session;
    UserPrompts &m_prompts;
    std::function<QString()> m_deviceText;
    QMainWindow *m_mainWindow;
    ReadAllCommand m_command;
};
