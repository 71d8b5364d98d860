#include "link/ble/le_transport.h"

LeTransport::LeTransport(LeDeviceLayer &layer, QObject *parent)
    : Transport(parent)
    , m_layer(layer) {
    // Which characteristic notified does not matter: every value is part of the answer stream.
    connect(&m_layer, &LeDeviceLayer::characteristicChanged, this,
            [this](const QBluetoothUuid &, const QByteArray &value, int status) {
                emit chunkReceived(value, status);
            });
}

void LeTransport::setTarget(const QBluetoothUuid &service, const QBluetoothUuid &txCharacteristic) {
    m_service = service;
    m_tx = txCharacteristic;
}

void LeTransport::write(const QByteArray &frame) {
    if (m_tx.isNull())
        return;
    m_layer.write(m_service, m_tx, frame);
}
