#pragma once

#include <QBluetoothUuid>
#include <QLowEnergyCharacteristic>
#include <QString>

// The analyser's GATT identifiers and how they are written in the log.
//
// The analyser's serial-style service and its two characteristics are known in two forms: the
// form the Windows Bluetooth layer reports ({9ECADC24-0EE5-A9E0-93F3-A3B50100406E} and its
// siblings ...02... write, ...03... notify), and the well-known serial-over-GATT identifiers
// 6E40000x-B5A3-F393-E0A9-E50E24DCCA9E, which are the same sixteen bytes in reverse order and
// are what BlueZ reports for such a peripheral. Both are accepted.
namespace LeGatt {

extern const QBluetoothUuid UartServiceUuid;      // {9ECADC24-0EE5-A9E0-93F3-A3B50100406E}
extern const QBluetoothUuid TxCharacteristicUuid; // {9ECADC24-0EE5-A9E0-93F3-A3B50200406E}
extern const QBluetoothUuid RxCharacteristicUuid; // {9ECADC24-0EE5-A9E0-93F3-A3B50300406E}

// The same identifier with its sixteen bytes in reverse order.
QBluetoothUuid byteReversed(const QBluetoothUuid &uuid);

bool isUartService(const QBluetoothUuid &uuid);
bool isTxCharacteristic(const QBluetoothUuid &uuid);
bool isRxCharacteristic(const QBluetoothUuid &uuid);

// Text form for the log: upper case, in braces.
QString uuidText(const QBluetoothUuid &uuid);
// The standard name of a characteristic, "Unnamed" when it has none.
QString characteristicName(const QBluetoothUuid &uuid);
// The standard name of a service, empty when it has none.
QString serviceName(const QBluetoothUuid &uuid);
// One word with a trailing space per property, in the fixed order Broadcast, ExtendedProps,
// Notify, Indicate, Read, Write, WriteNoResponse, SignedWrite.
QString propertyWords(QLowEnergyCharacteristic::PropertyTypes properties);

} // namespace LeGatt
