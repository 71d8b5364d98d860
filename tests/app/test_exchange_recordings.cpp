#include "app/exchange_recordings.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "commands/archive_read_command.h"
#include "decode/table_layouts.h"
#include "link/replay_script.h"
#include "link/standins/replay_transport.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>

#include <sys/stat.h>

namespace {

QStringList tableRows(const StringGrid &grid) {
    QStringList rows;
    for (int row = 0; row < grid.rows(); ++row)
        rows << grid.row(row).join(u'\t');
    return rows;
}

// What the operator reads: the four tables, row by row.
QStringList allRows(const DataTables &tables) {
    return tableRows(tables.OsnPribor) + tableRows(tables.OsnData) + tableRows(tables.AlarmTable) +
           tableRows(tables.ArhivData);
}

// The traffic lines of the console, which a replay must reproduce.
QStringList trafficLines(const ConsoleLog &log) {
    QStringList lines;
    for (const QString &line : log.lines())
        if (line.startsWith(u"resive") || line.startsWith(QStringLiteral("Принято")) ||
            line == u"No data")
            lines << line;
    return lines;
}

QStringList csvLinesAfterDate(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    return lines.mid(1); // the first line holds when the file was made
}

void readEverything(Session &session, VirtualClock &clock, const QString &folder) {
    session.readMainData();
    clock.advance(3000);
    ArchiveReadCommand archiveRead(session);
    for (ArchiveKind kind : {ArchiveKind::Events, ArchiveKind::Measurements}) {
        archiveRead.readArchive(kind,
                                QDir(folder).filePath(kind == ArchiveKind::Events
                                                          ? QStringLiteral("e.csv")
                                                          : QStringLiteral("m.csv")),
                                nullptr);
        while (!session.archive().ArchiveDone)
            clock.advance(ExchangeEngine::TickMs);
    }
}

// The simulated analyser connected through the link on virtual time.
struct Connected : AppFixture {
    explicit Connected(const QString &folder, const SimulatedAnalyserConfig &config = {})
        : AppFixture(config)
        , recordings(session.engine(), session.log(), clock, link, folder) {
        link.search();
        clock.advance(Link::ScanTimeMs + 10);
        link.connectTo(link.deviceText());
        clock.advance(2000);
    }
    ExchangeRecordings recordings;
};

// Old recordings in folder, one per minute a month ago, named ZUV-OLD_00 (the oldest) and on.
bool makeOldRecordings(const QString &folder, int count) {
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < count; ++i) {
        QFile old(
            QDir(folder).filePath(QStringLiteral("ZUV-OLD_%1.replay").arg(i, 2, 10, QChar(u'0'))));
        if (!old.open(QIODevice::WriteOnly) || old.write("# old\n") != 6 ||
            !old.flush() || // before the time is set, or the write would set it anew
            !old.setFileTime(longAgo.addSecs(60 * i), QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

// The permission bits of a file or folder, as chmod shows them.
int modeOf(const QString &path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                   : -1;
}

QStringList recordingsIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.replay")}, QDir::Files, QDir::Name);
}

} // namespace

class TestExchangeRecordings : public QObject {
    Q_OBJECT
private slots:
    void replayOfARecordingReadsTheSame();
    void keepsTheNewestFiles();
    void sessionWithoutExchangeLeavesNoFile();
    void unwritableFolderLeavesOneLine();
    void operatorSeesWhenSessionIsNotRecorded_data();
    void operatorSeesWhenSessionIsNotRecorded();
    void recordingsAreTheOwnersAlone_data();
    void recordingsAreTheOwnersAlone();
};

// A session recorded with the simulated analyser (answers cut into 20-byte notifications, one
// with an error status) replays to the same tables, CSV records and traffic lines.
void TestExchangeRecordings::replayOfARecordingReadsTheSame() {
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded"));
    const QString replayed = dir.filePath(QStringLiteral("replayed"));
    QDir().mkpath(recorded);
    QDir().mkpath(replayed);
    SimulatedAnalyserConfig config;
    config.events = 23;
    config.measurements = 12;
    config.eventFaults.errorNotification = true;

    QStringList rows;
    QStringList traffic;
    QString file;
    {
        Connected app(dir.filePath(QStringLiteral("exchanges")), config);
        QVERIFY(app.link.LinkReady);
        file = app.recordings.currentFile();
        QVERIFY(file.endsWith(QStringLiteral(".replay")));
        readEverything(app.session, app.clock, recorded);
        rows = allRows(app.session.tables());
        traffic = trafficLines(app.session.log());
        app.link.disconnectFromDevice(); // the recording ends with the link
        QVERIFY(app.recordings.currentFile().isEmpty());
    }
    QVERIFY(traffic.size() > 10);

    QString error;
    const std::optional<ReplayScript> script = ReplayScript::load(file, &error);
    QVERIFY2(script, qPrintable(error));
    VirtualClock clock;
    Session session(clock, QLocale(QLocale::Russian, QLocale::Russia));
    ReplayTransport replay(*script, clock);
    session.attachTransport(replay);
    readEverything(session, clock, replayed);

    QCOMPARE(allRows(session.tables()), rows);
    QCOMPARE(trafficLines(session.log()), traffic);
    for (const QString &name : {QStringLiteral("e.csv"), QStringLiteral("m.csv")})
        QCOMPARE(csvLinesAfterDate(QDir(replayed).filePath(name)),
                 csvLinesAfterDate(QDir(recorded).filePath(name)));
}

void TestExchangeRecordings::keepsTheNewestFiles() {
    QTemporaryDir dir;
    QVERIFY(makeOldRecordings(dir.path(), 25));
    Connected app(dir.path());
    app.session.readMainData();
    app.clock.advance(3000);
    const QStringList kept = recordingsIn(dir.path());
    QCOMPARE(kept.size(), ExchangeRecordings::Kept);
    QVERIFY(kept.contains(QFileInfo(app.recordings.currentFile()).fileName()));
    // The six oldest went.
    QVERIFY(!kept.contains(QStringLiteral("ZUV-OLD_05.replay")));
    QVERIFY(kept.contains(QStringLiteral("ZUV-OLD_06.replay")));
}

// Connecting and disconnecting without a request leaves the folder as it was: no file of its
// own, and none of the older recordings pushed out.
void TestExchangeRecordings::sessionWithoutExchangeLeavesNoFile() {
    QTemporaryDir dir;
    QVERIFY(makeOldRecordings(dir.path(), ExchangeRecordings::Kept));
    const QStringList before = recordingsIn(dir.path());
    {
        Connected app(dir.path());
        QVERIFY(app.link.LinkReady);
        QVERIFY(QFile::exists(app.recordings.currentFile()));
        app.link.disconnectFromDevice();
        QCOMPARE(recordingsIn(dir.path()), before);

        // Connected again and left so when the program ends.
        app.link.connectTo(app.link.deviceText());
        app.clock.advance(2000);
        QVERIFY(app.link.LinkReady);
        QVERIFY(QFile::exists(app.recordings.currentFile()));
    }
    QCOMPARE(recordingsIn(dir.path()), before);

    // A session that asked for something takes the place of the oldest.
    Connected app(dir.path());
    app.session.readMainData();
    app.clock.advance(3000);
    app.link.disconnectFromDevice();
    const QStringList after = recordingsIn(dir.path());
    QCOMPARE(after.size(), ExchangeRecordings::Kept);
    QVERIFY(!after.contains(QStringLiteral("ZUV-OLD_00.replay")));
    QVERIFY(after.contains(QStringLiteral("ZUV-OLD_01.replay")));
}

void TestExchangeRecordings::unwritableFolderLeavesOneLine() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    Connected app(dir.filePath(QStringLiteral("file/exchanges")));
    QVERIFY(app.link.LinkReady);
    QCOMPARE(app.session.log().lines().filter(QStringLiteral("Запись обмена")).size(), 1);
    app.session.readMainData();
    app.clock.advance(3000);
    QCOMPARE(app.session.tables().OsnPribor.cell(deviceCell(DeviceRow::SensorCount)),
             QString::number(app.analyser.config().channels));
    QCOMPARE(app.session.log().lines().filter(QStringLiteral("Запись обмена")).size(), 1);
}

void TestExchangeRecordings::operatorSeesWhenSessionIsNotRecorded_data() {
    QTest::addColumn<bool>("folderBlocked");
    QTest::addColumn<QString>("consoleLine");
    QTest::addColumn<QString>("notice");
    QTest::newRow("folder cannot be made") << true << "Запись обмена невозможна: папку "
                                           << "Сеанс связи не записывается: папку ";
    QTest::newRow("file gone during the session") << false << "Запись обмена в файл "
                                                  << "Сеанс связи не записывается: ";
}

// The notice stands in the main window's status bar, saying why in a few words, while
// the read goes on; the next session that is recorded takes it away.
void TestExchangeRecordings::operatorSeesWhenSessionIsNotRecorded() {
    QFETCH(bool, folderBlocked);
    QFETCH(QString, consoleLine);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    const QString folder = dir.filePath(folderBlocked ? QStringLiteral("file/exchanges")
                                                      : QStringLiteral("exchanges"));

    AppFixture app;
    ExchangeRecordings recordings(app.session.engine(), app.session.log(), app.session.clock(),
                                  app.link, folder);
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    connect(&recordings, &ExchangeRecordings::noticeChanged, &form, &TForm1::showNotice);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.statusBar()->isVisible());

    app.link.search();
    app.clock.advance(Link::ScanTimeMs + 10);
    app.link.connectTo(app.link.deviceText());
    app.clock.advance(2000);
    QVERIFY(app.link.LinkReady);
    if (!folderBlocked) {
        QVERIFY(!form.statusBar()->isVisible());
        QVERIFY(QFile::remove(recordings.currentFile()));
    }
    app.session.readMainData();
    app.clock.advance(3000);
    app.session.readMainData(); // the first answer is written when the next request goes out
    app.clock.advance(3000);

    QCOMPARE(app.session.tables().OsnPribor.cell(deviceCell(DeviceRow::SensorCount)),
             QString::number(app.analyser.config().channels));
    const QStringList lines = app.session.log().lines().filter(QStringLiteral("Запись обмена"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(consoleLine), qPrintable(lines[0]));
    QVERIFY(form.statusBar()->isVisible());
    const QString shown = form.statusBar()->currentMessage();
    QVERIFY2(shown.startsWith(notice), qPrintable(shown));
    // A few words in the window, the whole console line in its tooltip.
    QVERIFY2(!shown.contains(QStringLiteral(".replay")), qPrintable(shown));
    QCOMPARE(form.statusBar()->toolTip(), lines[0]);

    app.link.disconnectFromDevice();
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("file"))));
    app.link.connectTo(app.link.deviceText());
    app.clock.advance(2000);
    QVERIFY(app.link.LinkReady);
    QVERIFY(!recordings.currentFile().isEmpty());
    QVERIFY(!form.statusBar()->isVisible());
}

void TestExchangeRecordings::recordingsAreTheOwnersAlone_data() {
    QTest::addColumn<int>("folderMode"); // of the folder there before, -1 for none
    QTest::addColumn<int>("expectedFolderMode");
    QTest::newRow("folder made for them") << -1 << 0700;
    QTest::newRow("folder there, open to all") << 0755 << 0755;
}

// A recording is a record of a workplace: the folder made for it and its file are open to their
// owner alone; a folder that was there keeps the mode it had.
void TestExchangeRecordings::recordingsAreTheOwnersAlone() {
    QFETCH(int, folderMode);
    QFETCH(int, expectedFolderMode);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zuvgaz/exchanges"));
    if (folderMode >= 0) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    }
    Connected app(folder);
    QVERIFY(app.link.LinkReady);
    QCOMPARE(modeOf(folder), expectedFolderMode);
    QCOMPARE(modeOf(app.recordings.currentFile()), 0600);
}

QTEST_MAIN(TestExchangeRecordings)
#include "test_exchange_recordings.moc"
