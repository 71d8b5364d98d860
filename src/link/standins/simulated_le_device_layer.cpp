/*
 * Presents an analyser that speaks Transport as one BLE device behind the LeDeviceLayer interface.
 * Discovery, connecting and subscribing each finish on a single-shot timer from the clock and
 * report through the layer's signals. Once connected, writes to the TX characteristic reach the
 * analyser. Once subscribed, the analyser's chunks come back as RX characteristicChanged. A lost
 * analyser link disconnects and emits linkDropped.
 */
#include "link/standins/simulated_le_device_layer.h"

#include "link/ble/le_gatt.h"

SimulatedLeDeviceLayer::SimulatedLeDeviceLayer(Clock &clock, Transport &analyser,
                                               const QString &name, QObject *parent)
    : LeDeviceLayer(parent)
    , m_analyser(analyser)
    , m_device{name, QStringLiteral("5A:55:56:00:00:01")}
    , m_scanTimer(clock.createTimer())
    , m_connectTimer(clock.createTimer())
    , m_subscribeTimer(clock.createTimer()) {
    for (Timer *t : {m_scanTimer.get(), m_connectTimer.get(), m_subscribeTimer.get()})
        t->setSingleShot(true);
    connect(m_scanTimer.get(), &Timer::timeout, this,
            [this] { emit discoveryFinished({m_device}); });
    connect(m_connectTimer.get(), &Timer::timeout, this, [this] {
        // m_connected is set only here, so writes and subscriptions made before the connect delay
        // has passed are refused.
        m_connected = true;
        emit servicesDiscovered(services());
    });
    connect(m_subscribeTimer.get(), &Timer::timeout, this, [this] {
        if (m_subscribeOk)
            m_notifying = true;
        emit subscribeFinished(m_subscribing, m_subscribeOk);
    });
    connect(&m_analyser, &Transport::chunkReceived, this, &SimulatedLeDeviceLayer::onAnalyserChunk);
    connect(&m_analyser, &Transport::linkLost, this, &SimulatedLeDeviceLayer::onAnalyserLinkLost);
}

SimulatedLeDeviceLayer::~SimulatedLeDeviceLayer() = default;

QList<LeService> SimulatedLeDeviceLayer::services() {
    using C = QLowEnergyCharacteristic;
    using CT = QBluetoothUuid::CharacteristicType;
    return {
        {QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::GenericAccess),
         {{QBluetoothUuid(CT::DeviceName), C::Read}, {QBluetoothUuid(CT::Appearance), C::Read}}},
        {QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::DeviceInformation),
         {{QBluetoothUuid(CT::ManufacturerNameString), C::Read},
          {QBluetoothUuid(CT::FirmwareRevisionString), C::Read}}},
        {LeGatt::UartServiceUuid,
         {{LeGatt::RxCharacteristicUuid, C::Notify},
          {LeGatt::TxCharacteristicUuid, C::Write | C::WriteNoResponse}}},
    };
}

void SimulatedLeDeviceLayer::startDiscovery(int scanTimeMs) {
    m_scanTimer->start(scanTimeMs);
}

void SimulatedLeDeviceLayer::discoverServices(const LeDevice &) {
    // Starts from disconnected and stops a pending connect or subscribe, so a repeated call begins
    // over.
    disconnectDevice();
    m_connectTimer->start(ConnectDelayMs);
}

void SimulatedLeDeviceLayer::subscribe(const QBluetoothUuid &,
                                       const QBluetoothUuid &characteristic) {
    // Only the notify characteristic carries a client configuration to switch on.
    m_subscribing = characteristic;
    // Decided at request time: subscribing before the connection is up, or to any other
    // characteristic, reports failure after GattRoundTripMs.
    m_subscribeOk = m_connected && characteristic == LeGatt::RxCharacteristicUuid;
    m_subscribeTimer->start(GattRoundTripMs);
}

void SimulatedLeDeviceLayer::write(const QBluetoothUuid &, const QBluetoothUuid &characteristic,
                                   const QByteArray &value) {
    // Writes to other characteristics, and writes while disconnected, are dropped without a
    // signal.
    if (m_connected && characteristic == LeGatt::TxCharacteristicUuid)
        m_analyser.write(value);
}

void SimulatedLeDeviceLayer::disconnectDevice() {
    m_connectTimer->stop();
    m_subscribeTimer->stop();
    m_connected = false;
    m_notifying = false;
}

void SimulatedLeDeviceLayer::onAnalyserChunk(const QByteArray &chunk, int status) {
    // Chunks that arrive before the subscription succeeds are lost, not buffered.
    if (m_notifying)
        emit characteristicChanged(LeGatt::RxCharacteristicUuid, chunk, status);
}

void SimulatedLeDeviceLayer::onAnalyserLinkLost() {
    // Since disconnectDevice clears m_connected, linkDropped is emitted once per connection.
    if (!m_connected)
        return;
    disconnectDevice();
    emit linkDropped(QStringLiteral("устройство не отвечает"));
}
