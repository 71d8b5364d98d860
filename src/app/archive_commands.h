#pragma once

#include "commands/archive_read_command.h"
#include "decode/archive_kind.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class Session;
class UserPrompts;

// The desktop half of the two archive commands of the main window (its Button2Click reads the
// event archive and Button4Click the measurement archive): the save dialog for the CSV file, then
// the archive read with the progress window up, modal, until the operator closes it.
class ArchiveCommands : public QObject {
    Q_OBJECT
public:
    // deviceText gives the current text of the device box (CbDevices), the device part of the
    // default file name.
    ArchiveCommands(Session &session, UserPrompts &prompts, std::function<QString()> deviceText,
                    QWidget *mainWindow, QObject *parent = nullptr);

    // Returns once the progress window has closed (or at once when the dialog is cancelled or
    // the file cannot be created).
    void readArchive(ArchiveKind kind);

    // The save dialog's filter as the operator sees it: " files  data (*.csv)   |*.csv".
    static const QString CsvFileFilter;
    static const QString CsvDefaultSuffix;

    // A filter of "description|pattern" pairs, all joined by "|", as the file dialog's entries
    // "description (pattern)" joined by ";;". Trailing spaces of a description are dropped (they
    // would hide the pattern from the dialog); a pattern already shown in it is not repeated.
    static QString dialogNameFilter(const QString &pairs);

private:
    void warnOfFileError(const QString &message);
    void offerToClose();
    void waitButtonPressed();

    Session &m_session;
    UserPrompts &m_prompts;
    std::function<QString()> m_deviceText;
    QWidget *m_mainWindow;
    ArchiveReadCommand m_command;
};
