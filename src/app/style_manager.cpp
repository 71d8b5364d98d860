/*
 * Sets the application's look. The constructor installs the Fusion style once, then apply sets a
 * palette chosen by isLight: Fusion's standard palette for light, a fixed dark palette otherwise.
 * setStyle maps any name other than the dark name to the light one, reapplies the palette and
 * emits styleChanged.
 */
#include "style_manager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

QPalette darkPalette() {
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor button(60, 60, 64);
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
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(70, 70, 74));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(90, 170, 255));
    p.setColor(QPalette::LinkVisited, QColor(180, 140, 255));
    // Disabled text in every text role turns grey so it stands apart from the light active text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // Disabled buttons and input fields take the window colour, so they sink into the background.
    p.setColor(QPalette::Disabled, QPalette::Button, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

} // namespace

StyleManager::StyleManager(QObject *parent)
    : QObject(parent) {
    // When Fusion cannot be created, the current style stays and only the palette changes.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    apply();
}

void StyleManager::setStyle(const QString &name) {
    // An unknown or empty name, such as one read from a damaged settings file, falls back to
    // light.
    m_active = name == darkName() ? darkName() : lightName();
    apply();
    // Emitted even when the name is unchanged, so listeners also restyle on a repeated choice.
    emit styleChanged(m_active);
}

void StyleManager::apply() {
    QApplication::setPalette(isLight() ? QApplication::style()->standardPalette() : darkPalette());
}
