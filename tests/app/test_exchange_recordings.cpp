#include "app/exchange_recordings.h"
#include "app_fixture.h"
#include "link/standins/replay_script.h"
#include "link/standins/replay_transport.h"

#include <QDir>
#include <QFile>
#include <QTest>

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
    session.Button3Click();
    clock.advance(3000);
    for (ArchiveKind kind : {ArchiveKind::Events, ArchiveKind::Measurements}) {
        session.archive.ArchiveDone = false;
        session.startArchiveRead(kind,
                                 QDir(folder).filePath(kind == ArchiveKind::Events
                                                           ? QStringLiteral("e.csv")
                                                           : QStringLiteral("m.csv")),
                                 nullptr);
        while (!session.archive.ArchiveDone)
            clock.advance(ExchangeEngine::TickMs);
    }
}

// The simulated analyser connected through the link on virtual time.
struct Connected : AppFixture {
    explicit Connected(const QString &folder, const SimulatedAnalyserConfig &config = {})
        : AppFixture(config)
        , recordings(session, link, folder) {
        link.Bluet1Click();
        clock.advance(Link::ScanTimeMs + 10);
        link.Button1Click();
        clock.advance(2000);
    }
    ExchangeRecordings recordings;
};

} // namespace

class TestExchangeRecordings : public QObject {
    Q_OBJECT
private slots:
    void replayOfARecordingReadsTheSame();
    void keepsTheNewestFiles();
    void unwritableFolderLeavesOneLine();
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
        rows = allRows(app.session.tables);
        traffic = trafficLines(app.session.log);
        app.link.Button1Click(); // the recording ends with the link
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

    QCOMPARE(allRows(session.tables), rows);
    QCOMPARE(trafficLines(session.log), traffic);
    for (const QString &name : {QStringLiteral("e.csv"), QStringLiteral("m.csv")})
        QCOMPARE(csvLinesAfterDate(QDir(replayed).filePath(name)),
                 csvLinesAfterDate(QDir(recorded).filePath(name)));
}

void TestExchangeRecordings::keepsTheNewestFiles() {
    QTemporaryDir dir;
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < 25; ++i) {
        QFile old(dir.filePath(QStringLiteral("ZUV-OLD_%1.replay").arg(i, 2, 10, QChar(u'0'))));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("# old\n");
        QVERIFY(old.flush()); // before the time is set, or the write would set it anew
        QVERIFY(old.setFileTime(longAgo.addSecs(i), QFileDevice::FileModificationTime));
    }
    Connected app(dir.path());
    const QStringList kept =
        QDir(dir.path()).entryList({QStringLiteral("*.replay")}, QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), ExchangeRecordings::Kept);
    QVERIFY(kept.contains(QFileInfo(app.recordings.currentFile()).fileName()));
    // The six oldest went.
    QVERIFY(!kept.contains(QStringLiteral("ZUV-OLD_05.replay")));
    QVERIFY(kept.contains(QStringLiteral("ZUV-OLD_06.replay")));
}

void TestExchangeRecordings::unwritableFolderLeavesOneLine() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    Connected app(dir.filePath(QStringLiteral("file/exchanges")));
    QVERIFY(app.link.LinkReady);
    QCOMPARE(app.session.log.lines().filter(QStringLiteral("Запись обмена")).size(), 1);
    app.session.Button3Click();
    app.clock.advance(3000);
    QCOMPARE(app.session.tables.OsnPribor.cell(1, 3),
             QString::number(app.analyser.config().channels));
    QCOMPARE(app.session.log.lines().filter(QStringLiteral("Запись обмена")).size(), 1);
}

QTEST_MAIN(TestExchangeRecordings)
#include "test_exchange_recordings.moc"
