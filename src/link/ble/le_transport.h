#pragma once

#include "link/ble/le_device_layer.h"
#include "link/transport.h"

// The analyser's byte link over GATT as the exchange engine sees it: request frames go to the
// write characteristic, every notified value comes back as a chunk, in arrival order, and what
// the device layer reports as failed is reported as the transport's failure.
class LeTransport : public Transport {
    Q_OBJECT
public:
    explicit LeTransport(LeDeviceLayer &layer, QObject *parent = nullptr);

    // Where requests go; with an invalid characteristic (the device has none to write to) each
    // request is reported as not sent.
    void setTarget(const QBluetoothUuid &service, const QBluetoothUuid &txCharacteristic);
    void write(const QByteArray &frame) override;

private:
    LeDeviceLayer &m_layer;
    QBluetoothUuid m_service;
    QBluetoothUuid m_tx;
};
