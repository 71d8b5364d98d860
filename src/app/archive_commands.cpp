#include "app/archive_commands.h"

#include "app/widgets/user_prompts.h"
#include "app/windows/twait.h"
#include "commands/session.h"

#include <QApplication>

const QString ArchiveCommands::CsvFileFilter = QStringLiteral(" files  data (*.csv)   |*.csv");
const QString ArchiveCommands::CsvDefaultSuffix = QStringLiteral("csv");

ArchiveCommands::ArchiveCommands(Session &session, UserPrompts &prompts,
                                 std::function<QString()> deviceText, QWidget *mainWindow,
                                 QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_prompts(prompts)
    , m_deviceText(std::move(deviceText))
    , m_mainWindow(mainWindow)
    , m_command(session) {
    // Queued: the failure is raised inside the engine's tick, and a message box there would run
    // its own message loop in the middle of the hand-over of a block.
    connect(&m_command, &ArchiveReadCommand::fileError, this, &ArchiveCommands::warnOfFileError,
            Qt::QueuedConnection);
    connect(&session, &Session::linkLost, this, &ArchiveCommands::offerToClose);
    connect(&session.wait(), &WaitModel::stopRequested, this, &ArchiveCommands::waitButtonPressed);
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

void ArchiveCommands::readArchive(ArchiveKind kind) {
    const QString proposedName = m_command.defaultFileName(kind, m_deviceText());
    const QString fileName = m_prompts.saveFileName(
        m_mainWindow, proposedName, dialogNameFilter(CsvFileFilter), CsvDefaultSuffix);
    if (fileName.isEmpty())
        return;

    QString error;
    if (!m_command.readArchive(kind, fileName, &error)) {
        m_prompts.warning(m_mainWindow, error);
        return;
    }
    m_session.wait().showModal();
}

// The read has stopped at the record that could not be written; the rows read so far stay.
// The engine is idle, so the window's button no longer stops anything: it closes the window.
// The message stands over the progress window while that is up.
void ArchiveCommands::warnOfFileError(const QString &message) {
    const bool waitUp = m_session.wait().isVisible();
    if (waitUp)
        m_session.wait().setButtonText(QStringLiteral("ЗАКРЫТЬ"));
    QWidget *over = waitUp ? QApplication::activeModalWidget() : nullptr;
    m_prompts.warning(over ? over : m_mainWindow, message);
}

// The analyser went away: a read in progress has stopped with the engine, so the progress
// window's button now closes the window instead of promising to stop the read.
void ArchiveCommands::offerToClose() {
    if (m_session.wait().isVisible())
        m_session.wait().setButtonText(QStringLiteral("ЗАКРЫТЬ"));
}

// The window closes on the engine's next idle tick. With the link gone its tick no longer runs,
// and the window would stay up for good: close it here.
void ArchiveCommands::waitButtonPressed() {
    if (m_session.archive().WaitModal && !m_session.isLinked())
        m_session.wait().close();
}
