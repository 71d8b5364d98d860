// The archive commands from the operator's side: save dialog, CSV file, progress window, stop and
// close, file failures. A simulated analyser answers on a virtual clock; while a command sits in
// the progress window's modal loop, a zero-interval timer advances virtual time one engine tick
// per round and lets the test press buttons at the moments it waits for.

#include "app/archive_commands.h"
#include "app/dialog_prompts.h"
#include "app/widgets/grid_view.h"
#include "app/windows/tform1.h"
#include "app/windows/twait.h"
#include "app_fixture.h"
#include "commands/session.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "fake_prompts.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"
#include "table_rows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace {

qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Drives virtual time from inside a modal loop. Each round first lets the test act (onRound),
// then advances the clock by one step. Gives up after maxRounds by closing the progress window,
// so that a fault cannot hang the test.
class VirtualTimePump : public QObject {
public:
    VirtualTimePump(VirtualClock &clock, WaitModel &wait)
        : m_clock(clock)
        , m_wait(wait) {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &VirtualTimePump::round);
    }

    std::function<void()> onRound;
    int stepMs = ExchangeEngine::TickMs;
    int maxRounds = 20000;
    bool gaveUp = false;
    // Processor time of the longest round: what the message loop waited for at worst, free of
    // the machine's other load.
    qint64 slowestRoundMs = 0;

    void start() {
        m_rounds = 0;
        gaveUp = false;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

private:
    void round() {
        if (++m_rounds > maxRounds) {
            gaveUp = true;
            m_timer.stop();
            m_wait.close();
            return;
        }
        const qint64 started = threadCpuMs();
        if (onRound)
            onRound();
        m_clock.advance(stepMs);
        slowestRoundMs = std::max(slowestRoundMs, threadCpuMs() - started);
    }

    VirtualClock &m_clock;
    WaitModel &m_wait;
    QTimer m_timer;
    int m_rounds = 0;
};

QByteArray cp1251(const QString &text) {
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int writeCount(const ConsoleLog &log) {
    int count = 0;
    for (const QString &line : log.lines())
        count += line.startsWith(QStringLiteral(" - Write ")) ? 1 : 0;
    return count;
}

const QString EventHeader =
    QStringLiteral(" Номер события  ;   Тип события  ;  Канал измерения   ;   Дата    ;   Время");
const QString MeasurementHeader =
    QStringLiteral("N  ;  Дата ; Время; Сенсоров ;  Канал1; Данные К1; Канал2; Данные К2; Канал 3; "
                   "Данные К3; Канал 4; Данные К4; Канал 5; Данные К5");

// One program's worth of the pieces the commands work with, around a plain main window.
struct Bench {
    explicit Bench(const SimulatedAnalyserConfig &config = {}) {
        mainWindow.resize(1039, 657);
        mainButton = new QPushButton(QStringLiteral("main"), &mainWindow);
        mainButton->setGeometry(10, 10, 100, 25);
        mainWindow.show();
        attach(config);
        pump.onRound = [this] {
            if (onRound)
                onRound();
        };
    }

    void attach(const SimulatedAnalyserConfig &config) {
        analyser = std::make_unique<SimulatedAnalyser>(clock, config);
        session.attachTransport(*analyser);
    }

    // Runs the command as the operator's click does; returns once the command returned.
    void run(ArchiveKind kind) {
        pump.start();
        commands.readArchive(kind);
        pump.stop();
    }

    // Advances virtual time with no window up (after a command returned).
    void idle(int ms) { clock.advance(ms); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QLabel *label(const char *name) const { return wait.findChild<QLabel *>(name); }
    QString waitText(const char *name) const {
        if (auto *edit = wait.findChild<QLineEdit *>(name))
            return edit->text();
        if (auto *button = wait.findChild<QPushButton *>(name))
            return button->text();
        return label(name)->text();
    }
    // Through the window system, where a modal window blocks the others.
    void clickMainButton() {
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {},
                          mainButton->geometry().center());
    }
    void pressWaitButton() {
        QTest::mouseClick(wait.findChild<QPushButton *>("Button1"), Qt::LeftButton);
    }

    QTemporaryDir dir;
    VirtualClock clock;
    Session session{clock, QLocale(QLocale::Russian, QLocale::Russia)};
    std::unique_ptr<SimulatedAnalyser> analyser;
    QWidget mainWindow;
    QPushButton *mainButton = nullptr;
    TWait wait{session.wait(), &mainWindow};
    FakePrompts prompts;
    QString deviceText = QStringLiteral("ZUV-1");
    ArchiveCommands commands{session, prompts, [this] { return deviceText; }, &mainWindow};
    VirtualTimePump pump{clock, session.wait()};
    std::function<void()> onRound;
};

} // namespace

class TestArchiveCommands : public QObject {
    Q_OBJECT
private slots:
    void progressWindowLayout();
    void shownWithoutModalLoop();
    void saveDialogFilter_data();
    void saveDialogFilter();
    void defaultNames_data();
    void defaultNames();
    void fullRead_data();
    void fullRead();
    void windowCannotBeClosedByTheOperator();
    void stopRequest_data();
    void stopRequest();
    void pressBeforeTheEngineTookTheRead();
    void secondReadStartsFromEmptyTable();
    void cancelChangesNothing();
    void fileCannotBeCreated_data();
    void fileCannotBeCreated();
    void fileFailsDuringRead_data();
    void fileFailsDuringRead();
    void linkLostDuringRead();
    void longArchiveKeepsWindowResponsive();
    void fromTheMainWindow();
    void saveDialogReplacesWithoutAsking();
};

void TestArchiveCommands::progressWindowLayout() {
    Bench bench;
    TWait &wait = bench.wait;
    QCOMPARE(wait.objectName(), QStringLiteral("Wait"));
    QCOMPARE(wait.windowTitle(), QStringLiteral("Считывание данных"));
    QCOMPARE(wait.size(), QSize(322, 176));
    QCOMPARE(wait.minimumSize(), wait.maximumSize());
    QVERIFY(!(wait.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(wait.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(wait.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(wait.autoFillBackground());
    QCOMPARE(wait.backgroundRole(), QPalette::Button);

    // Label1 spans the client width, centred, from the window's creation on.
    struct Place {
        const char *name;
        QRect geometry;
    };
    const Place places[] = {{"Label1", {0, 16, 322, 25}},
                            {"Edit1", {224, 56, 57, 28}},
                            {"Button1", {88, 112, 177, 25}}};
    for (const Place &place : places) {
        auto *control = wait.findChild<QWidget *>(place.name);
        QVERIFY2(control, place.name);
        QCOMPARE(control->geometry(), place.geometry);
        QCOMPARE(control->font().pixelSize(), 15);
    }
    QVERIFY(bench.label("Label1")->alignment() & Qt::AlignHCenter);
    QCOMPARE(bench.label("Label2")->pos(), QPoint(48, 59));
    QCOMPARE(bench.label("Label2")->font().pixelSize(), 15);
    QCOMPARE(wait.font().pixelSize(), 12);
}

// The read-all command shows the window through the model without a modal loop: it comes up
// centred over the main window, leaves the main window usable, and goes when the model closes.
void TestArchiveCommands::shownWithoutModalLoop() {
    Bench bench;
    bench.session.wait().reinitialise();
    bench.session.wait().show();
    QVERIFY(bench.wait.isVisible());
    QVERIFY(!bench.wait.isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QPoint offCentre =
        bench.wait.frameGeometry().center() - bench.mainWindow.frameGeometry().center();
    QVERIFY(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2);
    bench.session.wait().close();
    QVERIFY(!bench.wait.isVisible());
}

void TestArchiveCommands::saveDialogFilter_data() {
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QString>("filter");
    QTest::newRow("archive files") << QStringLiteral(" files  data (*.csv)   |*.csv")
                                   << QStringLiteral(" files  data (*.csv)");
    QTest::newRow("pattern not shown")
        << QStringLiteral("Text|*.txt") << QStringLiteral("Text (*.txt)");
    QTest::newRow("two entries") << QStringLiteral(
                                        "Excel Files (*.xlsx)|*.xlsx|PDF Files (*.pdf)|*.pdf")
                                 << QStringLiteral("Excel Files (*.xlsx);;PDF Files (*.pdf)");
}

// The file dialog takes the patterns from the parentheses at the very end of an entry; trailing
// spaces there would make it read the words of the description as patterns.
void TestArchiveCommands::saveDialogFilter() {
    QFETCH(QString, pairs);
    QFETCH(QString, filter);
    QCOMPARE(ArchiveCommands::dialogNameFilter(pairs), filter);
    static const QRegularExpression entry(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    for (const QString &one : filter.split(QStringLiteral(";;")))
        QVERIFY2(entry.match(one).hasMatch(), qPrintable(one));
}

void TestArchiveCommands::defaultNames_data() {
    QTest::addColumn<bool>("events");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("events, device")
        << true << QStringLiteral("ZUV-7") << QStringLiteral("AlarmAr\u0441hive_ZUV-7_");
    QTest::newRow("events, none") << true << QStringLiteral("-")
                                  << QStringLiteral("AlarmAr\u0441hive_-_");
    QTest::newRow("measurements, none")
        << false << QStringLiteral("-") << QStringLiteral("DataAr\u0441hive_-_");
}

// What the save dialog is asked with. The operator cancels, so nothing else runs.
void TestArchiveCommands::defaultNames() {
    QFETCH(bool, events);
    QFETCH(QString, device);
    QFETCH(QString, prefix);
    Bench bench;
    bench.deviceText = device;
    bench.run(events ? ArchiveKind::Events : ArchiveKind::Measurements);

    QCOMPARE(bench.prompts.proposed.size(), 1);
    const QString name = bench.prompts.proposed.first();
    QVERIFY2(name.startsWith(prefix), qPrintable(name));
    QVERIFY(!name.startsWith(QString(prefix).replace(u'\u0441', u'c')));
    // Date and time follow, with their separators made fit for a file name; no extension.
    const QString stamp = name.mid(prefix.size());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+_\\d+_\\d+_\\d+_\\d+_\\d+$"))
                 .match(stamp)
                 .hasMatch(),
             qPrintable(stamp));
    QCOMPARE(bench.prompts.filters, QStringList{QStringLiteral(" files  data (*.csv)")});
    QCOMPARE(bench.prompts.suffixes, QStringList{QStringLiteral("csv")});
}

void TestArchiveCommands::fullRead_data() {
    QTest::addColumn<bool>("events");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("counters");
    QTest::addColumn<int>("requests");
    QTest::newRow("no events") << true << 0 << QStringList{} << 1;
    QTest::newRow("20 events") << true << 20 << QStringList{"20"} << 2;
    QTest::newRow("47 events") << true << 47 << QStringList{"20", "40", "47"} << 3;
    QTest::newRow("no measurements") << false << 0 << QStringList{} << 1;
    QTest::newRow("25 measurements") << false << 25 << QStringList{"10", "20", "25"} << 3;
}

// A read from the click to the closed window: the file holds its head and one line per table
// row, the counter moves block by block, the window ends in its finished texts and closes on
// the next idle tick after the press.
void TestArchiveCommands::fullRead() {
    QFETCH(bool, events);
    QFETCH(int, records);
    QFETCH(QStringList, counters);
    QFETCH(int, requests);

    SimulatedAnalyserConfig config;
    config.events = records;
    config.measurements = records;
    Bench bench(config);
    const QString csv = bench.path(QStringLiteral("archive.csv"));
    QFile::remove(csv);
    bench.prompts.answer = csv;
    QStringList seenCounters;
    connect(&bench.session.wait(), &WaitModel::changed, &bench.wait, [&] {
        const QString shown = bench.waitText("Edit1");
        if (bench.session.archive().RecordsRead > 0 &&
            (seenCounters.isEmpty() || seenCounters.last() != shown))
            seenCounters << shown;
    });

    bool modalSeen = false;
    bool mainBlocked = false;
    bool pressed = false;
    QSignalSpy mainClicks(bench.mainButton, &QPushButton::clicked);
    bench.clickMainButton();
    QCOMPARE(mainClicks.size(), 1);
    bench.onRound = [&] {
        if (!modalSeen && bench.wait.isVisible()) {
            modalSeen = QApplication::activeModalWidget() == &bench.wait;
            // A click on the main window does not get through while the window is up.
            bench.clickMainButton();
            mainBlocked = mainClicks.size() == 1;
        }
        if (!pressed && bench.session.archive().ArchiveDone) {
            pressed = true;
            bench.pressWaitButton();
        }
    };
    bench.run(events ? ArchiveKind::Events : ArchiveKind::Measurements);

    QVERIFY(!bench.pump.gaveUp);
    QVERIFY(modalSeen);
    QVERIFY(mainBlocked);
    QVERIFY(!bench.wait.isVisible());
    QCOMPARE(bench.session.log().lines().first(), QStringLiteral("Создан файл - ") + csv);
    QCOMPARE(writeCount(bench.session.log()), requests);
    QCOMPARE(seenCounters, counters);

    // Finished texts, then the press.
    QCOMPARE(bench.waitText("Label1"), QStringLiteral("Считывание завершено..."));
    QCOMPARE(bench.waitText("Label2"), events ? QStringLiteral("Считано событий - ")
                                              : QStringLiteral("Считано измерений - "));
    QCOMPARE(bench.waitText("Edit1"), QString::number(records));
    QCOMPARE(bench.waitText("Button1"), QStringLiteral(" Закрытие....."));

    // The file: line 1 the clock's date and time, line 2 the header, then each row's cells.
    const StringGrid &table =
        events ? bench.session.tables().AlarmTable : bench.session.tables().ArhivData;
    QCOMPARE(table.rows(), records + 1);
    const QString separator = events ? QStringLiteral(" ; ") : QStringLiteral("; ");
    const QDateTime created = VirtualClock::defaultBase();
    const QLocale &locale = bench.session.locale();
    QString expected = shortDateText(created.date(), locale) + u' ' +
                       longTimeText(created.time(), locale) + QStringLiteral("\r\n") +
                       (events ? EventHeader : MeasurementHeader) + QStringLiteral("\r\n");
    for (int row = StringGrid::FirstDataRow; row < table.rows(); ++row) {
        for (int col = 0; col < table.columns(); ++col)
            expected += table.cell(col, row) + separator;
        expected += QStringLiteral("\r\n");
    }
    QCOMPARE(readFile(csv), cp1251(expected));
    const int numberColumn = events ? EventColumn::Number : MeasurementColumn::Number;
    if (records > 0)
        QCOMPARE(table.cell(numberColumn, records), QString::number(records));
}

// Neither Esc nor the window manager's close take the window down while a read runs.
void TestArchiveCommands::windowCannotBeClosedByTheOperator() {
    Bench bench;
    bench.prompts.answer = bench.path(QStringLiteral("e.csv"));
    bool tried = false;
    bool stillUp = false;
    bench.onRound = [&] {
        if (!tried && bench.session.archive().RecordsRead == 20) {
            tried = true;
            QTest::keyClick(&bench.wait, Qt::Key_Escape);
            bench.wait.close();
            stillUp = bench.wait.isVisible() && bench.session.wait().isVisible();
            bench.pressWaitButton();
        }
    };
    bench.run(ArchiveKind::Events);
    QVERIFY(!bench.pump.gaveUp);
    QVERIFY(tried);
    QVERIFY(stillUp);
}

void TestArchiveCommands::stopRequest_data() {
    QTest::addColumn<int>("pressAfter");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<QString>("button");
    // The second block (full) is on its way: it is decoded, then the read stops.
    QTest::newRow("during a full block") << 20 << 40 << true << QStringLiteral(" Закрытие.....");
    // The last block (7 records) is on its way: the read ends as complete.
    QTest::newRow("during the last block") << 40 << 47 << false << QStringLiteral("ЗАКРЫТЬ");
}

void TestArchiveCommands::stopRequest() {
    QFETCH(int, pressAfter);
    QFETCH(int, rows);
    QFETCH(bool, aborted);
    QFETCH(QString, button);

    Bench bench; // 47 events
    bench.prompts.answer = bench.path(QStringLiteral("e.csv"));
    bool pressed = false;
    qint64 endedAt = -1;
    qint64 closedAt = -1;
    connect(&bench.session.engine(), &ExchangeEngine::archiveEnded, &bench.wait,
            [&] { endedAt = bench.clock.elapsedMs(); });
    connect(&bench.session.wait(), &WaitModel::closed, &bench.wait,
            [&] { closedAt = bench.clock.elapsedMs(); });
    bench.onRound = [&] {
        if (!pressed && bench.session.archive().RecordsRead == pressAfter &&
            bench.session.engine().isCollecting()) {
            pressed = true;
            bench.pressWaitButton();
        }
    };
    bench.run(ArchiveKind::Events);

    QVERIFY(!bench.pump.gaveUp);
    QCOMPARE(bench.session.tables().AlarmTable.rows(), rows + 1);
    QCOMPARE(bench.session.archive().ArchiveAborted, aborted);
    QCOMPARE(bench.session.archive().ArchiveDone, !aborted);
    QCOMPARE(bench.waitText("Edit1"), QString::number(rows));
    QCOMPARE(bench.waitText("Button1"), button);
    // Closed by the first idle tick after the read ended.
    QVERIFY(endedAt >= 0);
    QVERIFY(closedAt > endedAt);
    QVERIFY(closedAt - endedAt <= ExchangeEngine::TickMs);
    // Nothing more is asked for.
    const int writes = writeCount(bench.session.log());
    bench.idle(10000);
    QCOMPARE(writeCount(bench.session.log()), writes);
}

// The engine is still busy with a main-data exchange when the command runs and the operator
// presses at once: the window closes on the first idle tick, before the read starts; the read
// then runs on and stops at its first block boundary with more to come.
void TestArchiveCommands::pressBeforeTheEngineTookTheRead() {
    Bench bench; // 47 events
    const QString csv = bench.path(QStringLiteral("e.csv"));
    bench.prompts.answer = csv;
    bench.session.readMainData();
    bench.idle(2 * ExchangeEngine::TickMs);
    QVERIFY(bench.session.engine().isCollecting());
    bool pressed = false;
    bench.onRound = [&] {
        if (!pressed) {
            pressed = true;
            bench.pressWaitButton();
        }
    };
    bench.run(ArchiveKind::Events);

    QVERIFY(!bench.pump.gaveUp);
    // Closed by the tick that took the read over, before its request went out.
    QCOMPARE(bench.session.engine().ReadState, int(ExchangeEngine::StateEventArchive));
    QCOMPARE(bench.session.engine().RequestSent, 0);
    QCOMPARE(bench.analyser->requestCount(AnalyserCommand::EventArchive), 0);
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 1);

    bench.idle(10000);
    QVERIFY(bench.session.archive().ArchiveAborted);
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 21);
    QCOMPARE(readFile(csv).count("\r\n"), 2 + 20);
    QCOMPARE(bench.analyser->requestCount(AnalyserCommand::EventArchive), 1);
}

// A second read into the same file: the table is cut back first, so a record of the new read
// with fewer channels shows no cells of the old one, and the file holds the new read only.
void TestArchiveCommands::secondReadStartsFromEmptyTable() {
    SimulatedAnalyserConfig five;
    five.measurements = 15;
    five.measurementChannels = 5;
    Bench bench(five);
    const QString csv = bench.path(QStringLiteral("m.csv"));
    bench.prompts.answer = csv;
    bench.onRound = [&] {
        if (bench.session.wait().buttonText() == QStringLiteral("ЗАКРЫТЬ"))
            bench.pressWaitButton();
    };
    bench.run(ArchiveKind::Measurements);
    const StringGrid &table = bench.session.tables().ArhivData;
    QCOMPARE(table.rows(), 16);
    QVERIFY(!table.cell(MeasurementColumn::value(MaxChannels - 1), 1).isEmpty());

    SimulatedAnalyserConfig one;
    one.measurements = 3;
    one.measurementChannels = 1;
    bench.attach(one);
    bench.run(ArchiveKind::Measurements);

    QVERIFY(!bench.pump.gaveUp);
    QCOMPARE(table.rows(), 4);
    QCOMPARE(table.cell(MeasurementColumn::Number, 3), QStringLiteral("3"));
    for (int row = StringGrid::FirstDataRow; row < 4; ++row)
        for (int col = MeasurementColumn::gasAndUnit(1); col < MeasurementTableColumns; ++col)
            QVERIFY2(table.cell(col, row).isEmpty(), qPrintable(table.cell(col, row)));
    QCOMPARE(readFile(csv).count("\r\n"), 2 + 3);
}

// Cancelling the save dialog: no file, no log line, the table keeps its rows, no request, no
// download begun.
void TestArchiveCommands::cancelChangesNothing() {
    Bench bench;
    bench.session.tables().AlarmTable.appendRow(
        eventCells("1", "old", "CO", "01 . 01 . 24", "00 : 00 : 00"));
    const QStringList logBefore = bench.session.log().lines();
    bench.prompts.answer.clear();
    QSignalSpy shown(&bench.session.wait(), &WaitModel::shown);
    QSignalSpy downloads(&bench.session, &Session::downloadBegan);

    bench.run(ArchiveKind::Events);
    bench.idle(10000);

    QCOMPARE(bench.prompts.proposed.size(), 1);
    QCOMPARE(bench.session.log().lines(), logBefore);
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 2);
    QCOMPARE(bench.session.tables().AlarmTable.cell(EventColumn::Type, 1), QStringLiteral("old"));
    QCOMPARE(bench.session.engine().NextState, 0);
    QCOMPARE(bench.analyser->requestCount(AnalyserCommand::EventArchive), 0);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(downloads.size(), 0);
    QCOMPARE(QDir(bench.dir.path()).entryList(QDir::Files), QStringList());
}

void TestArchiveCommands::fileCannotBeCreated_data() {
    QTest::addColumn<QString>("where");
    // The tests may run as root, whom folder permissions do not stop: use places where no one
    // can create or fill a file.
    QTest::newRow("below a regular file") << QStringLiteral("plain/archive.csv");
    QTest::newRow("in /proc") << QStringLiteral("/proc/archive.csv");
    QTest::newRow("device full") << QStringLiteral("/dev/full");
}

// The file cannot be made: a message naming the file and the reason; the table, the engine and
// the window stay as they were (only the log line written before the attempt remains).
void TestArchiveCommands::fileCannotBeCreated() {
    QFETCH(QString, where);
    Bench bench;
    QFile plain(bench.path(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString csv = where.startsWith(u'/') ? where : bench.path(where);
    bench.prompts.answer = csv;
    bench.session.tables().AlarmTable.appendRow(
        eventCells("1", "old", "CO", "01 . 01 . 24", "00 : 00 : 00"));
    QSignalSpy shown(&bench.session.wait(), &WaitModel::shown);

    bench.run(ArchiveKind::Events);
    bench.idle(10000);

    QCOMPARE(bench.prompts.warnings.size(), 1);
    QVERIFY2(bench.prompts.warnings.first().contains(csv),
             qPrintable(bench.prompts.warnings.first()));
    QCOMPARE(bench.prompts.warningParents.first(), &bench.mainWindow);
    QCOMPARE(bench.session.log().lines(), QStringList{QStringLiteral("Создан файл - ") + csv});
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 2);
    QCOMPARE(bench.session.engine().NextState, 0);
    QCOMPARE(bench.analyser->requestCount(AnalyserCommand::EventArchive), 0);
    QCOMPARE(shown.size(), 0);
    QVERIFY(!bench.session.archive().WaitModal);
}

void TestArchiveCommands::fileFailsDuringRead_data() {
    QTest::addColumn<bool>("folderToo");
    QTest::newRow("folder removed") << true;
    QTest::newRow("file removed") << false;
}

// The file goes away in the middle of a read: a message over the progress window, the rows
// already read stay, nothing more is asked for, the file is not made again, and the window's
// button closes the window.
void TestArchiveCommands::fileFailsDuringRead() {
    QFETCH(bool, folderToo);
    Bench bench; // 47 events
    QVERIFY(QDir(bench.dir.path()).mkdir(QStringLiteral("sub")));
    const QString csv = bench.path(QStringLiteral("sub/e.csv"));
    bench.prompts.answer = csv;
    bool removed = false;
    std::optional<QString> buttonAtMessage;
    bool pressed = false;
    bench.onRound = [&] {
        if (!removed && bench.session.archive().RecordsRead == 20) {
            removed = true;
            if (folderToo)
                QDir(bench.path(QStringLiteral("sub"))).removeRecursively();
            else
                QFile::remove(csv);
        }
        if (!bench.prompts.warnings.isEmpty() && !pressed) {
            // Wait a while: the window stays up with its texts until the operator acts.
            if (!buttonAtMessage) {
                buttonAtMessage = bench.waitText("Button1");
                bench.clock.advance(60000);
                return;
            }
            pressed = true;
            bench.pressWaitButton();
        }
    };
    bench.run(ArchiveKind::Events);

    QVERIFY(!bench.pump.gaveUp);
    QVERIFY(pressed);
    QCOMPARE(bench.prompts.warnings.size(), 1);
    const QString &message = bench.prompts.warnings.first();
    QVERIFY2(message.contains(csv) && message.contains(QStringLiteral("No such file")),
             qPrintable(message));
    QCOMPARE(bench.prompts.warningParents.first(), &bench.wait);
    QCOMPARE(*buttonAtMessage, QStringLiteral("ЗАКРЫТЬ"));
    // The second block's first record could not be written; its row stays in the table.
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 1 + 20 + 1);
    QCOMPARE(bench.session.archive().RecordsRead, 20);
    QCOMPARE(bench.waitText("Edit1"), QStringLiteral("20"));
    QCOMPARE(bench.waitText("Label1"), QStringLiteral("Идет считывание событий..."));
    QCOMPARE(writeCount(bench.session.log()), 2);
    QVERIFY(!bench.session.archive().ArchiveDone);
    QVERIFY(!bench.session.archive().ArchiveAborted);
    QVERIFY(!QFile::exists(csv));
}

// The link drops while a block is on its way: the engine's tick stops with it and no idle tick
// will close the window. A press (also a second one, when the first came before the loss)
// closes it at once.
void TestArchiveCommands::linkLostDuringRead() {
    SimulatedAnalyserConfig config;
    config.linkLossAfterArchiveBlocks = 1;
    Bench bench(config);
    bench.prompts.answer = bench.path(QStringLiteral("e.csv"));
    int presses = 0;
    bool upAfterFirstPress = false;
    QString captionAfterLoss;
    bench.onRound = [&] {
        if (presses == 0 && bench.analyser->isLinkLost() && bench.session.engine().isTicking()) {
            ++presses;
            bench.pressWaitButton();
        } else if (presses == 1 && !bench.session.engine().isTicking()) {
            bench.clock.advance(60000);
            upAfterFirstPress = bench.wait.isVisible();
            captionAfterLoss = bench.waitText("Button1");
            ++presses;
            bench.pressWaitButton();
        }
    };
    bench.run(ArchiveKind::Events);

    QVERIFY(!bench.pump.gaveUp);
    QCOMPARE(presses, 2);
    QVERIFY(upAfterFirstPress);
    QCOMPARE(captionAfterLoss, QStringLiteral("ЗАКРЫТЬ"));
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 21);
    QCOMPARE(bench.waitText("Edit1"), QStringLiteral("20"));
}

// The largest event archive an analyser numbers: 3277 blocks. Each round of the message loop
// handles at most one block, and the window's counter shows every block's total in turn. The
// slowest round is reported, not checked: a time limit would fail on a loaded machine.
void TestArchiveCommands::longArchiveKeepsWindowResponsive() {
    SimulatedAnalyserConfig config;
    config.events = 65535;
    Bench bench(config);
    const QString csv = bench.path(QStringLiteral("long.csv"));
    bench.prompts.answer = csv;
    bench.pump.stepMs = 100; // still well under one block's exchange
    bench.pump.maxRounds = 200000;
    QStringList counters;
    connect(&bench.session.wait(), &WaitModel::changed, &bench.wait, [&] {
        const QString shown = bench.waitText("Edit1");
        if (counters.isEmpty() || counters.last() != shown)
            counters << shown;
    });
    bench.onRound = [&] {
        if (bench.session.wait().buttonText() == QStringLiteral("ЗАКРЫТЬ"))
            bench.pressWaitButton();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    bench.run(ArchiveKind::Events);
    const qint64 totalMs = elapsed.elapsed();

    QVERIFY(!bench.pump.gaveUp);
    QCOMPARE(bench.session.tables().AlarmTable.rows(), 65536);
    QStringList expected{QStringLiteral("0")};
    for (int total = 20; total < 65535; total += 20)
        expected << QString::number(total);
    expected << QStringLiteral("65535");
    QCOMPARE(counters.mid(0, expected.size()), expected);
    QCOMPARE(readFile(csv).count("\r\n"), 2 + 65535);
    qInfo(
        "65535 events: %lld ms in all, slowest round of the message loop %lld ms of processor time",
        totalMs, bench.pump.slowestRoundMs);
}

// The event command from the main window's own button, with the analyser found and connected
// through the link: the device box names the file, the window stands centred over the main
// window, and the table on the page fills.
void TestArchiveCommands::fromTheMainWindow() {
    AppFixture app;
    TForm1 form{app.session, app.link, app.styles, app.prompts};
    form.show();
    TWait wait{app.session.wait(), &form};

    form.Bluet1Click();
    app.clock.advance(Link::ScanTimeMs + 10);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    app.clock.advance(2000);
    QVERIFY(form.Button2->isEnabled());
    const QString device = form.CbDevices->currentText();
    QVERIFY(!device.isEmpty() && device != QStringLiteral("-"));

    QTemporaryDir dir;
    app.prompts.answer = dir.filePath(QStringLiteral("events.csv"));
    VirtualTimePump pump(app.clock, app.session.wait());
    QPoint offCentre(-1, -1);
    pump.onRound = [&] {
        if (wait.isVisible() && offCentre == QPoint(-1, -1))
            offCentre = wait.frameGeometry().center() - form.frameGeometry().center();
        if (app.session.wait().buttonText() == QStringLiteral("ЗАКРЫТЬ"))
            QTest::mouseClick(wait.findChild<QPushButton *>("Button1"), Qt::LeftButton);
    };
    pump.start();
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    pump.stop();

    QVERIFY(!pump.gaveUp);
    // Centred up to the rounding of odd sizes.
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(app.prompts.proposed.size(), 1);
    QVERIFY2(app.prompts.proposed.first().startsWith(QStringLiteral("AlarmAr\u0441hive_") + device +
                                                     u'_'),
             qPrintable(app.prompts.proposed.first()));
    const int events = app.analyser.config().events;
    QCOMPARE(form.AlarmTable->model()->rowCount(), events + 1);
    QCOMPARE(readFile(app.prompts.answer).count("\r\n"), 2 + events);
}

// The real save dialog: the archive filter, ".csv" added to a name typed without it, and an
// existing file taken without a question.
void TestArchiveCommands::saveDialogReplacesWithoutAsking() {
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("report.csv")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // The dialog opens in the working folder: no initial folder is set.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    bool asksNoQuestion = false;
    QStringList nameFilters;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        nameFilters = dialog->nameFilters();
        asksNoQuestion = dialog->testOption(QFileDialog::DontConfirmOverwrite);
        if (!asksNoQuestion) {
            dialog->reject(); // accepting would wait for an answer to the question
            return;
        }
        dialog->selectFile(QStringLiteral("report"));
        static_cast<QDialog *>(dialog)->accept();
    });
    DialogPrompts prompts;
    const QString chosen =
        prompts.saveFileName(nullptr, QStringLiteral("AlarmAr\u0441hive_-_15_03_2024_10_00_00"),
                             ArchiveCommands::dialogNameFilter(ArchiveCommands::CsvFileFilter),
                             ArchiveCommands::CsvDefaultSuffix);

    QVERIFY(asksNoQuestion);
    // The dialog shows its entries with runs of spaces collapsed.
    QCOMPARE(nameFilters, QStringList{QStringLiteral("files data (*.csv)")});
    QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("report.csv"));
}

QTEST_MAIN(TestArchiveCommands)
#include "test_archive_commands.moc"
