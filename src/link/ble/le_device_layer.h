#pragma once

#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <QObject>
#include <QString>

// A device seen by a scan: its advertised name and its address, which identifies it to the
// layer that found it (a device chosen at an earlier scan stays reachable through it).
struct LeDevice {
    QString name;
    QString address;

    friend bool operator==(const LeDevice &, const LeDevice &) = default;
};

struct LeCharacteristic {
    QBluetoothUuid uuid;
    QLowEnergyCharacteristic::PropertyTypes properties;
};

struct LeService {
    QBluetoothUuid uuid;
    QList<LeCharacteristic> characteristics;
};

// The Bluetooth LE operations the link relies on: scan, connect and read the GATT services,
// switch notifications on, write, disconnect. Results come back as signals on the
// user-interface thread, in the order the device produced them. A layer talks to at most one
// device at a time.
class LeDeviceLayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Scans for scanTimeMs; discoveryFinished follows once, also when the scan failed.
    virtual void startDiscovery(int scanTimeMs) = 0;
    // Connects to a device of a scan and reads its services with their characteristics;
    // servicesDiscovered follows, or linkDropped when the device cannot be reached.
    virtual void discoverServices(const LeDevice &device) = 0;
    // Switches notifications (or indications) of a characteristic on; subscribeFinished follows.
    virtual void subscribe(const QBluetoothUuid &service, const QBluetoothUuid &characteristic) = 0;
    // Starts writing; the write type follows the characteristic's properties. A write that
    // cannot start (no such service or characteristic, one that takes no writes) or that the
    // device refuses is reported by failure.
    virtual void write(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
                       const QByteArray &value) = 0;
    // Closes the link to the connected device, or abandons a connect under way. No linkDropped
    // follows for a link closed this way.
    virtual void disconnectDevice() = 0;

signals:
    // The devices of the scan in the order they were seen.
    void discoveryFinished(const QList<LeDevice> &devices);
    // The scan could not run or not fully (no adapter, adapter switched off): the operator
    // must act on it. discoveryFinished still follows.
    void adapterProblem(const QString &text);
    void servicesDiscovered(const QList<LeService> &services);
    void subscribeFinished(const QBluetoothUuid &characteristic, bool ok);
    // A notified value; status 0 means success.
    void characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value,
                               int status);
    // The device went away or could not be reached, without disconnectDevice being called.
    void linkDropped(const QString &reason);
    // An operation on the connected device failed while the link stays up (a write that could
    // not start or was refused, an error of a service): text says which and why, for the
    // console.
    void failure(const QString &text);
};
