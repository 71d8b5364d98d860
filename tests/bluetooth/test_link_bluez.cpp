// The real Bluetooth LE path (QtBluetooth's BlueZ backend) against a fake BlueZ on a private
// bus: scan, connect, identifiers in both forms, reads of the main data and of an event archive
// of several blocks, a device that never finishes connecting, a link lost in the middle of an
// archive, records lost on the way (told by the command-line tool), requests that cannot be
// written or are refused (told in the console and the recording), and the adapter missing or
// switched off.
#include "cli_process.h"
#include "commands/archive_read_command.h"
#include "commands/session.h"
#include "fake_bluez_bus.h"
#include "link/ble/le_gatt.h"
#include "link/ble/link.h"
#include "link/ble/qt_le_device_layer.h"
#include "link/exchange_recorder.h"
#include "link/qt_clock.h"
#include "link/replay_script.h"
#include "link/standins/replay_transport.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// A scenario entry for the fake. Fields in extra are kept, but name, address, identifiers and
// replay always overwrite entries of the same key.
QJsonObject device(const QString &name, const QString &address, const QString &identifiers,
                   const QString &replay, const QJsonObject &extra = {}) {
    QJsonObject d = extra;
    d.insert(QStringLiteral("name"), name);
    d.insert(QStringLiteral("address"), address);
    d.insert(QStringLiteral("identifiers"), identifiers);
    d.insert(QStringLiteral("replay"), replay);
    return d;
}

// Joins each row with tabs, so a QCOMPARE of two grids reports the first differing row as text.
QStringList gridRows(const StringGrid &grid) {
    QStringList rows;
    for (int r = 0; r < grid.rows(); ++r)
        rows << grid.row(r).join(QLatin1Char('\t'));
    return rows;
}

// The UART service line as the console prints it for a device that reports its identifiers
// reversed.
const QString reversedService = QStringLiteral("1   : {6E400001-B5A3-F393-E0A9-E50E24DCCA9E}");

} // namespace

class TestLinkBluez : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listFilter();
    void sameNameUsesLaterDevice();
    void deviceWithoutService();
    void reversedIdentifiersMainData();
    void mainDataAndEventArchive();
    void fastReadOverALinkModel();
    void connectTimeout();
    void linkLostMidArchive();
    void requestFailureToldAndRecorded_data();
    void requestFailureToldAndRecorded();
    void writeWithoutTarget_data();
    void writeWithoutTarget();
    void cliDeviceMatchesReplay();
    void cliScan();
    void cliWarnsOfLostRecords();
    void cliFailures_data();
    void cliFailures();
    void adapterMissingOrOff_data();
    void adapterMissingOrOff();
    void cleanup();

private:
    using Run = CliRun;
    Run runCli(const QStringList &arguments);
    void connectTo(const QString &name);
    void disconnect();
    // What the same answers give when replayed straight into a session.
    DataTables *replayed(bool events);

    // Every test shares the one fake bus, session, layer and link, and the device list from the
    // search in initTestCase. Each test starts from whatever the previous test and cleanup left.
    FakeBluezBus m_bus;
    QString m_replayPath;
    QtClock m_clock;
    // Destroyed before m_bus, because members are destroyed in reverse order.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<QtLeDeviceLayer> m_layer;
    Link *m_link = nullptr;
    // Rebuilt by each call to replayed(), so the returned tables stay valid only until the next
    // call.
    std::unique_ptr<VirtualClock> m_replayClock;
    std::unique_ptr<Session> m_replaySession;
};

void TestLinkBluez::initTestCase() {
    // Answers of an analyser with three channels and 47 events: blocks of 20, 20 and 7.
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.channels = 3;
    config.events = 47;
    SimulatedAnalyser analyser(clock, config);
    // One main-data answer and three event-archive answers in the order a read asks for them. Each
    // call to answer gives the next block.
    QStringList lines{ReplayScript::lineFor(AnalyserCommand::MainData,
                                            *analyser.answer(AnalyserCommand::MainData))};
    for (int block = 0; block < 3; ++block)
        lines << ReplayScript::lineFor(AnalyserCommand::EventArchive,
                                       *analyser.answer(AnalyserCommand::EventArchive));
    m_replayPath = m_bus.workDir() + QStringLiteral("/answers.replay");
    QFile file(m_replayPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    file.close();

    // 27 events whose first block lost its last five records on the way: 15 + 7 arrive.
    config.events = 27;
    SimulatedAnalyser cutAnalyser(clock, config);
    const QByteArray firstBlock = *cutAnalyser.answer(AnalyserCommand::EventArchive);
    const QStringList cutLines{
        ReplayScript::lineFor(AnalyserCommand::EventArchive, firstBlock.left(8 + 15 * 10)),
        ReplayScript::lineFor(AnalyserCommand::EventArchive,
                              *cutAnalyser.answer(AnalyserCommand::EventArchive))};
    const QString cutPath = m_bus.workDir() + QStringLiteral("/cut.replay");
    QFile cutFile(cutPath);
    QVERIFY(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(cutLines.join(QLatin1Char('\n')).toLatin1() + '\n');
    cutFile.close();

    const QJsonObject dropAt3{{QStringLiteral("drop_at_write"), 3}};
    const QJsonObject never{{QStringLiteral("connect"), QStringLiteral("never")}};
    const QJsonObject refuseFirst{{QStringLiteral("fault"), QStringLiteral("write-error")},
                                  {QStringLiteral("k"), 1}};
    const QJsonObject readOnlyWrite{{QStringLiteral("write_flags"), QJsonArray{"read"}}};
    const QJsonObject pacedLink{
        {QStringLiteral("link"), QJsonObject{{QStringLiteral("interval_ms"), 7.5},
                                             {QStringLiteral("per_interval"), 4},
                                             {QStringLiteral("payload"), 20},
                                             {QStringLiteral("answer_ms"), 5}}}};
    // Kitchen-Scale and zuv-lower are there only to be filtered out of the list. The two ZUV-TWIN
    // entries differ in address and in whether they offer the analyser service.
    const QJsonArray devices{
        device("ZUV-0815", "C4:4F:33:0A:1B:01", "windows", m_replayPath),
        device("Kitchen-Scale", "C4:4F:33:0A:1B:02", "none", ""),
        device("Meter ZUV 2", "C4:4F:33:0A:1B:03", "reversed", m_replayPath),
        device("zuv-lower", "C4:4F:33:0A:1B:04", "windows", m_replayPath),
        device("ZUV-TWIN", "C4:4F:33:0A:1B:05", "none", ""),
        device("ZUV-TWIN", "C4:4F:33:0A:1B:06", "windows", m_replayPath),
        device("ZUV-NOSVC", "C4:4F:33:0A:1B:07", "none", ""),
        device("ZUV-MUTE", "C4:4F:33:0A:1B:08", "windows", m_replayPath, never),
        device("ZUV-DROP", "C4:4F:33:0A:1B:09", "windows", m_replayPath, dropAt3),
        device("ZUV-CUT", "C4:4F:33:0A:1B:0A", "windows", cutPath),
        device("ZUV-REFUSE", "C4:4F:33:0A:1B:0B", "windows", m_replayPath, refuseFirst),
        device("ZUV-NOWRITE", "C4:4F:33:0A:1B:0C", "windows", m_replayPath, readOnlyWrite),
        device("ZUV-PACED", "C4:4F:33:0A:1B:0D", "windows", m_replayPath, pacedLink),
    };
    QString error;
    // Starting the bus points this process at it, so it has to happen before the QtLeDeviceLayer
    // below is created.
    QVERIFY2(m_bus.start({{QStringLiteral("adapter"), QStringLiteral("on")},
                          {QStringLiteral("devices"), devices}},
                         &error),
             qPrintable(error));

    m_session = std::make_unique<Session>(m_clock);
    m_layer = std::make_unique<QtLeDeviceLayer>();
    m_link = &m_session->attachDevices(*m_layer);
    // One search for the whole run. Every later connect picks its device from this list.
    QSignalSpy scanned(m_layer.get(), &LeDeviceLayer::discoveryFinished);
    m_link->search();
    QVERIFY(scanned.wait(10000));
}

// Runs after every test, so each test starts with the link down, including tests that fail midway.
void TestLinkBluez::cleanup() {
    if (m_link && m_link->Connected)
        disconnect();
}

// connectTo has to accept the name, and the connect has to finish within 15 s, either ready or
// failed. Callers check LinkReady themselves.
void TestLinkBluez::connectTo(const QString &name) {
    QVERIFY(m_link->connectTo(name));
    QTRY_VERIFY_WITH_TIMEOUT(!m_link->isConnecting(), 15000);
}

void TestLinkBluez::disconnect() {
    m_link->disconnectFromDevice();
    QVERIFY(!m_link->Connected);
}

// Feeds the same answer file through a ReplayTransport in a fresh session on its own virtual
// clock. This gives the tables the radio path must match.
DataTables *TestLinkBluez::replayed(bool events) {
    QString error;
    const auto script = ReplayScript::load(m_replayPath, &error);
    if (!script)
        qFatal("%s", qPrintable(error));
    m_replayClock = std::make_unique<VirtualClock>();
    m_replaySession = std::make_unique<Session>(*m_replayClock);
    auto *replay = new ReplayTransport(*script, *m_replayClock, m_replaySession.get());
    m_replaySession->attachTransport(*replay);
    if (events)
        ArchiveReadCommand(*m_replaySession).readArchive(ArchiveKind::Events, QString(), &error);
    else
        m_replaySession->readMainData();
    // Advances the virtual clock from timer to timer until the engine is idle and the bar is at
    // 100. The 100000-step cap stops the loop even if that never happens.
    for (int i = 0; i < 100000 && !(m_replaySession->engine().isIdle() &&
                                    m_replaySession->progress().position() == 100);
         ++i)
        m_replayClock->advanceToNextTimer();
    return &m_replaySession->tables();
}

// Only names that contain "ZUV" in upper case are listed, in the order the fake reports them, with
// both ZUV-TWIN entries kept.
void TestLinkBluez::listFilter() {
    QCOMPARE(m_link->deviceNames(), QStringList({"ZUV-0815", "Meter ZUV 2", "ZUV-TWIN", "ZUV-TWIN",
                                                 "ZUV-NOSVC", "ZUV-MUTE", "ZUV-DROP", "ZUV-CUT",
                                                 "ZUV-REFUSE", "ZUV-NOWRITE", "ZUV-PACED"}));
    QCOMPARE(m_link->deviceText(), QStringLiteral("ZUV-0815"));
    QVERIFY(m_link->connectEnabled());
}

// The later ZUV-TWIN is the one with the analyser service, so LinkReady also proves that the
// address ending in 06 was used.
void TestLinkBluez::sameNameUsesLaterDevice() {
    connectTo(QStringLiteral("ZUV-TWIN"));
    QCOMPARE(m_link->CurrentDevice->address, QStringLiteral("C4:4F:33:0A:1B:06"));
    QVERIFY(m_link->LinkReady);
}

// A device with only Device Information: one service and its characteristics are logged, and the
// link ends connected but not ready.
void TestLinkBluez::deviceWithoutService() {
    connectTo(QStringLiteral("ZUV-NOSVC"));
    const QStringList &lines = m_session->log().lines();
    QCOMPARE(lines.last(), QStringLiteral("Не найдены службы HZ"));
    QVERIFY(lines.contains(QStringLiteral(" Working.......  1")));
    QVERIFY(lines.contains(
        QStringLiteral("Model Number String  {00002A24-0000-1000-8000-00805F9B34FB}  Read ")));
    QVERIFY(lines.contains(
        QStringLiteral("0  Device Information : {0000180A-0000-1000-8000-00805F9B34FB}")));
    QVERIFY(m_link->Connected);
    QVERIFY(!m_link->LinkReady);
    QVERIFY(!m_link->commandsEnabled());
    disconnect();
    // After this disconnect the connect button is off, as the scripted test shows for the same
    // case.
    QVERIFY(!m_link->connectEnabled());
}

void TestLinkBluez::reversedIdentifiersMainData() {
    const qsizetype from = m_session->log().lines().size();
    connectTo(QStringLiteral("Meter ZUV 2"));
    QVERIFY(m_link->LinkReady);
    const QStringList lines = m_session->log().lines().mid(from);
    QVERIFY(lines.contains(reversedService));
    QVERIFY(lines.contains(QStringLiteral("АКТИВИРОВАНА READ")));

    // Main data read over the radio has to fill both tables exactly as the replay does.
    m_session->readMainData();
    QTRY_COMPARE_WITH_TIMEOUT(m_session->progress().position(), 100, 5000);
    QCOMPARE(gridRows(m_session->tables().OsnData), gridRows(replayed(false)->OsnData));
    QCOMPARE(gridRows(m_session->tables().OsnPribor), gridRows(replayed(false)->OsnPribor));
}

void TestLinkBluez::mainDataAndEventArchive() {
    const qsizetype from = m_session->log().lines().size();
    connectTo(QStringLiteral("ZUV-0815"));
    QVERIFY(m_link->LinkReady);
    // The same layout as in the scripted test, here with Device Information as service 0 and its
    // model number string as the only characteristic besides the UART ones.
    const QStringList expectedTail{
        " Working.......  2",
        "Model Number String  {00002A24-0000-1000-8000-00805F9B34FB}  Read ",
        "Unnamed  {9ECADC24-0EE5-A9E0-93F3-A3B50300406E}  Notify ",
        "Unnamed  {9ECADC24-0EE5-A9E0-93F3-A3B50200406E}  Write WriteNoResponse ",
        "0  Device Information : {0000180A-0000-1000-8000-00805F9B34FB}",
        "1   : {9ECADC24-0EE5-A9E0-93F3-A3B50100406E}",
        "",
        "{9ECADC24-0EE5-A9E0-93F3-A3B50300406E}",
        "{9ECADC24-0EE5-A9E0-93F3-A3B50200406E}",
        "Найдена WRITE",
        "Найденf READ",
        "АКТИВИРОВАНА READ",
    };
    QCOMPARE(m_session->log().lines().mid(from), expectedTail);

    m_session->readMainData();
    QTRY_COMPARE_WITH_TIMEOUT(m_session->progress().position(), 100, 5000);
    QCOMPARE(gridRows(m_session->tables().OsnData), gridRows(replayed(false)->OsnData));

    const qsizetype archiveFrom = m_session->log().lines().size();
    QString error;
    QVERIFY(ArchiveReadCommand(*m_session).readArchive(ArchiveKind::Events, QString(), &error));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->archive().ArchiveDone, 10000);
    // 48 rows: the header row and the 47 events. One " - Write " line per block shows that three
    // requests of 20, 20 and 7 records were sent.
    QCOMPARE(m_session->tables().AlarmTable.rows(), 48);
    QCOMPARE(gridRows(m_session->tables().AlarmTable), gridRows(replayed(true)->AlarmTable));
    QCOMPARE(m_session->log().lines().mid(archiveFrom).filter(QStringLiteral(" - Write ")).size(),
             3);
}

// Over a link paced by connection events, the fast read gives the tables of the normal read in
// less time, without falling back.
void TestLinkBluez::fastReadOverALinkModel() {
    // Runs one complete event-archive read on the paced device and measures the wall time until
    // ArchiveDone. The elapsed time is -1 if the read does not start or does not finish within 10
    // s. Fast read is switched off and the link is disconnected again before returning, so the
    // second run starts in the same state.
    const auto readEvents = [this](bool fast) {
        connectTo(QStringLiteral("ZUV-PACED"));
        m_session->engine().setFastRead(fast);
        const qsizetype from = m_session->log().lines().size();
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool done =
            ArchiveReadCommand(*m_session).readArchive(ArchiveKind::Events, QString(), &error) &&
            QTest::qWaitFor([this] { return m_session->archive().ArchiveDone; }, 10000);
        const qint64 elapsed = done ? timer.elapsed() : -1;
        const QStringList lines = m_session->log().lines().mid(from);
        const QStringList rows = gridRows(m_session->tables().AlarmTable);
        m_session->engine().setFastRead(false);
        disconnect();
        return std::tuple{rows, lines, elapsed};
    };
    const auto [normalRows, normalLines, normalMs] = readEvents(false);
    const auto [fastRows, fastLines, fastMs] = readEvents(true);
    QCOMPARE(normalRows, gridRows(replayed(true)->AlarmTable));
    QCOMPARE(fastRows, normalRows);
    QVERIFY(normalMs >= 0 && fastMs >= 0);
    QCOMPARE(fastLines.first(), ExchangeEngine::FastReadText);
    // Only the part of the fallback text before its first colon is searched for, so a fallback
    // line is found whatever details follow it.
    QVERIFY2(fastLines.filter(ExchangeEngine::FastReadFallbackText.section(u':', 0, 0)).isEmpty(),
             qPrintable(fastLines.join(u'\n')));
    QVERIFY2(fastMs < normalMs,
             qPrintable(QStringLiteral("%1 ms, %2 ms").arg(fastMs).arg(normalMs)));
}

// Real time: one second before the connect timeout the mute device still counts as Connected.
// Within three more seconds the timeout ends the connect and tells the operator once.
void TestLinkBluez::connectTimeout() {
    QSignalSpy told(m_link, &Link::operatorMessage);
    m_link->connectTo(QStringLiteral("ZUV-MUTE"));
    QVERIFY(m_link->isConnecting());
    QTest::qWait(Link::ConnectTimeoutMs - 1000);
    QVERIFY(m_link->Connected);
    QTRY_VERIFY_WITH_TIMEOUT(!m_link->Connected, 3000);
    QCOMPARE(m_session->log().lines().last(),
             QStringLiteral("ZUV-MUTE не отвечает 10 с, связь не установлена"));
    QCOMPARE(told.size(), 1);
    QVERIFY(m_link->connectEnabled());
    QVERIFY(m_link->searchEnabled());
}

// The fake drops the link at the third write, the request for the third block. The read stops with
// ArchiveDone unset and the engine stopped.
void TestLinkBluez::linkLostMidArchive() {
    connectTo(QStringLiteral("ZUV-DROP"));
    QVERIFY(m_link->LinkReady);
    QSignalSpy lost(m_link, &Link::linkLost);
    QString error;
    QVERIFY(ArchiveReadCommand(*m_session).readArchive(ArchiveKind::Events, QString(), &error));
    QVERIFY(lost.wait(10000));
    QVERIFY(!m_link->Connected);
    QVERIFY(!m_link->commandsEnabled());
    QVERIFY(m_link->connectEnabled());
    QVERIFY(!m_session->engine().isTicking());
    QVERIFY(m_session->log().lines().last().startsWith(
        QStringLiteral("Связь с газоанализатором ZUV-DROP потеряна")));
    // The two blocks read before the loss stay in the table.
    QCOMPARE(m_session->tables().AlarmTable.rows(), 41);
    QVERIFY(!m_session->archive().ArchiveDone);
}

void TestLinkBluez::requestFailureToldAndRecorded_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("secondAnswered");
    // The device refuses the first request (its WriteValue fails); the second goes through.
    QTest::newRow("write refused") << "ZUV-REFUSE"
                                   << "Запрос не дошёл до газоанализатора: ошибка записи в "
                                      "{9ECADC24-0EE5-A9E0-93F3-A3B50200406E}"
                                   << true;
    // The write characteristic is there but takes no writes: no request ever leaves.
    QTest::newRow("no write property")
        << "ZUV-NOWRITE"
        << "Запрос не отправлен: характеристика {9ECADC24-0EE5-A9E0-93F3-A3B50200406E} не "
           "допускает записи"
        << false;
}

// A request that never reaches the analyser is told in the console between its " - Write " line
// and "No data", and the recording of the session says so under the answer it lacks; the link
// stays up. The recording replays as it did before it had notes.
void TestLinkBluez::requestFailureToldAndRecorded() {
    QFETCH(QString, device);
    QFETCH(QString, told);
    QFETCH(bool, secondAnswered);
    connectTo(device);
    QVERIFY(m_link->LinkReady);
    // Each device records into its own file in the bus's temporary directory.
    const QString recording = m_bus.workDir() + u'/' + device + QStringLiteral(".replay");
    ExchangeRecorder recorder(m_session->engine(), recording, {QStringLiteral("test")});
    QSignalSpy mainRead(m_session.get(), &Session::mainDataRead);

    const qsizetype from = m_session->log().lines().size();
    m_session->readMainData();
    QVERIFY(mainRead.wait(5000));
    const QStringList lines = m_session->log().lines().mid(from);
    // Four new lines; the second is the request line, the third is the failure text of the row,
    // and the last is "No data", so the failure sits between the request and the end of its answer
    // window.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[1].startsWith(QStringLiteral(" - Write ")));
    QCOMPARE(lines[2], told);
    QCOMPARE(lines[3], QStringLiteral("No data"));
    QCOMPARE(m_session->lastAnswerSize(), 0);

    // The second read shows whether the fault was limited to the first write. On ZUV-REFUSE it
    // gets an answer; on ZUV-NOWRITE it fails again. The link stays ready in both cases.
    m_session->readMainData();
    QVERIFY(mainRead.wait(5000));
    QCOMPARE(m_session->lastAnswerSize() > 0, secondAnswered);
    QVERIFY(m_link->LinkReady);
    recorder.finish();

    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(u'\n');
    // Right after the first line, the recording holds the request with no answer and then the
    // failure text after "#! ".
    QCOMPARE(recorded.mid(1, 2),
             QStringList({QStringLiteral("JregisterCMD none"), QStringLiteral("#! ") + told}));
    QCOMPARE(recorded.size(), secondAnswered ? 5 : 6);
    QString error;
    // The notes must not disturb replaying: the file loads and gives two main-data answers, the
    // first of them empty.
    const auto script = ReplayScript::load(recording, &error);
    QVERIFY2(script, qPrintable(error));
    const QList<ReplayScript::Answer> answers = script->answers(AnalyserCommand::MainData);
    QCOMPARE(answers.size(), 2);
    QVERIFY(answers[0].isEmpty());
    QCOMPARE(answers[1].isEmpty(), !secondAnswered);
}

void TestLinkBluez::writeWithoutTarget_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QBluetoothUuid>("service");
    QTest::addColumn<QBluetoothUuid>("characteristic");
    QTest::addColumn<QString>("told");
    const QBluetoothUuid other(QStringLiteral("{0000FFF0-0000-1000-8000-00805F9B34FB}"));
    QTest::newRow("not connected")
        << false << LeGatt::UartServiceUuid << LeGatt::TxCharacteristicUuid
        << "Запрос не отправлен: служба {9ECADC24-0EE5-A9E0-93F3-A3B50100406E} недоступна";
    QTest::newRow("no such service")
        << true << other << LeGatt::TxCharacteristicUuid
        << "Запрос не отправлен: служба {0000FFF0-0000-1000-8000-00805F9B34FB} недоступна";
    QTest::newRow("no such characteristic")
        << true << LeGatt::UartServiceUuid << other
        << "Запрос не отправлен: характеристика {0000FFF0-0000-1000-8000-00805F9B34FB} не найдена";
}

// A write with nowhere to go is told at once, not dropped.
void TestLinkBluez::writeWithoutTarget() {
    QFETCH(bool, connected);
    QFETCH(QBluetoothUuid, service);
    QFETCH(QBluetoothUuid, characteristic);
    QFETCH(QString, told);
    // The "not connected" row relies on cleanup having left the link down after the previous test.
    if (connected) {
        connectTo(QStringLiteral("ZUV-0815"));
        QVERIFY(m_link->LinkReady);
    }
    QSignalSpy failed(m_layer.get(), &LeDeviceLayer::failure);
    // Calls the layer directly. The failure is checked without waiting, so the layer must emit it
    // within this call.
    m_layer->write(service, characteristic, ExchangeEngine::requestFrame(StateMainData));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), told);
}

// The command-line tool gets the private bus and a UTF-8 C locale, and is given up to 30 s.
TestLinkBluez::Run TestLinkBluez::runCli(const QStringList &arguments) {
    QProcessEnvironment env = m_bus.environment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return runCliProcess(arguments, env, 30000);
}

void TestLinkBluez::cliDeviceMatchesReplay() {
    // --log sends the console lines to standard error, which is checked below for the activation
    // line.
    const Run radio = runCli({"--device", "ZUV-0815", "main", "--tsv", "--log"});
    QVERIFY2(radio.exitCode == 0, qPrintable(radio.err));
    const Run replay = runCli({"--replay", m_replayPath, "main", "--tsv"});
    QCOMPARE(replay.exitCode, 0);
    // The TSV output over the radio has to equal, byte for byte, the output of replaying the same
    // answers.
    QCOMPARE(radio.out, replay.out);
    QVERIFY(radio.out.contains(QStringLiteral("[OsnData]")));
    QVERIFY(radio.err.contains(QStringLiteral("АКТИВИРОВАНА READ\n")));
}

void TestLinkBluez::cliScan() {
    // The scan prints the filtered names one per line, in the same order as the link's list.
    const Run run = runCli({"scan"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out,
             QStringLiteral("ZUV-0815\nMeter ZUV 2\nZUV-TWIN\nZUV-TWIN\nZUV-NOSVC\n"
                            "ZUV-MUTE\nZUV-DROP\nZUV-CUT\nZUV-REFUSE\nZUV-NOWRITE\nZUV-PACED\n"));
}

// Records lost on the radio are told, as they are for a replay; what arrived is printed, and the
// run fails: the archive holds more than was read.
void TestLinkBluez::cliWarnsOfLostRecords() {
    // Exit code 1 although records arrived, because the archive holds more than was read.
    const Run run = runCli({"--device", "ZUV-CUT", "events", "--tsv"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("блок архива пришёл не полностью")) &&
                 run.err.contains(QStringLiteral("считано записей: 15)")),
             qPrintable(run.err));
    // "[AlarmTable]", the header row, 15 + 7 records.
    QCOMPARE(run.out.count(u'\n'), 2 + 15 + 7);
}

void TestLinkBluez::cliFailures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("linesPrinted");
    QTest::newRow("not found") << QStringList{"--device", "ZUV-NOPE", "main"}
                               << "устройство ZUV-NOPE не найдено" << 0;
    // The tool matches device names case-sensitively, so the lower-case form of a listed name is
    // not found.
    QTest::newRow("only in lower case")
        << QStringList{"--device", "zuv-0815", "main"} << "устройство zuv-0815 не найдено" << 0;
    QTest::newRow("no analyser service")
        << QStringList{"--device", "ZUV-NOSVC", "main"}
        << "у устройства ZUV-NOSVC нет службы газоанализатора" << 0;
    // The two blocks read before the loss are printed: "[AlarmTable]", the header row, 40 events.
    QTest::newRow("link lost") << QStringList{"--device", "ZUV-DROP", "events", "--tsv"}
                               << "связь с прибором потеряна (считано записей: 40)" << 42;
}

void TestLinkBluez::cliFailures() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, linesPrinted);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out.count(u'\n'), linesPrinted);
}

// Each row restarts the fake with an adapter that is missing or switched off, and with no devices.
void TestLinkBluez::adapterMissingOrOff_data() {
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << "none"
                          << "Адаптер Bluetooth не найден";
    QTest::newRow("off") << "off"
                         << "Адаптер Bluetooth выключен";
}

void TestLinkBluez::adapterMissingOrOff() {
    QFETCH(QString, adapter);
    QFETCH(QString, message);
    QString error;
    // Replaces the fake that served the earlier tests. The new layer and session are created after
    // the restart, so they see the new adapter state.
    QVERIFY2(m_bus.start({{QStringLiteral("adapter"), adapter}}, &error), qPrintable(error));
    QtLeDeviceLayer layer;
    Session session(m_clock);
    Link &link = session.attachDevices(layer);
    QSignalSpy told(&link, &Link::operatorMessage);
    QSignalSpy scanned(&layer, &LeDeviceLayer::discoveryFinished);
    link.search();
    // The search may already have finished inside search(), in which case the spy holds the signal
    // before the wait.
    QVERIFY(scanned.count() == 1 || scanned.wait(10000));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().first().toString().startsWith(message),
             qPrintable(told.first().first().toString()));
    QVERIFY(session.log().lines().last().startsWith(message));
    // The message starts with the adapter text, both as told to the operator and as the last
    // console line, and no device is listed.
    QVERIFY(link.deviceNames().isEmpty());
}

QTEST_GUILESS_MAIN(TestLinkBluez)
#include "test_link_bluez.moc"
