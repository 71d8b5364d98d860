#pragma once

#include <QString>

// The program's settings file ZuvGaz45.ini in the folder ZuvGaz45 under the user's application
// data folder: the APPDATA environment variable when it is set, otherwise the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config). The section "Settings" holds the key
// "Theme", the name of the visual style, and the keys of the fast archive read: "FastRead"
// (true or false) and "FastReadSettleMs" (the settle time, 0 to 300 ms, set by hand if at all);
// the section "History" whether every download is kept in the history and in which database.
// A password is never written here.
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

// Whether downloads are stored in the history: true unless switched off.
bool readHistoryEnabled();
bool writeHistoryEnabled(bool enabled);

// The history's database as a URL without a password (HistoryUrl::withoutPassword); empty for
// the default file.
QString readHistoryDatabase();
bool writeHistoryDatabase(const QString &urlWithoutPassword);

} // namespace SettingsFile
