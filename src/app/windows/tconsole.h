#pragma once

#include <QWidget>

class ConsoleLog;
class QPlainTextEdit;

// The log console: every line of the session's log, from the first line of the run, whether the
// window is shown or not. Lines are only ever appended; closing the window only hides it.
class TConsole : public QWidget {
    Q_OBJECT
public:
    explicit TConsole(const ConsoleLog &log, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;

private:
    void FormCreate(const ConsoleLog &log);
};
