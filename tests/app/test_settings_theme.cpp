/*
 * Tests how the main window keeps settings in an ini file in the settings folder. The theme is
 * stored only when the window closes; the fast-read entry is stored as soon as it is toggled. Each
 * test builds an AppFixture, whose settings path lies in a temporary folder, and constructs TForm1
 * against it, since the form reads the file when it is built. Data rows write raw file contents to
 * show exactly which stored values are accepted. cleanup clears APPDATA and XDG_CONFIG_HOME after
 * every test, since some tests set them. The last test grabs the event table's pixels to check
 * cell colours per style.
 */
#include "app/settings_file.h"
#include "app/widgets/alarm_table_delegate.h"
#include "app/widgets/grid_view.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "commands/session.h"
#include "decode/event_codes.h"
#include "decode/table_layouts.h"
#include "table_rows.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Clicks the centre of the action's entry in the menu bar, so the switch goes through the same
// path as a user's click.
void clickMenu(TForm1 &form, QAction *action) {
    QMenuBar *bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
}

// Reads Settings/Theme fresh from disk on each call. An absent key gives an empty string.
QString storedTheme(const QString &file) {
    return QSettings(file, QSettings::IniFormat).value(QStringLiteral("Settings/Theme")).toString();
}

// A failed open is recorded by QVERIFY, which returns from this helper and not from the calling
// test.
void writeRaw(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSettingsTheme : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void firstStartWithoutSettingsFile();
    void switchingTwiceReturnsAndCloseStoresTheActiveStyle();
    void storedValueIsComparedExactly_data();
    void storedValueIsComparedExactly();
    void withoutAppdataTheConfigFolderIsUsed_data();
    void withoutAppdataTheConfigFolderIsUsed();
    void unwritableSettingsDoNotStopStartOrClose();
    void fastReadEntryIsKeptInTheSettingsFile();
    void fastReadIsReadFromTheSettingsFile_data();
    void fastReadIsReadFromTheSettingsFile();
    void eventCellsAreDrawnInTheirColours_data();
    void eventCellsAreDrawnInTheirColours();
};

// Runs after every test function, so environment set by one test does not reach the next.
void TestSettingsTheme::cleanup() {
    qunsetenv("APPDATA");
    qunsetenv("XDG_CONFIG_HOME");
}

void TestSettingsTheme::firstStartWithoutSettingsFile() {
    AppFixture app;
    const QString file = app.settingsDir.filePath(QStringLiteral("ZuvGaz45/ZuvGaz45.ini"));
    QCOMPARE(SettingsFile::filePath(), file);
    {
        TForm1 form(app.session, app.link, app.styles, app.prompts);
        // The default is the light style. After construction the folder already exists, but the
        // file is not written until close.
        QCOMPARE(form.Theme, QStringLiteral("Windows"));
        QCOMPARE(app.styles.activeStyleName(), QStringLiteral("Windows"));
        QVERIFY(QFileInfo(file).dir().exists());
        QVERIFY(!QFile::exists(file));
        QSignalSpy closed(&form, &TForm1::closed);
        form.show();
        QVERIFY(form.close());
        // Closing emits closed exactly once.
        QCOMPARE(closed.count(), 1);
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.contains("[Settings]") && text.contains("Theme=Windows"), text.constData());
}

void TestSettingsTheme::switchingTwiceReturnsAndCloseStoresTheActiveStyle() {
    AppFixture app;
    const QString file = SettingsFile::filePath();
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    form.show();
    // Saved to show that the second switch restores exactly the light palette.
    const QColor lightWindow = QApplication::palette().color(QPalette::Window);

    clickMenu(form, form.N3);
    QCOMPARE(app.styles.activeStyleName(), QStringLiteral("Windows10 Dark"));
    // A lightness below 100 of 255 marks the palette as dark.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);
    clickMenu(form, form.N3);
    QCOMPARE(app.styles.activeStyleName(), QStringLiteral("Windows"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), lightWindow);
    // Nothing is stored before the window closes.
    QVERIFY(!QFile::exists(file));

    clickMenu(form, form.N3);
    form.close();
    QCOMPARE(storedTheme(file), QStringLiteral("Windows10 Dark"));

    // The next start comes up dark.
    app.styles.setStyle(StyleManager::lightName());
    TForm1 next(app.session, app.link, app.styles, app.prompts);
    QCOMPARE(next.Theme, QStringLiteral("Windows10 Dark"));
    QCOMPARE(app.styles.activeStyleName(), QStringLiteral("Windows10 Dark"));
}

// The entry is off at first; checking it switches the engine's fast read on for the next read
// and stores it at once, so that the next start comes up with it.
void TestSettingsTheme::fastReadEntryIsKeptInTheSettingsFile() {
    AppFixture app;
    {
        TForm1 form(app.session, app.link, app.styles, app.prompts);
        form.show();
        QVERIFY(form.NFastRead->isCheckable());
        QVERIFY(form.menuBar()->actions().contains(form.NSettings->menuAction()));
        QVERIFY(form.NSettings->actions().contains(form.NFastRead));
        QVERIFY(!form.NFastRead->isChecked());
        QVERIFY(!app.session.engine().isFastReadOn());

        // trigger toggles the checkable action as a click would.
        form.NFastRead->trigger();
        QVERIFY(form.NFastRead->isChecked());
        QVERIFY(app.session.engine().isFastReadOn());
        // Stored at once, while the window is still open, unlike the theme.
        QCOMPARE(QSettings(SettingsFile::filePath(), QSettings::IniFormat)
                     .value(QStringLiteral("Settings/FastRead"))
                     .toString(),
                 QStringLiteral("true"));
    }
    // The engine is reset by hand, so the next form can only switch it on again from the file.
    app.session.engine().setFastRead(false);
    {
        TForm1 next(app.session, app.link, app.styles, app.prompts);
        QVERIFY(next.NFastRead->isChecked());
        QVERIFY(app.session.engine().isFastReadOn());
        // Turning it off here also stores false, which is why the third window comes up unchecked.
        next.NFastRead->trigger();
        QVERIFY(!app.session.engine().isFastReadOn());
    }
    TForm1 third(app.session, app.link, app.styles, app.prompts);
    QVERIFY(!third.NFastRead->isChecked());
}

void TestSettingsTheme::fastReadIsReadFromTheSettingsFile_data() {
    QTest::addColumn<QByteArray>("fileText");
    QTest::addColumn<bool>("fast");
    QTest::newRow("on") << QByteArray("[Settings]\r\nFastRead=true\r\n") << true;
    QTest::newRow("off") << QByteArray("[Settings]\r\nFastRead=false\r\n") << false;
    // Only the exact word true counts; yes leaves fast read off.
    QTest::newRow("not a truth value") << QByteArray("[Settings]\r\nFastRead=yes\r\n") << false;
    QTest::newRow("other section") << QByteArray("[Other]\r\nFastRead=true\r\n") << false;
    // Theme and FastReadSettleMs written alongside do not disturb FastRead.
    QTest::newRow("with the theme") << QByteArray("[Settings]\r\nTheme=Windows10 Dark\r\n"
                                                  "FastRead=true\r\nFastReadSettleMs=45\r\n")
                                    << true;
    // Bytes that are not an ini file fall back to the defaults without stopping construction.
    QTest::newRow("not an ini file") << QByteArray("\x01\xff\xfe garbage [[[ =\n") << false;
}

void TestSettingsTheme::fastReadIsReadFromTheSettingsFile() {
    QFETCH(QByteArray, fileText);
    QFETCH(bool, fast);
    AppFixture app;
    QVERIFY(SettingsFile::createFolder());
    writeRaw(SettingsFile::filePath(), fileText);
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    QCOMPARE(form.NFastRead->isChecked(), fast);
    QCOMPARE(app.session.engine().isFastReadOn(), fast);
    // Only the row that writes 45 expects that settle time. Every other row expects the engine's
    // default.
    QCOMPARE(SettingsFile::readFastReadSettleMs(),
             fileText.contains("SettleMs=45") ? 45 : ExchangeEngine::DefaultSettleMs);
}

void TestSettingsTheme::storedValueIsComparedExactly_data() {
    QTest::addColumn<QByteArray>("fileText");
    QTest::addColumn<QString>("style");
    const QString light = StyleManager::lightName();
    const QString dark = StyleManager::darkName();
    QTest::newRow("dark") << QByteArray("[Settings]\r\nTheme=Windows10 Dark\r\n") << dark;
    QTest::newRow("light") << QByteArray("[Settings]\r\nTheme=Windows\r\n") << light;
    // The stored name must match the dark style's name exactly, case included. Anything else gives
    // the light style.
    QTest::newRow("dark in lower case")
        << QByteArray("[Settings]\r\nTheme=windows10 dark\r\n") << light;
    QTest::newRow("dark in upper case")
        << QByteArray("[Settings]\r\nTheme=WINDOWS10 DARK\r\n") << light;
    QTest::newRow("unknown style") << QByteArray("[Settings]\r\nTheme=Carbon\r\n") << light;
    QTest::newRow("empty value") << QByteArray("[Settings]\r\nTheme=\r\n") << light;
    QTest::newRow("other section") << QByteArray("[Other]\r\nTheme=Windows10 Dark\r\n") << light;
    // An empty QByteArray still writes a file, an empty one rather than a missing one.
    QTest::newRow("empty file") << QByteArray() << light;
    QTest::newRow("not an ini file") << QByteArray("\x01\xff\xfe garbage [[[ =\n") << light;
}

void TestSettingsTheme::storedValueIsComparedExactly() {
    QFETCH(QByteArray, fileText);
    QFETCH(QString, style);
    AppFixture app;
    QVERIFY(SettingsFile::createFolder());
    writeRaw(SettingsFile::filePath(), fileText);
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    QCOMPARE(app.styles.activeStyleName(), style);
    // Whatever was stored, the close stores the active style's name.
    form.close();
    QCOMPARE(storedTheme(SettingsFile::filePath()), style);
}

void TestSettingsTheme::withoutAppdataTheConfigFolderIsUsed_data() {
    QTest::addColumn<bool>("emptyAppdata");
    QTest::newRow("unset") << false;
    QTest::newRow("empty") << true;
}

void TestSettingsTheme::withoutAppdataTheConfigFolderIsUsed() {
    QFETCH(bool, emptyAppdata);
    AppFixture app;
    QTemporaryDir config;
    // An APPDATA that is set but empty is treated the same as an unset one.
    if (emptyAppdata)
        qputenv("APPDATA", QByteArray());
    else
        qunsetenv("APPDATA");
    // With no usable APPDATA, the settings folder is taken from XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString file = config.filePath(QStringLiteral("ZuvGaz45/ZuvGaz45.ini"));
    QCOMPARE(SettingsFile::filePath(), file);
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    // N3Click switches from the default light style to dark, so a dark name in this file shows the
    // close wrote to this folder.
    form.N3Click();
    form.close();
    QCOMPARE(storedTheme(file), QStringLiteral("Windows10 Dark"));
}

void TestSettingsTheme::unwritableSettingsDoNotStopStartOrClose() {
    AppFixture app;
    // APPDATA names a file: the settings folder can be neither created nor written.
    const QString blocker = app.settingsDir.filePath(QStringLiteral("not-a-folder"));
    writeRaw(blocker, "x");
    qputenv("APPDATA", blocker.toLocal8Bit());
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    // Reading settings from the blocked path falls back to the light style.
    QCOMPARE(app.styles.activeStyleName(), QStringLiteral("Windows"));
    QSignalSpy closed(&form, &TForm1::closed);
    form.show();
    // The failed write must log a warning containing this text. QTest::ignoreMessage also fails
    // the test if no such warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written"));
    // The window still closes and emits closed once.
    QVERIFY(form.close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form.isVisible());
}

void TestSettingsTheme::eventCellsAreDrawnInTheirColours_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("code");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // One event of each colour group, and two of none, in each style: the group's colour as it
    // is, also where it stands out little from the background.
    QTest::newRow("light, red") << false << 2 << QColor(255, 0, 0) << white;
    QTest::newRow("light, blue") << false << 17 << QColor(0, 0, 255) << white;
    QTest::newRow("light, green") << false << 0 << QColor(0, 128, 0) << white;
    QTest::newRow("light, dark green") << false << 7 << QColor(0, 100, 0) << white;
    QTest::newRow("light, orange") << false << 12 << QColor(255, 165, 0) << white;
    QTest::newRow("light, teal") << false << 22 << QColor(0, 128, 128) << white;
    QTest::newRow("light, yellow") << false << 10 << QColor(255, 255, 0) << white;
    QTest::newRow("light, purple") << false << 29 << QColor(128, 0, 128) << white;
    // Codes outside every colour group, 21 and an unknown 200 or 255, use the style's plain text
    // colour: black on white when light, white on black when dark.
    QTest::newRow("light, link error default") << false << 21 << black << white;
    QTest::newRow("light, unknown default") << false << 200 << black << white;
    QTest::newRow("dark, red") << true << 2 << QColor(255, 0, 0) << black;
    QTest::newRow("dark, blue") << true << 17 << QColor(0, 0, 255) << black;
    QTest::newRow("dark, green") << true << 0 << QColor(0, 128, 0) << black;
    QTest::newRow("dark, dark green") << true << 7 << QColor(0, 100, 0) << black;
    QTest::newRow("dark, orange") << true << 12 << QColor(255, 165, 0) << black;
    QTest::newRow("dark, teal") << true << 22 << QColor(0, 128, 128) << black;
    QTest::newRow("dark, yellow") << true << 10 << QColor(255, 255, 0) << black;
    QTest::newRow("dark, purple") << true << 29 << QColor(128, 0, 128) << black;
    QTest::newRow("dark, default") << true << 21 << white << black;
    QTest::newRow("dark, unknown default") << true << 255 << white << black;
}

void TestSettingsTheme::eventCellsAreDrawnInTheirColours() {
    QFETCH(bool, dark);
    QFETCH(int, code);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    AppFixture app;
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    // The style is set after the form is built, so the cells are drawn in the style chosen here
    // and not the stored one.
    app.styles.setStyle(dark ? StyleManager::darkName() : StyleManager::lightName());
    app.session.tables().AlarmTable.appendRow(
        eventCells(QStringLiteral("1"), AlarmToString(code), QStringLiteral("CO"),
                   QStringLiteral("01 . 02 . 25"), QStringLiteral("10 : 20 : 30")));
    // The events tab is made current before showing, so the table is laid out and can be grabbed.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.show();

    GridView *view = form.AlarmTable;
    // Grabs the viewport as an image, so colours are read as they were actually drawn.
    const QImage image = view->viewport()->grab().toImage();
    // The test expects the appended event at model row 1, below the header row.
    const QRect cell = view->visualRect(view->model()->index(1, EventColumn::Type));
    // The sample point is two pixels in from the left and three up from the bottom, near the
    // cell's lower left corner, where the background is expected.
    QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(2, cell.height() - 3)), background);
    bool textFound = false;
    // Scans the top 16 pixel rows of the cell from ten pixels in. Any one pixel of exactly the
    // expected colour counts as the text drawn in it.
    for (int y = cell.top(); y < cell.top() + 16 && !textFound; ++y)
        for (int x = cell.left() + 10; x < cell.right() && !textFound; ++x)
            textFound = image.pixelColor(x, y) == text;
    QVERIFY2(textFound, qPrintable(AlarmToString(code)));

    // The header row keeps the grid's own colours.
    const QRect header =
        view->visualRect(view->model()->index(StringGrid::HeaderRow, EventColumn::Type));
    // The header sample is compared with the view's own Base colour rather than with any event
    // colour.
    const QColor base = view->palette().color(QPalette::Base);
    QCOMPARE(image.pixelColor(header.topLeft() + QPoint(2, header.height() - 3)), base);
}

QTEST_MAIN(TestSettingsTheme)
#include "test_settings_theme.moc"
