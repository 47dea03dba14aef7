/*
 * Turns UUID text in any accepted form into one braced upper-case form that can be compared, and
 * looks up standard names of short-form Bluetooth UUIDs in Qt's tables.
 */
#include "platform/ble/BluetoothUuid.h"

#include <QBluetoothUuid>
#include <QRegularExpression>

QString NormalizeUuid(const QString& text) {
    const QString trimmed = text.trimmed();
    static const QRegularExpression shortForm(QStringLiteral("^(0[xX])?([0-9A-Fa-f]{1,8})$"));
    const auto match = shortForm.match(trimmed);
    if (match.hasMatch()) {
        // Up to 8 hex digits fit a quint32. For example, "0x2A19" captures "2A19", and
        // QBluetoothUuid places that value in the Bluetooth base UUID.
        const quint32 value = match.captured(2).toUInt(nullptr, 16);
        return QBluetoothUuid(value).toString(QUuid::WithBraces).toUpper();
    }
    // QUuid accepts an opening brace without its closing one.
    if (trimmed.startsWith(u'{') != trimmed.endsWith(u'}'))
        return {};
    const QUuid uuid = QUuid::fromString(trimmed);
    if (uuid.isNull())
        return {};
    return uuid.toString(QUuid::WithBraces).toUpper();
}

QString KnownUuidName(const QString& uuid) {
    const QString normalized = NormalizeUuid(uuid);
    if (normalized.isEmpty())
        return {};
    bool isShort = false;
    // toUInt16 succeeds only for a base UUID with a 16-bit value, so a 32-bit short form above
    // 0xFFFF gets no name.
    const quint16 value = QBluetoothUuid(QUuid::fromString(normalized)).toUInt16(&isShort);
    if (!isShort)
        return {};
    // Assigned numbers of services, characteristics and descriptors do not overlap.
    QString name = QBluetoothUuid::serviceClassToString(QBluetoothUuid::ServiceClassUuid(value));
    if (name.isEmpty())
        name = QBluetoothUuid::characteristicToString(QBluetoothUuid::CharacteristicType(value));
    if (name.isEmpty())
        name = QBluetoothUuid::descriptorToString(QBluetoothUuid::DescriptorType(value));
    return name;
}
