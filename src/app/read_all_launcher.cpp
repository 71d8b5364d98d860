/*
 * Drives the desktop side of ReadAllCommand. readAll checks that no run is going and the session
 * is linked, asks for a file with the workbook and report filters, gathers operator details for a
 * report, then starts the command and returns. The constructor's connections disable the main
 * window's contents on start and show operator messages as warnings. When the command finishes
 * they re-enable, raise and activate the main window and emit finished.
 */
#include "app/read_all_launcher.h"

#include "app/widgets/user_prompts.h"
#include "commands/session.h"

#include <QMainWindow>
#include <QMenuBar>

ReadAllLauncher::ReadAllLauncher(Session &session, UserPrompts &prompts,
                                 std::function<QString()> deviceText, QMainWindow *mainWindow,
                                 QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_prompts(prompts)
    , m_deviceText(std::move(deviceText))
    , m_mainWindow(mainWindow)
    , m_command(session) {
    connect(&m_command, &ReadAllCommand::started, this, [this] { setMainWindowEnabled(false); });
    connect(&m_command, &ReadAllCommand::operatorMessage, this,
            [this](const QString &text) { m_prompts.warning(m_mainWindow, text); });
    connect(&m_command, &ReadAllCommand::finished, this, [this] {
        setMainWindowEnabled(true);
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
        emit finished();
    });
}

void ReadAllLauncher::readAll() {
    // A second request while a run is going is ignored silently.
    if (m_command.isRunning())
        return;
    if (!m_session.isLinked()) {
        m_prompts.information(m_mainWindow, ReadAllCommand::NotConnectedText);
        return;
    }
    using Export = ReadAllCommand::Export;
    // Asked once, so the default file name and the request carry the same device text.
    const QString device = m_deviceText();
    const std::optional<SaveChoice> choice = m_prompts.saveFileChoice(
        m_mainWindow, m_command.defaultFileName(device),
        {ReadAllCommand::WorkbookFilter, ReadAllCommand::ReportFilter},
        {ReadAllCommand::extension(Export::Workbook), ReadAllCommand::extension(Export::Report)});
    if (!choice)
        return;

    ReadAllCommand::Request request;
    // Index 1 is the report filter, second in the list above; any other index gives a workbook.
    request.kind = choice->filterIndex == 1 ? Export::Report : Export::Workbook;
    request.fileName = choice->fileName;
    request.deviceText = device;
    // Each run starts with empty details; a cancelled details window leaves them empty.
    if (request.kind == Export::Report)
        request.user = m_prompts.operatorDetails(m_mainWindow, DetailsOrder::FromDepartment)
                           .value_or(OperatorDetails{});
    m_command.start(request);
}

// The progress window stays usable: it is a window of its own, so only the main window's
// contents and menu are disabled, not the window itself with its child windows.
void ReadAllLauncher::setMainWindowEnabled(bool enabled) {
    m_mainWindow->centralWidget()->setEnabled(enabled);
    m_mainWindow->menuBar()->setEnabled(enabled);
}
