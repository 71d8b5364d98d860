/*
 * Drives the main window over the fixture's simulated clock, radio and analyser. It checks the
 * start state, layout on resize, device search, connecting, reading and disconnecting, the archive
 * table's fixed column, the console, the about window, keyboard mnemonics and the fast-read entry.
 * The Window fixture builds and shows a TForm1 over the AppFixture's session, link, styles and
 * prompts. Nothing simulated happens until a test advances the fixture clock, so each click is
 * followed by an advance past the interval that step needs. Tests that need a different radio
 * build their own session, link and form instead.
 */
#include "app/widgets/grid_view.h"
#include "app/widgets/mnemonics.h"
#include "app/widgets/style_manager.h"
#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app/windows/tversion.h"
#include "app_fixture.h"
#include "commands/archive_read_command.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Clicks the centre of the action's rectangle on the menu bar, so it reaches only entries of the
// bar itself, such as Bluet1 and N1, not entries inside a drop-down menu.
void clickMenu(TForm1 &form, QAction *action) {
    QMenuBar *bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
}

// Takes the column before the row, the reverse of the model's index(row, column); for example,
// shown(view, 1, 3) reads row 3, column 1.
QString shown(const GridView *view, int column, int row) {
    return view->model()->index(row, column).data().toString();
}

// The main window over the fixture, shown.
struct Window : AppFixture {
    // Showing the window at once lets geometry and visibility checks see laid-out widgets.
    Window() { form.show(); }

    void search() {
        clickMenu(form, form.Bluet1);
        // The extra 10 ms carries the clock past the scan's end, so the result is in the box
        // before the caller looks.
        clock.advance(Link::ScanTimeMs + 10);
    }
    void connectAnalyser() {
        search();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // connectReadAndDisconnect waits the same 2000 ms before the link is ready.
        clock.advance(2000);
    }
    // Both checks are needed, since a mix of enabled and disabled buttons fails either one.
    bool commandsEnabled() const {
        return form.Button2->isEnabled() && form.Button3->isEnabled() &&
               form.Button4->isEnabled() && form.Button5->isEnabled();
    }
    bool commandsDisabled() const {
        return !form.Button2->isEnabled() && !form.Button3->isEnabled() &&
               !form.Button4->isEnabled() && !form.Button5->isEnabled();
    }

    // Declared as a member, the form is built after the AppFixture base, so the session, link,
    // styles and prompts it takes already exist.
    TForm1 form{session, link, styles, prompts};
};

} // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows its namesake is run
// with.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startsWithCommandsDisabledOnTheFirstPage();
    void controlsFollowTheWindowsSides();
    void searchListsTheSimulatedAnalyser();
    void typingIntoTheDeviceBoxEnablesConnect();
    void searchWithoutAnalyserKeepsTheBox_data();
    void searchWithoutAnalyserKeepsTheBox();
    void nameWithControlCharactersShownSafely();
    void connectReadAndDisconnect();
    void fixedColumnStaysWhenScrolledSideways();
    void consoleKeepsEveryLine();
    void aboutWindowIsModalOverTheMainWindow();
    void everyMenuAndButtonHasItsOwnMnemonic_data();
    void everyMenuAndButtonHasItsOwnMnemonic();
    void menuBarReachedFromTheKeyboard_data();
    void menuBarReachedFromTheKeyboard();
    void fastReadEntryExplainsItself();
    void fastReadCheckMarkShows_data();
    void fastReadCheckMarkShows();
};

namespace {

// The captions Alt chooses among at once: the menu bar's entries and the buttons of the window
// with each page of the tabs (a page's buttons count only while it is shown), or one menu's
// entries.
QList<QStringList> mnemonicGroups(TForm1 &form, const QString &group) {
    // Any group but "window" is the object name of one menu, whose entries form a single group;
    // separators are skipped because they carry no caption.
    if (group != u"window") {
        QStringList entries;
        for (const QAction *action : form.findChild<QMenu *>(group)->actions())
            if (!action->isSeparator())
                entries << action->text();
        return {entries};
    }
    // These captions show on every page, so each page's group starts from a copy of them.
    QStringList common;
    for (const QAction *action : form.menuBar()->actions())
        common << action->text();
    common << form.Button1->text();
    QList<QStringList> groups;
    // One group per tab page, because a page's buttons compete for keys with the common captions
    // only while that page is shown.
    for (QWidget *page : {form.TabSheet1, form.TabSheet2, form.TabSheet3}) {
        QStringList captions = common;
        for (const QPushButton *button : page->findChildren<QPushButton *>())
            captions << button->text();
        groups << captions;
    }
    return groups;
}

} // namespace

// Each row is labelled with the menu's caption and passes the menu's object name.
void TestMainWindow::everyMenuAndButtonHasItsOwnMnemonic_data() {
    QTest::addColumn<QString>("group");
    QTest::newRow("menu bar and buttons") << QStringLiteral("window");
    QTest::newRow("Настройки") << QStringLiteral("NSettings");
    QTest::newRow("История") << QStringLiteral("NHistory");
    QTest::newRow("Документы") << QStringLiteral("N5");
}

void TestMainWindow::everyMenuAndButtonHasItsOwnMnemonic() {
    QFETCH(QString, group);
    Window w;
    // Pass 0 checks the disconnected window and pass 1 the connected one.
    for (int connected = 0; connected < 2; ++connected) {
        for (const QStringList &captions : mnemonicGroups(w.form, group)) {
            // Maps each key to the first caption that used it, so a clash message can name both
            // captions.
            QHash<QChar, QString> taken;
            for (const QString &caption : captions) {
                const QChar key = mnemonicOf(caption);
                QVERIFY2(!key.isNull(), qPrintable(caption + QStringLiteral(": no mnemonic")));
                QVERIFY2(!taken.contains(key),
                         qPrintable(caption + QStringLiteral(" and ") + taken.value(key) +
                                    QStringLiteral(": ") + key));
                taken.insert(key, caption);
            }
        }
        w.connectAnalyser(); // the connect button's caption changes
    }
    // The history window also has a fixed shortcut of its own, apart from the Alt mnemonics.
    QCOMPARE(w.form.NHistoryWindow->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
}

void TestMainWindow::menuBarReachedFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Alt") << int(Qt::Key_Alt);
    QTest::newRow("F10") << int(Qt::Key_F10);
}

// The key gives the menu bar the keyboard; the arrows then walk its entries and Esc gives the
// keyboard back.
void TestMainWindow::menuBarReachedFromTheKeyboard() {
    QFETCH(int, key);
    Window w;
    // Key events reach the menu bar only once the window is active, so the test waits for that
    // first.
    QApplication::setActiveWindow(&w.form);
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    // Focus starts on a button, which lets the test see the menu bar take the keyboard and give it
    // back.
    w.form.Button1->setFocus();
    QMenuBar *bar = w.form.menuBar();
    QVERIFY(!bar->activeAction());
    if (key == Qt::Key_Alt) {
        // Pressing and releasing Alt with no other key between is what hands the keyboard to the
        // bar.
        QTest::keyPress(&w.form, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(&w.form, Qt::Key_Alt);
    } else {
        QTest::keyClick(&w.form, Qt::Key(key));
    }
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), bar->actions().first());
    QTest::keyClick(bar, Qt::Key_Right);
    // Which entry Right lands on depends on whether N3 is enabled; otherwise the second entry of
    // the bar is expected.
    QCOMPARE(bar->activeAction(), w.form.N3->isEnabled() ? w.form.N3 : bar->actions().at(1));
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!bar->hasFocus());
}

// The entry says what it does and that it is the operator's choice; a fall back to the normal
// read is told in the status bar.
void TestMainWindow::fastReadEntryExplainsItself() {
    Window w;
    QCOMPARE(w.form.NFastRead->toolTip(), TForm1::FastReadTip);
    QCOMPARE(w.form.NFastRead->statusTip(), TForm1::FastReadTip);
    QVERIFY(w.form.NSettings->toolTipsVisible());
    QVERIFY(!w.form.NFastRead->isChecked());
    QVERIFY(!w.form.statusBar()->isVisible());
    // Emits the engine's fallback signal directly with the error status text, so no read has to
    // run.
    emit w.session.engine().fastReadFellBack(ExchangeEngine::ErrorStatusText);
    QVERIFY(w.form.statusBar()->isVisible());
    QCOMPARE(w.form.statusBar()->currentMessage(), TForm1::FastReadFallbackNotice);
    // The status bar shows the short notice, while its tooltip carries the full text with the
    // reason filled in.
    QCOMPARE(w.form.statusBar()->toolTip(),
             ExchangeEngine::FastReadFallbackText.arg(ExchangeEngine::ErrorStatusText));
}

void TestMainWindow::startsWithCommandsDisabledOnTheFirstPage() {
    Window w;
    TForm1 &f = w.form;
    QCOMPARE(f.windowTitle(), QStringLiteral("Газоанализатор ЗУВ-ЖЛ"));
    QCOMPARE(f.centralWidget()->size(), QSize(TForm1::ClientWidth, TForm1::ClientHeight));
    // The box has no items yet still shows "-", because that is its edit text; typing appends to
    // it, as typingIntoTheDeviceBoxEnablesConnect shows.
    QCOMPARE(f.CbDevices->currentText(), QStringLiteral("-"));
    QCOMPARE(f.CbDevices->count(), 0);
    QVERIFY(!f.Button1->isEnabled());
    QVERIFY(w.commandsDisabled());
    QVERIFY(f.Bluet1->isEnabled());
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
    QCOMPARE(f.PageControl1->tabText(2), QStringLiteral("Архив измерений "));
    // N2 is hidden, so consoleKeepsEveryLine opens the console through N2Click.
    QVERIFY(!f.N2->isVisible());
    // Four documents, a separator and the operator guide, all available.
    QCOMPARE(f.N5->actions().size(), 6);
    for (QAction *document : f.N5->actions())
        QVERIFY(document->isEnabled());
    // Row 0 of every table is a data row of the view, with its header texts.
    QCOMPARE(shown(f.AlarmTable, 1, 0), QStringLiteral("       Тип события"));
    QCOMPARE(shown(f.ArhivData, 2, 0), QStringLiteral(" Время "));
    // In OsnData the header texts run down column 0, so row 4 of column 0 holds a header.
    QCOMPARE(shown(f.OsnData, 0, 4), QStringLiteral("Еденицы измерения"));
    QVERIFY(f.OsnData->horizontalHeader()->isHidden() && f.OsnData->verticalHeader()->isHidden());
    QCOMPARE(f.OsnData->columnWidth(0), 180);
    QCOMPARE(f.ArhivData->columnWidth(13), 100);
    QCOMPARE(f.AlarmTable->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestMainWindow::controlsFollowTheWindowsSides() {
    Window w;
    TForm1 &f = w.form;
    // Shows TabSheet2 first, so its alarm table and buttons are laid out before their rectangles
    // are read.
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    const QRect bar = f.PbFindDevices->geometry();
    const QRect box = f.CbDevices->geometry();
    const QRect pages = f.PageControl1->geometry();
    const QRect alarms = f.AlarmTable->geometry();
    const QRect button2 = f.Button2->geometry();
    const QRect button3 = f.Button3->geometry();
    QCOMPARE(bar, QRect(0, 0, 1038, 17));
    QCOMPARE(box, QRect(32, 24, 145, 23));
    QCOMPARE(pages, QRect(0, 54, 1039, 596));
    QCOMPARE(button3.size(), QSize(179, 25));

    // Growing by 200 wide and 100 high: the progress bar widens from 1038 to 1238 but keeps its
    // height, the box and buttons keep their places, and the pages and alarm table grow both ways.
    f.resize(f.width() + 200, f.height() + 100);
    QCOMPARE(f.PbFindDevices->geometry(), bar.adjusted(0, 0, 200, 0));
    QCOMPARE(f.CbDevices->geometry(), box);
    QCOMPARE(f.PageControl1->geometry(), pages.adjusted(0, 0, 200, 100));
    QCOMPARE(f.AlarmTable->geometry(), alarms.adjusted(0, 0, 200, 100));
    // The alarm table's position is relative to its page, not to the window.
    QCOMPARE(alarms.topLeft(), QPoint(3, 40));
    QCOMPARE(f.Button2->geometry(), button2);
    QCOMPARE(f.Button3->geometry(), button3);
}

void TestMainWindow::searchListsTheSimulatedAnalyser() {
    Window w;
    clickMenu(w.form, w.form.Bluet1);
    // The progress animation starts as soon as the search does, before any time passes.
    QVERIFY(w.session.progress().isAnimating());
    w.clock.advance(100);
    // After 100 ms of the scan the bar stands at 25.
    QCOMPARE(w.form.PbFindDevices->value(), 25);

    // Together with the first 100 ms this carries the clock past the scan time.
    w.clock.advance(Link::ScanTimeMs);
    QCOMPARE(w.form.CbDevices->count(), 1);
    QCOMPARE(w.form.CbDevices->itemText(0), QStringLiteral("ZUV-SIM-01"));
    // The only analyser found replaces "-" as the current text.
    QCOMPARE(w.form.CbDevices->currentText(), QStringLiteral("ZUV-SIM-01"));
    QVERIFY(w.form.Button1->isEnabled());
    QCOMPARE(w.form.PbFindDevices->value(), 100);
    // A finished search enables only the connect button; the commands wait for a connection.
    QVERIFY(w.commandsDisabled());
}

void TestMainWindow::typingIntoTheDeviceBoxEnablesConnect() {
    Window w;
    QVERIFY(!w.form.Button1->isEnabled());
    // Typed text alone enables connect, without any search.
    QTest::keyClicks(w.form.CbDevices, QStringLiteral("Z"));
    QVERIFY(w.form.Button1->isEnabled());
    QCOMPARE(w.form.CbDevices->currentText(), QStringLiteral("-Z"));
}

void TestMainWindow::searchWithoutAnalyserKeepsTheBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("connectEnabled");
    // A null string types nothing, leaving the box as it started.
    QTest::newRow("untouched box") << QString() << QStringLiteral("-") << false;
    QTest::newRow("typed name") << QStringLiteral("ZUV-7") << QStringLiteral("-ZUV-7") << true;
}

void TestMainWindow::searchWithoutAnalyserKeepsTheBox() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, connectEnabled);
    // The only device in range is no analyser.
    AppFixture app;
    // The session, link and form are built here rather than through Window, so the link sees only
    // this device layer.
    SimulatedLeDeviceLayer beacon{app.clock, app.analyser, QStringLiteral("Beacon-7")};
    Session session{app.clock, QLocale(QLocale::Russian, QLocale::Russia)};
    Link &link = session.attachDevices(beacon);
    TForm1 form{session, link, app.styles, app.prompts};
    form.show();
    QTest::keyClicks(form.CbDevices, typed);

    clickMenu(form, form.Bluet1);
    app.clock.advance(Link::ScanTimeMs + 10);
    QCOMPARE(form.CbDevices->count(), 0);
    QCOMPARE(form.CbDevices->currentText(), text);
    QCOMPARE(form.Button1->isEnabled(), connectEnabled);
    QCOMPARE(form.PbFindDevices->value(), 100);
    // An empty result brings no warning prompt.
    QVERIFY(app.prompts.warnings.isEmpty());
}

// An analyser advertising a name with control characters: the box shows them visibly, and
// connecting still reaches the device by the name the radio gave.
void TestMainWindow::nameWithControlCharactersShownSafely() {
    AppFixture app;
    SimulatedLeDeviceLayer radio{app.clock, app.analyser, QStringLiteral("ZUV\t1\n\x1B[2J\a")};
    Session session{app.clock, QLocale(QLocale::Russian, QLocale::Russia)};
    Link &link = session.attachDevices(radio);
    TForm1 form{session, link, app.styles, app.prompts};
    form.show();
    clickMenu(form, form.Bluet1);
    app.clock.advance(Link::ScanTimeMs + 10);
    // Each control character is shown as \x with two hex digits, such as tab as \x09 and newline
    // as \x0A, while printable characters stay as they are.
    const QString shownName = QStringLiteral("ZUV\\x091\\x0A\\x1B[2J\\x07");
    QCOMPARE(form.CbDevices->count(), 1);
    QCOMPARE(form.CbDevices->itemText(0), shownName);
    QCOMPARE(form.CbDevices->currentText(), shownName);

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    app.clock.advance(2000);
    QVERIFY(link.LinkReady);
    // The link stores the raw advertised name, and the box keeps its escaped form.
    QCOMPARE(link.CurrentDevice->name, QStringLiteral("ZUV\t1\n\x1B[2J\a"));
    QCOMPARE(form.CbDevices->currentText(), shownName);
}

void TestMainWindow::connectReadAndDisconnect() {
    Window w;
    TForm1 &f = w.form;
    w.search();
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    // A second press cannot cancel the connect that runs.
    QVERIFY(!f.Button1->isEnabled());
    // The connect starts the bar again from 0.
    QCOMPARE(f.PbFindDevices->value(), 0);
    w.clock.advance(2000);
    QCOMPARE(withoutMnemonic(f.Button1->text()), QStringLiteral("Разорвать связь"));
    QVERIFY(f.Button1->isEnabled());
    QVERIFY(w.commandsEnabled());
    // Search stays disabled while connected.
    QVERIFY(!f.Bluet1->isEnabled());

    QTest::mouseClick(f.Button3, Qt::LeftButton);
    // One press sends exactly one request, logged once.
    QCOMPARE(w.session.log().lines().filter(QStringLiteral("Отправлен запрос")).size(), 1);
    QCOMPARE(f.PbFindDevices->value(), 0);
    w.clock.advance(3000);
    QCOMPARE(f.PbFindDevices->value(), 100);
    // Expected values come from the simulated analyser's configuration, so the test follows
    // whatever it is set to.
    const int channels = w.analyser.config().channels;
    QCOMPARE(shown(f.OsnPribor, 1, 3), QString::number(channels));
    QCOMPARE(shown(f.OsnPribor, 1, 4), QStringLiteral("V 2.89"));
    // Column 0 of OsnData holds headers, so the column numbered by the channel count is the last
    // channel's.
    QVERIFY(!shown(f.OsnData, channels, 1).isEmpty());

    QTemporaryDir files;
    QString error;
    ArchiveReadCommand archiveRead(w.session);
    // The archive read runs on the simulated clock; 20000 ms lets it finish, leaving one row per
    // record plus the header row.
    QVERIFY(archiveRead.readArchive(ArchiveKind::Events, files.filePath("e.csv"), &error));
    w.clock.advance(20000);
    QCOMPARE(f.AlarmTable->model()->rowCount(), w.analyser.config().events + 1);
    QVERIFY(archiveRead.readArchive(ArchiveKind::Measurements, files.filePath("m.csv"), &error));
    w.clock.advance(20000);
    QCOMPARE(f.ArhivData->model()->rowCount(), w.analyser.config().measurements + 1);
    // Leaves TabSheet3 shown, so the disconnect can be seen returning to TabSheet1.
    f.PageControl1->setCurrentWidget(f.TabSheet3);

    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QCOMPARE(withoutMnemonic(f.Button1->text()), QStringLiteral("Установить связь"));
    QVERIFY(!f.Button1->isEnabled());
    QVERIFY(w.commandsDisabled());
    QVERIFY(f.Bluet1->isEnabled());
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
    // Rows 1 to 4 of the device table are emptied, while the header rows and column stay.
    for (int row = 1; row < 5; ++row)
        QCOMPARE(shown(f.OsnPribor, 1, row), QString());
    QCOMPARE(shown(f.OsnData, channels, 1), QString());
    QCOMPARE(shown(f.OsnData, 0, 1), QStringLiteral("Определяемый компонент"));
    QCOMPARE(f.AlarmTable->model()->rowCount(), 1);
    QCOMPARE(f.ArhivData->model()->rowCount(), 1);

    // The next search animates at the interval the reading command left.
    clickMenu(f, f.Bluet1);
    QCOMPARE(w.session.progress().animationInterval(), 1600);
}

void TestMainWindow::fixedColumnStaysWhenScrolledSideways() {
    Window w;
    TForm1 &f = w.form;
    f.PageControl1->setCurrentWidget(f.TabSheet3);
    // One data row gives the table content to scroll.
    w.session.tables().ArhivData.appendRow({QStringLiteral("1")});
    QScrollBar *sideways = f.ArhivData->horizontalScrollBar();
    // The columns must be wider than the viewport for sideways scrolling to exist.
    QVERIFY(sideways->maximum() > 0);
    sideways->setValue(sideways->maximum());
    // A negative position means column 0 of the main table has scrolled off to the left.
    QVERIFY(f.ArhivData->columnViewportPosition(0) < 0);

    // The fixed column, drawn over the scrolled table, still shows "N" and the record number.
    const QImage image = f.ArhivData->grab().toImage();
    const QPoint inside = f.ArhivData->viewport()->geometry().topLeft() + QPoint(2, 2);
    // A pixel 2 px inside the viewport's corner has the button colour of the fixed column, not the
    // scrolled cells.
    QCOMPARE(image.pixelColor(inside), f.ArhivData->palette().color(QPalette::Button));
    // The fixed column is a child QTableView drawn over the main table, 41 px wide and never
    // scrolled.
    QTableView *frozen = f.ArhivData->findChild<QTableView *>();
    QVERIFY(frozen && frozen->isVisible());
    QCOMPARE(frozen->width(), 41);
    QCOMPARE(frozen->columnViewportPosition(0), 0);

    // Choosing a fixed cell leaves the sideways scrolling alone; going back to the first
    // scrolling column brings it out from under the fixed one.
    const int scrolled = sideways->value();
    // Choosing row 1, column 0 must not scroll sideways to bring column 0 into view.
    f.ArhivData->setCurrentIndex(f.ArhivData->model()->index(1, 0));
    QCOMPARE(sideways->value(), scrolled);
    f.ArhivData->setFocus();
    QTest::keyClick(f.ArhivData, Qt::Key_Right);
    QCOMPARE(f.ArhivData->currentIndex().column(), 1);
    // After Right, column 1 starts just past column 0's width, so it sits next to the fixed column
    // instead of under it.
    QCOMPARE(f.ArhivData->columnViewportPosition(1), f.ArhivData->columnWidth(0));
}

void TestMainWindow::consoleKeepsEveryLine() {
    Window w;
    // One line is written before the console exists and one while it is hidden; both must appear
    // when it opens.
    w.session.log().append(QStringLiteral("до создания"));
    TConsole console(w.session.log());
    w.form.setConsoleWindow(&console);
    w.session.log().append(QStringLiteral("пока скрыта"));
    w.connectAnalyser(); // the link writes its own lines

    w.form.N2Click();
    QVERIFY(console.isVisible());
    // Splitting the text at newlines must give exactly the log's lines, so none is lost or merged.
    QCOMPARE(console.Memo1->toPlainText().split(u'\n'), w.session.log().lines());
    QVERIFY(console.Memo1->isReadOnly());

    // Closing and reopening must keep every earlier line and add the one written while closed.
    console.close();
    w.session.log().append(QStringLiteral("после закрытия"));
    w.form.N2Click();
    QCOMPARE(console.Memo1->toPlainText().split(u'\n'), w.session.log().lines());
    QCOMPARE(console.Memo1->toPlainText().split(u'\n').first(), QStringLiteral("до создания"));
}

void TestMainWindow::aboutWindowIsModalOverTheMainWindow() {
    Window w;
    Tversion about(&w.form);
    w.form.setVersionWindow(&about);
    bool wasModal = false;
    QPoint centre;
    // The timer fires inside the event loop the menu click enters, so it records whether the
    // dialog is the active modal widget and where it sits, then presses Button1 to close it and
    // let clickMenu return.
    QTimer::singleShot(0, &about, [&] {
        wasModal = QApplication::activeModalWidget() == &about;
        centre = about.frameGeometry().center();
        QTest::mouseClick(about.Button1, Qt::LeftButton);
    });
    clickMenu(w.form, w.form.N1);
    QVERIFY(wasModal);
    QVERIFY(!about.isVisible());
    // The dialog's centre must lie within 4 px, counted as a Manhattan distance, of the main
    // window's centre.
    QVERIFY((centre - w.form.frameGeometry().center()).manhattanLength() <= 4);
}

void TestMainWindow::fastReadCheckMarkShows_data() {
    QTest::addColumn<QString>("style");
    // Both themes are checked, since the mark must stand out on light and on dark menus alike.
    QTest::newRow("light") << StyleManager::lightName();
    QTest::newRow("dark") << StyleManager::darkName();
}

// The check mark of the entry stands out from the menu's background in either theme: the
// pixels that change when it is checked differ clearly in lightness from what was there.
void TestMainWindow::fastReadCheckMarkShows() {
    QFETCH(QString, style);
    Window w;
    w.styles.setStyle(style);
    QMenu *menu = w.form.NSettings;
    // The menu is popped up at the window's top-left and the test waits until it is exposed, so
    // the grabs render real pixels.
    menu->popup(w.form.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Unchecking first makes the first grab unchecked, whatever state the entry started in.
    w.form.NFastRead->setChecked(false);
    const QImage unchecked = menu->grab().toImage();
    w.form.NFastRead->setChecked(true);
    const QImage checked = menu->grab().toImage();
    menu->hide();
    QCOMPARE(checked.size(), unchecked.size());
    int changed = 0;
    int strongest = 0;
    for (int y = 0; y < checked.height(); ++y) {
        for (int x = 0; x < checked.width(); ++x) {
            // qGray gives a lightness from 0 to 255; changed counts the pixels whose lightness
            // differs and strongest keeps the largest difference.
            const int before = qGray(unchecked.pixel(x, y));
            const int after = qGray(checked.pixel(x, y));
            if (before != after) {
                ++changed;
                strongest = std::max(strongest, std::abs(after - before));
            }
        }
    }
    // At least 10 pixels must change, and at least one by 128 or more, half the lightness range.
    QVERIFY2(changed >= 10, qPrintable(QString::number(changed)));
    QVERIFY2(strongest >= 128, qPrintable(QString::number(strongest)));
}

// QTEST_MAIN creates the application object and runs every test slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
