/*
 * Drives the Bluetooth side of the connection from scan to ready link. A search lists the scanned
 * devices whose names contain "ZUV". connectTo reads the services and finds the analyser's
 * service. It then switches on the write characteristic, then the read one, and emits ready.
 * Connected, m_step and LinkReady together mark the phase. A single-shot timer bounds the attempt,
 * and a dropped link or timeout returns everything to not connected. Layer answers that arrive
 * outside the step waiting for them are ignored.
 */
#include "link/ble/link.h"

#include "link/ble/le_gatt.h"

// %1 takes the device name. %2 takes the layer's reason, or for NoAnswerText the timeout in whole
// seconds.
const QString Link::ConnectFailedText = QStringLiteral("Не удалось установить связь с %1: %2");
const QString Link::LinkLostText = QStringLiteral("Связь с газоанализатором %1 потеряна: %2");
const QString Link::NoAnswerText = QStringLiteral("%1 не отвечает %2 с, связь не установлена");

namespace {

// Returns a copy of the first characteristic the predicate accepts, or nothing.
std::optional<LeCharacteristic> findCharacteristic(const LeService &service,
                                                   bool (*matches)(const QBluetoothUuid &)) {
    for (const LeCharacteristic &c : service.characteristics) {
        if (matches(c.uuid))
            return c;
    }
    return std::nullopt;
}

} // namespace

Link::Link(LeDeviceLayer &layer, ConsoleLog &log, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_layer(layer)
    , m_log(log)
    , m_connectTimer(clock.createTimer()) {
    // One shot covers the whole attempt, from connectTo until finishConnect, a missing analyser
    // service or a drop stops it.
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(ConnectTimeoutMs);
    connect(m_connectTimer.get(), &Timer::timeout, this, &Link::onConnectTimeout);
    connect(&m_layer, &LeDeviceLayer::discoveryFinished, this, &Link::DevicesDiscovered);
    connect(&m_layer, &LeDeviceLayer::adapterProblem, this, &Link::onAdapterProblem);
    connect(&m_layer, &LeDeviceLayer::servicesDiscovered, this, &Link::ServicesDiscovered);
    connect(&m_layer, &LeDeviceLayer::subscribeFinished, this, &Link::onSubscribeFinished);
    connect(&m_layer, &LeDeviceLayer::linkDropped, this, &Link::onLinkDropped);
    connect(&m_layer, &LeDeviceLayer::failure, this, &Link::onFailure);
}

Link::~Link() = default;

bool Link::isConnecting() const {
    // Step::Done with Connected still true means connected. This is either a ready link, or a
    // device without the analyser's service that stays linked until the operator disconnects.
    return Connected && m_step != Step::None && m_step != Step::Done;
}

void Link::search() {
    emit busyStarted();
    // Cleared first: a layer may report the end of the scan within the call.
    m_deviceNames.clear();
    m_adapterProblem.clear();
    emit stateChanged();
    m_layer.startDiscovery(ScanTimeMs);
}

void Link::DevicesDiscovered(const QList<LeDevice> &devices) {
    m_lastScan = devices;
    // Devices without "ZUV" in the name, matched case-sensitively, are kept in m_lastScan but not
    // offered. The preselected name is always the first analyser listed.
    for (const LeDevice &device : devices) {
        if (!device.name.contains(QLatin1String("ZUV"), Qt::CaseSensitive))
            continue;
        m_deviceNames.append(device.name);
        m_connectEnabled = true;
        m_deviceText = m_deviceNames.constFirst();
    }
    emit busyEnded();
    emit stateChanged();
    // A scan that still listed an analyser (the simulated one) needs no box: the console says
    // what happened to the radio.
    if (!m_adapterProblem.isEmpty() && m_deviceNames.isEmpty())
        emit operatorMessage(m_adapterProblem);
    m_adapterProblem.clear();
}

void Link::chooseDevice(const QString &name) {
    m_deviceText = name;
    m_connectEnabled = true;
    emit stateChanged();
}

// When several scanned devices share the chosen name, the last one in scan order is taken.
void Link::GetCurrentDevice() {
    for (const LeDevice &device : std::as_const(m_lastScan)) {
        if (device.name == m_deviceText)
            CurrentDevice = device;
    }
}

// Returns true only when an attempt has started. Its outcome comes later through ready, a drop or
// the timeout.
bool Link::connectTo(const QString &name) {
    if (Connected)
        return false;
    if (name != m_deviceText)
        chooseDevice(name);
    GetCurrentDevice();
    if (!CurrentDevice) {
        m_log.append(QStringLiteral("Не найдены устройства "));
        return false;
    }
    // Set before asking the device: a layer may answer within the call, and a failed connect
    // must be able to clear it again. The connect button waits until the attempt has ended.
    Connected = true;
    m_step = Step::Connecting;
    m_connectTimer->start();
    m_connectEnabled = false;
    emit busyStarted();
    emit stateChanged();
    m_layer.discoverServices(*CurrentDevice);
    return true;
}

void Link::ServicesDiscovered(const QList<LeService> &services) {
    // Guards against services reported after a timeout or disconnect has already ended the
    // attempt.
    if (m_step != Step::Connecting)
        return;
    m_log.append(QStringLiteral(" Working.......  ") + QString::number(services.size()));
    for (const LeService &service : services) {
        for (const LeCharacteristic &c : service.characteristics) {
            m_log.append(LeGatt::characteristicName(c.uuid) + QStringLiteral("  ") +
                         LeGatt::uuidText(c.uuid) + QStringLiteral("  ") +
                         LeGatt::propertyWords(c.properties));
        }
    }
    for (qsizetype i = 0; i < services.size(); ++i) {
        m_log.append(QString::number(i) + QStringLiteral("  ") +
                     LeGatt::serviceName(services[i].uuid) + QStringLiteral(" : ") +
                     LeGatt::uuidText(services[i].uuid));
    }
    m_log.append(QString());

    // Reset so the service of a previous connection cannot be taken for this one.
    UartService.reset();
    for (const LeService &service : services) {
        if (LeGatt::isUartService(service.uuid)) {
            UartService = service;
            break;
        }
    }
    if (!UartService) {
        // Still connected to a device that is no analyser: the button disconnects it.
        m_log.append(QStringLiteral("Не найдены службы HZ"));
        m_connectTimer->stop();
        m_step = Step::Done;
        m_connectEnabled = true;
        emit busyEnded();
        emit stateChanged();
        return;
    }
    for (const LeCharacteristic &c : std::as_const(UartService->characteristics))
        m_log.append(LeGatt::uuidText(c.uuid));

    TxCharacteristic = findCharacteristic(*UartService, &LeGatt::isTxCharacteristic);
    RxCharacteristic = findCharacteristic(*UartService, &LeGatt::isRxCharacteristic);
    // Each missing characteristic skips its step: without the write characteristic the chain goes
    // straight to the read one, and without that to finishConnect.
    if (!TxCharacteristic) {
        subscribeRx();
        return;
    }
    m_log.append(QStringLiteral("Найдена WRITE"));
    m_step = Step::SubscribingTx;
    // The write characteristic is subscribed too, so values it notifies also reach the transport.
    m_layer.subscribe(UartService->uuid, TxCharacteristic->uuid);
}

void Link::subscribeRx() {
    if (!RxCharacteristic) {
        finishConnect();
        return;
    }
    m_log.append(QStringLiteral("Найденf READ"));
    m_step = Step::SubscribingRx;
    m_layer.subscribe(UartService->uuid, RxCharacteristic->uuid);
}

void Link::onSubscribeFinished(const QBluetoothUuid &characteristic, bool ok) {
    // Only the answer for the characteristic of the current step moves the chain on. A refused
    // subscription (ok false) still moves it on and only leaves out the log line.
    if (m_step == Step::SubscribingTx && TxCharacteristic &&
        characteristic == TxCharacteristic->uuid) {
        // Named in the stored form whichever form the layer reported.
        if (ok)
            m_log.append(QStringLiteral("АКТИВИРОВАНА WRITE") +
                         LeGatt::uuidText(LeGatt::TxCharacteristicUuid));
        subscribeRx();
    } else if (m_step == Step::SubscribingRx && RxCharacteristic &&
               characteristic == RxCharacteristic->uuid) {
        if (ok)
            m_log.append(QStringLiteral("АКТИВИРОВАНА READ"));
        finishConnect();
    }
}

// The link counts as ready as soon as the service exists, whether or not the characteristics
// were found and switched on: a missing one shows as missing lines above and as requests that
// get no answer.
void Link::finishConnect() {
    m_connectTimer->stop();
    m_step = Step::Done;
    LinkReady = true;
    // With no write characteristic the target is a null identifier, and the transport then reports
    // each request as not sent.
    emit ready(UartService->uuid, TxCharacteristic ? TxCharacteristic->uuid : QBluetoothUuid());
    setButtons(true, true, false);
    emit busyEnded();
}

void Link::disconnectFromDevice() {
    if (!Connected)
        return;
    // Read before m_step is reset, so busyEnded is emitted only to match the busyStarted of an
    // unfinished connect.
    const bool wasConnecting = isConnecting();
    m_connectTimer->stop();
    m_step = Step::None;
    m_layer.disconnectDevice();
    Connected = false;
    LinkReady = false;
    emit down();
    // Connect and commands off, search on: after an operator's disconnect the next step is a new
    // scan.
    setButtons(false, false, true);
    if (wasConnecting)
        emit busyEnded();
    emit showMainData();
    emit disconnected();
}

void Link::onLinkDropped(const QString &reason) {
    // A drop after disconnectFromDevice or a timeout has already cleared Connected is not reported
    // again.
    if (!Connected)
        return;
    const QString name = CurrentDevice ? CurrentDevice->name : QString();
    const QString text =
        isConnecting() ? ConnectFailedText.arg(name, reason) : LinkLostText.arg(name, reason);
    dropToNotConnected();
    m_log.append(text);
    emit linkLost();
    emit operatorMessage(text);
}

// Once the link is ready, the layer's failures reach the console through the transport and the
// exchange, which records them with the traffic; until then they are the link's to tell.
void Link::onFailure(const QString &text) {
    // This also covers a device kept connected without the analyser's service, where LinkReady
    // never becomes true.
    if (Connected && !LinkReady)
        m_log.append(text);
}

void Link::onConnectTimeout() {
    // A timeout that fires after the attempt has ended is ignored.
    if (!isConnecting())
        return;
    // The layer's disconnectDevice emits no linkDropped, so the attempt is reported only once,
    // here. If ConnectTimeoutMs were 10000, the text would say 10.
    m_layer.disconnectDevice();
    const QString text = NoAnswerText.arg(CurrentDevice ? CurrentDevice->name : QString(),
                                          QString::number(ConnectTimeoutMs / 1000));
    dropToNotConnected();
    m_log.append(text);
    emit operatorMessage(text);
}

// Leaves the layer alone: callers either disconnect it first or are reacting to its own drop. The
// connect button stays enabled so the same device can be tried again without a new scan.
void Link::dropToNotConnected() {
    const bool wasConnecting = isConnecting();
    m_connectTimer->stop();
    m_step = Step::None;
    Connected = false;
    LinkReady = false;
    emit down();
    setButtons(true, false, true);
    if (wasConnecting)
        emit busyEnded();
}

void Link::onAdapterProblem(const QString &text) {
    m_log.append(text);
    // Kept for DevicesDiscovered, which shows it to the operator only when the scan lists no
    // analyser.
    m_adapterProblem = text;
}

void Link::setButtons(bool connect, bool commands, bool search) {
    m_connectEnabled = connect;
    m_commandsEnabled = commands;
    m_searchEnabled = search;
    emit stateChanged();
}
