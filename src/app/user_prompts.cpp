/*
 * Implements the prompt interface with ordinary Qt dialogs. Both message kinds share one helper: a
 * modal box titled with the application's display name and a single OK button. The save prompt
 * runs a modal file dialog in save mode and returns the first chosen path.
 */
#include "app/user_prompts.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text) {
    // Built on the stack, so the box is destroyed as soon as exec() returns and the operator has
    // closed it.
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void DialogPrompts::information(QWidget *parent, const QString &text) {
    showMessage(parent, QMessageBox::NoIcon, text);
}

void DialogPrompts::warning(QWidget *parent, const QString &text) {
    showMessage(parent, QMessageBox::Warning, text);
}

QString DialogPrompts::saveFileName(QWidget *parent, const QString &proposedName,
                                    const QString &filter, const QString &defaultSuffix) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a save needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // The program's save dialogs replace an existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The file dialog returns full paths, so this is the chosen file with its folder.
    return dialog.selectedFiles().constFirst();
}
