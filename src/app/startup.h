#pragma once

#include <QObject>

#include <memory>

class Clock;
class Link;
class Session;
class StyleManager;
class TConsole;
class TForm1;
class TPasswordForm;
class TTSplashForm;
class TWait;
class Tversion;
class UserPrompts;

// The program's start: the main window is made first and kept hidden, the password window asks
// for the password, the splash picture stays up for three seconds, then the main window is
// shown and the progress window, the About window and the log console are made, hidden. Each
// step continues from the event that ends the one before, so the message loop runs throughout.
class StartUp : public QObject {
    Q_OBJECT
public:
    StartUp(Clock &clock, Session &session, Link &link, StyleManager &styles, UserPrompts &prompts,
            QObject *parent = nullptr);
    ~StartUp() override;

    // Makes the main window (hidden) and opens the password window.
    void start();

    TForm1 *mainWindow() const { return m_form.get(); }
    TPasswordForm *passwordForm() const { return m_password.get(); }
    TTSplashForm *splashForm() const { return m_splash.get(); }
    TWait *waitWindow() const { return m_wait.get(); }
    Tversion *versionWindow() const { return m_version.get(); }
    TConsole *console() const { return m_console.get(); }

signals:
    // The password window was cancelled or closed: the program ends without another window.
    void refused();
    // The main window is up and every other window exists.
    void running();

private:
    void passwordClosed();
    void splashFinished();

    Clock &m_clock;
    Session &m_session;
    Link &m_link;
    StyleManager &m_styles;
    UserPrompts &m_prompts;
    // Destroyed in reverse: the windows that point at the main window go before it.
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TPasswordForm> m_password;
    std::unique_ptr<TTSplashForm> m_splash;
    std::unique_ptr<TWait> m_wait;
    std::unique_ptr<Tversion> m_version;
    std::unique_ptr<TConsole> m_console;
};
