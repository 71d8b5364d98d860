/*
 * Checks the Tversion About window shown over a TForm1. It tests a fixed window with only a close
 * box, labels at designed points that read the maker contacts from makerContacts(), and a logo
 * scaled into its box keeping its proportions. It also checks a site label that looks like a link
 * in both themes and opens the address it shows, closing by button or frame from a modal run, and
 * an identical look on every showing. AboutWindow registers the window with the main form through
 * setVersionWindow and swaps the browser call for a lambda that records each address, so clicks
 * can be checked without leaving the test.
 */
#include "app/widgets/link_label.h"
#include "app/windows/tform1.h"
#include "app/windows/tversion.h"
#include "app_fixture.h"
#include "docs/maker_contacts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The About window over a main window, its web-site address going to a list instead of the
// browser.
struct AboutWindow : AppFixture {
    AboutWindow() {
        form.setVersionWindow(&about);
        form.show();
    }

    // The AppFixture base is built first, so session, link, styles and prompts exist when the form
    // takes them.
    TForm1 form{session, link, styles, prompts};
    QStringList opened;
    // Declared after form so it is destroyed first and leaves its parent's children; declared
    // before, form's destructor would delete a member object.
    Tversion about{&form, [this](const QString &address) { opened << address; }};
};

} // namespace

class TestVersionWindow : public QObject {
    Q_OBJECT
private slots:
    void windowHasOnlyTheCloseBox();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void logoIsScaledIntoItsBox();
    void siteLabelLooksLikeALink_data();
    void siteLabelLooksLikeALink();
    void clickOnTheSiteOpensTheAddressShown();
    void closesByTheButtonAndByTheFrame_data();
    void closesByTheButtonAndByTheFrame();
    void everyShowingLooksTheSame();
};

void TestVersionWindow::windowHasOnlyTheCloseBox() {
    AboutWindow w;
    Tversion &about = w.about;
    QCOMPARE(about.windowTitle(), QStringLiteral("Версия ПО"));
    QCOMPARE(about.size(), QSize(447, 416));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!about.windowIcon().isNull());
    QCOMPARE(about.font().pixelSize(), 16);
}

void TestVersionWindow::controlsStandWhereDesigned_data() {
    // Expected texts are built from the same contacts the window reads, so they follow any change
    // to them.
    const MakerContacts maker = makerContacts();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("text");
    // Trailing and doubled spaces in these texts are part of the expected value.
    QTest::newRow("Label2") << "Label2" << QPoint(85, 124) << "Программа обработки данных ";
    QTest::newRow("Label3") << "Label3" << QPoint(85, 160) << "с газоанализаторов  ЗУВ-ЖЛ";
    QTest::newRow("Label4") << "Label4" << QPoint(152, 196) << "версия ПО 3.0";
    QTest::newRow("Label5") << "Label5" << QPoint(104, 232) << "сайт: " + maker.site;
    QTest::newRow("Label1") << "Label1" << QPoint(104, 268) << "почта:  " + maker.email;
    QTest::newRow("Label7") << "Label7" << QPoint(104, 304) << "тел.: " + maker.phone;
    QTest::newRow("Label6") << "Label6" << QPoint(168, 340) << "г. " + maker.city;
}

// Each label takes the size of its text, which has to fit into the window.
void TestVersionWindow::controlsStandWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, text);
    AboutWindow w;
    w.about.show();
    const auto *label = w.about.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->geometry().topLeft(), topLeft);
    // Each label is sized to its text, and the containment check makes sure that text fits inside
    // the window.
    QCOMPARE(label->size(), label->sizeHint());
    QVERIFY(w.about.rect().contains(label->geometry()));
    QCOMPARE(label->font().pixelSize(), 21);

    QCOMPARE(w.about.Button1->text(), QStringLiteral("Закрыть"));
    QCOMPARE(w.about.Button1->geometry(), QRect(152, 376, 129, 25));
    QCOMPARE(w.about.Button1->font().pixelSize(), 16);
}

void TestVersionWindow::logoIsScaledIntoItsBox() {
    AboutWindow w;
    QCOMPARE(w.about.Image1->geometry(), QRect(40, 0, 363, 113));
    // One side of the scaled logo fills the box and the proportions hold within 0.02: an original
    // of 726×200 would show as 363×100.
    const QSize original = QPixmap(QStringLiteral(":/art/logo.png")).size();
    const QSize shown = w.about.Image1->pixmap().size();
    QVERIFY(shown.width() <= 363 && shown.height() <= 113);
    QVERIFY(shown.width() == 363 || shown.height() == 113);
    QVERIFY(qAbs(double(shown.width()) / shown.height() -
                 double(original.width()) / original.height()) < 0.02);
}

void TestVersionWindow::siteLabelLooksLikeALink_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("light") << StyleManager::lightName();
    QTest::newRow("dark") << StyleManager::darkName();
}

void TestVersionWindow::siteLabelLooksLikeALink() {
    QFETCH(QString, style);
    AboutWindow w;
    // The theme is switched before showing so the link palette of that theme is the one applied.
    w.styles.setStyle(style);
    w.about.show();
    const LinkLabel *site = w.about.Label5;
    QVERIFY(site->font().underline());
    QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(site->foregroundRole(), QPalette::Link);
    // Blue, in either theme.
    const QColor colour = site->palette().color(QPalette::Link);
    // Blue must exceed red by over 100 and green by over 50: #4080C0 passes (192 against 64 and
    // 128).
    QVERIFY2(colour.blue() > colour.red() + 100 && colour.blue() > colour.green() + 50,
             qPrintable(colour.name()));
    // Only the site label is underlined; the mail label looks like plain text.
    QVERIFY(!w.about.Label1->font().underline());
}

void TestVersionWindow::clickOnTheSiteOpensTheAddressShown() {
    AboutWindow w;
    w.about.show();
    // Clicks on the other labels must open nothing.
    QTest::mouseClick(w.about.Label1, Qt::LeftButton);
    QTest::mouseClick(w.about.Label4, Qt::LeftButton);
    QVERIFY(w.opened.isEmpty());

    QTest::mouseClick(w.about.Label5, Qt::LeftButton);
    const QString shown = w.about.Label5->text();
    QVERIFY(shown.startsWith(QStringLiteral("сайт: ")));
    // mid(6) drops the six-character prefix, so what is opened is exactly the address displayed.
    QCOMPARE(w.opened, QStringList{shown.mid(6)});
    QCOMPARE(w.opened.constFirst(), makerContacts().site);
    // Open, and it still answers.
    QVERIFY(w.about.isVisible());
    // The link answers every click, not just the first.
    QTest::mouseClick(w.about.Label5, Qt::LeftButton);
    QCOMPARE(w.opened.size(), 2);
    QTest::mouseClick(w.about.Button1, Qt::LeftButton);
    QVERIFY(!w.about.isVisible());
}

void TestVersionWindow::closesByTheButtonAndByTheFrame_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Закрыть") << true;
    QTest::newRow("close box") << false;
}

// Shown modally from the menu entry; either way of closing ends the wait of the main window.
void TestVersionWindow::closesByTheButtonAndByTheFrame() {
    QFETCH(bool, byButton);
    AboutWindow w;
    bool wasModal = false;
    // N1Click runs the dialog modally and blocks, so the check and the closing have to run from a
    // zero timer inside that modal loop; without it the test would never return.
    QTimer::singleShot(0, &w.about, [&] {
        wasModal = QApplication::activeModalWidget() == &w.about;
        if (byButton)
            QTest::mouseClick(w.about.Button1, Qt::LeftButton);
        else
            w.about.close(); // what the window system's close box asks for
    });
    w.form.N1Click();
    QVERIFY(wasModal);
    QVERIFY(!w.about.isVisible());
    // Both ways of closing leave the result Rejected.
    QCOMPARE(w.about.result(), int(QDialog::Rejected));
    QVERIFY(w.opened.isEmpty());
}

void TestVersionWindow::everyShowingLooksTheSame() {
    AboutWindow w;
    w.about.show();
    // Pending events are processed so the layout and polish are complete before the window is
    // grabbed.
    QApplication::processEvents();
    const QImage first = w.about.grab().toImage();
    QTest::mouseClick(w.about.Label5, Qt::LeftButton);
    QTest::mouseClick(w.about.Button1, Qt::LeftButton);
    w.about.show();
    QApplication::processEvents();
    // The reshown window must match pixel for pixel, so a link click and a close leave no lasting
    // change in its look.
    QCOMPARE(w.about.grab().toImage(), first);
}

QTEST_MAIN(TestVersionWindow)
#include "test_version_window.moc"
