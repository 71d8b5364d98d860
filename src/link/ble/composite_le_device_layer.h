#pragma once

#include "link/ble/le_device_layer.h"

#include <QHash>

// Several device layers seen as one: a scan runs on all of them and lists their devices one
// layer after another; a connection goes to the layer that found the device. The program lists
// the real radio's devices and, in demo mode, the simulated analyser this way.
class CompositeLeDeviceLayer : public LeDeviceLayer {
    Q_OBJECT
public:
    // The layers stay owned by the caller and must outlive this object.
    explicit CompositeLeDeviceLayer(const QList<LeDeviceLayer *> &layers,
                                    QObject *parent = nullptr);

    void startDiscovery(int scanTimeMs) override;
    void discoverServices(const LeDevice &device) override;
    void subscribe(const QBluetoothUuid &service, const QBluetoothUuid &characteristic) override;
    void write(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
               const QByteArray &value) override;
    void disconnectDevice() override;

private:
    void onDiscoveryFinished(int layer, const QList<LeDevice> &devices);
    bool isActive(const QObject *layer) const { return layer && layer == m_active; }

    QList<LeDeviceLayer *> m_layers;
    QList<QList<LeDevice>> m_found; // per layer, for the scan under way
    QList<bool> m_pending;
    QHash<QString, LeDeviceLayer *> m_owner; // device address -> layer that found it
    LeDeviceLayer *m_active = nullptr;
};
