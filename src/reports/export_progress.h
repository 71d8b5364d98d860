#pragma once

#include <QString>

// Where an export reports how it is getting on: the progress window's texts (its title line,
// caption, counter and button text), the position of the main window's progress bar (0 to 100)
// and the log console. The exports call it at the steps the operators know from the progress
// window; the command layer forwards the calls to the window's and the bar's models.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;

    virtual void setTitle(const QString &text) = 0;
    virtual void setCaption(const QString &text) = 0;
    virtual void setCount(const QString &text) = 0;
    virtual void setButtonText(const QString &text) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void appendConsoleLine(const QString &line) = 0;
};

// How an export ended. A failure has already been written to the console; message is the text
// of the message box that tells the operator, with the reason in words.
struct ExportOutcome {
    bool succeeded = false;
    QString message;
};
