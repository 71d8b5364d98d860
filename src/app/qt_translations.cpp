#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QTranslator>

bool installQtTranslations(const QString &folder) {
    // Owned by the application, so that it lives as long as the texts it translates.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
