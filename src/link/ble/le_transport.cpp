/*
 * Adapts a device layer to the byte transport the exchange engine uses. Requests go to the write
 * characteristic chosen by setTarget, and every notified value, with its status, is passed up as a
 * received chunk.
 */
#include "link/ble/le_transport.h"

LeTransport::LeTransport(LeDeviceLayer &layer, QObject *parent)
    : Transport(parent)
    , m_layer(layer) {
    // Which characteristic notified does not matter: every value is part of the answer stream.
    connect(&m_layer, &LeDeviceLayer::characteristicChanged, this,
            [this](const QBluetoothUuid &, const QByteArray &value, int status) {
                // Status is passed through as well, so the engine can tell a failed notification
                // from data.
                emit chunkReceived(value, status);
            });
    connect(&m_layer, &LeDeviceLayer::failure, this, &Transport::failure);
}

void LeTransport::setTarget(const QBluetoothUuid &service, const QBluetoothUuid &txCharacteristic) {
    m_service = service;
    m_tx = txCharacteristic;
}

void LeTransport::write(const QByteArray &frame) {
    // A null identifier comes from setTarget with QBluetoothUuid(), which happens when the service
    // has no write characteristic. The layer is never called with it.
    if (m_tx.isNull()) {
        emit failure(QStringLiteral(
            "Запрос не отправлен: у службы газоанализатора нет характеристики WRITE"));
        return;
    }
    m_layer.write(m_service, m_tx, frame);
}
