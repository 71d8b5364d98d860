/*
 * Builds the start-up password dialog at a fixed 264×219 size and checks the typed text when "ОК"
 * is clicked. A match sets PasswordCorrect and accepts the dialog, while a mismatch warns the
 * operator and keeps the dialog open for another try. "Отмена" rejects it.
 */
#include "app/windows/tpassword_form.h"

#include "app/widgets/anchor_layout.h"
#include "app/widgets/ui_font.h"
#include "app/widgets/user_prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TPasswordForm::WrongPasswordText = QStringLiteral("Неверный пароль!");

TPasswordForm::TPasswordForm(UserPrompts &prompts, QWidget *parent)
    : PlainDialog(parent)
    , m_prompts(prompts) {
    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(QStringLiteral("PasswordForm"));
    setFont(uiFont(12));
    setFixedSize(264, 219);

    Label12 = new QLabel(QStringLiteral("Введите пароль:"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    BtnCancel = plainButton(this, "BtnCancel", QStringLiteral("Отмена"));
    BtnOK = plainButton(this, "BtnOK", QStringLiteral("ОК"));

    // The layout's design size is the same 264×219 as the fixed size, so each rectangle below is
    // in the window's own coordinates.
    auto *layout = new AnchorLayout(this, {264, 219});
    layout->place(Label12, {8, 25, 248, 32});
    layout->place(EditPassword, {8, 68, 225, 23});
    layout->place(BtnCancel, {8, 167, 75, 25});
    layout->place(BtnOK, {158, 167, 75, 25});
    fitUiFont({Label12}, 24);
    fitUiFont({BtnCancel, BtnOK}, 12);

    connect(BtnOK, &QPushButton::clicked, this, &TPasswordForm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TPasswordForm::BtnCancelClick);
    EditPassword->setFocus();
}

void TPasswordForm::BtnOKClick() {
    // The comparison is exact and case-sensitive, with no trimming of spaces.
    if (EditPassword->text() == password()) {
        // Set before accept() so that the caller sees true once exec() returns.
        PasswordCorrect = true;
        accept();
        return;
    }
    m_prompts.information(nullptr, WrongPasswordText);
    // Clearing and refocusing the box lets the operator type again at once without closing the
    // dialog.
    EditPassword->clear();
    EditPassword->setFocus();
}

void TPasswordForm::BtnCancelClick() {
    reject();
}
