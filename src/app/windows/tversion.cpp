/*
 * Builds the fixed-size About dialog: a scaled logo, labels placed at fixed design positions with
 * the program, version and maker's contacts, a clickable web-site label and a close button. The
 * constructor keeps the site address and a callback that opens it. Label5Click later hands that
 * address to the callback. When the caller passes no callback, openWebSite is used instead.
 */
#include "app/windows/tversion.h"

#include "app/widgets/link_label.h"
#include "app/widgets/plain_dialog.h"
#include "app/widgets/ui_font.h"
#include "commands/program_version.h"
#include "docs/maker_contacts.h"
#include "docs/web_site.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// Labels take the size of their text at their design position.
template <typename Label>
Label *label(QWidget *parent, const char *name, const QString &text, QPoint topLeft) {
    // The label is a child of parent, so Qt deletes it with the dialog; adjustSize runs last so
    // the size fits the text in the font set just before.
    auto *label = new Label(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(uiFont(21));
    label->move(topLeft);
    label->adjustSize();
    return label;
}

} // namespace

Tversion::Tversion(QWidget *parent, std::function<void(const QString &)> openAddress)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_openAddress(openAddress ? std::move(openAddress) : openWebSite) {
    setObjectName(QStringLiteral("version"));
    setWindowTitle(QStringLiteral("Версия ПО"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    setFont(uiFont(16));
    // Fixed size: every child below is placed at absolute pixel positions that assume this client
    // area.
    setFixedSize(ClientWidth, ClientHeight);

    const MakerContacts maker = makerContacts();
    // Kept apart from the label text, which carries the "сайт: " prefix, because Label5Click needs
    // the bare address.
    m_site = maker.site;

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(40, 0, 363, 113);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The logo is scaled into the 363×113 box keeping its proportions; top-left alignment puts any
    // spare room at the right or bottom.
    Image1->setPixmap(QPixmap(QStringLiteral(":/art/logo.png"))
                          .scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Label2 =
        label<QLabel>(this, "Label2", QStringLiteral("Программа обработки данных "), {85, 124});
    Label3 = label<QLabel>(this, "Label3", QStringLiteral("с газоанализаторов  ЗУВ-ЖЛ"), {85, 160});
    // The window names the version by its major and minor numbers ("версия ПО 3.0").
    Label4 = label<QLabel>(this, "Label4",
                           QStringLiteral("версия ПО ") + programVersion().section(u'.', 0, 1),
                           {152, 196});
    Label5 = label<LinkLabel>(this, "Label5", QStringLiteral("сайт: ") + m_site, {104, 232});
    // The underline is added after label() sized Label5, so adjustSize must run again to fit the
    // changed font.
    QFont underlined = Label5->font();
    underlined.setUnderline(true);
    Label5->setFont(underlined);
    Label5->adjustSize();
    Label1 = label<QLabel>(this, "Label1", QStringLiteral("почта:  ") + maker.email, {104, 268});
    Label7 = label<QLabel>(this, "Label7", QStringLiteral("тел.: ") + maker.phone, {104, 304});
    Label6 = label<QLabel>(this, "Label6", QStringLiteral("г. ") + maker.city, {168, 340});

    Button1 = plainButton(this, "Button1", QStringLiteral("Закрыть"));
    Button1->setGeometry(152, 376, 129, 25);
    fitUiFont({Button1}, 16);

    // Only the site label is clickable; the e-mail, phone and city labels are plain QLabel text.
    connect(Label5, &LinkLabel::clicked, this, &Tversion::Label5Click);
    // The same as the frame's close box.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
}

void Tversion::Label5Click() {
    // The window stays open whatever the browser does.
    m_openAddress(m_site);
}
