#include "app/settings_file.h"

#include "app/style_manager.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

const QString themeKey = QStringLiteral("Settings/Theme");

} // namespace

namespace SettingsFile {

QString folderPath() {
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("ZuvGaz45"));
}

QString filePath() {
    return QDir(folderPath()).filePath(QStringLiteral("ZuvGaz45.ini"));
}

bool createFolder() {
    return QDir().mkpath(folderPath());
}

QString readTheme() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return StyleManager::lightName();
    return settings.value(themeKey, StyleManager::lightName()).toString();
}

bool writeTheme(const QString &theme) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(themeKey, theme);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qWarning("The settings file %s could not be written", qPrintable(filePath()));
    return false;
}

} // namespace SettingsFile
