// Typed reads and writes of a characteristic's value: numbers, text, offsets, short values.
#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothLEError.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

namespace {

using Reader = std::function<QString(const BluetoothGattCharacteristic&)>;

// Every typed read at offset 0, shown as text so one table covers them all.
const std::map<QString, Reader>& Readers() {
    // Built once and shared by every case. The keys must match the type names in Case::shown,
    // because a key missing there means that read must throw.
    static const std::map<QString, Reader> readers = {
        {"Int8", [](const auto& c) { return QString::number(c.GetValueAsInt8()); }},
        {"Int16", [](const auto& c) { return QString::number(c.GetValueAsInt16()); }},
        {"Int32", [](const auto& c) { return QString::number(c.GetValueAsInt32()); }},
        {"Int64", [](const auto& c) { return QString::number(c.GetValueAsInt64()); }},
        {"UInt8", [](const auto& c) { return QString::number(c.GetValueAsUInt8()); }},
        {"UInt16", [](const auto& c) { return QString::number(c.GetValueAsUInt16()); }},
        {"UInt32", [](const auto& c) { return QString::number(c.GetValueAsUInt32()); }},
        {"UInt64", [](const auto& c) { return QString::number(c.GetValueAsUInt64()); }},
        {"Double", [](const auto& c) { return QString::number(c.GetValueAsDouble()); }},
        {"Single", [](const auto& c) { return QString::number(c.GetValueAsSingle()); }},
    };
    return readers;
}

// Only the value matters to these tests; the UUID is a fixed valid one.
BluetoothGattCharacteristic WithValue(const QByteArray& value) {
    BluetoothGattCharacteristic c("{0000FFF1-0000-1000-8000-00805F9B34FB}");
    c.SetValue(value);
    return c;
}

} // namespace

// Eight 0xFF bytes read as -1 when signed, the type's maximum when unsigned, and NaN as floats.
// The bytes 34 12 read little-endian as 0x1234 = 4660, and their first byte alone as 52. Single
// reads only the first four bytes, so the Double 1.5 pattern shows 0. An empty value refuses every
// type.
TEST(BluetoothValue, TypedReadsAreLittleEndianAndRefuseShortValues) {
    struct Case {
        QByteArray value;
        std::map<QString, QString> shown; // a type left out must refuse the value
    } cases[] = {
        {QByteArray(8, '\xFF'),
         {{"Int8", "-1"},
          {"Int16", "-1"},
          {"Int32", "-1"},
          {"Int64", "-1"},
          {"UInt8", "255"},
          {"UInt16", "65535"},
          {"UInt32", "4294967295"},
          {"UInt64", "18446744073709551615"},
          {"Double", "nan"},
          {"Single", "nan"}}},
        {QByteArray("\x34\x12", 2),
         {{"Int8", "52"}, {"UInt8", "52"}, {"Int16", "4660"}, {"UInt16", "4660"}}},
        {QByteArray("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8),
         {{"Int8", "0"},
          {"Int16", "0"},
          {"Int32", "0"},
          {"Int64", "4609434218613702656"},
          {"UInt8", "0"},
          {"UInt16", "0"},
          {"UInt32", "0"},
          {"UInt64", "4609434218613702656"},
          {"Double", "1.5"},
          {"Single", "0"}}},
        {QByteArray("\x00\x00\x80\x3E", 4),
         {{"Int8", "0"},
          {"Int16", "0"},
          {"Int32", "1048576000"},
          {"UInt8", "0"},
          {"UInt16", "0"},
          {"UInt32", "1048576000"},
          {"Single", "0.25"}}},
        {QByteArray(), {}},
    };
    for (const Case& c : cases) {
        const BluetoothGattCharacteristic characteristic = WithValue(c.value);
        for (const auto& [type, read] : Readers()) {
            const auto expected = c.shown.find(type);
            if (expected == c.shown.end())
                EXPECT_THROW(read(characteristic), BluetoothLEError)
                    << type.toStdString() << " of " << c.value.toHex().toStdString();
            else
                EXPECT_EQ(read(characteristic), expected->second)
                    << type.toStdString() << " of " << c.value.toHex().toStdString();
        }
        // Reading, including a refused read, must leave the stored bytes untouched.
        EXPECT_EQ(characteristic.GetValue(), c.value) << "a refused read changed the value";
    }
}

// Reads start at the offset and take bytes low first: UInt16 at 1 over 00 01 02 03 04 takes 01 02
// and gives 0x0201. UInt16 at 4 would need bytes 4 and 5 of a 5-byte value, so it throws, as do
// offsets 5 and -1.
TEST(BluetoothValue, ReadsAtAnOffsetStayInsideTheValue) {
    const BluetoothGattCharacteristic c = WithValue(QByteArray("\x00\x01\x02\x03\x04", 5));
    EXPECT_EQ(c.GetValueAsUInt16(1), 0x0201);
    EXPECT_EQ(c.GetValueAsUInt32(1), 0x04030201u);
    EXPECT_EQ(c.GetValueAsUInt8(4), 4);
    EXPECT_THROW(c.GetValueAsUInt16(4), BluetoothLEError);
    EXPECT_THROW(c.GetValueAsUInt8(5), BluetoothLEError);
    EXPECT_THROW(c.GetValueAsUInt8(-1), BluetoothLEError);
    // try/catch rather than EXPECT_THROW so the message can be checked: it names the value's size,
    // the type, the offset and the bytes needed.
    try {
        c.GetValueAsInt64(0);
        FAIL() << "a 5-byte value was read as Int64";
    } catch (const BluetoothLEError& e) {
        EXPECT_STREQ(e.what(), "The value holds 5 bytes; Int64 at offset 0 needs 8");
    }
}

// A typed set writes its bytes at the offset, grows the value when they run past its end, and
// keeps any later bytes. For example, Int32 -2 at offset 1 of a one-byte value gives 5 bytes.
// Narrowing such as quint8(300) = 300 - 256 = 44 happens at the call, before the set. A string set
// replaces the whole value, and UTF-16 writes each unit low byte first with no terminator.
TEST(BluetoothValue, TypedSetsOverlayTheStartAndKeepTheRest) {
    using Set = std::function<void(BluetoothGattCharacteristic&)>;
    struct Case {
        const char* what;
        QByteArray before;
        Set set;
        QByteArray after;
    } cases[] = {
        {"UInt8 over three bytes", QByteArray("\xAA\xBB\xCC", 3),
         [](auto& c) { c.SetValueAsUInt8(1); }, QByteArray("\x01\xBB\xCC", 3)},
        {"UInt8 of 300 keeps its low byte",
         {},
         [](auto& c) { c.SetValueAsUInt8(quint8(300)); },
         QByteArray(1, 44)},
        {"UInt16 of -1",
         {},
         [](auto& c) { c.SetValueAsUInt16(quint16(-1)); },
         QByteArray(2, '\xFF')},
        {"UInt64 of -1 sign-extended",
         {},
         [](auto& c) { c.SetValueAsUInt64(quint64(qint64(-1))); },
         QByteArray(8, '\xFF')},
        {"Int16 grows a one-byte value", QByteArray(1, '\x7F'),
         [](auto& c) { c.SetValueAsInt16(-2); }, QByteArray("\xFE\xFF", 2)},
        {"Int32 at the end of the value", QByteArray(1, '\x00'),
         [](auto& c) { c.SetValueAsInt32(-2, 1); }, QByteArray("\x00\xFE\xFF\xFF\xFF", 5)},
        {"Int64 inside a longer value", QByteArray(10, '\x11'),
         [](auto& c) { c.SetValueAsInt64(0x0102030405060708, 1); },
         QByteArray("\x11\x08\x07\x06\x05\x04\x03\x02\x01\x11", 10)},
        {"Int8", {}, [](auto& c) { c.SetValueAsInt8(-128); }, QByteArray(1, '\x80')},
        {"UInt32",
         {},
         [](auto& c) { c.SetValueAsUInt32(3000000000u); },
         QByteArray("\x00\x5E\xD0\xB2", 4)},
        {"Double",
         {},
         [](auto& c) { c.SetValueAsDouble(1.5); },
         QByteArray("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8)},
        {"Single",
         {},
         [](auto& c) { c.SetValueAsSingle(0.25f); },
         QByteArray("\x00\x00\x80\x3E", 4)},
        {"UTF-8 text replaces the value", QByteArray(5, 'x'),
         [](auto& c) { c.SetValueAsString(QString::fromUtf8("Ă1")); },
         QByteArray("\xC4\x82\x31", 3)},
        {"UTF-16 text replaces the value", QByteArray(5, 'x'),
         [](auto& c) { c.SetValueAsString(QString::fromUtf8("Ă1"), false); },
         QByteArray("\x02\x01\x31\x00", 4)},
    };
    // Compared as spaced hex so a failure shows the bytes readably.
    for (const Case& c : cases) {
        BluetoothGattCharacteristic characteristic = WithValue(c.before);
        c.set(characteristic);
        EXPECT_EQ(characteristic.GetValue().toHex(' '), c.after.toHex(' ')) << c.what;
    }
}

// Offset 3 lies past a 2-byte value and -1 before it; both throw, and the value keeps its two
// bytes.
TEST(BluetoothValue, SetsBeyondTheEndAreRefusedAndChangeNothing) {
    BluetoothGattCharacteristic c = WithValue(QByteArray("\x01\x02", 2));
    EXPECT_THROW(c.SetValueAsUInt8(9, 3), BluetoothLEError);
    EXPECT_THROW(c.SetValueAsDouble(1.0, -1), BluetoothLEError);
    EXPECT_EQ(c.GetValue(), QByteArray("\x01\x02", 2));
}

// Each pair writes at offset 3 of a 3-byte value. The Int64 write grows it to 3 + 8 = 11 bytes,
// and the narrower writes then only overwrite the start of that tail, so the size stays 11.
TEST(BluetoothValue, ExtremesSurviveASetAndRead) {
    BluetoothGattCharacteristic c = WithValue(QByteArray(3, '\0'));
    c.SetValueAsInt64(std::numeric_limits<qint64>::min(), 3);
    EXPECT_EQ(c.GetValueAsInt64(3), std::numeric_limits<qint64>::min());
    c.SetValueAsUInt64(std::numeric_limits<quint64>::max(), 3);
    EXPECT_EQ(c.GetValueAsUInt64(3), std::numeric_limits<quint64>::max());
    c.SetValueAsInt32(std::numeric_limits<qint32>::min(), 3);
    EXPECT_EQ(c.GetValueAsInt32(3), std::numeric_limits<qint32>::min());
    c.SetValueAsInt16(std::numeric_limits<qint16>::min(), 3);
    EXPECT_EQ(c.GetValueAsInt16(3), std::numeric_limits<qint16>::min());
    c.SetValueAsDouble(-1234.5678e100, 3);
    EXPECT_EQ(c.GetValueAsDouble(3), -1234.5678e100);
    c.SetValueAsSingle(-3.25f, 3);
    EXPECT_EQ(c.GetValueAsSingle(3), -3.25f);
    EXPECT_EQ(c.GetValue().size(), 11);
}

// UTF-8 reads decode from the offset and drop a final zero byte, so "ABC\0" gives "ABC". Invalid
// UTF-8, such as all 0xFF or a cut-off multi-byte sequence, is refused. An offset past the end or
// below zero is refused in both encodings.
TEST(BluetoothValue, TextReadsDecodeOrRefuse) {
    struct Case {
        QByteArray value;
        int offset;
        bool utf8;
        const char* text; // nullptr: refused
    } cases[] = {
        {QByteArray(), 0, true, ""},
        {"4006381333931\r\n", 0, true, "4006381333931\r\n"},
        {QByteArray("ABC\0", 4), 0, true, "ABC"},
        {"\xC4\x82ngel", 0, true, "Ăngel"},
        {"xyABC", 2, true, "ABC"},
        {QByteArray("\x34\x12", 2), 0, true, "4\x12"},
        {QByteArray(8, '\xFF'), 0, true, nullptr},
        {QByteArray("ab\xC3", 3), 0, true, nullptr},
        {"abc", 4, true, nullptr},
        {"abc", -1, true, nullptr},
        {"abc", 4, false, nullptr},
    };
    for (const Case& c : cases) {
        const BluetoothGattCharacteristic characteristic = WithValue(c.value);
        const std::string label = c.value.toHex(' ').toStdString() + (c.utf8 ? " utf8" : " utf16");
        if (c.text)
            EXPECT_EQ(characteristic.GetValueAsString(c.offset, c.utf8), QString::fromUtf8(c.text))
                << label;
        else
            EXPECT_THROW(characteristic.GetValueAsString(c.offset, c.utf8), BluetoothLEError)
                << label;
    }
}

// At offset 1, "xA\0B" leaves three bytes: one whole unit "A" and a lone final byte, which is
// dropped. For "A\0\0\0\0", the odd final byte goes first and then the final zero unit, leaving
// "A".
TEST(BluetoothValue, Utf16TextDropsOnlyAFinalTerminatorOrHalfUnit) {
    struct Case {
        QByteArray value;
        int offset;
        QString text;
    } cases[] = {
        {QByteArray(), 0, ""},
        {QByteArray("A\0B\0", 4), 0, "AB"},
        {QByteArray("\x34\x12", 2), 0, QString(QChar(0x1234))},
        // Even: a final zero unit is a terminator; one inside is text.
        {QByteArray("A\0B\0\0\0", 6), 0, "AB"},
        {QByteArray("A\0\0\0B\0", 6), 0, QString("A") + QChar(0) + "B"},
        // Odd: the last byte is a terminator or half a unit, and the whole units are shown.
        {QByteArray("A\0B\0\0", 5), 0, "AB"},
        {QByteArray("A\0B\0C", 5), 0, "AB"},
        {QByteArray("A\0\0\0\0", 5), 0, "A"},
        {QByteArray("A", 1), 0, ""},
        {QByteArray("xA\0B", 4), 1, "A"},
    };
    for (const Case& c : cases) {
        const BluetoothGattCharacteristic characteristic = WithValue(c.value);
        EXPECT_EQ(characteristic.GetValueAsString(c.offset, false), c.text)
            << c.value.toHex(' ').toStdString() << " at " << c.offset;
        // Decoding must not trim or otherwise change the stored bytes.
        EXPECT_EQ(characteristic.GetValue(), c.value);
    }
}
