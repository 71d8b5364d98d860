/*
 * Builds the About dialog as a fixed 447 by 416 window holding a logo, three caption lines, the
 * running Qt version and a close button. Each child is placed by an AnchorLayout at a rectangle of
 * a design size equal to the fixed window size, so the design rectangles are also the final ones.
 * The text labels span the full width with centred alignment. The dialog closes only through the
 * button or the frame's close box.
 */
#include "app/tversion.h"

#include "app/anchor_layout.h"
#include "app/ui_font.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// Makes one caption line: named for lookups, in the 21-pixel interface font, and centred both ways
// within whatever rectangle the layout gives it.
QLabel *centredLabel(QWidget *parent, const char *name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(uiFont(21));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

} // namespace

Tversion::Tversion(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("version"));
    setWindowTitle(QStringLiteral("Версия ПО"));
    setFont(uiFont(16));
    // The window cannot be resized, so the anchor layout's width and height deltas stay zero and
    // no anchor ever moves a child.
    setFixedSize(447, 416);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The logo is scaled to fit within its 363 by 113 slot while keeping its proportions, so one
    // side may end up smaller than the slot.
    Image1->setPixmap(QPixmap(QStringLiteral(":/art/logo.png"))
                          .scaled(363, 113, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label2 = centredLabel(this, "Label2", QStringLiteral("Программа обработки данных "));
    Label3 = centredLabel(this, "Label3", QStringLiteral("с газоанализаторов  ЗУВ-ЖЛ"));
    Label4 = centredLabel(this, "Label4", QStringLiteral("версия ПО 3.0"));
    // qVersion() reports the Qt library loaded at run time, which is not necessarily the one the
    // program was built against.
    LabelQt = centredLabel(this, "LabelQt", QStringLiteral("Qt %1").arg(QLatin1String(qVersion())));
    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without auto-default, the button does not become the default when it takes focus, so Enter
    // does not press it.
    Button1->setAutoDefault(false);
    // A click closes the dialog with the Accepted result.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // The texts are centred on the window's middle so that no face or size of the fallback
    // font can cut them.
    auto *layout = new AnchorLayout(this, {447, 416});
    layout->place(Image1, {40, 0, 363, 113});
    layout->place(Label2, {0, 124, 447, 30});
    layout->place(Label3, {0, 160, 447, 30});
    layout->place(Label4, {0, 196, 447, 30});
    layout->place(LabelQt, {0, 268, 447, 30});
    layout->place(Button1, {152, 376, 129, 25});
}
