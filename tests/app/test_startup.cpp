/*
 * Checks the start-up sequence: the password dialog on its own, then StartUp leading from password
 * to splash to main window on the fixture's fake clock. FakePrompts collects the messages the
 * dialog would show, so a wrong password can be checked without a real message box. After start()
 * the password form is modal and the main window already exists but is hidden. Accepting shows the
 * splash, and only after TTSplashForm::ShowMs of fake time do the main window and the running
 * signal appear. Refusing emits refused, and nothing further happens however far the clock is
 * advanced.
 */
#include "app/startup.h"
#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app/windows/tpassword_form.h"
#include "app/windows/ttsplash_form.h"
#include "app/windows/tversion.h"
#include "app/windows/twait.h"
#include "app_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void passwordCheck_data();
    void passwordCheck();
    void wrongPasswordThenRightOne();
    void enterAndEscDoNothing();
    void passwordShowsStars();
    void refusedPasswordEndsTheProgram_data();
    void refusedPasswordEndsTheProgram();
    void splashThenMainWindowThenTheOtherWindows();
};

// Only the exact text is accepted: the rows show the check is case-sensitive, trims no spaces and
// takes neither a prefix nor a longer string.
void TestStartup::passwordCheck_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "Vrelom" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("lower case") << "vrelom" << false;
    QTest::newRow("upper case") << "VRELOM" << false;
    QTest::newRow("trailing space") << "Vrelom " << false;
    QTest::newRow("leading space") << " Vrelom" << false;
    QTest::newRow("prefix only") << "Vrelo" << false;
    QTest::newRow("longer") << "Vrelom1" << false;
}

void TestStartup::passwordCheck() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    FakePrompts prompts;
    TPasswordForm form(prompts);
    form.show();
    // The dialog must be the active window for the focus check on a refusal to mean anything.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The spy is attached before the click, so a finished signal emitted during the click is still
    // counted.
    QSignalSpy finished(&form, &QDialog::finished);

    QTest::keyClicks(form.EditPassword, typed);
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);

    QCOMPARE(form.PasswordCorrect, accepted);
    if (accepted) {
        QCOMPARE(finished.count(), 1);
        // The first argument of finished is the dialog's result code.
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QVERIFY(prompts.messages.isEmpty());
    } else {
        // A refusal gives exactly one message and keeps the dialog open with an empty, focused
        // box, so the next attempt starts clean.
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("Неверный пароль!")});
        QCOMPARE(finished.count(), 0);
        QVERIFY(form.isVisible());
        QCOMPARE(form.EditPassword->text(), QString());
        QVERIFY(form.EditPassword->hasFocus());
    }
}

void TestStartup::wrongPasswordThenRightOne() {
    FakePrompts prompts;
    TPasswordForm form(prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(form.EditPassword, QStringLiteral("Vrelon"));
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    // This works only because the wrong attempt cleared the box; otherwise the text would be
    // "VrelonVrelom" and would be refused.
    QTest::keyClicks(form.EditPassword, QStringLiteral("Vrelom"));
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    QVERIFY(form.PasswordCorrect);
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestStartup::enterAndEscDoNothing() {
    FakePrompts prompts;
    TPasswordForm form(prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy finished(&form, &QDialog::finished);
    QTest::keyClicks(form.EditPassword, QStringLiteral("Vrelom"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(form.EditPassword, key);
    QVERIFY(form.isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(!form.PasswordCorrect);
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(form.EditPassword->text(), QStringLiteral("Vrelom"));
    // With no default or auto-default button, Return and Enter have no button to press; the test
    // also requires that Escape does not close the dialog.
    QVERIFY(!form.BtnOK->isDefault() && !form.BtnOK->autoDefault());
    QVERIFY(!form.BtnCancel->isDefault() && !form.BtnCancel->autoDefault());
}

void TestStartup::passwordShowsStars() {
    FakePrompts prompts;
    TPasswordForm form(prompts);
    QCOMPARE(form.EditPassword->echoMode(), QLineEdit::Password);
    // The masking character comes from the style in use, so the test asks the style and not the
    // line edit.
    QCOMPARE(form.EditPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                   form.EditPassword),
             int('*'));
}

void TestStartup::refusedPasswordEndsTheProgram_data() {
    QTest::addColumn<bool>("byCloseBox");
    // The title-bar close box is simulated with close(), which sends the same close event.
    QTest::newRow("cancel button") << false;
    QTest::newRow("title bar close") << true;
}

void TestStartup::refusedPasswordEndsTheProgram() {
    QFETCH(bool, byCloseBox);
    AppFixture app;
    StartUp startUp(app.clock, app.session, app.link, app.styles, app.prompts);
    QSignalSpy refused(&startUp, &StartUp::refused);
    QSignalSpy running(&startUp, &StartUp::running);
    startUp.start();
    TPasswordForm *password = startUp.passwordForm();
    QVERIFY(password->isVisible());
    QVERIFY(password->isModal());
    // The main window is built by start() but stays hidden while the password is asked.
    QVERIFY(!startUp.mainWindow()->isVisible());

    QTest::keyClicks(password->EditPassword, QStringLiteral("Vrelom"));
    if (byCloseBox)
        password->close();
    else
        QTest::mouseClick(password->BtnCancel, Qt::LeftButton);

    QCOMPARE(refused.count(), 1);
    QVERIFY(!password->PasswordCorrect);
    QVERIFY(!password->isVisible());
    // Advancing well past the splash time shows that a refusal leaves no delayed step pending.
    app.clock.advance(10000);
    QCOMPARE(running.count(), 0);
    QVERIFY(!startUp.splashForm());
    QVERIFY(!startUp.mainWindow()->isVisible());
}

void TestStartup::splashThenMainWindowThenTheOtherWindows() {
    AppFixture app;
    StartUp startUp(app.clock, app.session, app.link, app.styles, app.prompts);
    QSignalSpy refused(&startUp, &StartUp::refused);
    QSignalSpy running(&startUp, &StartUp::running);
    startUp.start();
    TForm1 *form = startUp.mainWindow();
    QVERIFY(form);
    QVERIFY(!form->isVisible());

    QTest::keyClicks(startUp.passwordForm()->EditPassword, QStringLiteral("Vrelom"));
    QTest::mouseClick(startUp.passwordForm()->BtnOK, Qt::LeftButton);
    TTSplashForm *splash = startUp.splashForm();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QCOMPARE(splash->size(), QSize(947, 526));
    QCOMPARE(splash->windowTitle(), QStringLiteral("StartImage"));
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!form->isVisible());
    // The wait window is not created until the main window appears.
    QVERIFY(!startUp.waitWindow());

    // Worked boundary: at ShowMs - 1 ms the splash is still up; one more millisecond (exactly
    // ShowMs) swaps it for the main window.
    app.clock.advance(TTSplashForm::ShowMs - 1);
    QVERIFY(splash->isVisible());
    QVERIFY(!form->isVisible());

    app.clock.advance(1);
    QVERIFY(!splash->isVisible());
    QVERIFY(form->isVisible());
    QCOMPARE(running.count(), 1);
    QCOMPARE(refused.count(), 0);
    // The wait, version and console windows are created together with the main window but left
    // hidden.
    QVERIFY(startUp.waitWindow() && !startUp.waitWindow()->isVisible());
    QVERIFY(startUp.versionWindow() && !startUp.versionWindow()->isVisible());
    QVERIFY(startUp.console() && !startUp.console()->isVisible());

    // The splash is never shown again.
    app.clock.advance(10000);
    QVERIFY(!splash->isVisible());
    QCOMPARE(running.count(), 1);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
