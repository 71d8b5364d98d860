#pragma once

#include "link/ble/le_device_layer.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

// The device layer over QtBluetooth: LE scan with QBluetoothDeviceDiscoveryAgent, GATT access
// with QLowEnergyController and QLowEnergyService. Qt delivers every signal on the thread that
// owns these objects, the user-interface thread, notifications in arrival order.
class QtLeDeviceLayer : public LeDeviceLayer {
    Q_OBJECT
public:
    // What a scan that the adapter stopped tells the operator; %1: the system's reason.
    static const QString AdapterOffText;
    static const QString NoAdapterText;
    static const QString ScanFailedText;

    explicit QtLeDeviceLayer(QObject *parent = nullptr);
    ~QtLeDeviceLayer() override;

    void startDiscovery(int scanTimeMs) override;
    void discoverServices(const LeDevice &device) override;
    void subscribe(const QBluetoothUuid &service, const QBluetoothUuid &characteristic) override;
    void write(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
               const QByteArray &value) override;
    void disconnectDevice() override;

private:
    void onScanFinished();
    void onScanError(QBluetoothDeviceDiscoveryAgent::Error error);
    void onControllerServicesFound();
    void onServiceStateChanged();
    void onServiceError(const QLowEnergyService &service, QLowEnergyService::ServiceError error);
    void onDescriptorWritten(const QLowEnergyDescriptor &descriptor);
    void finishSubscribe(bool ok);
    void emitServicesWhenDetailed();
    void dropLink(const QString &reason);
    void releaseController();
    QLowEnergyService *service(const QBluetoothUuid &uuid) const;

    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr; // created at the first scan
    bool m_scanning = false;
    QHash<QString, QBluetoothDeviceInfo> m_known; // every device seen, by address
    QPointer<QLowEnergyController> m_controller;
    QList<QLowEnergyService *> m_services; // children of the controller
    bool m_servicesReported = false;
    QPointer<QLowEnergyService> m_subscribeService;
    QLowEnergyDescriptor m_subscribeDescriptor;
    QBluetoothUuid m_subscribeCharacteristic;
    QBluetoothUuid m_written; // the characteristic of the last write, for a refusal to name it
};
