// Closing the main window through the window system while a reading command runs. The request
// is the window manager's: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent over an
// X connection of its own to the main window's X window on a private Xvfb display. The analyser
// is simulated on virtual time, so each request lands at a chosen moment of the command.

#include "app/archive_commands.h"
#include "app/read_all_launcher.h"
#include "app/windows/tform1.h"
#include "app/windows/twait.h"
#include "app_fixture.h"
#include "private_x_display.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Sends close requests as a window manager does and tells when the program has received one.
class WindowManager : public QAbstractNativeEventFilter {
public:
    WindowManager()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_protocols(atom("WM_PROTOCOLS"))
        , m_deleteWindow(atom("WM_DELETE_WINDOW")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowManager() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_disconnect(m_connection);
    }

    // Sends the request to the window and returns once the program has received and handled
    // it; false if it never arrived.
    bool requestClose(QWidget *window) {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window->winId());
        message.type = m_protocols;
        message.data.data32[0] = m_deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
        const int before = m_received;
        if (!QTest::qWaitFor([&] { return m_received > before; }, 5000))
            return false;
        // The window system's close event is delivered from the same round of the loop.
        QCoreApplication::processEvents();
        return true;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (client->type == m_protocols && client->data.data32[0] == m_deleteWindow)
                ++m_received;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_protocols;
    xcb_atom_t m_deleteWindow;
    int m_received = 0;
};

// The main window (with both kinds of reading command) and the progress window, as the start-up
// makes them, linked to the simulated analyser.
struct Window : AppFixture {
    Window()
        : AppFixture(analyserConfig()) {
        form.show();
        exposed = QTest::qWaitForWindowExposed(&form);
        form.Bluet1Click();
        clock.advance(Link::ScanTimeMs + 10);
        form.Button1Click();
        clock.advance(2000);
    }

    static SimulatedAnalyserConfig analyserConfig() {
        SimulatedAnalyserConfig config;
        config.events = 47;
        config.measurements = 25;
        return config;
    }

    int refusals() const { return int(session.log().lines().count(TForm1::CloseRefusedText)); }

    TForm1 form{session, link, styles, prompts};
    TWait wait{session.wait(), &form};
    const ReadAllLauncher &launcher = form.readAll();
    QSignalSpy closed{&form, &TForm1::closed};
    bool exposed = false;
};

enum Moment { MainData, PauseAfterMainData, Events, Measurements, Export };

} // namespace

class TestMainWindowClose : public QObject {
    Q_OBJECT
private slots:
    void closesWhenIdle();
    void refusedWhileReadAllRuns_data();
    void refusedWhileReadAllRuns();
    void refusedWhileArchiveWindowIsOpen_data();
    void refusedWhileArchiveWindowIsOpen();
};

void TestMainWindowClose::closesWhenIdle() {
    Window w;
    QVERIFY(w.exposed);
    WindowManager manager;
    QVERIFY(manager.requestClose(&w.form));
    QCOMPARE(w.closed.size(), 1);
    QVERIFY(!w.form.isVisible());
    QCOMPARE(w.refusals(), 0);
}

void TestMainWindowClose::refusedWhileReadAllRuns_data() {
    QTest::addColumn<int>("moment");
    QTest::newRow("main data") << int(MainData);
    QTest::newRow("pause after the main data") << int(PauseAfterMainData);
    QTest::newRow("events") << int(Events);
    QTest::newRow("measurements") << int(Measurements);
    QTest::newRow("export") << int(Export);
}

// The request is refused with a note on the console; the command reads everything and writes
// its file; afterwards the same request closes the window.
void TestMainWindowClose::refusedWhileReadAllRuns() {
    QFETCH(int, moment);
    Window w;
    QVERIFY(w.exposed);
    WindowManager manager;
    const Session &session = w.session;
    const std::function<bool()> reached[] = {
        [] { return true; },
        [&] {
            return session.log().lines().contains(
                QStringLiteral("Основные данные считаны в StringGrids."));
        },
        [&] {
            return session.wait().caption() == QStringLiteral("Шаг: 2 из 3 (События)") &&
                   session.archive().RecordsRead > 0;
        },
        [&] {
            return session.wait().caption() == QStringLiteral("Шаг: 3 из 3 (Архив измерений)") &&
                   session.archive().RecordsRead > 0;
        },
        [] { return false; },
    };

    bool sent = false;
    bool arrived = false;
    bool stayed = false;
    const auto requestClose = [&] {
        sent = true;
        arrived = manager.requestClose(&w.form);
        stayed = w.form.isVisible() && w.closed.isEmpty();
    };
    // The export is caught as it starts, before its worker runs.
    QObject::connect(&w.launcher.command(), &ReadAllCommand::exportStarted, &w.form, [&] {
        if (moment == Export)
            requestClose();
    });

    QSignalSpy exporting(&w.launcher.command(), &ReadAllCommand::exportStarted);
    QSignalSpy finished(&w.launcher, &ReadAllLauncher::finished);
    w.prompts.answer = w.settingsDir.filePath(QStringLiteral("all"));
    QTest::mouseClick(w.form.Button5, Qt::LeftButton);
    QVERIFY(w.launcher.command().isRunning());
    while (!sent && exporting.isEmpty() && w.clock.elapsedMs() < 60000) {
        if (reached[moment]())
            requestClose();
        else
            w.clock.advance(ExchangeEngine::TickMs);
    }
    QVERIFY(sent);
    QVERIFY(arrived);
    QVERIFY(stayed);
    QCOMPARE(w.refusals(), 1);
    // Said where the operator looks, the console being hidden.
    QVERIFY(w.form.statusBar()->isVisible());
    QCOMPARE(w.form.statusBar()->currentMessage(), TForm1::CloseRefusedText);

    while (exporting.isEmpty() && w.clock.elapsedMs() < 60000)
        w.clock.advance(ExchangeEngine::TickMs);
    QVERIFY(!finished.isEmpty() || finished.wait(30000));
    QCOMPARE(w.session.tables().AlarmTable.rows(), 1 + 47);
    QCOMPARE(w.session.tables().ArhivData.rows(), 1 + 25);
    QVERIFY(QFile(w.prompts.answer + QStringLiteral(".xlsx")).size() > 0);
    QVERIFY(w.prompts.warnings.isEmpty());

    QVERIFY(manager.requestClose(&w.form));
    QCOMPARE(w.closed.size(), 1);
    QVERIFY(!w.form.isVisible());
}

void TestMainWindowClose::refusedWhileArchiveWindowIsOpen_data() {
    QTest::addColumn<bool>("readingOver");
    QTest::newRow("reading") << false;
    QTest::newRow("read, window not yet closed") << true;
}

// The progress window is modal: the request is refused until the operator has closed it, and
// the CSV file holds the whole archive.
void TestMainWindowClose::refusedWhileArchiveWindowIsOpen() {
    QFETCH(bool, readingOver);
    Window w;
    QVERIFY(w.exposed);
    WindowManager manager;
    const QString csv = w.settingsDir.filePath(QStringLiteral("events.csv"));
    w.prompts.answer = csv;

    bool sent = false;
    bool arrived = false;
    bool stayed = false;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, &w.form, [&] {
        const ArchiveState &archive = w.session.archive();
        const bool moment = readingOver ? archive.ArchiveDone : archive.RecordsRead > 0;
        if (!sent && moment) {
            sent = true;
            arrived = manager.requestClose(&w.form);
            stayed = w.form.isVisible() && w.closed.isEmpty();
        } else if (archive.ArchiveDone && sent && !archive.StopRequested) {
            QTest::mouseClick(w.wait.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        } else if (w.clock.elapsedMs() > 60000) {
            w.session.wait().close();
        }
        w.clock.advance(ExchangeEngine::TickMs);
    });
    pump.start();
    w.form.Button2Click();
    pump.stop();

    QVERIFY(sent);
    QVERIFY(arrived);
    QVERIFY(stayed);
    QCOMPARE(w.session.tables().AlarmTable.rows(), 1 + 47);
    QVERIFY(QFile::exists(csv));

    QVERIFY(manager.requestClose(&w.form));
    QCOMPARE(w.closed.size(), 1);
    QVERIFY(!w.form.isVisible());
}

// The window manager's request needs the X window system: the test runs on a display of its own.
int main(int argc, char **argv) {
    PrivateXDisplay display;
    if (display.name().isEmpty()) {
        std::fputs("Xvfb did not start: is it installed?\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", display.name());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestMainWindowClose test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window_close.moc"
