/*
 * Checks the TTUserInfoForm details dialog as a user meets it. It tests a fixed-size window
 * centred on the primary screen, the controls at their designed geometry with fonts and texts, and
 * tab order in both DetailsOrder modes. It also checks that Return, Enter and Escape never close
 * the dialog, that only the two buttons and the close box end it, and that texts survive OK
 * exactly as typed but are emptied on the next showing. Each test makes its own form and usually
 * waits for activation so keyboard events and focus behave as for a real user.
 */
#include "app/windows/ttuser_info_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Types text the way a keyboard does, one key press per character, Cyrillic ones included
// (QTest::keyClicks takes Latin-1 only).
void type(QWidget *widget, const QString &text) {
    // One click event is sent per QChar, carrying the character as text with Key_unknown, so a
    // character outside the Basic Multilingual Plane would go as two surrogate halves.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestUserInfoForm : public QObject {
    Q_OBJECT
private slots:
    void window();
    void controls_data();
    void controls();
    void keyboardOrderFromTheDepartmentUp();
    void keyboardOrderFromTheNameDown();
    void enterAndEscDoNothing_data();
    void enterAndEscDoNothing();
    void endings_data();
    void endings();
    void textsExactlyAsTypedAndEmptyOnEachShowing();
};

void TestUserInfoForm::window() {
    TTUserInfoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Информация"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(form.size(), QSize(350, 192));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The frame's centre may be off the screen's available centre by at most 2 px in x plus y: an
    // offset of (1, 1) passes, (2, 1) fails.
    const QPoint offCentre = form.frameGeometry().center() -
                             QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(offCentre.x()).arg(offCentre.y())));
}

void TestUserInfoForm::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("text");
    // Geometries are relative to the form; labels and edits are designed at 20 px, buttons at 16
    // px.
    QTest::newRow("Label1") << "Label1" << QRect(8, 10, 49, 28) << 20 << "ФИО:";
    QTest::newRow("Label2") << "Label2" << QRect(8, 60, 107, 28) << 20 << "Должность:";
    QTest::newRow("Label3") << "Label3" << QRect(8, 110, 148, 28) << 20 << "Подразделение:";
    QTest::newRow("EditFIO") << "EditFIO" << QRect(162, 10, 183, 36) << 20 << "";
    QTest::newRow("EditDolzhnost") << "EditDolzhnost" << QRect(162, 60, 183, 36) << 20 << "";
    QTest::newRow("EditPodrazdeleniye")
        << "EditPodrazdeleniye" << QRect(162, 110, 183, 36) << 20 << "";
    QTest::newRow("Button1") << "Button1" << QRect(1, 159, 170, 25) << 16 << "Отмена";
    // Cyrillic О and К.
    QTest::newRow("Button2") << "Button2" << QRect(179, 159, 170, 25) << 16 << "\u041E\u041A";
}

void TestUserInfoForm::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, pixelSize);
    QFETCH(QString, text);
    TTUserInfoForm form;
    form.show();
    // Controls are found by objectName, so renaming one breaks its row here.
    const QWidget *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // A caption takes the designed size, or a little less where the face in use is wider than
    // the designed one (test_window_texts checks that every caption fits its box).
    if (qobject_cast<const QLineEdit *>(control))
        QCOMPARE(control->font().pixelSize(), pixelSize);
    else
        QVERIFY2(control->font().pixelSize() <= pixelSize &&
                     control->font().pixelSize() >= pixelSize - 2,
                 qPrintable(QString::number(control->font().pixelSize())));
    // The three labels, one above the other, in one size.
    if (qobject_cast<const QLabel *>(control)) {
        // All three labels must share one font, even where it was shrunk below the designed size.
        QCOMPARE(control->font(), form.Label1->font());
        QCOMPARE(control->font(), form.Label3->font());
    }
    // Stays empty for any other widget type, which matches rows whose expected text is "".
    QString shown;
    if (const auto *label = qobject_cast<const QLabel *>(control))
        shown = label->text();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        shown = edit->text();
    else if (const auto *button = qobject_cast<const QPushButton *>(control))
        shown = button->text();
    QCOMPARE(shown, text);
}

void TestUserInfoForm::keyboardOrderFromTheDepartmentUp() {
    TTUserInfoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // With the default order the cursor starts in the department box.
    QCOMPARE(QApplication::focusWidget(), form.EditPodrazdeleniye);
    // Tab goes from department up through post and name, then to Cancel and OK, and wraps back to
    // department.
    const QList<QWidget *> order = {form.EditDolzhnost, form.EditFIO, form.Button1, form.Button2,
                                    form.EditPodrazdeleniye};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// The history's export asks from the name down, the cursor in the name's box.
void TestUserInfoForm::keyboardOrderFromTheNameDown() {
    // In this order Tab goes name, post, department, Cancel, OK, then back to name.
    TTUserInfoForm form(nullptr, DetailsOrder::FromName);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.EditFIO);
    const QList<QWidget *> order = {form.EditDolzhnost, form.EditPodrazdeleniye, form.Button1,
                                    form.Button2, form.EditFIO};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestUserInfoForm::enterAndEscDoNothing_data() {
    QTest::addColumn<QString>("focus");
    // Buttons are included because Return on a focused push button would normally press it.
    for (const char *name :
         {"EditFIO", "EditDolzhnost", "EditPodrazdeleniye", "Button1", "Button2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestUserInfoForm::enterAndEscDoNothing() {
    QFETCH(QString, focus);
    TTUserInfoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *control = form.findChild<QWidget *>(focus);
    // Focus is set before the spy is attached, so only the keys can be counted as ending the
    // dialog.
    control->setFocus();
    QSignalSpy finished(&form, &QDialog::finished);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(control, key);
    QVERIFY(form.isVisible());
    QCOMPARE(finished.count(), 0);
}

void TestUserInfoForm::endings_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // Button2 (OK) accepts; Button1 and the close box, marked by an empty name, reject.
    QTest::newRow("ОК") << "Button2" << int(QDialog::Accepted);
    QTest::newRow("Отмена") << "Button1" << int(QDialog::Rejected);
    QTest::newRow("frame's close box") << "" << int(QDialog::Rejected);
}

void TestUserInfoForm::endings() {
    QFETCH(QString, how);
    QFETCH(int, result);
    TTUserInfoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy finished(&form, &QDialog::finished);
    if (how.isEmpty())
        form.close();
    else
        QTest::mouseClick(form.findChild<QPushButton *>(how), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), result);
    QVERIFY(!form.isVisible());
}

void TestUserInfoForm::textsExactlyAsTypedAndEmptyOnEachShowing() {
    TTUserInfoForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Leading, doubled, no-break and trailing spaces must all be kept, so the form must not trim
    // or normalise what is typed.
    const QString name = QStringLiteral("  Иванов  Иван\u00A0Иванович ");
    type(form.EditFIO, name);
    type(form.EditDolzhnost, QStringLiteral("Инженер"));
    type(form.EditPodrazdeleniye, QStringLiteral(" "));
    // After OK the dialog is hidden, but its texts remain for the caller to read.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QCOMPARE(form.EditFIO->text(), name);
    QCOMPARE(form.EditDolzhnost->text(), QStringLiteral("Инженер"));
    QCOMPARE(form.EditPodrazdeleniye->text(), QStringLiteral(" "));

    // A second showing clears all three boxes and puts the cursor back in the department box.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (const QLineEdit *edit : {form.EditFIO, form.EditDolzhnost, form.EditPodrazdeleniye})
        QCOMPARE(edit->text(), QString());
    QCOMPARE(QApplication::focusWidget(), form.EditPodrazdeleniye);
}

QTEST_MAIN(TestUserInfoForm)
#include "test_user_info_form.moc"
