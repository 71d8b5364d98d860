#pragma once

#include <QString>

// The program's settings file ZuvGaz45.ini in the folder ZuvGaz45 under the user's application
// data folder: the APPDATA environment variable when it is set, otherwise the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config). One section "Settings" with the key
// "Theme", the name of the visual style, and the keys of the fast archive read: "FastRead"
// (true or false) and "FastReadSettleMs" (the settle time, 0 to 300 ms, set by hand if at all).
namespace SettingsFile {

QString folderPath();
QString filePath();

// Creates the folder with any missing parents; false when it cannot be created.
bool createFolder();

// The stored theme, "Windows" when the file, the section or the key is missing or unreadable.
QString readTheme();

// Stores the theme; false when the file could not be written (the caller goes on regardless).
bool writeTheme(const QString &theme);

// Whether archives are read fast; false unless the file says true.
bool readFastRead();
// Stores it; false when the file could not be written (the caller goes on regardless).
bool writeFastRead(bool on);
// The fast read's settle time; the engine's default when missing or not a number from 0 to 300.
int readFastReadSettleMs();

} // namespace SettingsFile
