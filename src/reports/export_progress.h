#pragma once

#include <QString>

// Where an export reports how it is getting on: the progress window's texts (title line Label1,
// caption Label2, counter Edit1, button Button1), the main window's progress bar PbFindDevices
// (0 to 100) and the log console. The exports call it at the steps the operators know from the
// progress window; the command layer forwards the calls to the window's and the bar's models.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;

    virtual void setLabel1(const QString &text) = 0;
    virtual void setLabel2(const QString &text) = 0;
    virtual void setEdit1(const QString &text) = 0;
    virtual void setButton1(const QString &text) = 0;
    virtual void setPbFindDevices(int position) = 0;
    virtual void consoleLine(const QString &line) = 0;
};

// How an export ended. A failure has already been written to the console; message is the text
// of the message box that tells the operator, with the reason in words.
struct ExportOutcome {
    bool succeeded = false;
    QString message;
};
