/*
 * Holds the analyser's service and characteristic identifiers and matches them in stored or
 * byte-reversed form. It also turns identifiers and property flags into text for the connection
 * log. Names exist only for identifiers that have a 16-bit short form; others get a fixed
 * fallback.
 */
#include "link/ble/le_gatt.h"

#include <algorithm>

namespace LeGatt {

const QBluetoothUuid UartServiceUuid(QStringLiteral("{9ECADC24-0EE5-A9E0-93F3-A3B50100406E}"));
const QBluetoothUuid TxCharacteristicUuid(QStringLiteral("{9ECADC24-0EE5-A9E0-93F3-A3B50200406E}"));
const QBluetoothUuid RxCharacteristicUuid(QStringLiteral("{9ECADC24-0EE5-A9E0-93F3-A3B50300406E}"));

// The RFC 4122 form is the identifier's sixteen bytes in big-endian order. Reversing them and
// rebuilding gives the mirrored identifier.
QBluetoothUuid byteReversed(const QBluetoothUuid &uuid) {
    QByteArray bytes = uuid.toRfc4122();
    std::reverse(bytes.begin(), bytes.end());
    return QBluetoothUuid(QUuid::fromRfc4122(bytes));
}

namespace {

bool sameIdentifier(const QBluetoothUuid &uuid, const QBluetoothUuid &known) {
    // The reversed form is rebuilt on each comparison, so both forms match without storing a
    // second constant.
    return uuid == known || uuid == byteReversed(known);
}

// The 16-bit short form of an identifier built on the Bluetooth base identifier.
bool shortForm(const QBluetoothUuid &uuid, quint16 *value) {
    bool ok = false;
    *value = uuid.toUInt16(&ok);
    return ok;
}

} // namespace

bool isUartService(const QBluetoothUuid &uuid) {
    return sameIdentifier(uuid, UartServiceUuid);
}

bool isTxCharacteristic(const QBluetoothUuid &uuid) {
    return sameIdentifier(uuid, TxCharacteristicUuid);
}

bool isRxCharacteristic(const QBluetoothUuid &uuid) {
    return sameIdentifier(uuid, RxCharacteristicUuid);
}

QString uuidText(const QBluetoothUuid &uuid) {
    return uuid.toString(QUuid::WithBraces).toUpper();
}

QString characteristicName(const QBluetoothUuid &uuid) {
    quint16 value = 0;
    if (shortForm(uuid, &value)) {
        const QString name =
            QBluetoothUuid::characteristicToString(QBluetoothUuid::CharacteristicType(value));
        // A short form that Qt does not know gives an empty name, which also falls through to
        // "Unnamed".
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Unnamed");
}

QString serviceName(const QBluetoothUuid &uuid) {
    quint16 value = 0;
    if (shortForm(uuid, &value))
        return QBluetoothUuid::serviceClassToString(QBluetoothUuid::ServiceClassUuid(value));
    return {};
}

QString propertyWords(QLowEnergyCharacteristic::PropertyTypes properties) {
    using C = QLowEnergyCharacteristic;
    static const struct {
        C::PropertyType flag;
        const char *word;
    } words[] = {
        {C::Broadcasting, "Broadcast "},
        {C::ExtendedProperty, "ExtendedProps "},
        {C::Notify, "Notify "},
        {C::Indicate, "Indicate "},
        {C::Read, "Read "},
        {C::Write, "Write "},
        {C::WriteNoResponse, "WriteNoResponse "},
        {C::WriteSigned, "SignedWrite "},
    };
    // With no flags set the result is empty. With Read and Notify set it is "Notify Read ",
    // following the table's order, not the order of the flags.
    QString text;
    for (const auto &w : words) {
        if (properties.testFlag(w.flag))
            text += QLatin1String(w.word);
    }
    return text;
}

} // namespace LeGatt
