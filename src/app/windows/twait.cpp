#include "app/windows/twait.h"

#include "app/widgets/ui_font.h"
#include "commands/wait_model.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The pixel size of the texts inside the window.
constexpr int ControlPixels = 15;
// The design's places: the caption's left edge, the count box's left edge and the room kept
// between the caption and the box.
constexpr int CaptionLeft = 48;
constexpr int CountLeft = 224;
constexpr int CaptionToCount = 8;
constexpr int ButtonLeft = 88;

} // namespace

TWait::TWait(WaitModel &model, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_model(model)
    , Label1(new QLabel(this))
    , Label2(new QLabel(this))
    , Edit1(new QLineEdit(this))
    , Button1(new QPushButton(this)) {
    setObjectName(QStringLiteral("Wait"));
    setWindowTitle(QStringLiteral("Считывание данных"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(uiFont(12));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    const QFont controlFont = uiFont(ControlPixels);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(controlFont);
    Label1->setGeometry(88, 16, 101, 25);

    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(controlFont);
    Label2->move(CaptionLeft, 59);

    // The counter only shows what the decoders report; typing into it would misstate it.
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(controlFont);
    Edit1->setGeometry(CountLeft, 56, 57, 28);
    Edit1->setReadOnly(true);

    // Not a default button: Enter elsewhere in the window must not stop a read.
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(ButtonLeft, 112, 177, 25);
    Button1->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TWait::Button1Click);
    connect(&m_model, &WaitModel::changed, this, &TWait::mirrorModel);
    connect(&m_model, &WaitModel::shown, this, &TWait::modelShown);
    connect(&m_model, &WaitModel::closed, this, &TWait::modelClosed);

    mirrorModel();
    FormCreate();
}

// Label1 spans the whole client width with its text centred, whatever its design place was.
void TWait::FormCreate() {
    Label1->setGeometry(0, Label1->y(), width(), Label1->height());
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// The design's size holds the archive reads' captions; a longer one (the read-all command's
// steps) widens the window by what it lacks, the count box moving right with the caption's end
// and the button staying centred, so that no caption runs under the count box.
void TWait::fitCaption() {
    const int lacking = std::max(0, CaptionLeft + Label2->width() + CaptionToCount - CountLeft);
    const int shownWidth = width();
    setFixedSize(ClientWidth + lacking, ClientHeight);
    Edit1->move(CountLeft + lacking, Edit1->y());
    Button1->move(ButtonLeft + lacking / 2, Button1->y());
    FormCreate();
    // Wider while shown: it stays centred where it was.
    if (isVisible() && width() != shownWidth)
        move(x() - (width() - shownWidth) / 2, y());
}

void TWait::Button1Click() {
    m_model.requestStop();
}

void TWait::mirrorModel() {
    Label1->setText(m_model.title());
    Label2->setText(m_model.caption());
    Label2->adjustSize();
    fitCaption();
    Edit1->setText(m_model.count());
    Button1->setText(m_model.buttonText());
    Button1->setEnabled(m_model.isButtonActive());
    fitUiFont({Button1}, ControlPixels);
}

void TWait::modelShown() {
    if (isVisible())
        return;
    FormCreate();
    centreOnMainWindow();
    if (m_model.isModal())
        exec();
    else
        show();
}

void TWait::modelClosed() {
    if (isVisible())
        done(QDialog::Accepted);
}

void TWait::centreOnMainWindow() {
    QRect frame = frameGeometry();
    if (const QWidget *main = parentWidget())
        frame.moveCenter(main->frameGeometry().center());
    else if (const QScreen *screen = this->screen())
        frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TWait::closeEvent(QCloseEvent *event) {
    if (m_model.isVisible())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TWait::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && m_model.isVisible()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
