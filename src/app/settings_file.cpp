/*
 * Reads and writes the program's INI settings. Every call opens the file afresh through QSettings,
 * so nothing is cached between calls. Readers fall back to defaults when a key is missing or the
 * file unreadable. Writers go through writeValue, which removes a key for a null value and says
 * whether the file could be written.
 */
#include "app/settings_file.h"

#include "app/widgets/style_manager.h"
#include "link/exchange_engine.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

const QString themeKey = QStringLiteral("Settings/Theme");
const QString fastReadKey = QStringLiteral("Settings/FastRead");
const QString fastReadSettleKey = QStringLiteral("Settings/FastReadSettleMs");

const QString historyEnabledKey = QStringLiteral("History/Enabled");
const QString historyDatabaseKey = QStringLiteral("History/Database");

bool writeValue(const QString &key, const QVariant &value) {
    QSettings settings(SettingsFile::filePath(), QSettings::IniFormat);
    // A null value removes the key: writeHistoryDatabase passes one for an empty URL, so "the
    // default file" is stored as no key at all.
    if (value.isNull())
        settings.remove(key);
    else
        settings.setValue(key, value);
    // Forces the write now, so that status() reports a failure before the function returns.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qWarning("The settings file %s could not be written", qPrintable(SettingsFile::filePath()));
    return false;
}

} // namespace

namespace SettingsFile {

QString folderPath() {
    // APPDATA wins when set, even on a system that has its own configuration folder.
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
    return writeValue(themeKey, theme);
}

bool readFastRead() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    // Compared as text: only "true" counts; "1", "True" or a missing key read as false.
    return settings.status() == QSettings::NoError &&
           settings.value(fastReadKey).toString() == QStringLiteral("true");
}

bool writeFastRead(bool on) {
    return writeValue(fastReadKey, on ? QStringLiteral("true") : QStringLiteral("false"));
}

int readFastReadSettleMs() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    bool ok = false;
    const int ms = settings.value(fastReadSettleKey).toString().toInt(&ok);
    // Anything but a whole number within 0 to ExchangeEngine::QuietTimeMs gives the default: "abc"
    // fails to parse, "-5" is below the range, and a number above QuietTimeMs is past it.
    return ok && ms >= 0 && ms <= ExchangeEngine::QuietTimeMs ? ms
                                                              : ExchangeEngine::DefaultSettleMs;
}

bool readHistoryEnabled() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    // A missing key means on.
    return settings.value(historyEnabledKey, true).toBool();
}

bool writeHistoryEnabled(bool enabled) {
    return writeValue(historyEnabledKey, enabled);
}

QString readHistoryDatabase() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(historyDatabaseKey).toString();
}

bool writeHistoryDatabase(const QString &urlWithoutPassword) {
    return writeValue(historyDatabaseKey,
                      urlWithoutPassword.isEmpty() ? QVariant() : QVariant(urlWithoutPassword));
}

} // namespace SettingsFile
