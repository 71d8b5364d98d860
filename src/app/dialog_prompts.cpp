/*
 * Shows the program's modal dialogs for the UserPrompts calls: message boxes, save dialogs, the
 * operator details form and the history database dialog. Each one builds a dialog on the stack and
 * runs exec(), and a cancelled or rejected dialog becomes an empty string or an empty optional.
 */
#include "app/dialog_prompts.h"

#include "app/windows/history_database_dialog.h"
#include "app/windows/ttuser_info_form.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>

namespace {

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text) {
    // The title is the application display name and Ok is the only button; exec() blocks until the
    // box is closed.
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

bool DialogPrompts::question(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter answers false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString DialogPrompts::saveFileName(QWidget *parent, const QString &proposedName,
                                    const QString &filter, const QString &defaultSuffix) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // The program's save dialogs replace an existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<SaveChoice> DialogPrompts::saveFileChoice(QWidget *parent,
                                                        const QString &proposedName,
                                                        const QStringList &filters,
                                                        const QStringList &suffixes) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // With an empty filters list, value(0) gives an empty filter and an empty suffix.
    dialog.selectNameFilter(filters.value(0));
    dialog.setDefaultSuffix(suffixes.value(0));
    // A name typed without an extension gets the chosen filter's, not always the first one's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        // The lambda captures by reference, which holds because the dialog only runs inside this
        // function. indexOf gives -1 for a filter not in the list, and value(-1) then gives an
        // empty suffix.
        dialog.setDefaultSuffix(suffixes.value(int(filters.indexOf(filter))));
    });
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The index of the chosen filter in filters, or 0 when it is not found; for filters {PNG, SVG}
    // with SVG chosen, this gives 1.
    return SaveChoice{dialog.selectedFiles().constFirst(),
                      int(std::max<qsizetype>(filters.indexOf(dialog.selectedNameFilter()), 0))};
}

std::optional<OperatorDetails> DialogPrompts::operatorDetails(QWidget *parent, DetailsOrder order) {
    TTUserInfoForm form(parent, order);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returns the texts of EditFIO, EditDolzhnost and EditPodrazdeleniye, in that order, exactly
    // as typed.
    return OperatorDetails{form.EditFIO->text(), form.EditDolzhnost->text(),
                           form.EditPodrazdeleniye->text()};
}

std::optional<QString> DialogPrompts::historyDatabase(QWidget *parent, const QString &current,
                                                      const QString &defaultFile) {
    // The dialog gets this object as its own prompts and starts from the current database; its
    // choice is returned only when it is accepted.
    HistoryDatabaseDialog dialog(*this, defaultFile, parent);
    dialog.setDatabase(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.database();
}
