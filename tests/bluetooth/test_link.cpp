/*
 * Tests Link on a VirtualClock against a device layer whose results the test emits by hand. Each
 * Fixture builds a Session and attaches the ScriptedLayer to it. The link's requests to the layer
 * show up as text in layer.calls. What the link reports shows up in the session's console log,
 * progress bar, tables and exchange engine, which the tests compare with expected values. Timeouts
 * and animation steps happen only when a test advances the clock, so every timing case runs
 * without real waiting.
 */
#include "commands/session.h"
#include "decode/osn_decoder.h"
#include "decode/table_layouts.h"
#include "link/ble/composite_le_device_layer.h"
#include "link/ble/le_gatt.h"
#include "link/ble/link.h"
#include "link/standins/simulated_analyser.h"
#include "link/standins/simulated_le_device_layer.h"
#include "link/virtual_clock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using C = QLowEnergyCharacteristic;

// A device layer the test answers by hand; it records what the link asked of it.
class ScriptedLayer : public LeDeviceLayer {
    Q_OBJECT
public:
    // Each override only records a line such as "scan 2000" or "connect AA". Results reach the
    // link only when a test emits the matching signal.
    void startDiscovery(int scanTimeMs) override {
        calls << QStringLiteral("scan %1").arg(scanTimeMs);
    }
    void discoverServices(const LeDevice &device) override {
        calls << QStringLiteral("connect ") + device.address;
    }
    // Answers at once and synchronously. Subscribing to the read characteristic always succeeds;
    // subscribing to the write characteristic succeeds only when txNotifies is set. This makes
    // both forms of the console's activation lines testable.
    void subscribe(const QBluetoothUuid &, const QBluetoothUuid &characteristic) override {
        calls << QStringLiteral("subscribe ") + LeGatt::uuidText(characteristic);
        emit subscribeFinished(characteristic,
                               LeGatt::isRxCharacteristic(characteristic) ||
                                   (txNotifies && LeGatt::isTxCharacteristic(characteristic)));
    }
    // The value is recorded as hex, so tests can compare whole request frames as text.
    void write(const QBluetoothUuid &, const QBluetoothUuid &characteristic,
               const QByteArray &value) override {
        calls << QStringLiteral("write %1 %2")
                     .arg(LeGatt::uuidText(characteristic), QString::fromLatin1(value.toHex()));
    }
    void disconnectDevice() override { calls << QStringLiteral("disconnect"); }

    QStringList calls;
    bool txNotifies = false;
};

// Two services as the link sees them: Generic Access with a readable device name, and the
// analyser's UART service with a notifying read characteristic and a writable write
// characteristic. With reversed set, only the UART identifiers are byte-reversed; Generic Access
// keeps its standard form.
QList<LeService> analyserServices(bool reversed = false) {
    auto id = [reversed](const QBluetoothUuid &u) {
        return reversed ? LeGatt::byteReversed(u) : u;
    };
    return {
        {QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::GenericAccess),
         {{QBluetoothUuid(QBluetoothUuid::CharacteristicType::DeviceName), C::Read}}},
        {id(LeGatt::UartServiceUuid),
         {{id(LeGatt::RxCharacteristicUuid), C::Notify},
          {id(LeGatt::TxCharacteristicUuid), C::Write | C::WriteNoResponse}}},
    };
}

// The session's link over a device layer that the test scripts, on a virtual clock.
struct Fixture {
    // The members are initialised in declaration order. The clock and session must exist before
    // the layer is attached, and link needs both session and layer already built.
    VirtualClock clock;
    Session session{clock};
    ScriptedLayer layer;
    Link &link = session.attachDevices(layer);
    ConsoleLog &log = session.log();
    DataTables &tables = session.tables();
    ProgressBar &progress = session.progress();
    ExchangeEngine &engine = session.engine();

    // Starts a search, then finishes it with the given devices as though the radio had found them.
    void scan(const QList<LeDevice> &devices) {
        link.search();
        emit layer.discoveryFinished(devices);
    }
    // Search, connect to the first listed analyser and answer with these services.
    void connectWith(const QList<LeService> &services) {
        // Afterwards the analyser is known under the name "ZUV-01" at address "AA".
        scan({{QStringLiteral("ZUV-01"), QStringLiteral("AA")}});
        link.connectTo(QStringLiteral("ZUV-01"));
        emit layer.servicesDiscovered(services);
    }
    // Puts one value into each of four tables, so tests can tell which tables a disconnect or a
    // link loss empties.
    void fillTables() {
        tables.OsnPribor.setCell(deviceCell(DeviceRow::Identifier), QStringLiteral("12345"));
        tables.OsnData.setCell(channelCell(1, ChannelRow::Resolution), QStringLiteral("0.1"));
        tables.AlarmTable.appendRows({{"1"}, {"2"}});
        tables.ArhivData.appendRow({"1"});
    }
};

// The window names the connect button by LinkReady: "Разорвать связь" once ready.
struct ButtonState {
    // connected and ready mirror Link::Connected and LinkReady. The other three flags are compared
    // with connectEnabled, commandsEnabled and searchEnabled, in that order, by checkState.
    bool connected, ready;
    bool button1, commands, bluet1;
};

void checkState(const Link &link, const ButtonState &s) {
    QCOMPARE(link.Connected, s.connected);
    QCOMPARE(link.LinkReady, s.ready);
    QCOMPARE(link.connectEnabled(), s.button1);
    QCOMPARE(link.commandsEnabled(), s.commands);
    QCOMPARE(link.searchEnabled(), s.bluet1);
}

} // namespace

class TestLink : public QObject {
    Q_OBJECT
private slots:
    void searchKeepsAnimationIntervalAndText();
    void listFilter_data();
    void listFilter();
    void sameNameUsesLaterDevice();
    void unknownNameKeepsPreviousDevice();
    void connectConsoleLines();
    void reversedIdentifiers();
    void serviceMissingThenDisconnect();
    void disconnectEmptiesTables();
    void connectTimeout();
    void connectWaitsWithButtonAndMovesBar_data();
    void connectWaitsWithButtonAndMovesBar();
    void linkLossKeepsTables();
    void adapterProblemTold();
    void failuresToldOnce();
    void requestWithoutWriteCharacteristic();
    void simulatedDeviceAnswers();
};

// A new search clears the device list and restarts the bar at 0, but keeps the text typed into the
// device field and the animation interval set by the earlier command.
void TestLink::searchKeepsAnimationIntervalAndText() {
    Fixture f;
    f.scan({{QStringLiteral("ZUV-01"), QStringLiteral("AA")}});
    f.link.chooseDevice(QStringLiteral("typed"));
    f.progress.startAnimation(1600); // a reading command's interval
    f.progress.setPosition(100);
    QSignalSpy changed(&f.link, &Link::stateChanged);

    f.link.search();
    // The link asks the layer for a 2000 ms scan.
    QCOMPARE(f.layer.calls.last(), QStringLiteral("scan 2000"));
    QCOMPARE(f.progress.position(), 0);
    QVERIFY(f.progress.isAnimating());
    QCOMPARE(f.progress.animationInterval(), 1600);
    QVERIFY(f.link.deviceNames().isEmpty());
    QCOMPARE(f.link.deviceText(), QStringLiteral("typed"));
    QVERIFY(!changed.isEmpty());
    // One step of the kept 1600 ms interval moves the bar from 0 to 5.
    f.clock.advance(1600);
    QCOMPARE(f.progress.position(), 5);
}

// Only names that contain "ZUV" in upper case are listed, anywhere in the name. "zuv-3" and "Zuv"
// are left out, and duplicates stay.
void TestLink::listFilter_data() {
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("start, middle, lower case")
        << QStringList{"ZUV-01", "Kitchen", "Meter ZUV 2", "zuv-3", "Zuv"}
        << QStringList{"ZUV-01", "Meter ZUV 2"};
    QTest::newRow("none") << QStringList{"Kitchen", "E8-66-77-88-99-AA"} << QStringList{};
    QTest::newRow("same name twice")
        << QStringList{"ZUV-A", "ZUV-A"} << QStringList{"ZUV-A", "ZUV-A"};
}

void TestLink::listFilter() {
    QFETCH(QStringList, found);
    QFETCH(QStringList, listed);
    Fixture f;
    QList<LeDevice> devices;
    // Each device gets its index as address, so equal names still differ by address.
    for (const QString &name : found)
        devices.append({name, QString::number(devices.size())});
    f.link.search();
    emit f.layer.discoveryFinished(devices);

    QCOMPARE(f.link.deviceNames(), listed);
    // The first listed name is put into the device field, or "-" when nothing was listed. The
    // connect button is enabled only when there is something to connect to.
    QCOMPARE(f.link.deviceText(), listed.isEmpty() ? QStringLiteral("-") : listed.first());
    QCOMPARE(f.link.connectEnabled(), !listed.isEmpty());
    QCOMPARE(f.progress.position(), 100);
    QVERIFY(!f.progress.isAnimating());
    QVERIFY(f.log.lines().isEmpty());
}

// When two devices share a name, connecting by that name uses the one found later; here that is
// the address "second".
void TestLink::sameNameUsesLaterDevice() {
    Fixture f;
    f.scan({{"ZUV-A", "first"}, {"Other", "x"}, {"ZUV-A", "second"}});
    f.link.connectTo(QStringLiteral("ZUV-A"));
    QCOMPARE(f.layer.calls.last(), QStringLiteral("connect second"));
    QCOMPARE(f.link.CurrentDevice->address, QStringLiteral("second"));
}

// An unknown name with nothing chosen before logs a single line and leaves the link down without
// calling disconnect.
void TestLink::unknownNameKeepsPreviousDevice() {
    Fixture f;
    f.link.connectTo(QStringLiteral("ZUV-NOWHERE")); // no search made, nothing chosen before
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Не найдены устройства ")});
    QVERIFY(!f.link.Connected);
    QVERIFY(!f.layer.calls.contains(QStringLiteral("disconnect")));

    f.connectWith(analyserServices());
    f.link.disconnectFromDevice();
    // Once a device has been used, an unknown name connects to that earlier device ("AA") again.
    f.link.connectTo(QStringLiteral("ZUV-NOWHERE"));
    QCOMPARE(f.layer.calls.last(), QStringLiteral("connect AA"));
    QVERIFY(f.link.Connected);
}

// The console lines of a full connect: the service count, each characteristic with its properties,
// each service with its index, a blank line, the two UART characteristic identifiers, and which
// characteristics were found and switched on. Only READ is switched on here, because txNotifies is
// off.
void TestLink::connectConsoleLines() {
    Fixture f;
    f.connectWith(analyserServices());
    const QStringList expected{
        " Working.......  2",
        "GAP Device Name  {00002A00-0000-1000-8000-00805F9B34FB}  Read ",
        "Unnamed  {9ECADC24-0EE5-A9E0-93F3-A3B50300406E}  Notify ",
        "Unnamed  {9ECADC24-0EE5-A9E0-93F3-A3B50200406E}  Write WriteNoResponse ",
        "0  Generic Access : {00001800-0000-1000-8000-00805F9B34FB}",
        "1   : {9ECADC24-0EE5-A9E0-93F3-A3B50100406E}",
        "",
        "{9ECADC24-0EE5-A9E0-93F3-A3B50300406E}",
        "{9ECADC24-0EE5-A9E0-93F3-A3B50200406E}",
        "Найдена WRITE",
        "Найденf READ",
        "АКТИВИРОВАНА READ",
    };
    QCOMPARE(f.log.lines(), expected);
    // Connected and ready: the button disconnects, commands are allowed, searching is not, and the
    // exchange engine starts ticking.
    checkState(f.link, {true, true, true, true, false});
    QVERIFY(f.engine.isTicking());

    // A write characteristic that can notify too is reported as switched on.
    Fixture g;
    g.layer.txNotifies = true;
    g.connectWith(analyserServices());
    QVERIFY(g.log.lines().contains("АКТИВИРОВАНА WRITE{9ECADC24-0EE5-A9E0-93F3-A3B50200406E}"));
}

// The analyser reports its UART identifiers byte-reversed. The link must still find the service
// and address the characteristics in the form the device reported.
void TestLink::reversedIdentifiers() {
    Fixture f;
    f.layer.txNotifies = true;
    f.connectWith(analyserServices(true));
    QVERIFY(f.link.LinkReady);
    // The characteristics are listed as reported; the switched-on write characteristic is named
    // in the stored form.
    QCOMPARE(f.log.lines().mid(7, 6),
             QStringList({"{6E400003-B5A3-F393-E0A9-E50E24DCCA9E}",
                          "{6E400002-B5A3-F393-E0A9-E50E24DCCA9E}", "Найдена WRITE",
                          "АКТИВИРОВАНА WRITE{9ECADC24-0EE5-A9E0-93F3-A3B50200406E}",
                          "Найденf READ", "АКТИВИРОВАНА READ"}));
    // After 20 ms on the clock the engine sends the main-data request. It goes to the reversed
    // write identifier the device reported, not to the stored one.
    f.engine.setNextState(ExchangeEngine::StateMainData);
    f.clock.advance(20);
    QCOMPARE(f.layer.calls.last(), QStringLiteral("write {6E400002-B5A3-F393-E0A9-E50E24DCCA9E} "
                                                  "03000d1f4a72656769737465724"
                                                  "34d44"));
    // A 3-byte notification on the reversed read identifier reaches the engine, which counts 3
    // received bytes.
    emit f.layer.characteristicChanged(LeGatt::byteReversed(LeGatt::RxCharacteristicUuid),
                                       QByteArray("\x03\x00\x01", 3), 0);
    QCOMPARE(f.engine.RxCount, 3);
}

// Without the UART service the link stays connected but not ready: commands stay off, searching
// stays on and the engine does not tick.
void TestLink::serviceMissingThenDisconnect() {
    Fixture f;
    f.connectWith({analyserServices().first()});
    QCOMPARE(f.log.lines().last(), QStringLiteral("Не найдены службы HZ"));
    QVERIFY(!f.link.UartService);
    checkState(f.link, {true, false, true, false, true});
    QVERIFY(!f.engine.isTicking());

    f.link.disconnectFromDevice();
    QCOMPARE(f.layer.calls.last(), QStringLiteral("disconnect"));
    checkState(f.link, {false, false, false, false, true});
    // Waiting twice the connect timeout after the disconnect adds no timeout line, which shows the
    // connect timer was stopped.
    f.clock.advance(Link::ConnectTimeoutMs * 2); // no late timeout message
    QVERIFY(!f.log.lines().last().contains(QStringLiteral("не отвечает")));
}

// A user disconnect in the middle of an archive read empties the tables and resets the engine.
// Field labels stay, the archive tables keep one row each, the request counter and read state go
// back to zero and idle, and the queued next state survives.
void TestLink::disconnectEmptiesTables() {
    Fixture f;
    f.connectWith(analyserServices());
    f.fillTables();
    f.engine.ReadState = ExchangeEngine::StateEventArchive;
    f.engine.RequestSent = 1;
    f.engine.setNextState(ExchangeEngine::StateMainData);
    QSignalSpy firstPage(&f.link, &Link::showMainData);
    const qsizetype before = f.log.lines().size();

    f.link.disconnectFromDevice();
    // One "CountRow - 1" line is logged for each of the two archive tables that held records.
    // showMainData is emitted once so the window shows the emptied first page.
    QCOMPARE(f.log.lines().mid(before), QStringList({"CountRow - 1", "CountRow - 1"}));
    QCOMPARE(firstPage.size(), 1);
    QCOMPARE(f.tables.OsnPribor.cell(deviceCell(DeviceRow::Identifier)), QString());
    QCOMPARE(f.tables.OsnPribor.cell(labelCell(DeviceRow::Identifier)),
             QStringLiteral("Идентификатор"));
    QCOMPARE(f.tables.OsnData.cell(channelCell(1, ChannelRow::Resolution)), QString());
    QCOMPARE(f.tables.AlarmTable.rows(), 1);
    QCOMPARE(f.tables.ArhivData.rows(), 1);
    QVERIFY(!f.engine.isTicking());
    QCOMPARE(f.engine.ReadState, ExchangeEngine::StateIdle);
    QCOMPARE(f.engine.RequestSent, 0);
    QCOMPARE(f.engine.NextState, ExchangeEngine::StateMainData);
    checkState(f.link, {false, false, false, false, true});

    // Empty archive tables write no CountRow line.
    f.link.connectTo(QStringLiteral("ZUV-01"));
    emit f.layer.servicesDiscovered(analyserServices());
    const qsizetype again = f.log.lines().size();
    f.link.disconnectFromDevice();
    QCOMPARE(f.log.lines().size(), again);
}

// The timeout counts from connectTo. One millisecond before it the link still counts as Connected;
// exactly at it the link disconnects, logs the device name and tells the operator once. The
// connect button stays enabled so the user can try again.
void TestLink::connectTimeout() {
    Fixture f;
    QSignalSpy told(&f.link, &Link::operatorMessage);
    f.scan({{QStringLiteral("ZUV-01"), QStringLiteral("AA")}});
    f.link.connectTo(QStringLiteral("ZUV-01"));
    QVERIFY(f.link.isConnecting());
    f.clock.advance(Link::ConnectTimeoutMs - 1);
    QVERIFY(f.link.Connected);
    f.clock.advance(1);
    QCOMPARE(f.layer.calls.last(), QStringLiteral("disconnect"));
    QCOMPARE(f.log.lines().last(), QStringLiteral("ZUV-01 не отвечает 10 с, связь не установлена"));
    QCOMPARE(told.size(), 1);
    checkState(f.link, {false, false, true, false, true});

    // The late answer of the abandoned attempt changes nothing.
    emit f.layer.servicesDiscovered(analyserServices());
    QVERIFY(!f.link.Connected);
    QVERIFY(!f.engine.isTicking());
}

void TestLink::connectWaitsWithButtonAndMovesBar_data() {
    QTest::addColumn<QString>("outcome");
    QTest::newRow("ready") << QStringLiteral("ready");
    QTest::newRow("no analyser service") << QStringLiteral("no service");
    QTest::newRow("timed out") << QStringLiteral("timeout");
    QTest::newRow("failed") << QStringLiteral("failed");
}

// While a connect runs, the connect button cannot be pressed and the bar moves as during a
// search, until the link is ready, has failed or has timed out.
void TestLink::connectWaitsWithButtonAndMovesBar() {
    QFETCH(QString, outcome);
    Fixture f;
    f.scan({{QStringLiteral("ZUV-01"), QStringLiteral("AA")}});
    f.link.connectTo(QStringLiteral("ZUV-01"));
    QVERIFY(f.link.isConnecting());
    QVERIFY(!f.link.connectEnabled());
    QCOMPARE(f.progress.position(), 0);
    QVERIFY(f.progress.isAnimating());
    f.clock.advance(1000);
    QVERIFY(f.progress.position() > 0);

    // All four outcomes must end the connect the same way: the button is enabled again and the bar
    // is at 100 with no animation. The first outcome leaves the link ready, the other three leave
    // it down.
    if (outcome == u"ready")
        emit f.layer.servicesDiscovered(analyserServices());
    else if (outcome == u"no service")
        emit f.layer.servicesDiscovered({analyserServices().first()});
    else if (outcome == u"timeout")
        f.clock.advance(Link::ConnectTimeoutMs);
    else
        emit f.layer.linkDropped(QStringLiteral("ошибка Bluetooth"));
    QVERIFY(!f.link.isConnecting());
    QVERIFY(f.link.connectEnabled()); // to disconnect, or to try again
    QCOMPARE(f.progress.position(), 100);
    QVERIFY(!f.progress.isAnimating());
}

// A drop reported by the layer, unlike a user disconnect, keeps the tables as they were:
// AlarmTable still has 3 rows and the identifier is still set. The engine stops and goes idle.
// disconnect is not sent to the layer, because the link is already gone.
void TestLink::linkLossKeepsTables() {
    Fixture f;
    f.connectWith(analyserServices());
    f.fillTables();
    f.engine.ReadState = ExchangeEngine::StateEventArchive;
    f.engine.RequestSent = 1;
    QSignalSpy told(&f.link, &Link::operatorMessage);
    QSignalSpy lost(&f.link, &Link::linkLost);

    emit f.layer.linkDropped(QStringLiteral("устройство разорвало связь"));
    QCOMPARE(
        f.log.lines().last(),
        QStringLiteral("Связь с газоанализатором ZUV-01 потеряна: устройство разорвало связь"));
    QCOMPARE(told.size(), 1);
    QCOMPARE(lost.size(), 1);
    checkState(f.link, {false, false, true, false, true});
    QVERIFY(!f.engine.isTicking());
    QCOMPARE(f.engine.ReadState, ExchangeEngine::StateIdle);
    QCOMPARE(f.tables.AlarmTable.rows(), 3);
    QCOMPARE(f.tables.OsnPribor.cell(deviceCell(DeviceRow::Identifier)), QStringLiteral("12345"));
    QVERIFY(!f.layer.calls.contains(QStringLiteral("disconnect")));

    // A device that cannot be reached while connecting: not connected, operator told.
    Fixture g;
    g.scan({{QStringLiteral("ZUV-01"), QStringLiteral("AA")}});
    g.link.connectTo(QStringLiteral("ZUV-01"));
    emit g.layer.linkDropped(QStringLiteral("ошибка Bluetooth"));
    QCOMPARE(g.log.lines().last(),
             QStringLiteral("Не удалось установить связь с ZUV-01: ошибка Bluetooth"));
    checkState(g.link, {false, false, true, false, true});
}

// An adapter problem reported during a search is logged once and told to the operator once. The
// empty result of that search still ends the bar at 100.
void TestLink::adapterProblemTold() {
    Fixture f;
    QSignalSpy told(&f.link, &Link::operatorMessage);
    f.link.search();
    emit f.layer.adapterProblem(QStringLiteral("Адаптер Bluetooth не найден"));
    emit f.layer.discoveryFinished({});
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Адаптер Bluetooth не найден")});
    QCOMPARE(told.size(), 1);
    QCOMPARE(f.progress.position(), 100);
}

// A failure of the device layer reaches the console once: from the link while it connects, from
// the exchange once the link is ready, not at all once it is down.
void TestLink::failuresToldOnce() {
    Fixture f;
    f.scan({{QStringLiteral("ZUV-01"), QStringLiteral("AA")}});
    f.link.connectTo(QStringLiteral("ZUV-01"));
    emit f.layer.failure(QStringLiteral("while connecting"));
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("while connecting")});

    emit f.layer.servicesDiscovered(analyserServices());
    QVERIFY(f.link.LinkReady);
    // Created after the link is ready, so the spy counts only failures that go through the
    // exchange.
    QSignalSpy reported(&f.engine, &ExchangeEngine::failureReported);
    emit f.layer.failure(QStringLiteral("while linked"));
    QCOMPARE(f.log.lines().filter(QStringLiteral("while linked")).size(), 1);
    QCOMPARE(reported.size(), 1);

    // After the disconnect, a failure from the layer neither reaches the console nor the engine.
    f.link.disconnectFromDevice();
    const qsizetype before = f.log.lines().size();
    emit f.layer.failure(QStringLiteral("after the link went down"));
    QCOMPARE(f.log.lines().size(), before);
    QCOMPARE(reported.size(), 1);
}

// The analyser's service without a write characteristic: the link is ready, and each request
// is told as not sent before its answer window ends in "No data".
void TestLink::requestWithoutWriteCharacteristic() {
    // The write characteristic is the last characteristic of the UART service, so dropping it
    // leaves a service that has only the read characteristic.
    Fixture f;
    QList<LeService> services = analyserServices();
    services[1].characteristics.removeLast();
    f.connectWith(services);
    QVERIFY(f.link.LinkReady);
    QVERIFY(!f.link.TxCharacteristic);

    const qsizetype before = f.log.lines().size();
    f.engine.setNextState(ExchangeEngine::StateMainData);
    // 20 ms for the request to start plus the main-data answer window: the console gets the
    // request line, the line saying it was not sent, and "No data", and the layer is never asked
    // to write.
    f.clock.advance(20 + ExchangeEngine::MainDataWindowMs);
    const QStringList lines = f.log.lines().mid(before);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral(" - Write ")));
    QCOMPARE(
        lines[1],
        QStringLiteral("Запрос не отправлен: у службы газоанализатора нет характеристики WRITE"));
    QCOMPARE(lines[2], QStringLiteral("No data"));
    QVERIFY(f.layer.calls.filter(QStringLiteral("write")).isEmpty());
}

// The simulated analyser as a device next to a radio that has no adapter: it is listed, the
// adapter is named in the console without a box, and a main-data read goes through the whole
// connect sequence.
void TestLink::simulatedDeviceAnswers() {
    // Declaration order matters: the clock comes first because the analyser, the simulated layer
    // and the session all take it.
    VirtualClock clock;
    ScriptedLayer radio;
    SimulatedAnalyser analyser(clock);
    SimulatedLeDeviceLayer simulated(clock, analyser);
    CompositeLeDeviceLayer layer({&radio, &simulated});
    Session session(clock);
    Link &link = session.attachDevices(layer);
    ConsoleLog &log = session.log();
    ExchangeEngine &engine = session.engine();
    QSignalSpy told(&link, &Link::operatorMessage);

    // The radio reports an adapter problem and finds nothing, while the simulated layer lists its
    // device after the scan time. The problem is logged but no operator message is sent.
    link.search();
    emit radio.adapterProblem(QStringLiteral("Адаптер Bluetooth не найден"));
    emit radio.discoveryFinished({});
    clock.advance(Link::ScanTimeMs);
    QCOMPARE(link.deviceNames(), QStringList{QStringLiteral("ZUV-SIM-01")});
    QCOMPARE(told.size(), 0);
    QVERIFY(log.lines().contains(QStringLiteral("Адаптер Bluetooth не найден")));

    link.connectTo(QStringLiteral("ZUV-SIM-01"));
    // Advances from timer to timer until the link is ready, or until no timer is left, in which
    // case the check below fails.
    while (!link.LinkReady && clock.advanceToNextTimer()) {
    }
    QVERIFY(link.LinkReady);
    QVERIFY(log.lines().contains(QStringLiteral("АКТИВИРОВАНА READ")));
    QVERIFY(log.lines().contains(QStringLiteral("1  Device Information : "
                                                "{0000180A-0000-1000-8000-00805F9B34FB}")));
    QSignalSpy mainData(&session, &Session::mainDataRead);
    engine.setNextState(ExchangeEngine::StateMainData);
    clock.advance(2000);
    QCOMPARE(mainData.size(), 1);
    // The tables hold exactly what the simulated analyser's answer decodes to.
    const QByteArray sent = analyser.answer(AnalyserCommand::MainData).value_or(QByteArray());
    QCOMPARE(session.lastAnswerSize(), sent.size());
    DataTables expected;
    RazborOsnData(sent, expected.OsnPribor, expected.OsnData, QLocale::system());
    const int identifier = deviceCell(DeviceRow::Identifier).row;
    QCOMPARE(session.tables().OsnPribor.row(identifier), expected.OsnPribor.row(identifier));

    // The tables are emptied first, so the last check can show that no further main data arrives
    // once the link is closed.
    session.tables().emptyMainData();
    link.disconnectFromDevice();
    QVERIFY(!engine.isTicking());
    engine.setNextState(ExchangeEngine::StateMainData);
    clock.advance(2000);
    QCOMPARE(mainData.size(), 1); // nothing reaches a closed link
}

QTEST_GUILESS_MAIN(TestLink)
#include "test_link.moc"
