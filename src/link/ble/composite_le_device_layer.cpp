/*
 * Presents several device layers as one. A scan starts on every layer and waits until each has
 * reported. The devices are then listed in layer order, and each address is remembered with the
 * layer that found it. Connecting to a device makes that layer the active one, and later calls go
 * only to it. Signals about the connected device pass on only when they come from the active
 * layer. Adapter problems pass on from any layer, because every layer scans.
 */
#include "link/ble/composite_le_device_layer.h"

CompositeLeDeviceLayer::CompositeLeDeviceLayer(const QList<LeDeviceLayer *> &layers,
                                               QObject *parent)
    : LeDeviceLayer(parent)
    , m_layers(layers)
    , m_found(layers.size())
    , m_pending(layers.size(), false) {
    // The index is captured by value so each layer's scan result lands in its own slot of m_found
    // and m_pending.
    for (int i = 0; i < m_layers.size(); ++i) {
        LeDeviceLayer *layer = m_layers[i];
        connect(layer, &LeDeviceLayer::discoveryFinished, this,
                [this, i](const QList<LeDevice> &devices) { onDiscoveryFinished(i, devices); });
        // Forwarded without the active-layer filter: a scan runs on all layers, so any of them may
        // have a problem to report.
        connect(layer, &LeDeviceLayer::adapterProblem, this, &LeDeviceLayer::adapterProblem);
        connect(layer, &LeDeviceLayer::servicesDiscovered, this,
                [this, layer](const QList<LeService> &services) {
                    if (isActive(layer))
                        emit servicesDiscovered(services);
                });
        connect(layer, &LeDeviceLayer::subscribeFinished, this,
                [this, layer](const QBluetoothUuid &characteristic, bool ok) {
                    if (isActive(layer))
                        emit subscribeFinished(characteristic, ok);
                });
        connect(layer, &LeDeviceLayer::characteristicChanged, this,
                [this, layer](const QBluetoothUuid &c, const QByteArray &value, int status) {
                    if (isActive(layer))
                        emit characteristicChanged(c, value, status);
                });
        connect(layer, &LeDeviceLayer::linkDropped, this, [this, layer](const QString &reason) {
            if (isActive(layer))
                emit linkDropped(reason);
        });
        connect(layer, &LeDeviceLayer::failure, this, [this, layer](const QString &text) {
            if (isActive(layer))
                emit failure(text);
        });
    }
}

void CompositeLeDeviceLayer::startDiscovery(int scanTimeMs) {
    // All marked pending first: a layer may finish within its own start call.
    for (int i = 0; i < m_layers.size(); ++i) {
        m_found[i].clear();
        m_pending[i] = true;
    }
    for (LeDeviceLayer *layer : std::as_const(m_layers))
        layer->startDiscovery(scanTimeMs);
}

// An example with two layers: layer 1 reports [B] first and stays waiting, then layer 0 reports
// [A], and [A, B] is emitted. The emitted order follows the layers, not which one finished first.
void CompositeLeDeviceLayer::onDiscoveryFinished(int layer, const QList<LeDevice> &devices) {
    // A report from a layer that is not waiting is dropped, such as a second report for the same
    // scan or one that arrives outside a scan.
    if (!m_pending[layer])
        return;
    m_pending[layer] = false;
    m_found[layer] = devices;
    // m_owner is never cleared, so a device from an earlier scan stays reachable. An address seen
    // again is reassigned to the layer that reported it last.
    for (const LeDevice &device : devices)
        m_owner.insert(device.address, m_layers[layer]);
    if (m_pending.contains(true))
        return;
    QList<LeDevice> all;
    for (const QList<LeDevice> &found : std::as_const(m_found))
        all += found;
    emit discoveryFinished(all);
}

void CompositeLeDeviceLayer::discoverServices(const LeDevice &device) {
    // The previous layer is closed first, so at most one layer holds a link. Its disconnectDevice
    // emits no linkDropped.
    if (m_active)
        m_active->disconnectDevice();
    m_active = m_owner.value(device.address);
    // An address no scan has reported gets the same answer as an unreachable device, so the caller
    // needs no extra case.
    if (!m_active) {
        emit linkDropped(QStringLiteral("устройство не найдено"));
        return;
    }
    m_active->discoverServices(device);
}

void CompositeLeDeviceLayer::subscribe(const QBluetoothUuid &service,
                                       const QBluetoothUuid &characteristic) {
    if (m_active)
        m_active->subscribe(service, characteristic);
    else
        emit subscribeFinished(characteristic, false);
}

void CompositeLeDeviceLayer::write(const QBluetoothUuid &service,
                                   const QBluetoothUuid &characteristic, const QByteArray &value) {
    if (m_active)
        m_active->write(service, characteristic, value);
    else
        emit failure(QStringLiteral("Запрос не отправлен: устройство не подключено"));
}

void CompositeLeDeviceLayer::disconnectDevice() {
    if (m_active)
        m_active->disconnectDevice();
    // Cleared even when nothing was active, so signals from the old layer are filtered out from
    // here on.
    m_active = nullptr;
}
