#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

// The visual style of all windows: "Windows", the light native look, or "Windows10 Dark", a
// dark look. One of the two is active at any time; the names are the ones the settings file
// stores.
class StyleManager : public QObject {
    Q_OBJECT
public:
    static QString lightName() { return QStringLiteral("Windows"); }
    static QString darkName() { return QStringLiteral("Windows10 Dark"); }

    // Puts the application on the Fusion style with the light palette.
    explicit StyleManager(QObject *parent = nullptr);

    // The palette of the light style, also for what is drawn light whatever the style.
    static QPalette lightPalette();

    const QString &activeStyleName() const { return m_active; }
    bool isLight() const { return m_active == lightName(); }

    // Makes a style active: exactly darkName() gives the dark style, any other name the light.
    void setStyle(const QString &name);

signals:
    void styleChanged(const QString &name);

private:
    void apply();

    QString m_active = lightName();
};
