/*
 * Builds the operator details dialog from absolutely placed labels and line edits, orders the
 * keyboard through the three boxes by the DetailsOrder, and ties "Отмена" to reject and "ОК" to
 * accept. Each time the program shows it, the boxes are cleared, the first box in that order takes
 * focus and the frame is centred on the primary screen.
 */
#include "app/windows/ttuser_info_form.h"

#include "app/widgets/ui_font.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// Creates a child label owned by parent, named for lookup, at a fixed geometry that no layout
// later changes.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

// Same for the edit boxes, each given the larger edit font on its own.
QLineEdit *box(QWidget *parent, const char *name, const QRect &geometry) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(uiFont(20));
    box->setGeometry(geometry);
    return box;
}

} // namespace

// Customizing the window hints with only the title and close hints gives a frame with a title bar
// and close box, without minimise or maximise buttons.
TTUserInfoForm::TTUserInfoForm(QWidget *parent, DetailsOrder order)
    : PlainDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("UserInfoForm"));
    setWindowTitle(QStringLiteral("Информация"));
    setFont(uiFont(12));
    setFixedSize(350, 192);

    Label1 = label(this, "Label1", QStringLiteral("ФИО:"), {8, 10, 49, 28});
    Label2 = label(this, "Label2", QStringLiteral("Должность:"), {8, 60, 107, 28});
    Label3 = label(this, "Label3", QStringLiteral("Подразделение:"), {8, 110, 148, 28});
    EditFIO = box(this, "EditFIO", {162, 10, 183, 36});
    EditDolzhnost = box(this, "EditDolzhnost", {162, 60, 183, 36});
    EditPodrazdeleniye = box(this, "EditPodrazdeleniye", {162, 110, 183, 36});
    Button1 = plainButton(this, "Button1", QStringLiteral("Отмена"));
    Button1->setGeometry(1, 159, 170, 25);
    Button2 = plainButton(this, "Button2", QStringLiteral("ОК"));
    Button2->setGeometry(179, 159, 170, 25);
    fitUiFont({Label1, Label2, Label3}, 20);
    fitUiFont({Button1, Button2}, 16);

    // The read-all command's keyboard goes from the department up to the name, the history
    // export's from the name down; then to the buttons.
    const QList<QLineEdit *> boxes =
        order == DetailsOrder::FromDepartment
            ? QList<QLineEdit *>{EditPodrazdeleniye, EditDolzhnost, EditFIO}
            : QList<QLineEdit *>{EditFIO, EditDolzhnost, EditPodrazdeleniye};
    // Remembered so that showEvent can focus the first box of the chosen order.
    m_firstBox = boxes.front();
    // For FromDepartment the chain runs Подразделение → Должность → ФИО → "Отмена" → "ОК"; the
    // other order starts at ФИО.
    setTabOrder(boxes[0], boxes[1]);
    setTabOrder(boxes[1], boxes[2]);
    setTabOrder(boxes[2], Button1);
    setTabOrder(Button1, Button2);

    // Connected straight to QDialog's slots, so exec() returns Rejected or Accepted.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

void TTUserInfoForm::showEvent(QShowEvent *event) {
    // Only when the program shows the window, not when the window system shows it again.
    if (!event->spontaneous()) {
        // All three boxes are cleared whatever the order, so no earlier entry survives a new
        // showing.
        for (QLineEdit *edit : {EditFIO, EditDolzhnost, EditPodrazdeleniye})
            edit->clear();
        m_firstBox->setFocus();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // frameGeometry includes the title bar, so the whole window, not just its client area,
            // is centred.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // The base handler runs last, after the boxes are cleared and the window is moved.
    PlainDialog::showEvent(event);
}
