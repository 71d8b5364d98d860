/*
 * Runs the program's start as a chain of steps, each begun by the signal that ends the one before.
 * start builds the hidden main window and opens the password dialog. passwordClosed either emits
 * refused or shows the splash. splashFinished shows the main window, creates the remaining
 * windows, hands the About window and console to it and emits running.
 */
#include "app/startup.h"

#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app/windows/tpassword_form.h"
#include "app/windows/ttsplash_form.h"
#include "app/windows/tversion.h"
#include "app/windows/twait.h"
#include "commands/session.h"

StartUp::StartUp(Clock &clock, Session &session, Link &link, StyleManager &styles,
                 UserPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_session(session)
    , m_link(link)
    , m_styles(styles)
    , m_prompts(prompts) {}

StartUp::~StartUp() = default;

void StartUp::start() {
    m_form = std::make_unique<TForm1>(m_session, m_link, m_styles, m_prompts);
    m_password = std::make_unique<TPasswordForm>(m_prompts);
    // open() does not block; finished arrives on any close, accepted or not, so passwordClosed
    // decides by PasswordCorrect.
    connect(m_password.get(), &QDialog::finished, this, &StartUp::passwordClosed);
    m_password->open();
}

void StartUp::passwordClosed() {
    if (!m_password->PasswordCorrect) {
        emit refused();
        return;
    }
    m_splash = std::make_unique<TTSplashForm>(m_clock);
    connect(m_splash.get(), &TTSplashForm::finished, this, &StartUp::splashFinished);
    m_splash->show();
}

void StartUp::splashFinished() {
    m_form->show();
    // Made after the main window exists and is shown, since it is given that window as its parent.
    m_wait = std::make_unique<TWait>(m_session.wait(), m_form.get());
    m_version = std::make_unique<Tversion>(m_form.get());
    m_console = std::make_unique<TConsole>(m_session.log());
    m_form->setVersionWindow(m_version.get());
    m_form->setConsoleWindow(m_console.get());
    emit running();
}
