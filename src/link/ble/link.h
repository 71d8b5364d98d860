#pragma once

#include "link/ble/le_device_layer.h"
#include "link/clock.h"
#include "link/console_log.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// Search for analysers, connection and disconnection. Keeps the state the window mirrors: the
// device names found and the chosen one, and whether the connect button, the reading commands
// and the search may be used. Reports when the analyser's service is ready for the exchange and
// when the link goes down.
//
// Connecting runs in steps, each waiting for the device: connect and read the services, switch
// on notifications of the write characteristic, then of the notify characteristic. The whole
// sequence must end within ConnectTimeoutMs, since the platform has no connect timeout of its
// own.
class Link : public QObject {
    Q_OBJECT
public:
    static constexpr int ScanTimeMs = 2000;
    static constexpr int ConnectTimeoutMs = 10000;
    // What the operator is told when the link fails: %1 the device, %2 the reason or, for
    // NoAnswerText, the seconds waited.
    static const QString ConnectFailedText;
    static const QString LinkLostText;
    static const QString NoAnswerText;

    Link(LeDeviceLayer &layer, ConsoleLog &log, Clock &clock, QObject *parent = nullptr);
    ~Link() override;

    // Searches for analysers for ScanTimeMs.
    void search();
    // The device box's text changed, typed or chosen from the list: the name to connect to.
    void chooseDevice(const QString &name);
    // Chooses the device of that name, as the device box would, and connects to it.
    // CurrentDevice is the last device of that name in the last scan, or stays the one chosen
    // before when there is none; with neither, the console says so and false is returned. False,
    // doing nothing, while connected.
    bool connectTo(const QString &name);
    // Disconnects, or ends a connect under way; the tables are then cleared (disconnected()).
    void disconnectFromDevice();

    // End of a scan, with the devices found in scan order.
    void DevicesDiscovered(const QList<LeDevice> &devices);
    // Chooses CurrentDevice by the device box's text among all devices of the last scan.
    void GetCurrentDevice();
    // The chosen device's services, with their characteristics.
    void ServicesDiscovered(const QList<LeService> &services);

    // The models the window mirrors.
    const QStringList &deviceNames() const { return m_deviceNames; }
    const QString &deviceText() const { return m_deviceText; }
    bool connectEnabled() const { return m_connectEnabled; }
    bool commandsEnabled() const { return m_commandsEnabled; }
    bool searchEnabled() const { return m_searchEnabled; }
    // Connected and the connect sequence has not finished yet.
    bool isConnecting() const;

    bool LinkReady = false;
    bool Connected = false;
    std::optional<LeDevice> CurrentDevice;
    std::optional<LeService> UartService;
    std::optional<LeCharacteristic> TxCharacteristic;
    std::optional<LeCharacteristic> RxCharacteristic;

signals:
    // The device names, the chosen one or what may be used changed.
    void stateChanged();
    // A search or a connect began, and ended (found, ready, failed or timed out).
    void busyStarted();
    void busyEnded();
    // The analyser's service is found: requests go to this write characteristic (null when the
    // service has none) of this service.
    void ready(const QBluetoothUuid &service, const QBluetoothUuid &writeCharacteristic);
    // The exchange must stop: the operator disconnected, the link was lost, or a connect failed.
    void down();
    // The operator disconnected; what was read is to be cleared away.
    void disconnected();
    // After a disconnection the window goes back to the main data.
    void showMainData();
    // Something the operator must know or act on (no adapter, a connect that failed, a lost link).
    void operatorMessage(const QString &text);
    // The analyser went away while connected; the tables keep what was read.
    void linkLost();

private:
    enum class Step { None, Connecting, SubscribingTx, SubscribingRx, Done };

    void subscribeRx();
    void finishConnect();
    void onSubscribeFinished(const QBluetoothUuid &characteristic, bool ok);
    void onLinkDropped(const QString &reason);
    void onFailure(const QString &text);
    void onConnectTimeout();
    void onAdapterProblem(const QString &text);
    // Back to not connected after a failure: exchange stopped, tables untouched, connect enabled.
    void dropToNotConnected();
    void setButtons(bool connect, bool commands, bool search);

    LeDeviceLayer &m_layer;
    ConsoleLog &m_log;
    std::unique_ptr<Timer> m_connectTimer;
    Step m_step = Step::None;

    QList<LeDevice> m_lastScan; // every device of the last scan, analyser or not
    QStringList m_deviceNames;
    QString m_adapterProblem; // of the running scan, told to the operator if nothing is found
    QString m_deviceText = QStringLiteral("-");
    bool m_connectEnabled = false;
    bool m_commandsEnabled = false;
    bool m_searchEnabled = true;
};
