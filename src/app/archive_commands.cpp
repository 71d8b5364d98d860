#include "app/archive_commands.h"

#include "app/user_prompts.h"
#include "app/windows/twait.h"
#include "commands/session.h"

const QString ArchiveCommands::SaveDialog1Filter = QStringLiteral(" files  data (*.csv)   |*.csv");
const QString ArchiveCommands::SaveDialog1DefaultExt = QStringLiteral("csv");

ArchiveCommands::ArchiveCommands(Session &session, TWait &wait, UserPrompts &prompts,
                                 std::function<QString()> deviceText, QWidget *mainWindow,
                                 QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_wait(wait)
    , m_prompts(prompts)
    , m_deviceText(std::move(deviceText))
    , m_mainWindow(mainWindow) {
    // Queued: the failure is raised inside the engine's tick, and a message box there would run
    // its own message loop in the middle of the hand-over of a block.
    connect(&m_session, &Session::fileError, this, &ArchiveCommands::fileError,
            Qt::QueuedConnection);
    connect(&m_wait, &TWait::button1Clicked, this, &ArchiveCommands::waitButtonPressed);
}

void ArchiveCommands::Button2Click() {
    runArchiveCommand(ArchiveKind::Events);
}

void ArchiveCommands::Button4Click() {
    runArchiveCommand(ArchiveKind::Measurements);
}

QString ArchiveCommands::dialogNameFilter(const QString &pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        while (!description.isEmpty() && description.back().isSpace())
            description.chop(1);
        const QString shownPattern = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        if (!description.endsWith(shownPattern))
            description += QLatin1Char(' ') + shownPattern;
        entries << description;
    }
    return entries.join(QStringLiteral(";;"));
}

void ArchiveCommands::runArchiveCommand(ArchiveKind kind) {
    const QString proposedName = m_session.defaultArchiveFileName(kind, m_deviceText());
    const QString fileName = m_prompts.saveFileName(
        m_mainWindow, proposedName, dialogNameFilter(SaveDialog1Filter), SaveDialog1DefaultExt);
    if (fileName.isEmpty())
        return;

    QString error;
    if (!m_session.startArchiveRead(kind, fileName, &error)) {
        m_prompts.warning(m_mainWindow, error);
        return;
    }
    m_wait.showModalCentred();
}

// The read has stopped at the record that could not be written; the rows read so far stay.
// The engine is idle, so the window's button no longer stops anything: it closes the window.
void ArchiveCommands::fileError(const QString &message) {
    const bool waitUp = m_session.wait.isVisible();
    if (waitUp)
        m_session.wait.setButton1(QStringLiteral("ЗАКРЫТЬ"));
    m_prompts.warning(waitUp ? static_cast<QWidget *>(&m_wait) : m_mainWindow, message);
}

void ArchiveCommands::linkLost() {
    if (m_session.wait.isVisible())
        m_session.wait.setButton1(QStringLiteral("ЗАКРЫТЬ"));
}

// The window closes on the engine's next idle tick. With the link gone its tick no longer runs,
// and the window would stay up for good: close it here.
void ArchiveCommands::waitButtonPressed() {
    if (m_session.archive.WaitModal && !m_session.isLinked())
        m_session.wait.close();
}
