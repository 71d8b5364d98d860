#include "app/history/desktop_history.h"
#include "app/history/unsaved_download.h"
#include "app/settings_file.h"
#include "app/windows/history_database_dialog.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "cli_process.h"
#include "commands/archive_read_command.h"
#include "commands/history_texts.h"
#include "decode/table_layouts.h"
#include "history/history_store.h"
#include "link/replay_script.h"
#include "link/standins/replay_transport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QString storedPrefix = QStringLiteral("История: сохранен");
const QString notStoredPrefix = storeFailedText(QString());

QStringList historyLines(const ConsoleLog &log) {
    return log.lines().filter(QRegularExpression(QStringLiteral("^История: ")));
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits of a file or folder, as chmod shows them.
int modeOf(const QString &path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                   : -1;
}

QStringList tableRows(const StringGrid &grid) {
    QStringList rows;
    for (int row = 0; row < grid.rows(); ++row)
        rows << grid.row(row).join(u'\t');
    return rows;
}

// The main window with its history, the simulated analyser in range, the settings and the
// user's data folder (XDG_DATA_HOME) in folders of their own.
struct Desk : AppFixture {
    explicit Desk(const SimulatedAnalyserConfig &config = {})
        : AppFixture(config) {
        qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
        history = std::make_unique<DesktopHistory>(session);
        form.setHistory(history.get());
    }

    QString dataPath(const QString &name) const { return dataDir.filePath(name); }
    QString databaseFile() const { return dataPath(QStringLiteral("zuvgaz/history.sqlite")); }
    QString unsavedFolder() const { return dataPath(QStringLiteral("zuvgaz/unsaved")); }

    void connectAnalyser() {
        form.Bluet1Click();
        clock.advance(Link::ScanTimeMs + 10);
        form.Button1Click();
        clock.advance(2000);
    }
    void readMainData() {
        form.Button3Click();
        clock.advance(3000);
    }
    // The archive command of the page, with its CSV file, to its end.
    void readEvents() { readArchive(ArchiveKind::Events); }
    void readArchive(ArchiveKind kind) {
        prompts.answer = dataPath(kind == ArchiveKind::Events ? QStringLiteral("events.csv")
                                                              : QStringLiteral("measurements.csv"));
        if (kind == ArchiveKind::Events)
            form.Button2Click();
        else
            form.Button4Click();
        for (int tick = 0; tick < 100000 && !session.archive().ArchiveDone; ++tick)
            clock.advance(ExchangeEngine::TickMs);
        QVERIFY(session.archive().ArchiveDone);
    }
    void disconnectAnalyser() {
        form.Button1Click();
        clock.advance(2000);
    }
    // Waits for the history thread to have stored (or kept) every download handed over.
    bool settled() {
        return QTest::qWaitFor([this] { return history->pendingStores() == 0; }, 20000);
    }

    QTemporaryDir dataDir;
    TForm1 form{session, link, styles, prompts};
    std::unique_ptr<DesktopHistory> history;
};

// The analysers an SQLite history holds; empty, with the reason in the log, when it cannot be
// read.
QList<HistoryStore::DeviceSummary> storedDevices(const QString &file) {
    QString error;
    const std::optional<HistoryUrl> url =
        HistoryUrl::parse(QStringLiteral("sqlite:") + file, &error);
    const std::unique_ptr<HistoryStore> store = url ? HistoryStore::open(*url, &error) : nullptr;
    const auto devices = store ? store->devices(&error) : std::nullopt;
    if (!devices)
        qWarning("%s", qPrintable(error));
    return devices.value_or(QList<HistoryStore::DeviceSummary>{});
}

} // namespace

class TestDesktopHistory : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void storesEachCommandOnceItsAnalyserIsKnown_data();
    void storesEachCommandOnceItsAnalyserIsKnown();
    void switchedOffStoresNothing();
    void storeNoticeGoesAfterAFewSeconds();
    void pendingStoresFinishWhenTheProgramEnds();
    void failedStoreKeepsTheDownloadAndTheRead_data();
    void failedStoreKeepsTheDownloadAndTheRead();
    void unsavedDownloadsAreStoredLater();
    void unsavedDownloadsAreTheOwnersAlone_data();
    void unsavedDownloadsAreTheOwnersAlone();
    void settingsKeepTheChoiceWithoutPassword();
    void databaseWindowMakesTheUrl_data();
    void databaseWindowMakesTheUrl();
    void databaseWindowRefusesAnIncompleteChoice();
};

void TestDesktopHistory::cleanup() {
    qunsetenv("APPDATA");
    qunsetenv("XDG_DATA_HOME");
}

void TestDesktopHistory::storesEachCommandOnceItsAnalyserIsKnown_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<int>("downloads");
    QTest::newRow("main data, then events") << QStringList{"main", "events"} << true << 2;
    QTest::newRow("events, then main data") << QStringList{"events", "main"} << true << 2;
    QTest::newRow("events, then the connection ends")
        << QStringList{"events", "disconnect"} << false << 1;
}

// Each command is one download, stored once the main data of its connection has been read, or
// under the Bluetooth address when the connection ends without it; one console line each.
void TestDesktopHistory::storesEachCommandOnceItsAnalyserIsKnown() {
    QFETCH(QStringList, steps);
    QFETCH(bool, identified);
    QFETCH(int, downloads);
    SimulatedAnalyserConfig config;
    config.events = 23;
    Desk desk(config);
    QVERIFY(desk.history->isEnabled());
    QVERIFY(desk.form.NHistoryOn->isChecked());
    desk.connectAnalyser();
    QVERIFY(desk.link.LinkReady);
    const QString address = desk.link.CurrentDevice->address;

    for (const QString &step : steps) {
        if (step == u"main")
            desk.readMainData();
        else if (step == u"events")
            desk.readEvents();
        else
            desk.disconnectAnalyser();
        if (step == u"events" && steps.first() == u"events") {
            // Waiting for the analyser's main data: nothing stored yet.
            QTest::qWait(50);
            QCOMPARE(desk.history->pendingStores(), 0);
            QVERIFY(historyLines(desk.session.log()).isEmpty());
        }
    }
    QVERIFY(desk.settled());

    const QStringList lines = historyLines(desk.session.log());
    QCOMPARE(lines.size(), downloads);
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(storedPrefix), qPrintable(line));
    QVERIFY2(lines.join(u'\n').contains(QStringLiteral("событий: 23")),
             qPrintable(lines.join(u'\n')));
    QVERIFY(!QFile::exists(desk.unsavedFolder()));

    const QList<HistoryStore::DeviceSummary> devices = storedDevices(desk.databaseFile());
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().identified, identified);
    QCOMPARE(devices.first().identifier,
             identified ? desk.session.tables().OsnPribor.cell(deviceCell(DeviceRow::Identifier))
                        : address);
    QCOMPARE(devices.first().downloads, downloads);
    QCOMPARE(devices.first().events, 23);
    QCOMPARE(lines.first().contains(address), !identified);

    // The last store in a few words in the status bar, its console line as the tooltip.
    QVERIFY(desk.form.statusBar()->isVisibleTo(&desk.form));
    const QString notice = desk.form.statusBar()->currentMessage();
    QVERIFY2(notice.startsWith(QStringLiteral("Сохранено в историю: ")), qPrintable(notice));
    QCOMPARE(desk.form.statusBar()->toolTip(), lines.last());
}

void TestDesktopHistory::switchedOffStoresNothing() {
    Desk desk;
    desk.form.show();
    QVERIFY(!desk.form.statusBar()->isVisible());
    desk.form.NHistoryOn->trigger();
    QVERIFY(!desk.form.NHistoryOn->isChecked());
    QVERIFY(!desk.history->isEnabled());
    QVERIFY(!SettingsFile::readHistoryEnabled());
    // Said in the status bar for as long as it is off.
    QVERIFY(desk.form.statusBar()->isVisible());
    QVERIFY(desk.form.HistoryOffMark->isVisible());
    QCOMPARE(desk.form.HistoryOffMark->text(), TForm1::HistoryOffText);

    desk.connectAnalyser();
    desk.readMainData();
    desk.readEvents();
    desk.disconnectAnalyser();
    QTest::qWait(50);
    QCOMPARE(desk.history->pendingStores(), 0);
    QVERIFY(historyLines(desk.session.log()).isEmpty());
    QVERIFY(!QFile::exists(desk.databaseFile()));

    // Kept for the next start.
    TForm1 again(desk.session, desk.link, desk.styles, desk.prompts);
    DesktopHistory history(desk.session);
    again.setHistory(&history);
    QVERIFY(!again.NHistoryOn->isChecked());
    QVERIFY(!history.isEnabled());
    QVERIFY(again.HistoryOffMark->isVisibleTo(&again));

    desk.form.NHistoryOn->trigger();
    QVERIFY(!desk.form.HistoryOffMark->isVisible());
    QVERIFY(!desk.form.statusBar()->isVisible());
}

// A store's notice goes by itself after a few seconds; the console keeps its line.
void TestDesktopHistory::storeNoticeGoesAfterAFewSeconds() {
    Desk desk;
    desk.form.show();
    desk.connectAnalyser();
    desk.readMainData();
    QVERIFY(desk.settled());
    QTRY_VERIFY(desk.form.statusBar()->isVisible());
    QCOMPARE(desk.form.statusBar()->currentMessage(),
             QStringLiteral("Сохранено в историю: 0 новых записей"));
    QTRY_VERIFY_WITH_TIMEOUT(!desk.form.statusBar()->isVisible(), TForm1::BriefNoticeMs + 3000);
    QCOMPARE(historyLines(desk.session.log()).size(), 1);
}

// The program ends right after a read: the stores under way are finished first.
void TestDesktopHistory::pendingStoresFinishWhenTheProgramEnds() {
    Desk desk;
    desk.connectAnalyser();
    desk.readMainData();
    desk.readEvents();
    desk.history.reset(); // no event processed since the read
    const QList<HistoryStore::DeviceSummary> devices = storedDevices(desk.databaseFile());
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().downloads, 2);
    QVERIFY(!QFile::exists(desk.unsavedFolder()));
}

void TestDesktopHistory::failedStoreKeepsTheDownloadAndTheRead_data() {
    QTest::addColumn<QString>("database"); // %1: the data folder
    QTest::addColumn<QByteArray>("fileContents");
    QTest::newRow("a file that is not a database")
        << "sqlite:%1/notes.sqlite" << QByteArray("Не база данных.\n").repeated(300);
    QTest::newRow("a folder that cannot be made")
        << "sqlite:%1/notes.sqlite/history.sqlite" << QByteArray("Заметки.\n");
    QTest::newRow("a server that is not there, with a password")
        << "postgresql://operator:s3cret-pw@127.0.0.1:1/zuv" << QByteArray();
}

// The download is kept as a recording that replays to the same tables; the operator is told in
// the console and the status bar; the tables and the CSV file are as without the history; no
// password appears anywhere.
void TestDesktopHistory::failedStoreKeepsTheDownloadAndTheRead() {
    QFETCH(QString, database);
    QFETCH(QByteArray, fileContents);
    SimulatedAnalyserConfig config;
    config.events = 31;
    Desk desk(config);
    const QString url = database.contains(u"%1") ? database.arg(desk.dataDir.path()) : database;
    if (!fileContents.isEmpty()) {
        QFile file(desk.dataPath(QStringLiteral("notes.sqlite")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(fileContents) == fileContents.size());
    }
    desk.prompts.database = url;
    desk.form.NHistoryDatabase->trigger();
    QCOMPARE(desk.history->database(), url);
    desk.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk.form));

    desk.connectAnalyser();
    desk.readEvents();
    desk.readMainData();
    QVERIFY(desk.settled());

    QCOMPARE(desk.session.tables().AlarmTable.rows(), 32);
    const QStringList csvLines =
        QString::fromLatin1(fileBytes(desk.dataPath(QStringLiteral("events.csv"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(csvLines.size(), 33);
    if (!fileContents.isEmpty())
        QCOMPARE(fileBytes(desk.dataPath(QStringLiteral("notes.sqlite"))), fileContents);

    const QStringList lines = historyLines(desk.session.log());
    QCOMPARE(lines.size(), 2);
    const QStringList recordings =
        QDir(desk.unsavedFolder()).entryList({QStringLiteral("*.replay")}, QDir::Files);
    QCOMPARE(recordings.size(), 2);
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(notStoredPrefix), qPrintable(line));
        // The reason in words between the prefix and the file.
        QVERIFY2(line.indexOf(QStringLiteral(". Она записана в файл ")) >
                     notStoredPrefix.size() + 3,
                 qPrintable(line));
    }
    QVERIFY(desk.form.statusBar()->isVisible());
    const QString notice = desk.form.statusBar()->currentMessage();
    QVERIFY2(notice.startsWith(DesktopHistory::NotStoredNotice.section(u'%', 0, 0)),
             qPrintable(notice));
    QCOMPARE(desk.form.statusBar()->toolTip(), lines.last());
    QVERIFY(notice.contains(desk.unsavedFolder()));
    // The notice of an unrecorded session stands beside it and goes alone.
    desk.form.showNotice(QStringLiteral("Сеанс связи не записывается: диск заполнен"),
                         QStringLiteral("Запись обмена в файл … прервана"));
    QVERIFY(desk.form.statusBar()->currentMessage().contains(notice));
    QVERIFY(desk.form.statusBar()->currentMessage().contains(QStringLiteral("диск заполнен")));
    desk.form.showNotice({}, {});
    QCOMPARE(desk.form.statusBar()->currentMessage(), notice);
    QCOMPARE(desk.form.statusBar()->toolTip(), lines.last());

    for (const QString &text : lines + QStringList{notice, fileBytes(SettingsFile::filePath())})
        QVERIFY2(!text.contains(QStringLiteral("s3cret")), qPrintable(text));

    // The event download, recorded with the main data read after it, replays to the same
    // tables.
    QString eventRecording;
    for (const QString &name : recordings) {
        const QString path = QDir(desk.unsavedFolder()).filePath(name);
        const QByteArray text = fileBytes(path);
        QVERIFY(!text.contains("s3cret"));
        if (text.contains("KrecordCMD"))
            eventRecording = path;
    }
    QVERIFY(!eventRecording.isEmpty());
    QString error;
    const std::optional<ReplayScript> script = ReplayScript::load(eventRecording, &error);
    QVERIFY2(script, qPrintable(error));
    QCOMPARE(script->answers(AnalyserCommand::MainData).size(), 1);
    VirtualClock clock;
    Session replayed(clock, desk.session.locale());
    ReplayTransport replay(*script, clock);
    replayed.attachTransport(replay);
    replayed.readMainData();
    clock.advance(3000);
    ArchiveReadCommand events(replayed);
    QVERIFY(events.readArchive(ArchiveKind::Events, QString(), &error));
    for (int tick = 0; tick < 100000 && !replayed.archive().ArchiveDone; ++tick)
        clock.advance(ExchangeEngine::TickMs);
    QCOMPARE(tableRows(replayed.tables().AlarmTable), tableRows(desk.session.tables().AlarmTable));
    QCOMPARE(tableRows(replayed.tables().OsnPribor), tableRows(desk.session.tables().OsnPribor));
}

// The recordings of downloads that could not be stored give the history they would have given,
// through the command the notice names.
void TestDesktopHistory::unsavedDownloadsAreStoredLater() {
    SimulatedAnalyserConfig config;
    config.events = 31;
    config.measurements = 12;
    Desk desk(config);
    desk.prompts.database =
        QStringLiteral("sqlite:") + desk.dataPath(QStringLiteral("gone.sqlite/h"));
    QFile blocker(desk.dataPath(QStringLiteral("gone.sqlite")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    desk.form.NHistoryDatabase->trigger();
    desk.connectAnalyser();
    desk.readArchive(ArchiveKind::Measurements);
    desk.readMainData();
    desk.readEvents();
    QVERIFY(desk.settled());
    QStringList recordings;
    for (const QFileInfo &file : QDir(desk.unsavedFolder()).entryInfoList(QDir::Files))
        recordings << file.filePath();
    QCOMPARE(recordings.size(), 3);

    const QString later = desk.dataPath(QStringLiteral("later.sqlite"));
    const CliRun run =
        runCliProcess(QStringList{QStringLiteral("--history"), QStringLiteral("sqlite:") + later,
                                  QStringLiteral("history"), QStringLiteral("import")} +
                          recordings,
                      QProcessEnvironment::systemEnvironment(), 120000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<HistoryStore::DeviceSummary> devices = storedDevices(later);
    QCOMPARE(devices.size(), 1);
    QVERIFY(devices.first().identified);
    QCOMPARE(devices.first().downloads, 3);
    QCOMPARE(devices.first().identifier,
             desk.session.tables().OsnPribor.cell(deviceCell(DeviceRow::Identifier)));
    QCOMPARE(devices.first().events, 31);
    QCOMPARE(devices.first().measurements, 12);
}

void TestDesktopHistory::unsavedDownloadsAreTheOwnersAlone_data() {
    QTest::addColumn<int>("folderMode"); // of the folder there before, -1 for none
    QTest::addColumn<int>("expectedFolderMode");
    QTest::newRow("folder made for it") << -1 << 0700;
    QTest::newRow("folder there, open to all") << 0755 << 0755;
    QTest::newRow("folder there, open to the group") << 0770 << 0770;
}

// A download that could not be stored is a record of a workplace: the folder made for it and
// its file are open to their owner alone; a folder that was there keeps the mode it had.
void TestDesktopHistory::unsavedDownloadsAreTheOwnersAlone() {
    QFETCH(int, folderMode);
    QFETCH(int, expectedFolderMode);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zuvgaz/unsaved"));
    if (folderMode >= 0) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    }
    Download download;
    download.hostTimeUtc = QDateTime::currentDateTimeUtc();
    download.answers = {{AnalyserCommand::MainData, {}}};
    QString error;
    const QString file = UnsavedDownload::write(download, folder, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    QCOMPARE(modeOf(folder), expectedFolderMode);
    QCOMPARE(modeOf(file), 0600);
}

// The database window's choice is used as given for the run; the settings file keeps it
// without the password, and the next start reads it back.
void TestDesktopHistory::settingsKeepTheChoiceWithoutPassword() {
    Desk desk;
    const QString withPassword =
        QStringLiteral("postgresql://op:s3cr%40t@db.example.org:5433/zuv?sslmode=require");
    desk.prompts.database = withPassword;
    desk.form.NHistoryDatabase->trigger();
    QCOMPARE(desk.prompts.databasesShown, QStringList{QString()});
    QCOMPARE(desk.prompts.defaultDatabase, desk.databaseFile());
    QCOMPARE(desk.history->database(), withPassword);
    const QByteArray ini = fileBytes(SettingsFile::filePath());
    QVERIFY2(!ini.contains("s3cr"), ini.constData());
    QVERIFY2(ini.contains("op@db.example.org:5433/zuv"), ini.constData());

    TForm1 again(desk.session, desk.link, desk.styles, desk.prompts);
    DesktopHistory history(desk.session);
    again.setHistory(&history);
    QString error;
    QCOMPARE(history.database(), HistoryUrl::parse(withPassword, &error)->withoutPassword);

    // Back to the default file: nothing of the server is kept.
    desk.prompts.database = QString();
    desk.form.NHistoryDatabase->trigger();
    QVERIFY(desk.history->database().isEmpty());
    QVERIFY(!fileBytes(SettingsFile::filePath()).contains("postgresql"));
    // Cancelled: nothing changes.
    desk.prompts.database = std::nullopt;
    desk.form.NHistoryDatabase->trigger();
    QVERIFY(desk.history->database().isEmpty());
}

void TestDesktopHistory::databaseWindowMakesTheUrl_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::newRow("default file") << ""
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("another file") << "sqlite:/srv/zuv/история.sqlite"
                                  << "sqlite:/srv/zuv/история.sqlite"
                                  << ""
                                  << "";
    QTest::newRow("server with everything")
        << "postgresql://operator:p%40ss@db.example.org:5433/zuv?sslmode=require"
        << "postgresql://operator:p%40ss@db.example.org:5433/zuv?sslmode=require"
        << "db.example.org"
        << "operator";
    QTest::newRow("server from the environment") << "postgresql://"
                                                 << "postgresql://"
                                                 << ""
                                                 << "";
    QTest::newRow("IPv6 address") << "postgresql://[::1]/zuv"
                                  << "postgresql://[::1]/zuv"
                                  << "::1"
                                  << "";
}

// What the window shows of a choice and the URL it gives back for it.
void TestDesktopHistory::databaseWindowMakesTheUrl() {
    QFETCH(QString, shown);
    QFETCH(QString, choice);
    QFETCH(QString, host);
    QFETCH(QString, user);
    FakePrompts prompts;
    HistoryDatabaseDialog dialog(prompts, QStringLiteral("/home/op/.local/share/zuvgaz/h.sqlite"));
    dialog.setDatabase(shown);
    QCOMPARE(dialog.Host->text(), host);
    QCOMPARE(dialog.User->text(), user);
    QCOMPARE(dialog.Host->isEnabled(), choice.startsWith(u"postgresql"));
    QCOMPARE(dialog.database(), choice);
    QString error;
    if (!choice.isEmpty()) {
        const std::optional<HistoryUrl> url = HistoryUrl::parse(choice, &error);
        QVERIFY2(url, qPrintable(error));
        QVERIFY(!url->withoutPassword.contains(QStringLiteral("p%40ss")));
    }
}

void TestDesktopHistory::databaseWindowRefusesAnIncompleteChoice() {
    FakePrompts prompts;
    HistoryDatabaseDialog dialog(prompts, QStringLiteral("/tmp/h.sqlite"));
    dialog.show();
    dialog.OtherFile->setChecked(true);
    dialog.Buttons->button(QDialogButtonBox::Ok)->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.Problem->text(), HistoryDatabaseDialog::NoFileText);

    // The file dialog fills the path.
    prompts.answer = QStringLiteral("/tmp/chosen.sqlite");
    dialog.Browse->click();
    QCOMPARE(prompts.filters.size(), 1);
    dialog.Buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.database(), QStringLiteral("sqlite:/tmp/chosen.sqlite"));
}

QTEST_MAIN(TestDesktopHistory)
#include "test_desktop_history.moc"
