/*
 * Implements the device layer over QtBluetooth. A scan keeps every LE device it sees in m_known
 * under its address key, so discoverServices can later build a central controller from that stored
 * info. The controller connects, discovers services, makes one service object each, asks for their
 * details without values and reports the whole list once, when every service has settled.
 * Subscriptions run one at a time through m_subscribeService and m_subscribeDescriptor and end in
 * subscribeFinished, while writes remember their characteristic in m_written so a refusal can name
 * it. releaseController cuts the controller and its services off from this object before closing
 * the link, so a replaced or dropped link sends nothing further.
 */
#include "link/ble/qt_le_device_layer.h"

#include "link/ble/le_gatt.h"

#include <QBluetoothLocalDevice>

#include <algorithm>

const QString QtLeDeviceLayer::AdapterOffText =
    QStringLiteral("Адаптер Bluetooth выключен: включите его и повторите поиск");
const QString QtLeDeviceLayer::NoAdapterText =
    QStringLiteral("Адаптер Bluetooth не найден: подключите его и повторите поиск");
const QString QtLeDeviceLayer::ScanFailedText =
    QStringLiteral("Поиск устройств Bluetooth не удался: %1");

namespace {

// The key returned here is the one stored in m_known and handed out in LeDevice, so
// discoverServices finds the device by the same string.
QString addressKey(const QBluetoothDeviceInfo &info) {
    // Platforms that hide the address identify a device by a UUID instead.
    return info.address().isNull() ? info.deviceUuid().toString() : info.address().toString();
}

// Details read, or given up on: a service whose details could not be read falls back to
// RemoteService with an error; it is listed without characteristics rather than holding up
// the others.
bool settled(const QLowEnergyService *service) {
    return service->state() == QLowEnergyService::RemoteServiceDiscovered ||
           (service->state() == QLowEnergyService::RemoteService &&
            service->error() != QLowEnergyService::NoError);
}

// Each service error becomes the operator's text; any value not listed, NoError included, falls to
// the generic text.
QString serviceErrorText(QLowEnergyService::ServiceError error) {
    switch (error) {
    case QLowEnergyService::OperationError:
        return QStringLiteral("служба не готова к этой операции");
    case QLowEnergyService::CharacteristicReadError:
        return QStringLiteral("ошибка чтения характеристики");
    case QLowEnergyService::CharacteristicWriteError:
        return QStringLiteral("ошибка записи характеристики");
    case QLowEnergyService::DescriptorReadError:
        return QStringLiteral("ошибка чтения дескриптора");
    case QLowEnergyService::DescriptorWriteError:
        return QStringLiteral("ошибка записи дескриптора");
    default:
        return QStringLiteral("неизвестная ошибка");
    }
}

} // namespace

QtLeDeviceLayer::QtLeDeviceLayer(QObject *parent)
    : LeDeviceLayer(parent) {}

// Closing the controller here ends a live link when the layer goes away.
QtLeDeviceLayer::~QtLeDeviceLayer() {
    releaseController();
}

// The agent is made once and its signals connected once, so repeated searches do not deliver each
// result twice.
void QtLeDeviceLayer::startDiscovery(int scanTimeMs) {
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this,
                &QtLeDeviceLayer::onScanFinished);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                &QtLeDeviceLayer::onScanError);
    }
    // Without an adapter the scan fails with a plain input/output error; say what is wrong.
    if (QBluetoothLocalDevice::allDevices().isEmpty()) {
        // m_scanning is set so that the guard in onScanError lets this report through; it then
        // ends in onScanFinished, and the caller still gets an end of scan.
        m_scanning = true;
        onScanError(QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError);
        return;
    }
    // A search started while one runs starts over; the stopped one reports nothing.
    m_scanning = false;
    // m_scanning is cleared first so that anything the stopped scan emits is dropped by the guards
    // in the two handlers.
    if (m_agent->isActive())
        m_agent->stop();
    m_scanning = true;
    // With this timeout the agent ends the scan on its own and emits finished.
    m_agent->setLowEnergyDiscoveryTimeout(scanTimeMs);
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtLeDeviceLayer::onScanFinished() {
    // One end of scan per search: the error path runs this and clears m_scanning, so a later
    // finished signal from the agent is ignored.
    if (!m_scanning)
        return;
    m_scanning = false;
    QList<LeDevice> devices;
    const QList<QBluetoothDeviceInfo> found =
        m_agent ? m_agent->discoveredDevices() : QList<QBluetoothDeviceInfo>();
    for (const QBluetoothDeviceInfo &info : found) {
        // Devices without the LE core configuration cannot be reached by the controller and are
        // left out.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            continue;
        const QString key = addressKey(info);
        // A later sighting under the same key replaces the stored info; entries are never removed,
        // so a device from an earlier scan can still be connected.
        m_known.insert(key, info);
        devices.append({info.name(), key});
    }
    emit discoveryFinished(devices);
}

void QtLeDeviceLayer::onScanError(QBluetoothDeviceDiscoveryAgent::Error error) {
    if (!m_scanning)
        return;
    QString text;
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        text = AdapterOffText;
        break;
    case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
        text = NoAdapterText;
        break;
    default:
        text = ScanFailedText.arg(m_agent ? m_agent->errorString() : QString());
        break;
    }
    // The problem goes out before discoveryFinished, so the receiver already knows it when the
    // list of devices arrives.
    emit adapterProblem(text);
    onScanFinished();
}

void QtLeDeviceLayer::discoverServices(const LeDevice &device) {
    // Any earlier controller is released first, so at most one exists.
    releaseController();
    const auto it = m_known.constFind(device.address);
    if (it == m_known.constEnd()) {
        emit linkDropped(QStringLiteral("устройство не найдено"));
        return;
    }
    // The controller is a child of this layer and is built from the info saved by the scan.
    m_controller = QLowEnergyController::createCentral(*it, this);
    // Reset so that the new controller's services are reported once.
    m_servicesReported = false;
    QLowEnergyController *controller = m_controller;
    // Service discovery starts only once the device is connected.
    connect(controller, &QLowEnergyController::connected, controller,
            &QLowEnergyController::discoverServices);
    connect(controller, &QLowEnergyController::discoveryFinished, this,
            &QtLeDeviceLayer::onControllerServicesFound);
    connect(controller, &QLowEnergyController::errorOccurred, this, [this, controller] {
        dropLink(QStringLiteral("ошибка Bluetooth: ") + controller->errorString());
    });
    // Errors and disconnection both go through dropLink, which ignores them once m_controller is
    // null, so only the first one is reported.
    connect(controller, &QLowEnergyController::disconnected, this,
            [this] { dropLink(QStringLiteral("устройство разорвало связь")); });
    controller->connectToDevice();
}

void QtLeDeviceLayer::onControllerServicesFound() {
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        // Each service object is a child of the controller and is deleted with it.
        QLowEnergyService *service = m_controller->createServiceObject(uuid, m_controller);
        if (!service)
            continue;
        m_services.append(service);
        connect(service, &QLowEnergyService::stateChanged, this,
                &QtLeDeviceLayer::onServiceStateChanged);
        connect(service, &QLowEnergyService::errorOccurred, this,
                [this, service](QLowEnergyService::ServiceError error) {
                    onServiceError(*service, error);
                });
        connect(service, &QLowEnergyService::descriptorWritten, this,
                &QtLeDeviceLayer::onDescriptorWritten);
        connect(service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                    // Notifications always pass with status 0, as data received without error.
                    emit characteristicChanged(c.uuid(), value, 0);
                });
    }
    // Values are not read: the listing needs identifiers and properties only, and reading
    // every readable value costs a round trip each.
    for (QLowEnergyService *service : std::as_const(m_services))
        service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    // Checked here too: with no services, all_of over an empty list is true and the empty list is
    // reported at once.
    emitServicesWhenDetailed();
}

void QtLeDeviceLayer::onServiceStateChanged() {
    emitServicesWhenDetailed();
}

void QtLeDeviceLayer::emitServicesWhenDetailed() {
    // The list goes out once per controller, however many state changes follow.
    if (m_servicesReported)
        return;
    if (!std::all_of(m_services.cbegin(), m_services.cend(), settled))
        return;
    // Set before the signal, so a check reached again while the signal is handled reports nothing.
    m_servicesReported = true;
    QList<LeService> services;
    for (const QLowEnergyService *service : std::as_const(m_services)) {
        LeService s{service->serviceUuid(), {}};
        for (const QLowEnergyCharacteristic &c : service->characteristics())
            s.characteristics.append({c.uuid(), c.properties()});
        services.append(s);
    }
    emit servicesDiscovered(services);
}

// A refused subscription is told by its result; every other error is told as it comes. A write
// the device refused is the request that will get no answer.
void QtLeDeviceLayer::onServiceError(const QLowEnergyService &service,
                                     QLowEnergyService::ServiceError error) {
    // A descriptor error on the service of the pending subscription ends it as failed; services
    // are compared by address.
    if (error == QLowEnergyService::DescriptorWriteError && &service == m_subscribeService.data()) {
        finishSubscribe(false);
        return;
    }
    if (error == QLowEnergyService::CharacteristicWriteError && !m_written.isNull())
        emit failure(QStringLiteral("Запрос не дошёл до газоанализатора: ошибка записи в %1")
                         .arg(LeGatt::uuidText(m_written)));
    else
        emit failure(QStringLiteral("Ошибка службы %1: %2")
                         .arg(LeGatt::uuidText(service.serviceUuid()), serviceErrorText(error)));
    // An error can leave a service settled in RemoteService, which may complete the list that was
    // waiting for it.
    emitServicesWhenDetailed();
}

// Returns the first service with that UUID, or nullptr when none matches, also after release,
// since m_services is then empty.
QLowEnergyService *QtLeDeviceLayer::service(const QBluetoothUuid &uuid) const {
    for (QLowEnergyService *service : m_services) {
        if (service->serviceUuid() == uuid)
            return service;
    }
    return nullptr;
}

void QtLeDeviceLayer::subscribe(const QBluetoothUuid &serviceUuid,
                                const QBluetoothUuid &characteristic) {
    // Stored before any check, so even an early failure reports which characteristic it was for.
    m_subscribeCharacteristic = characteristic;
    m_subscribeService = service(serviceUuid);
    if (!m_subscribeService) {
        finishSubscribe(false);
        return;
    }
    const QLowEnergyCharacteristic c = m_subscribeService->characteristic(characteristic);
    m_subscribeDescriptor = c.clientCharacteristicConfiguration();
    if (!c.isValid() || !m_subscribeDescriptor.isValid()) {
        finishSubscribe(false);
        return;
    }
    // Client characteristic configuration: 01 00 switches notifications on, 02 00 indications.
    if (c.properties() & QLowEnergyCharacteristic::Notify)
        m_subscribeService->writeDescriptor(m_subscribeDescriptor, QByteArray::fromHex("0100"));
    else if (c.properties() & QLowEnergyCharacteristic::Indicate)
        m_subscribeService->writeDescriptor(m_subscribeDescriptor, QByteArray::fromHex("0200"));
    else
        finishSubscribe(false);
}

void QtLeDeviceLayer::onDescriptorWritten(const QLowEnergyDescriptor &descriptor) {
    // Only the write of the pending subscription's descriptor counts; other descriptor writes are
    // ignored.
    if (m_subscribeService && descriptor == m_subscribeDescriptor)
        finishSubscribe(true);
}

void QtLeDeviceLayer::finishSubscribe(bool ok) {
    // Cleared before the signal, since its handler may start the next subscription at once and
    // must not have it wiped.
    m_subscribeService = nullptr;
    m_subscribeDescriptor = {};
    emit subscribeFinished(m_subscribeCharacteristic, ok);
}

void QtLeDeviceLayer::write(const QBluetoothUuid &serviceUuid, const QBluetoothUuid &characteristic,
                            const QByteArray &value) {
    const QString notSent = QStringLiteral("Запрос не отправлен: ");
    QLowEnergyService *s = service(serviceUuid);
    if (!s) {
        emit failure(notSent +
                     QStringLiteral("служба %1 недоступна").arg(LeGatt::uuidText(serviceUuid)));
        return;
    }
    const QLowEnergyCharacteristic c = s->characteristic(characteristic);
    if (!c.isValid()) {
        emit failure(
            notSent +
            QStringLiteral("характеристика %1 не найдена").arg(LeGatt::uuidText(characteristic)));
        return;
    }
    // Remembered before the write, so that an error signalled during it can already name the
    // characteristic.
    m_written = characteristic;
    // With response when the characteristic allows it, the safer of the two; without only when
    // that is all it offers.
    if (c.properties() & QLowEnergyCharacteristic::Write)
        s->writeCharacteristic(c, value, QLowEnergyService::WriteWithResponse);
    else if (c.properties() & QLowEnergyCharacteristic::WriteNoResponse)
        s->writeCharacteristic(c, value, QLowEnergyService::WriteWithoutResponse);
    else
        emit failure(notSent + QStringLiteral("характеристика %1 не допускает записи")
                                   .arg(LeGatt::uuidText(characteristic)));
}

void QtLeDeviceLayer::disconnectDevice() {
    // The controller is cut off before it closes, so an operator's disconnect emits no
    // linkDropped.
    releaseController();
}

void QtLeDeviceLayer::dropLink(const QString &reason) {
    // With no controller there is nothing to drop; this also swallows the second of an error and a
    // disconnection.
    if (!m_controller)
        return;
    // Released before the signal, so a handler may start a new connect without it being torn down.
    releaseController();
    emit linkDropped(reason);
}

void QtLeDeviceLayer::releaseController() {
    // Only the pointers are dropped; the service objects are children of the controller and go
    // with it.
    m_services.clear();
    m_written = {};
    m_subscribeService = nullptr;
    if (!m_controller)
        return;
    // Nothing more from this controller reaches the link. It goes once it has closed the link
    // (it may be in one of its own signals now), also when it never got as far as connected: a
    // failed connect ends in the unconnected state without a disconnected() signal.
    QLowEnergyController *controller = m_controller;
    m_controller = nullptr;
    // Every connection from the controller and from its services to this layer is removed.
    controller->disconnect(this);
    for (QObject *child : controller->children())
        child->disconnect(this);
    if (controller->state() == QLowEnergyController::UnconnectedState) {
        // deleteLater rather than delete, since the call may come from inside one of the
        // controller's own signals.
        controller->deleteLater();
        return;
    }
    // Otherwise the controller deletes itself later, once it reports that the link is closed.
    connect(controller, &QLowEnergyController::stateChanged, controller,
            [controller](QLowEnergyController::ControllerState state) {
                if (state == QLowEnergyController::UnconnectedState)
                    controller->deleteLater();
            });
    controller->disconnectFromDevice();
}
