#pragma once

#include "app/widgets/plain_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class UserPrompts;

// The start-up password window. Only "ОК" with the right password lets the program go on;
// "Отмена" and the title bar's close box end it. Enter and Esc in the edit box do nothing.
class TPasswordForm : public PlainDialog {
    Q_OBJECT
public:
    static QString password() { return QStringLiteral("Vrelom"); }
    static const QString WrongPasswordText;

    explicit TPasswordForm(UserPrompts &prompts, QWidget *parent = nullptr);

    bool PasswordCorrect = false;

    QLabel *Label12 = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnOK = nullptr;

    void BtnOKClick();
    void BtnCancelClick();

private:
    UserPrompts &m_prompts;
};
