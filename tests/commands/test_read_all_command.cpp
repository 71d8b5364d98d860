/*
 * Drives the read-all command end to end against a simulated analyser on a virtual clock. It
 * checks what the operator sees, what the analyser is asked and when, what ends up in the tables,
 * and the exported file. Rig builds a session over the simulated transport and records every
 * progress-window field, bar position, request time and operator message through signal
 * connections. Its run method advances virtual time until the export starts or the command
 * finishes, then waits in real time for the export thread. Tests vary the analyser's record counts
 * and faults, or press stop or drop the link from run's per-step callback, and then inspect what
 * Rig recorded.
 */
#include "commands/archive_read_command.h"
#include "commands/read_all_command.h"
#include "commands/session.h"
#include "decode/table_layouts.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Export = ReadAllCommand::Export;

// The values a field of the progress window took, one entry per change.
struct FieldHistory {
    QStringList label1, label2, edit1, button1;
};

// Appends only when the value differs from the last entry, because changed fires for any field:
// samples "", "0", "0", "20" are kept as "", "0", "20".
void record(QStringList &history, const QString &value) {
    if (history.isEmpty() || history.last() != value)
        history.append(value);
}

// The read-all command over the simulated analyser on virtual time. Its export runs on a
// worker thread in real time.
struct Rig {
    // Every connection is made before any run, so the first change of every field is already
    // recorded.
    explicit Rig(const SimulatedAnalyserConfig &config = {})
        : analyser(clock, config) {
        session.attachTransport(analyser);
        WaitModel &wait = session.wait();
        // One handler samples all four fields on each change; record drops the values that did not
        // move, so each list holds only its own field's changes.
        QObject::connect(&wait, &WaitModel::changed, &wait, [this] {
            record(texts.label1, session.wait().title());
            record(texts.label2, session.wait().caption());
            record(texts.edit1, session.wait().count());
            record(texts.button1, session.wait().buttonText());
        });
        QObject::connect(&session.progress(), &ProgressBar::positionChanged, &session.progress(),
                         [this](int position) { bar.append(position); });
        // This is the only place exportStartedAt leaves -1; run's loop stops on it, since the
        // export then runs in real time and no longer needs ticks.
        QObject::connect(&command, &ReadAllCommand::exportStarted, &command,
                         [this] { exportStartedAt = clock.elapsedMs(); });
        QObject::connect(&command, &ReadAllCommand::operatorMessage, &command,
                         [this](const QString &text) { messages.append(text); });
    }

    // The typed name goes into the temporary directory, so each test's files are removed together
    // with the Rig.
    ReadAllCommand::Request request(Export kind, const QString &name) const {
        return {kind, dir.filePath(name), QStringLiteral("ZUV-SIM-01"), {}};
    }

    // Runs the read on virtual time in 10 ms steps, noting when each request went out, with
    // `during` called after every step; then waits for the export to end.
    bool run(const ReadAllCommand::Request &request,
             const std::function<void()> &during = nullptr) {
        // The spy exists before start, so a finish signalled while start is still running is
        // caught too.
        QSignalSpy finished(&command, &ReadAllCommand::finished);
        if (!command.start(request))
            return false;
        // The request counts seen so far, per command. A rise between two ticks is logged as one
        // write, stamped with the time after the advance.
        int counts[3] = {0, 0, 0};
        const AnalyserCommand commands[3] = {AnalyserCommand::MainData,
                                             AnalyserCommand::EventArchive,
                                             AnalyserCommand::MeasurementArchive};
        // The 600000 ms of virtual time bound a read that never reaches its export or its finish.
        while (exportStartedAt < 0 && finished.isEmpty() && clock.elapsedMs() < 600000) {
            clock.advance(ExchangeEngine::TickMs);
            for (int i = 0; i < 3; ++i) {
                if (analyser.requestCount(commands[i]) != counts[i]) {
                    counts[i] = analyser.requestCount(commands[i]);
                    writes.append({commands[i], clock.elapsedMs()});
                }
            }
            if (during)
                during();
        }
        // Needs no wait if finished already came during the loop; otherwise the real-time export
        // gets up to 30 s of wall time.
        if (finished.isEmpty() && !finished.wait(30000))
            return false;
        // The first argument of finished says whether the export succeeded, the second whether the
        // read was complete.
        exported = finished[0][0].toBool();
        complete = finished[0][1].toBool();
        return true;
    }

    // Counts the writes that run logged, one per tick at most, rather than asking the analyser.
    int requests(AnalyserCommand which) const {
        return int(std::count_if(writes.begin(), writes.end(),
                                 [which](const auto &w) { return w.first == which; }));
    }
    // The virtual time of the first logged write of that command, or -1 if none went out.
    qint64 firstWrite(AnalyserCommand which) const {
        for (const auto &w : writes)
            if (w.first == which)
                return w.second;
        return -1;
    }
    // The command's own console lines: the exchange's traffic left out.
    QStringList commandLines() const {
        QStringList lines;
        for (const QString &line : session.log().lines()) {
            // Drops the exchange's write and receive lines and the no-data line; what remains are
            // the command's own lines, in order.
            if (!line.startsWith(QStringLiteral(" - Write")) && !line.startsWith(u"resive") &&
                !line.startsWith(QStringLiteral("Принято")) && line != u"No data")
                lines << line;
        }
        return lines;
    }

    // Members are built in declaration order: the clock must come before session and analyser,
    // which take it, and the session before command.
    QTemporaryDir dir;
    VirtualClock clock{QDateTime(QDate(2025, 12, 9), QTime(13, 7, 45))};
    Session session{clock, QLocale(QLocale::Russian, QLocale::Russia)};
    SimulatedAnalyser analyser;
    ReadAllCommand command{session};
    FieldHistory texts;
    QList<int> bar;
    QList<QPair<AnalyserCommand, qint64>> writes;
    QStringList messages;
    // Stays -1 until exportStarted fires; run and withoutAFile both rely on that.
    qint64 exportStartedAt = -1;
    bool exported = false;
    bool complete = false;
};

// True when wanted appears within values in order, gaps allowed: {0, 5, 7, 100, 33} contains {5,
// 100, 33} but not {100, 5}.
bool inOrder(const QList<int> &values, const QList<int> &wanted) {
    qsizetype at = 0;
    for (int value : values)
        if (at < wanted.size() && value == wanted[at])
            ++at;
    return at == wanted.size();
}

SimulatedAnalyserConfig analyserWith(int events, int measurements) {
    SimulatedAnalyserConfig config;
    config.events = events;
    config.measurements = measurements;
    return config;
}

} // namespace

class TestReadAllCommand : public QObject {
    Q_OBJECT
private slots:
    void targetName_data();
    void targetName();
    void wholeSequence();
    void reportSavedUnderTheDialogsName();
    void fullLastBlockAsksOnceMore();
    void barStandsStillInThePauses_data();
    void barStandsStillInThePauses();
    void stop_data();
    void stop();
    void stopAfterAnArchiveCommandClosesTheWindow();
    void linkLost_data();
    void linkLost();
    void readWithGaps_data();
    void readWithGaps();
    void failedExportIsToldAndEndsTheCommand();
    void archiveCommandWritesItsFileAgainAfterwards();
    void withoutAFile_data();
    void withoutAFile();
};

// The rows define the extension rule: the kind's extension is appended unless the file name
// already ends with it, in any letter case; a match earlier in the name or in a folder name does
// not count.
void TestReadAllCommand::targetName_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target");
    QTest::newRow("workbook, no extension") << int(Export::Workbook) << "report"
                                            << "report.xlsx";
    QTest::newRow("workbook, upper case") << int(Export::Workbook) << "report.XLSX"
                                          << "report.XLSX";
    QTest::newRow("workbook, inside the name") << int(Export::Workbook) << "a.xlsx.b"
                                               << "a.xlsx.b";
    // A workbook extension on a report name is kept, and .pdf is appended after it.
    QTest::newRow("report of a workbook name") << int(Export::Report) << "report.xlsx"
                                               << "report.xlsx.pdf";
    QTest::newRow("report, upper case") << int(Export::Report) << "R.PDF"
                                        << "R.PDF";
    QTest::newRow("workbook in a folder named like one") << int(Export::Workbook) << "/tmp/a.xlsx/x"
                                                         << "/tmp/a.xlsx/x.xlsx";
    QTest::newRow("report in a folder named like one") << int(Export::Report) << "r.PDF/report"
                                                       << "r.PDF/report.pdf";
}

void TestReadAllCommand::targetName() {
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QCOMPARE(ReadAllCommand::targetName(Export(kind), typed), target);
}

// Everything the operator sees and the analyser is asked, in order, for a read of 47 events
// (3 blocks) and 25 measurements (3 blocks) into a workbook.
void TestReadAllCommand::wholeSequence() {
    // 47 events and 25 measurements come in blocks of 20, 20, 7 and 10, 10, 5, as the count field
    // below shows.
    Rig rig(analyserWith(47, 25));
    // A row left from an earlier read must go: the table is expected to hold only 1 + 25 rows
    // afterwards.
    rig.session.tables().ArhivData.appendRow({QStringLiteral("old")});
    QSignalSpy started(&rig.command, &ReadAllCommand::started);
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("all"))));
    const QString target = rig.dir.filePath(QStringLiteral("all.xlsx"));

    QCOMPARE(started.size(), 1);
    // With no stop and no fault, the read is both exported and complete, and the operator gets no
    // message.
    QVERIFY(rig.exported && rig.complete);
    QVERIFY(rig.messages.isEmpty());
    QVERIFY(QFile(target).size() > 0);
    QCOMPARE(rig.commandLines(),
             (QStringList{
                 QStringLiteral("Начат экспорт данных в файл: ") + target,
                 QStringLiteral("Основные данные считаны в StringGrids."),
                 QStringLiteral("События считаны в StringGrid."),
                 QStringLiteral("Архив измерений считан в StringGrid."),
                 QStringLiteral("Данные успешно экспортированы в Excel файл: ") + target,
                 QStringLiteral("Операция Button5Click завершена."),
             }));
    QCOMPARE(rig.texts.label1,
             (QStringList{"Идет считывание всех данных...", "Идет считывание событий...",
                          "Идет считывание измерений...", "Чтение завершено!",
                          "Идет экспорт в Excel...", "Экспорт завершен!"}));
    // mid(1) skips the first recorded value, the field's state at its first change, which this
    // test does not pin down.
    QCOMPARE(rig.texts.label2.mid(1),
             (QStringList{"Шаг: 1 из 3 (Основные данные)", "Шаг: 2 из 3 (События)",
                          "Шаг: 3 из 3 (Архив измерений)", ""}));
    // The count per block: events 0, 20, 40, 47, then measurements 0, 10, 20, 25, cleared between
    // the two reads and at the end.
    QCOMPARE(rig.texts.edit1.mid(1),
             (QStringList{"", "0", "20", "40", "47", "0", "10", "20", "25", ""}));
    QCOMPARE(rig.texts.button1.mid(1),
             (QStringList{"Прервать чтение...", "Готово", "Закрытие..."}));
    // The steps' values (the bar starts at 0), the engine's full bar after the main data, the
    // animation's steps between them, then the workbook's sheets.
    QVERIFY(inOrder(rig.bar, {5, 100, 33, 66, 100, 0, 33, 66, 90, 100}));
    QCOMPARE(rig.session.progress().position(), 100);
    QVERIFY(!rig.session.progress().isAnimating());
    QVERIFY(!rig.session.wait().isVisible());

    // The requests, and the pauses the analyser is given between the reads.
    QCOMPARE(rig.requests(AnalyserCommand::MainData), 1);
    QCOMPARE(rig.requests(AnalyserCommand::EventArchive), 3);
    QCOMPARE(rig.requests(AnalyserCommand::MeasurementArchive), 3);
    const qint64 mainWrite = rig.firstWrite(AnalyserCommand::MainData);
    const qint64 eventsWrite = rig.firstWrite(AnalyserCommand::EventArchive);
    // The first write comes two 10 ms ticks after the start.
    QCOMPARE(mainWrite, 20);
    // Main data: the last of its 5 notifications 40 ms after the write, then the quiet time
    // (its end falls on a tick, which hands the answer over); then the two pauses, and the
    // take-over and write ticks.
    QCOMPARE(eventsWrite, mainWrite + 40 + 300 + 2000 + 100 + 20);
    // writes[3] is the third event request (index 0 is the main data, 1 to 3 the events), so at
    // least 4020 ms separate it from the first measurement request.
    QVERIFY(rig.firstWrite(AnalyserCommand::MeasurementArchive) - rig.writes[3].second >=
            4000 + 20);

    // Each table holds one row besides the records read: 1 + 47 and 1 + 25.
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + 47);
    QCOMPARE(rig.session.tables().ArhivData.rows(), 1 + 25);
    QVERIFY(!rig.session.archive().ReadAllActive);
    // The last archive read, the measurements', ended normally.
    QVERIFY(rig.session.archive().ArchiveDone);
    QVERIFY(!rig.session.archive().ArchiveAborted);
}

// The report is saved under the name as the dialog returned it; the console names the target.
void TestReadAllCommand::reportSavedUnderTheDialogsName() {
    Rig rig(analyserWith(3, 2));
    // The typed name already ends in .xlsx, so targetName gives report.xlsx.pdf for the console
    // line, while the file keeps the name as typed.
    QVERIFY(rig.run(rig.request(Export::Report, QStringLiteral("report.xlsx"))));
    QVERIFY(rig.exported);
    QVERIFY(QFile::exists(rig.dir.filePath(QStringLiteral("report.xlsx"))));
    QVERIFY(!QFile::exists(rig.dir.filePath(QStringLiteral("report.xlsx.pdf"))));
    QCOMPARE(rig.commandLines().first(), QStringLiteral("Начат экспорт данных в файл: ") +
                                             rig.dir.filePath(QStringLiteral("report.xlsx.pdf")));
    QFile file(rig.dir.filePath(QStringLiteral("report.xlsx")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first five bytes show a PDF was written, despite the workbook extension.
    QVERIFY(file.read(5) == "%PDF-");
}

void TestReadAllCommand::fullLastBlockAsksOnceMore() {
    Rig rig(analyserWith(20, 10));
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("full"))));
    // 20 events fill exactly one block, so a second request gets the empty block that ends the
    // read; the same holds for 10 measurements.
    QCOMPARE(rig.requests(AnalyserCommand::EventArchive), 2);
    QCOMPARE(rig.requests(AnalyserCommand::MeasurementArchive), 2);
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + 20);
    QCOMPARE(rig.session.tables().ArhivData.rows(), 1 + 10);
}

void TestReadAllCommand::barStandsStillInThePauses_data() {
    QTest::addColumn<QString>("pauseAfter"); // the console line that starts the pause
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("nextRequest");
    QTest::addColumn<bool>("linkLost"); // the link goes down 1 s into the pause
    const auto events = int(AnalyserCommand::EventArchive);
    const auto measurements = int(AnalyserCommand::MeasurementArchive);
    const QString mainData = QStringLiteral("Основные данные считаны в StringGrids.");
    const QString eventsRead = QStringLiteral("События считаны в StringGrid.");
    // The bar holds 33 after the main data and 66 after the events.
    QTest::newRow("after the main data") << mainData << 33 << events << false;
    QTest::newRow("before the measurements") << eventsRead << 66 << measurements << false;
    // When the link is lost, the pause ends at the export's start rather than at a next request.
    QTest::newRow("link lost after the main data") << mainData << 33 << events << true;
    QTest::newRow("link lost before the measurements") << eventsRead << 66 << measurements << true;
}

// Nothing runs in the analyser's pauses: the bar keeps the step's value until the next request
// goes out (or the export starts), and moves again afterwards.
void TestReadAllCommand::barStandsStillInThePauses() {
    QFETCH(QString, pauseAfter);
    QFETCH(int, held);
    QFETCH(int, nextRequest);
    QFETCH(bool, linkLost);
    Rig rig(analyserWith(47, 25));
    qint64 pauseStart = -1;
    // pauseStart is the virtual time at which the given console line appeared.
    QObject::connect(&rig.session.log(), &ConsoleLog::lineAppended, &rig.command,
                     [&](const QString &line) {
                         if (line == pauseAfter)
                             pauseStart = rig.clock.elapsedMs();
                     });
    QList<QPair<qint64, int>> moves;
    QObject::connect(&rig.session.progress(), &ProgressBar::positionChanged, &rig.command,
                     [&](int position) {
                         moves.append({rig.clock.elapsedMs(), position});
                     });
    bool animatingAtExport = false;
    QObject::connect(&rig.command, &ReadAllCommand::exportStarted, &rig.command,
                     [&] { animatingAtExport = rig.session.progress().isAnimating(); });
    bool dropped = false;
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("bar")), [&] {
        // The link drops once, on the first step at least 1000 ms into the pause.
        if (linkLost && !dropped && pauseStart >= 0 && rig.clock.elapsedMs() >= pauseStart + 1000) {
            dropped = true;
            emit rig.analyser.linkLost();
        }
    }));
    QVERIFY(pauseStart >= 0);
    const qint64 pauseEnd =
        linkLost ? rig.exportStartedAt : rig.firstWrite(AnalyserCommand(nextRequest));
    QVERIFY(pauseEnd > pauseStart);

    // Every move up to the pause start sets the shown value; a move strictly inside the pause
    // fails the test; moves at or after its end are allowed.
    int shown = 0;
    for (const auto &[at, position] : std::as_const(moves)) {
        if (at <= pauseStart)
            shown = position;
        else if (at < pauseEnd)
            QFAIL(qPrintable(QStringLiteral("the bar moved to %1 at %2 ms, in the pause from %3 "
                                            "to %4 ms")
                                 .arg(position)
                                 .arg(at)
                                 .arg(pauseStart)
                                 .arg(pauseEnd)));
    }
    QCOMPARE(shown, held);
    // The bar is animating again by the time the export starts.
    QVERIFY(animatingAtExport);
}

void TestReadAllCommand::stop_data() {
    QTest::addColumn<int>("pressAtRequest"); // pressed once this many requests went out
    QTest::addColumn<int>("eventRequests");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("measurementRequests");
    QTest::addColumn<int>("measurements");
    QTest::addColumn<QString>("lastLabel1");
    // Not the main data; but the event read then stops at its first full block.
    QTest::newRow("during the main data") << 1 << 1 << 20 << 0 << 0 << "Чтение завершено!";
    // After 3 writes (the main data and two event blocks), the second block is allowed to finish:
    // 40 events and no measurement request.
    QTest::newRow("during the events") << 3 << 2 << 40 << 0 << 0 << "Чтение завершено!";
    // After 6 writes (the main data, three event blocks and two measurement blocks): 47 events and
    // 20 measurements.
    QTest::newRow("during the measurements") << 6 << 3 << 47 << 2 << 20 << "Чтение завершено!";
}

void TestReadAllCommand::stop() {
    QFETCH(int, pressAtRequest);
    QFETCH(int, eventRequests);
    QFETCH(int, events);
    QFETCH(int, measurementRequests);
    QFETCH(int, measurements);
    QFETCH(QString, lastLabel1);
    Rig rig(analyserWith(47, 25));
    rig.session.tables().ArhivData.appendRow({QStringLiteral("from an earlier read")});
    bool pressed = false;
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("stopped")), [&] {
        // writes.size() counts the logged requests, so the press comes on the first step once the
        // pressAtRequest-th request has gone out.
        if (!pressed && rig.writes.size() == pressAtRequest) {
            rig.session.wait().requestStop();
            pressed = true;
            // The button's closing text is checked right after the press.
            QCOMPARE(rig.session.wait().buttonText(), QStringLiteral(" Закрытие....."));
        }
    }));
    // A stopped read is still exported and counts as complete.
    QVERIFY(rig.exported && rig.complete);
    QCOMPARE(rig.requests(AnalyserCommand::MainData), 1);
    QCOMPARE(rig.requests(AnalyserCommand::EventArchive), eventRequests);
    QCOMPARE(rig.requests(AnalyserCommand::MeasurementArchive), measurementRequests);
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + events);
    // Emptied even when the stop left it unread.
    QCOMPARE(rig.session.tables().ArhivData.rows(), 1 + measurements);
    // Every row reads the main data, so the identifier cell holds text.
    QVERIFY(rig.session.tables().OsnPribor.cell(deviceCell(DeviceRow::Identifier)).size() > 0);
    // The reading-done title appears only in the row that reached the measurements.
    QVERIFY(rig.texts.label1.contains(lastLabel1) == (measurementRequests > 0));
    QVERIFY(rig.commandLines().contains(QStringLiteral("События считаны в StringGrid.")));
    QVERIFY(!rig.session.archive().ReadAllActive);
    QVERIFY(!rig.session.wait().isVisible());
}

// After an archive command the stop also closes the window on the engine's next idle tick; the
// command still runs to its export.
void TestReadAllCommand::stopAfterAnArchiveCommandClosesTheWindow() {
    Rig rig(analyserWith(47, 25));
    // With this archive flag set, the stop must also hide the window before the export begins.
    rig.session.archive().WaitModal = true;
    bool pressed = false;
    bool closedWhileReading = false;
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("modal")), [&] {
        // Presses after the main data request; after that, any step before the export that finds
        // the window hidden counts.
        if (!pressed && rig.writes.size() == 1) {
            rig.session.wait().requestStop();
            pressed = true;
        } else if (pressed && rig.exportStartedAt < 0 && !rig.session.wait().isVisible()) {
            closedWhileReading = true;
        }
    }));
    QVERIFY(closedWhileReading);
    QVERIFY(rig.exported);
    // The stop lets the first event block finish: 20 events.
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + 20);
}

void TestReadAllCommand::linkLost_data() {
    QTest::addColumn<int>("blocksBeforeLoss"); // -1: lost while the main data is collected
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("measurements");
    QTest::newRow("main data") << -1 << 0 << 0;
    // 1 block gives the first 20 events; 4 blocks are the three event blocks plus the first 10
    // measurements.
    QTest::newRow("events") << 1 << 20 << 0;
    QTest::newRow("measurements") << 4 << 47 << 10;
}

// The engine stops with the link: the read ends as after a stop, what was read is exported,
// the tables of the steps not reached hold no earlier read, and the operator is told.
void TestReadAllCommand::linkLost() {
    QFETCH(int, blocksBeforeLoss);
    QFETCH(int, events);
    QFETCH(int, measurements);
    SimulatedAnalyserConfig config = analyserWith(47, 25);
    config.linkLossAfterArchiveBlocks = blocksBeforeLoss;
    Rig rig(config);
    // Rows from an earlier read show that the tables of steps not reached are emptied.
    rig.session.tables().AlarmTable.appendRow({QStringLiteral("earlier")});
    rig.session.tables().ArhivData.appendRow({QStringLiteral("earlier")});
    bool dropped = false;
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("lost")), [&] {
        // For -1 the link is dropped by hand after the first request has gone out, while the main
        // data is being collected.
        if (blocksBeforeLoss < 0 && !dropped && !rig.writes.isEmpty()) {
            dropped = true;
            emit rig.analyser.linkLost();
        }
    }));
    QVERIFY(rig.exported);
    // A lost link makes the read incomplete even though the export succeeded.
    QVERIFY(!rig.complete);
    QVERIFY(QFile::exists(rig.dir.filePath(QStringLiteral("lost.xlsx"))));
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + events);
    QCOMPARE(rig.session.tables().ArhivData.rows(), 1 + measurements);
    QCOMPARE(rig.messages.size(), 1);
    // The loss is told once in the operator message and once on the console.
    QVERIFY2(rig.messages[0].contains(QStringLiteral("потеряна")), qPrintable(rig.messages[0]));
    QCOMPARE(rig.commandLines().filter(QStringLiteral("потеряна")).size(), 1);
    QCOMPARE(rig.commandLines().last(), QStringLiteral("Операция Button5Click завершена."));
    QVERIFY(!rig.session.archive().ReadAllActive);
    QVERIFY(!rig.session.progress().isAnimating());
}

void TestReadAllCommand::readWithGaps_data() {
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("measurements");
    QTest::addColumn<bool>("mainDataSilent");
    QTest::addColumn<int>("silentFromArchiveRequest"); // 0: every archive block answered
    QTest::addColumn<int>("eventsCutTo");              // -1: every event answer whole
    QTest::addColumn<int>("eventsRead");
    QTest::addColumn<int>("measurementsRead");
    QTest::addColumn<QString>("told"); // how the message begins; empty: no message at all
    // Normal ends: a last block with fewer records, or with none after a full one.
    QTest::newRow("last blocks partial") << 47 << 25 << false << 0 << -1 << 47 << 25 << QString();
    QTest::newRow("last blocks empty") << 20 << 10 << false << 0 << -1 << 20 << 10 << QString();
    QTest::newRow("main data unanswered")
        << 47 << 25 << true << 0 << -1 << 47 << 25
        << QStringLiteral(
               "Основные данные не считаны: прибор не ответил на запрос основных данных.");
    // Silent from the second archive request: events stop at 20, yet all 5 measurements are read,
    // so these rows expect the request count to restart for each archive.
    QTest::newRow("events stop after a full block")
        << 47 << 5 << false << 2 << -1 << 20 << 5
        << QStringLiteral("Архив событий считан не полностью: прибор перестал отвечать (считано "
                          "записей: 20).");
    // 5 events fit one block, then the measurements stop after one full block of 10.
    QTest::newRow("measurements stop after a full block")
        << 5 << 25 << false << 2 << -1 << 5 << 10
        << QStringLiteral("Архив измерений считан не полностью: прибор перестал отвечать "
                          "(считано записей: 10).");
    // Silent from the first request: both archives report 0 records, and one message joins the two
    // parts with a newline.
    QTest::newRow("archives never answered")
        << 47 << 25 << false << 1 << -1 << 0 << 0
        << QStringLiteral("Архив событий считан не полностью: прибор перестал отвечать (считано "
                          "записей: 0).\nАрхив измерений считан не полностью");
    // Two full blocks of 20 announced, 15 of each arrived; then the last 7. Told once.
    QTest::newRow("event records lost on the way")
        << 47 << 5 << false << 0 << 8 + 15 * 10 << 15 + 15 + 7 << 5
        << QStringLiteral("Архив событий считан не полностью: часть записей потеряна при "
                          "передаче.\nФайл ");
}

// A read that got less than the analyser holds still writes what it got, and the operator is
// told what is missing instead of a plain success; a normal last block is no gap.
void TestReadAllCommand::readWithGaps() {
    QFETCH(int, events);
    QFETCH(int, measurements);
    QFETCH(bool, mainDataSilent);
    QFETCH(int, silentFromArchiveRequest);
    QFETCH(int, eventsCutTo);
    QFETCH(int, eventsRead);
    QFETCH(int, measurementsRead);
    QFETCH(QString, told);
    SimulatedAnalyserConfig config = analyserWith(events, measurements);
    config.mainDataFaults.silent = mainDataSilent;
    config.silentFromArchiveRequest = silentFromArchiveRequest;
    config.eventFaults.truncateTo = eventsCutTo;
    Rig rig(config);
    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("gaps"))));
    const QString target = rig.dir.filePath(QStringLiteral("gaps.xlsx"));

    QVERIFY(rig.exported);
    QVERIFY(QFile(target).size() > 0);
    // complete is true exactly when the row expects no message.
    QCOMPARE(rig.complete, told.isEmpty());
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + eventsRead);
    QCOMPARE(rig.session.tables().ArhivData.rows(), 1 + measurementsRead);
    // The sequence goes on after a step without an answer.
    QVERIFY(rig.requests(AnalyserCommand::MeasurementArchive) > 0);
    if (told.isEmpty()) {
        QVERIFY(rig.messages.isEmpty());
    } else {
        QCOMPARE(rig.messages.size(), 1);
        QVERIFY2(rig.messages[0].startsWith(told), qPrintable(rig.messages[0]));
        // Every gap message ends by naming the target file.
        QVERIFY2(rig.messages[0].endsWith(QStringLiteral("Файл ") + target +
                                          QStringLiteral(" содержит только то, что удалось "
                                                         "считать.")),
                 qPrintable(rig.messages[0]));
    }
    QCOMPARE(rig.commandLines().last(), QStringLiteral("Операция Button5Click завершена."));
    QVERIFY(!rig.session.archive().ReadAllActive);
}

void TestReadAllCommand::failedExportIsToldAndEndsTheCommand() {
    Rig rig(analyserWith(3, 2));
    // These subfolders do not exist in the temporary directory, so the export fails.
    ReadAllCommand::Request request =
        rig.request(Export::Workbook, QStringLiteral("missing/folder/all"));
    QVERIFY(rig.run(request));
    // The read ran, but exported is false, and one message reports the error.
    QVERIFY(!rig.exported);
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(rig.messages[0].startsWith(QStringLiteral("Произошла ошибка при экспорте в Excel: ")),
             qPrintable(rig.messages[0]));
    QVERIFY(!rig.session.wait().isVisible());
    QVERIFY(!rig.session.archive().ReadAllActive);
    QCOMPARE(rig.commandLines().last(), QStringLiteral("Операция Button5Click завершена."));
}

// No CSV line is written during the read-all command, and the archive command after it writes
// its file again.
void TestReadAllCommand::archiveCommandWritesItsFileAgainAfterwards() {
    Rig rig(analyserWith(5, 2));
    const QString csv = rig.dir.filePath(QStringLiteral("events.csv"));
    ArchiveReadCommand archiveRead(rig.session);
    // Runs the archive command alone first, stepping virtual time until it is done, to get the
    // size of the CSV it writes.
    QVERIFY(archiveRead.readArchive(ArchiveKind::Events, csv, nullptr));
    while (!rig.session.archive().ArchiveDone)
        rig.clock.advance(ExchangeEngine::TickMs);
    const qint64 afterCommand = QFileInfo(csv).size();
    QVERIFY(afterCommand > 0);

    QVERIFY(rig.run(rig.request(Export::Workbook, QStringLiteral("all"))));
    // An unchanged size shows that the read-all command added nothing to the CSV.
    QCOMPARE(QFileInfo(csv).size(), afterCommand);
    QVERIFY(!rig.session.archive().ReadAllActive);

    QVERIFY(archiveRead.readArchive(ArchiveKind::Events, csv, nullptr));
    while (!rig.session.archive().ArchiveDone)
        rig.clock.advance(ExchangeEngine::TickMs);
    // Afterwards the archive command writes the same 5 events again, so the file has the same
    // size.
    QCOMPARE(QFileInfo(csv).size(), afterCommand);
    // The archive command's own ending title is back in the wait window.
    QCOMPARE(rig.session.wait().title(), QStringLiteral("Считывание завершено..."));
}

QTEST_MAIN(TestReadAllCommand)
#include "test_read_all_command.moc"

void TestReadAllCommand::withoutAFile_data() {
    QTest::addColumn<int>("blocksBeforeLoss"); // -1: the link stays
    QTest::addColumn<QStringList>("messages");
    // The complete row keeps the link; the other row drops it after one archive block.
    QTest::newRow("complete") << -1 << QStringList();
    QTest::newRow("link lost") << 1 << QStringList{ReadAllCommand::LinkLostWithoutFileText};
}

// A read kept in the history only: the same sequence, no file named, written or told of.
void TestReadAllCommand::withoutAFile() {
    QFETCH(int, blocksBeforeLoss);
    QFETCH(QStringList, messages);
    SimulatedAnalyserConfig config = analyserWith(47, 25);
    config.linkLossAfterArchiveBlocks = blocksBeforeLoss;
    Rig rig(config);
    // An empty path asks for no file; the rest of the request is the same as in Rig::request.
    QVERIFY(rig.run({Export::Workbook, QString(), QStringLiteral("ZUV-SIM-01"), {}}));
    QVERIFY(rig.exported);
    QCOMPARE(rig.complete, blocksBeforeLoss < 0);
    // exportStarted never fires, so run's loop ends on finished instead.
    QCOMPARE(rig.exportStartedAt, -1);
    QCOMPARE(rig.messages, messages);
    // Nothing was written into the temporary directory.
    QVERIFY(rig.dir.isValid() && QDir(rig.dir.path()).isEmpty());
    // Losing the link after one block leaves the first 20 events.
    QCOMPARE(rig.session.tables().AlarmTable.rows(), 1 + (blocksBeforeLoss < 0 ? 47 : 20));
    // No console line mentions an export.
    QVERIFY(rig.commandLines().filter(QStringLiteral("экспорт")).isEmpty());
    QCOMPARE(rig.commandLines().last(), QStringLiteral("Операция Button5Click завершена."));
    QVERIFY(!rig.session.archive().ReadAllActive);
}
