#pragma once

#include <QLibraryInfo>
#include <QString>

// Makes Qt's own texts (dialog and message-box buttons, the file dialog, context menus) Russian,
// whatever the system's language: loads qtbase's Russian catalogue from folder and installs it
// in the running application. Returns false, and changes nothing, when the catalogue is missing
// or unreadable; the texts then stay in English.
bool installQtTranslations(
    const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
