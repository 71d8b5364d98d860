/*
 * Makes dialogs and buttons that react to Enter and Esc in no way. PlainDialog swallows those keys
 * before QDialog can accept or reject, and it passes every other key on. plainButton creates
 * buttons that are neither default nor auto-default.
 */
#include "app/widgets/plain_dialog.h"

#include <QKeyEvent>
#include <QPushButton>

void PlainDialog::keyPressEvent(QKeyEvent *event) {
    // QDialog closes on Esc and presses its default button on Enter.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the event and returning stops QDialog's handling and keeps the key from
        // reaching the parent widget.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QPushButton *plainButton(QWidget *parent, const char *name, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
