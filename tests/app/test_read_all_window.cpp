/*
 * Drives the read-all command from the main window's Button5 over a simulated analyser, whose time
 * moves only when the fixture's clock is advanced. Window builds the main window and the progress
 * window the way start-up does. connectAnalyser scans and connects. runReadAll clicks the button,
 * steps virtual time until the export begins, then waits in real time for the launcher's finished
 * signal. The tests cover the not-connected message, a cancelled save dialog, a workbook export,
 * the disabled progress button during export, and the details prompt of the PDF report.
 */
#include "app/read_all_launcher.h"
#include "app/windows/tform1.h"
#include "app/windows/twait.h"
#include "app_fixture.h"
#include "program_output.h"

#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The main window with the progress window, as the start-up makes them, over the simulated
// analyser on virtual time.
struct Window : AppFixture {
    Window() { form.show(); }

    void connectAnalyser() {
        // The scan needs Link::ScanTimeMs of virtual time. Ten more milliseconds ensure it is over
        // before Button1Click connects, and a further 2000 ms are given to the connection.
        form.Bluet1Click();
        clock.advance(Link::ScanTimeMs + 10);
        form.Button1Click();
        clock.advance(2000);
    }

    // Clicks Button5 and runs the command to its end: virtual time while the analyser is read,
    // real time while the export writes. `during` runs once the read has begun.
    bool runReadAll(const std::function<void()> &during = nullptr) {
        // Both spies are made before the click, so signals emitted during it are not lost.
        QSignalSpy finished(&launcher, &ReadAllLauncher::finished);
        QSignalSpy exporting(&launcher.command(), &ReadAllCommand::exportStarted);
        QTest::mouseClick(form.Button5, Qt::LeftButton);
        // during runs only if the click actually started the command.
        if (during && launcher.command().isRunning())
            during();
        // Steps one engine tick at a time. It stops once exportStarted has been seen, because the
        // export runs in real time and more virtual time would not move it on, or once the command
        // has ended.
        while (exporting.isEmpty() && launcher.command().isRunning())
            clock.advance(ExchangeEngine::TickMs);
        // finished may already have arrived inside the loop. Otherwise it waits up to 30 seconds
        // of real time.
        return !finished.isEmpty() || finished.wait(30000);
    }

    TForm1 form{session, link, styles, prompts};
    TWait wait{session.wait(), &form};
    // Declared after form, which it refers into, because members are built in declaration order.
    const ReadAllLauncher &launcher = form.readAll();
};

} // namespace

class TestReadAllWindow : public QObject {
    Q_OBJECT
private slots:
    void notConnectedOnlySaysSo();
    void cancelledDialogDoesNothing();
    void workbookWithoutDetails();
    void buttonDisabledWhileTheExportWrites();
    void reportAsksForDetailsEvenWhenCancelled_data();
    void reportAsksForDetailsEvenWhenCancelled();
};

void TestReadAllWindow::notConnectedOnlySaysSo() {
    Window w;
    // Calls the handler directly while not connected. Only the message may result: nothing is
    // proposed, logged or marked active.
    w.form.Button5Click();
    QCOMPARE(w.prompts.messages,
             QStringList{QStringLiteral("Установите связь с устройством Bluetooth.")});
    QVERIFY(w.prompts.proposed.isEmpty());
    QVERIFY(w.session.log().lines().isEmpty());
    QVERIFY(!w.session.archive().ReadAllActive);
}

void TestReadAllWindow::cancelledDialogDoesNothing() {
    Window w;
    w.connectAnalyser();
    const qsizetype lines = w.session.log().lines().size();
    QSignalSpy downloads(&w.session, &Session::downloadBegan);
    QTest::mouseClick(w.form.Button5, Qt::LeftButton);

    // No answer is prepared, so the command is expected to stop at the save dialog after offering
    // it once, with a name beginning with the simulated analyser's serial.
    QCOMPARE(w.prompts.proposed.size(), 1);
    QVERIFY2(w.prompts.proposed[0].startsWith(QStringLiteral("AllData_ZUV-SIM-01_")),
             qPrintable(w.prompts.proposed[0]));
    QCOMPARE(w.prompts.choiceFilters, (QStringList{QStringLiteral("Excel Files (*.xlsx)"),
                                                   QStringLiteral("PDF Files (*.pdf)")}));
    QCOMPARE(w.prompts.choiceSuffixes,
             (QStringList{QStringLiteral("xlsx"), QStringLiteral("pdf")}));
    QCOMPARE(w.prompts.detailsAsked, 0);
    QCOMPARE(w.session.log().lines().size(), lines);
    QVERIFY(!w.launcher.command().isRunning());
    QVERIFY(!w.wait.isVisible());
    QCOMPARE(downloads.size(), 0);
}

// The main window is disabled while the command runs and the progress window, a window of its
// own, stays usable; both come back at the end.
void TestReadAllWindow::workbookWithoutDetails() {
    Window w;
    w.connectAnalyser();
    // The answer has no suffix. The check below expects .xlsx to be appended for the first filter.
    w.prompts.answer = w.settingsDir.filePath(QStringLiteral("all"));
    bool disabledWhileRunning = false;
    QVERIFY(w.runReadAll([&] {
        disabledWhileRunning = !w.form.centralWidget()->isEnabled() &&
                               !w.form.menuBar()->isEnabled() && w.wait.isVisible() &&
                               w.wait.findChild<QPushButton *>("Button1")->isEnabled();
    }));
    QVERIFY(disabledWhileRunning);
    QCOMPARE(w.prompts.detailsAsked, 0);
    QVERIFY(QFile::exists(w.prompts.answer + QStringLiteral(".xlsx")));
    QVERIFY(w.form.centralWidget()->isEnabled());
    QVERIFY(w.form.menuBar()->isEnabled());
    QVERIFY(!w.wait.isVisible());
    QVERIFY(w.prompts.warnings.isEmpty());
}

// The export cannot be stopped: its window shows the button disabled, a click on it does
// nothing, and the button is usable again for the next command.
void TestReadAllWindow::buttonDisabledWhileTheExportWrites() {
    Window w;
    w.connectAnalyser();
    w.prompts.answer = w.settingsDir.filePath(QStringLiteral("all"));
    auto *button = w.wait.findChild<QPushButton *>("Button1");
    bool enabledWhileReading = false;
    bool enabledWhileExporting = true;
    QString textAfterClick;
    QObject::connect(&w.launcher.command(), &ReadAllCommand::exportStarted, &w.form, [&] {
        enabledWhileExporting = button->isEnabled();
        const QString before = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
        // The new text is recorded only if the click changed it, so an empty string means the
        // click changed nothing visible.
        textAfterClick = button->text() == before ? QString() : button->text();
    });
    QVERIFY(w.runReadAll([&] { enabledWhileReading = button->isEnabled(); }));
    QVERIFY(enabledWhileReading);
    QVERIFY(!enabledWhileExporting);
    QCOMPARE(textAfterClick, QString());
    // The click must not have set the archive's stop request either.
    QVERIFY(!w.session.archive().StopRequested);
    QVERIFY(QFile::exists(w.prompts.answer + QStringLiteral(".xlsx")));
    QVERIFY(button->isEnabled());
}

void TestReadAllWindow::reportAsksForDetailsEvenWhenCancelled_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("details given") << false;
    QTest::newRow("details cancelled") << true;
}

void TestReadAllWindow::reportAsksForDetailsEvenWhenCancelled() {
    QFETCH(bool, cancelled);
    Window w;
    w.connectAnalyser();
    w.prompts.answer = w.settingsDir.filePath(QStringLiteral("report.pdf"));
    // Filter index 1 picks the PDF entry, the choice for which the details prompt is expected.
    w.prompts.answerFilter = 1;
    // Leaving details unset stands for a cancelled prompt. The report is still expected to carry
    // the empty field labels.
    if (!cancelled)
        w.prompts.details = OperatorDetails{QStringLiteral("Иванов И.И."), QStringLiteral("Мастер"),
                                            QStringLiteral("Участок 3")};
    QVERIFY(w.runReadAll());
    QCOMPARE(w.prompts.detailsAsked, 1);
    QVERIFY(w.prompts.warnings.isEmpty());
    // Only the first page is extracted, written to standard output by the pdftotext tool.
    const QString page =
        programOutput(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"),
                                                    w.prompts.answer, QStringLiteral("-")});
    // pdftotext drops the space after an empty field's label.
    QVERIFY2(page.contains(cancelled ? QStringLiteral("ФИО:\nДолжность:\nПодразделение:\n")
                                     : QStringLiteral("ФИО: Иванов И.И.\nДолжность: Мастер\n")),
             qPrintable(page.left(300)));
}

QTEST_MAIN(TestReadAllWindow)
#include "test_read_all_window.moc"
