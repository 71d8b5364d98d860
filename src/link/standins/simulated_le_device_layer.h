#pragma once

#include "link/ble/le_device_layer.h"
#include "link/clock.h"
#include "link/transport.h"

#include <memory>

// A simulated analyser as a Bluetooth LE device: every scan finds it, and connected it offers
// the analyser's service (in the identifier form the Windows layer reports) next to two
// standard services, as a real analyser's listing looks. Requests written to its write
// characteristic go to the analyser behind it (any Transport: the simulated analyser in demo
// mode, a replay in tests); the analyser's chunks come back as notifications.
class SimulatedLeDeviceLayer : public LeDeviceLayer {
    Q_OBJECT
public:
    static constexpr int ConnectDelayMs = 300;
    static constexpr int GattRoundTripMs = 10;

    SimulatedLeDeviceLayer(Clock &clock, Transport &analyser,
                           const QString &name = QStringLiteral("ZUV-SIM-01"),
                           QObject *parent = nullptr);
    ~SimulatedLeDeviceLayer() override;

    const LeDevice &device() const { return m_device; }
    // The services the device offers, with their characteristics.
    static QList<LeService> services();

    void startDiscovery(int scanTimeMs) override;
    void discoverServices(const LeDevice &device) override;
    void subscribe(const QBluetoothUuid &service, const QBluetoothUuid &characteristic) override;
    void write(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
               const QByteArray &value) override;
    void disconnectDevice() override;

private:
    void onAnalyserChunk(const QByteArray &chunk, int status);
    void onAnalyserLinkLost();

    Transport &m_analyser;
    LeDevice m_device;
    std::unique_ptr<Timer> m_scanTimer;
    std::unique_ptr<Timer> m_connectTimer;
    std::unique_ptr<Timer> m_subscribeTimer;
    QBluetoothUuid m_subscribing;
    bool m_subscribeOk = false;
    bool m_connected = false;
    bool m_notifying = false;
};
