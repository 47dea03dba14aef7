// libFuzzer target for the typed reads of a Bluetooth LE value. The first byte picks the read,
// the second is the offset (signed), the rest is the stored value. A read either gives the
// little-endian bytes at the offset or throws and leaves the value as it was.
#include "fuzz/FuzzInput.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothLEError.h"

#include <cstring>

namespace {

using Characteristic = BluetoothGattCharacteristic;

// Reads a T at offset through the getter. The read must succeed exactly when sizeof(T) bytes fit
// inside the value, it must return those bytes, and writing the result back through the setter
// must leave the value unchanged.
template <class T>
void CheckNumber(Characteristic& c, T (Characteristic::*get)(int) const,
                 void (Characteristic::*set)(T, int), int offset) {
    const QByteArray before = c.GetValue();
    // With a 4-byte value, an int16 read at offset 1 fits (1+2 <= 4) but one at offset 3 does not,
    // and neither does any negative offset.
    const bool fits = offset >= 0 && offset + qsizetype(sizeof(T)) <= before.size();
    try {
        const T value = (c.*get)(offset);
        FuzzCheck(fits, "a read past the value did not throw");
        T expected;
        std::memcpy(&expected, before.constData() + offset, sizeof(T)); // little-endian host
        // The bytes are compared rather than the values, so a NaN double or single, which never
        // equals itself, still passes.
        FuzzCheck(std::memcmp(&value, &expected, sizeof(T)) == 0, "the bytes at the offset");
        (c.*set)(value, offset);
        FuzzCheck(c.GetValue() == before, "setting the value read keeps the bytes");
    } catch (const BluetoothLEError&) {
        FuzzCheck(!fits, "a read that fits threw");
        FuzzCheck(c.GetValue() == before, "a failed read changed the value");
    }
}

// A UTF-8 read must give back the bytes after offset, less one trailing zero. A UTF-16 read must
// use at most those bytes and must survive being written back and read again.
void CheckText(Characteristic& c, int offset, bool isUtf8) {
    const QByteArray before = c.GetValue();
    // Set before the value is rewritten, because after that the value no longer equals before, and
    // a throw must then be blamed on the round trip.
    bool reencoded = false;
    try {
        const QString text = c.GetValueAsString(offset, isUtf8);
        // An offset equal to the size is accepted and reads empty text.
        FuzzCheck(offset >= 0 && offset <= before.size(), "text read past the value");
        QByteArray bytes = before.mid(offset);
        if (isUtf8) {
            if (bytes.endsWith('\0'))
                bytes.chop(1);
            FuzzCheck(text.toUtf8() == bytes, "UTF-8 text round trip");
        } else {
            // Each UTF-16 unit takes two bytes, so the text can never hold more units than half
            // the bytes after offset.
            FuzzCheck(text.size() * 2 <= bytes.size(), "UTF-16 text longer than its bytes");
            // Written back, the text reads the same, but for a final zero, which reads as a
            // terminator.
            reencoded = true;
            c.SetValueAsString(text, false);
            const QString again = c.GetValueAsString(0, false);
            FuzzCheck(again == (text.endsWith(QChar(u'\0')) ? text.chopped(1) : text),
                      "UTF-16 text round trip");
        }
    } catch (const BluetoothLEError&) {
        // Any throw after the rewrite, whether from SetValueAsString or the second read, fails the
        // run here.
        FuzzCheck(!reencoded, "re-encoded UTF-16 text did not read back");
        FuzzCheck(c.GetValue() == before, "a failed read changed the value");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without two bytes there is no selector and offset, so the input is skipped.
    if (size < 2)
        return 0;
    Characteristic c(QStringLiteral("2A19"));
    c.SetValue(QByteArray(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2)));
    // data[1] is read as signed, so 0xFF gives -1, and offsets from -128 to 127 test both the
    // throwing and the succeeding reads.
    const int offset = static_cast<int8_t>(data[1]);
    // clang-format off
    switch (data[0] % 12) {
    // data[0] % 12 picks the read: 0..9 are the numeric types, 10 is UTF-8 text and 11 is UTF-16
    // text.
    case 0: CheckNumber(c, &Characteristic::GetValueAsInt8, &Characteristic::SetValueAsInt8, offset); break;
    case 1: CheckNumber(c, &Characteristic::GetValueAsInt16, &Characteristic::SetValueAsInt16, offset); break;
    case 2: CheckNumber(c, &Characteristic::GetValueAsInt32, &Characteristic::SetValueAsInt32, offset); break;
    case 3: CheckNumber(c, &Characteristic::GetValueAsInt64, &Characteristic::SetValueAsInt64, offset); break;
    case 4: CheckNumber(c, &Characteristic::GetValueAsUInt8, &Characteristic::SetValueAsUInt8, offset); break;
    case 5: CheckNumber(c, &Characteristic::GetValueAsUInt16, &Characteristic::SetValueAsUInt16, offset); break;
    case 6: CheckNumber(c, &Characteristic::GetValueAsUInt32, &Characteristic::SetValueAsUInt32, offset); break;
    case 7: CheckNumber(c, &Characteristic::GetValueAsUInt64, &Characteristic::SetValueAsUInt64, offset); break;
    case 8: CheckNumber(c, &Characteristic::GetValueAsDouble, &Characteristic::SetValueAsDouble, offset); break;
    case 9: CheckNumber(c, &Characteristic::GetValueAsSingle, &Characteristic::SetValueAsSingle, offset); break;
    case 10: CheckText(c, offset, true); break;
    default: CheckText(c, offset, false);
    }
    // clang-format on
    return 0;
}
