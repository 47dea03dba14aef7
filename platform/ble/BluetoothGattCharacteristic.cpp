/*
 * Holds a characteristic's value as a byte array and reads or writes it as typed numbers or as
 * text. Numbers go through two templates. Read checks that the whole field lies inside the value
 * and turns its little-endian bytes into the type. Write lets a field start anywhere up to the end
 * and grows the value with zero bytes when needed. Text goes through Decode, which throws
 * BluetoothLEError on invalid bytes, as the range checks do. The typed getters and setters at the
 * end only fix the type and its name for the error messages.
 */
#include "platform/ble/BluetoothGattCharacteristic.h"

#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/BluetoothUuid.h"

#include <QStringDecoder>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Floating-point values travel as the bits of the unsigned integer of the same width.
template <class T> struct Bits { using Type = T; };
// Integer types keep the primary template's Type, so for them the bit_cast in Write changes
// nothing and Read returns the converted bits as they are.
template <> struct Bits<double> { using Type = quint64; };
template <> struct Bits<float> { using Type = quint32; };

// Any encoding other than UTF-8 is called UTF-16 in the error message.
QString Decode(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    // Stateless so a cut-off sequence counts as an error; a byte-order mark is kept as text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw BluetoothLEError(QStringLiteral("The value is not valid %1 text")
                                   .arg(encoding == QStringConverter::Utf8 ? "UTF-8" : "UTF-16"));
    return text;
}

} // namespace

// The uuid is stored normalized, so UUIDName passes that form to KnownUuidName.
BluetoothGattCharacteristic::BluetoothGattCharacteristic(const QString& uuid,
                                                         BluetoothPropertyFlags properties,
                                                         BluetoothGattService* service)
    : uuid_(NormalizeUuid(uuid)), properties_(properties), service_(service) {}

QString BluetoothGattCharacteristic::UUIDName() const {
    return KnownUuidName(uuid_);
}

template <class T> T BluetoothGattCharacteristic::Read(int offset, const char* typeName) const {
    constexpr int size = sizeof(T);
    // Example: with a 6-byte value, an Int32 (size 4) reads at offsets 0 to 2; offset 3 fails
    // because 3 > 6 - 4, and the message says 7 bytes are needed. An empty value fails at every
    // offset because the right side is negative.
    if (offset < 0 || offset > value_.size() - size)
        throw BluetoothLEError(QStringLiteral("The value holds %1 bytes; %2 at offset %3 needs %4")
                                   .arg(value_.size())
                                   .arg(typeName)
                                   .arg(offset)
                                   .arg(offset + size));
    using B = typename Bits<T>::Type;
    // qFromLittleEndian reads through a byte pointer, so the offset need not be aligned.
    const B bits = qFromLittleEndian<B>(value_.constData() + offset);
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(bits);
    else
        return bits;
}

template <class T>
void BluetoothGattCharacteristic::Write(T value, int offset, const char* typeName) {
    // Unlike in Read, the offset may equal the size, which appends. Example: with a 2-byte value,
    // a UInt16 at offset 2 grows the value to 4 bytes, while offset 3 throws.
    if (offset < 0 || offset > value_.size())
        throw BluetoothLEError(
            QStringLiteral("The value holds %1 bytes; %2 cannot be set at offset %3")
                .arg(value_.size())
                .arg(typeName)
                .arg(offset));
    using B = typename Bits<T>::Type;
    const B bits = qToLittleEndian(std::bit_cast<B>(value));
    // The value only grows; bytes past the written field are kept.
    if (value_.size() < offset + int(sizeof(B)))
        value_.resize(offset + sizeof(B), '\0');
    std::memcpy(value_.data() + offset, &bits, sizeof(B));
}

QString BluetoothGattCharacteristic::GetValueAsString(int offset, bool isUtf8) const {
    // An offset equal to the size gives no bytes, and so empty text.
    if (offset < 0 || offset > value_.size())
        throw BluetoothLEError(QStringLiteral("The value holds %1 bytes; text cannot start at %2")
                                   .arg(value_.size())
                                   .arg(offset));
    QByteArray bytes = value_.mid(offset);
    if (isUtf8) {
        // Only one trailing zero byte is taken as a terminator; zero bytes anywhere else stay in
        // the text.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        return Decode(bytes, QStringConverter::Utf8);
    }
    // A terminator may be a zero unit, or one zero byte after the last whole UTF-16 unit; any
    // other odd last byte is half a unit that cannot be shown, so the whole ones are.
    if (bytes.size() % 2 == 1)
        bytes.chop(1);
    // Example: the bytes 41 00 00 00 decode to "A" and a zero unit, which is chopped off. The
    // bytes 41 00 00 first lose their odd byte and then decode to "A".
    QString text = Decode(bytes, QStringConverter::Utf16LE);
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

void BluetoothGattCharacteristic::SetValueAsString(const QString& text, bool isUtf8) {
    if (isUtf8) {
        // The whole value is replaced from offset 0, and no terminator is added.
        value_ = text.toUtf8();
        return;
    }
    // Two bytes are written per UTF-16 unit, low byte first, which is the layout the UTF-16 branch
    // of GetValueAsString decodes.
    QByteArray bytes(text.size() * 2, '\0');
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    value_ = bytes;
}

// clang-format off
qint8 BluetoothGattCharacteristic::GetValueAsInt8(int offset) const { return Read<qint8>(offset, "Int8"); }
qint16 BluetoothGattCharacteristic::GetValueAsInt16(int offset) const { return Read<qint16>(offset, "Int16"); }
qint32 BluetoothGattCharacteristic::GetValueAsInt32(int offset) const { return Read<qint32>(offset, "Int32"); }
qint64 BluetoothGattCharacteristic::GetValueAsInt64(int offset) const { return Read<qint64>(offset, "Int64"); }
quint8 BluetoothGattCharacteristic::GetValueAsUInt8(int offset) const { return Read<quint8>(offset, "UInt8"); }
quint16 BluetoothGattCharacteristic::GetValueAsUInt16(int offset) const { return Read<quint16>(offset, "UInt16"); }
quint32 BluetoothGattCharacteristic::GetValueAsUInt32(int offset) const { return Read<quint32>(offset, "UInt32"); }
quint64 BluetoothGattCharacteristic::GetValueAsUInt64(int offset) const { return Read<quint64>(offset, "UInt64"); }
double BluetoothGattCharacteristic::GetValueAsDouble(int offset) const { return Read<double>(offset, "Double"); }
float BluetoothGattCharacteristic::GetValueAsSingle(int offset) const { return Read<float>(offset, "Single"); }

// Each setter may lengthen the value, as Write allows; the getters above never change it.
void BluetoothGattCharacteristic::SetValueAsInt8(qint8 value, int offset) { Write(value, offset, "Int8"); }
void BluetoothGattCharacteristic::SetValueAsInt16(qint16 value, int offset) { Write(value, offset, "Int16"); }
void BluetoothGattCharacteristic::SetValueAsInt32(qint32 value, int offset) { Write(value, offset, "Int32"); }
void BluetoothGattCharacteristic::SetValueAsInt64(qint64 value, int offset) { Write(value, offset, "Int64"); }
void BluetoothGattCharacteristic::SetValueAsUInt8(quint8 value, int offset) { Write(value, offset, "UInt8"); }
void BluetoothGattCharacteristic::SetValueAsUInt16(quint16 value, int offset) { Write(value, offset, "UInt16"); }
void BluetoothGattCharacteristic::SetValueAsUInt32(quint32 value, int offset) { Write(value, offset, "UInt32"); }
void BluetoothGattCharacteristic::SetValueAsUInt64(quint64 value, int offset) { Write(value, offset, "UInt64"); }
void BluetoothGattCharacteristic::SetValueAsDouble(double value, int offset) { Write(value, offset, "Double"); }
void BluetoothGattCharacteristic::SetValueAsSingle(float value, int offset) { Write(value, offset, "Single"); }
// clang-format on
