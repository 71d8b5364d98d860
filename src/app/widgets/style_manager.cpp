#include "app/widgets/style_manager.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Fusion, with the grid lines of the tables in the palette's Mid colour so that they show in
// both palettes (Fusion derives them from the window colour, which vanishes on a dark one), and
// the menu bar reached with Alt.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_Table_GridLineColor && option)
            return int(option->palette.color(QPalette::Mid).rgba());
        // Alt alone takes the keyboard to the menu bar, as the menus' mnemonics promise.
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPalette darkPalette() {
    const QColor window(53, 53, 56);
    const QColor base(30, 30, 30);
    const QColor button(66, 66, 70);
    const QColor text(240, 240, 240);
    const QColor disabledText(128, 128, 128);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 80, 80));
    // Mid draws the grid lines of the tables: light enough to show between black cells.
    p.setColor(QPalette::Light, QColor(110, 110, 115));
    p.setColor(QPalette::Midlight, QColor(90, 90, 95));
    p.setColor(QPalette::Mid, QColor(85, 85, 90));
    p.setColor(QPalette::Dark, QColor(35, 35, 37));
    p.setColor(QPalette::Shadow, QColor(15, 15, 15));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(90, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(180, 140, 255));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

} // namespace

StyleManager::StyleManager(QObject *parent)
    : QObject(parent) {
    QApplication::setStyle(new ProgramStyle); // the application takes ownership
    apply();
}

void StyleManager::setStyle(const QString &name) {
    m_active = name == darkName() ? darkName() : lightName();
    apply();
    emit styleChanged(m_active);
}

QPalette StyleManager::lightPalette() {
    return QApplication::style()->standardPalette();
}

void StyleManager::apply() {
    QApplication::setPalette(isLight() ? lightPalette() : darkPalette());
}
