#pragma once

#include <QString>

class QWidget;

// Every message box and file dialog of the windows goes through this interface, so that the
// windows can be driven by tests that answer the questions themselves. The program uses
// DialogPrompts (the ordinary Qt message boxes and save dialog).
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A simple modal message with one OK button. A null parent centres it on the screen.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // The same for a failure the operator has to know about.
    virtual void warning(QWidget *parent, const QString &text) = 0;
    // The save dialog: the file name the operator chose, or an empty text when cancelled.
    // filter is one dialog filter entry ("description (*.ext)"); defaultSuffix is added to a
    // name typed without one.
    virtual QString saveFileName(QWidget *parent, const QString &proposedName,
                                 const QString &filter, const QString &defaultSuffix) = 0;
};

// The real dialogs.
class DialogPrompts : public UserPrompts {
public:
    void information(QWidget *parent, const QString &text) override;
    void warning(QWidget *parent, const QString &text) override;
    QString saveFileName(QWidget *parent, const QString &proposedName, const QString &filter,
                         const QString &defaultSuffix) override;
};
