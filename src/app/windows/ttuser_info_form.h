#pragma once

#include "app/widgets/plain_dialog.h"
#include "app/widgets/user_prompts.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The operator details window that the read-all command shows before a PDF report: full name,
// position and department. "ОК" ends it with QDialog::Accepted, "Отмена" and the frame's close
// box with QDialog::Rejected; Enter and Esc do nothing. The boxes are empty each time the window
// is shown, and their texts are read exactly as typed. The keyboard goes through the boxes in
// the order given, starting in its first box.
class TTUserInfoForm : public PlainDialog {
    Q_OBJECT
public:
    explicit TTUserInfoForm(QWidget *parent = nullptr,
                            DetailsOrder order = DetailsOrder::FromDepartment);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *EditFIO = nullptr;
    QLineEdit *EditDolzhnost = nullptr;
    QLineEdit *EditPodrazdeleniye = nullptr;
    QPushButton *Button1 = nullptr; // "Отмена"
    QPushButton *Button2 = nullptr; // "ОК"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_firstBox = nullptr;
};
