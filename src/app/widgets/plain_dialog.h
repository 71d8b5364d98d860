#pragma once

#include <QDialog>

class QPushButton;

// A dialog without a default or a cancel button: Enter and Esc do nothing, so only a click on
// one of its buttons (or the frame's close box) ends it.
class PlainDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A push button that never becomes the default button, so it does not answer Enter.
QPushButton *plainButton(QWidget *parent, const char *name, const QString &text);
