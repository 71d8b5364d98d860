#include "docs/web_site.h"

#include <QDesktopServices>
#include <QUrl>

void openWebSite(const QString &address) {
    // "www.example.org" becomes http://www.example.org, an address with a scheme stays as it is.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}
