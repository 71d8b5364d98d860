#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UserPrompts;

// Where the history is kept: the default SQLite file, another SQLite file (chosen in a file
// dialog) or a PostgreSQL server (host, port, database, user). A password typed here is used
// until the program ends and is never written anywhere; without one the server's password comes
// from PGPASSWORD or ~/.pgpass. "OK" is accepted only for a choice that makes a valid URL.
class HistoryDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    // The line under the choices when "OK" cannot be accepted: %1 says why.
    static const QString InvalidChoiceText;
    static const QString NoFileText;

    HistoryDatabaseDialog(UserPrompts &prompts, const QString &defaultFile,
                          QWidget *parent = nullptr);

    // Shows a choice: empty for the default file, otherwise a URL ("sqlite:PATH" or
    // "postgresql://..."); a URL of neither form shows the default file.
    void setDatabase(const QString &url);
    // The choice: empty for the default file, otherwise its URL (with the password typed here,
    // if any).
    QString database() const;

    void accept() override;

    QRadioButton *DefaultFile = nullptr;
    QRadioButton *OtherFile = nullptr;
    QRadioButton *Server = nullptr;
    QLineEdit *FilePath = nullptr;
    QPushButton *Browse = nullptr;
    QLineEdit *Host = nullptr;
    QLineEdit *Port = nullptr;
    QLineEdit *DatabaseName = nullptr;
    QLineEdit *User = nullptr;
    QLineEdit *Password = nullptr;
    QLabel *Problem = nullptr;
    QDialogButtonBox *Buttons = nullptr;

private:
    void browse();
    void followChoice();

    UserPrompts &m_prompts;
    QString m_serverQuery; // query keys of a server URL set by hand, kept as they are
};
