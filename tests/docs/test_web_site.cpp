/*
 * Checks that openWebSite gives the desktop services a full URL: an address without a scheme gets
 * http, and one with a scheme keeps it. A local Browser is registered for http and https, so each
 * opened URL is recorded and no real browser starts.
 */
#include "docs/web_site.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

namespace {

// Takes the place of the browser for the schemes it is registered for.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // This must stay a slot, because setUrlHandler calls it by the name passed as a string.
    void openUrl(const QUrl &url) { opened << url; }
};

} // namespace

class TestWebSite : public QObject {
    Q_OBJECT
private slots:
    void opensTheAddressShown_data();
    void opensTheAddressShown();
};

void TestWebSite::opensTheAddressShown_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("without a scheme") << "www.example.org" << QUrl("http://www.example.org");
    QTest::newRow("with a path") << "example.org/ru/" << QUrl("http://example.org/ru/");
    QTest::newRow("with a scheme") << "https://example.org" << QUrl("https://example.org");
}

void TestWebSite::opensTheAddressShown() {
    QFETCH(QString, address);
    QFETCH(QUrl, expected);
    Browser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "openUrl");

    openWebSite(address);

    // The handlers are unset before comparing, because a failing QCOMPARE returns at once and
    // would leave them pointing at the destroyed Browser.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, QList<QUrl>{expected});
}

QTEST_MAIN(TestWebSite)
#include "test_web_site.moc"
