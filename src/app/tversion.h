#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: what the program is, its version and the Qt version it runs on.
class Tversion : public QDialog {
    Q_OBJECT
public:
    explicit Tversion(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *LabelQt = nullptr;
    QPushButton *Button1 = nullptr;
};
