// The device explorer's rules: value rows, typed writes, flag rows and fixed labels.
#include "shell/DeviceExplorer.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "support/QStringPrint.h"

#include <QLocale>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {
const QString Uuid = "{5A1D0C3E-7B42-4C1E-9F00-0000000000B1}";

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

template <class T> QByteArray LittleEndian(T value) {
    QByteArray bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

QStringList Rows(const QByteArray& value, const QLocale& locale = QLocale::c()) {
    BluetoothGattCharacteristic characteristic(Uuid);
    characteristic.SetValue(value);
    return CharacteristicValueRows(characteristic, locale);
}

const QLocale Comma(QLocale::German, QLocale::Germany);
} // namespace

TEST(ExplorerValueRows, EachFormTheValueAllows) {
    struct Case {
        const char* what;
        QByteArray value;
        QLocale locale;
        QStringList rows;
    } cases[] = {
        {"empty", {}, QLocale::c(), {"String(UTF8): ", "String(NOUTF8): "}},
        // As UTF-16 the lone byte is half a unit: no text, but a row.
        {"one byte",
         "A",
         QLocale::c(),
         {"String(UTF8): A", "String(NOUTF8): ", "Int8: 65", "UInt8: 65"}},
        {"two bytes",
         Bytes({0x34, 0x12}),
         QLocale::c(),
         {"String(UTF8): 4\x12", QString("String(NOUTF8): ") + QChar(0x1234), "Int8: 52",
          "Int16: 4660", "UInt8: 52", "UInt16: 4660"}},
        {"eight 0xFF",
         QByteArray(8, char(0xFF)),
         QLocale::c(),
         // Not UTF-8; as UTF-16 four noncharacters U+FFFF, which decode.
         {"String(NOUTF8): " + QString(4, QChar(0xFFFF)), "Int8: -1", "Int16: -1", "Int32: -1",
          "Int64: -1", "UInt8: 255", "UInt16: 65535", "UInt32: 4294967295",
          "UInt64: 18446744073709551615", "Double: nan", "Single: nan"}},
        {"text with its terminator",
         QByteArray("ABC", 4),
         QLocale::c(),
         {"String(UTF8): ABC", QString("String(NOUTF8): ") + QChar(0x4241) + "C", "Int8: 65",
          "Int16: 16961", "Int32: 4407873", "UInt8: 65", "UInt16: 16961", "UInt32: 4407873",
          "Single: " + QLocale::c().toString(double(std::bit_cast<float>(0x00434241u)), 'g', 15)}},
        {"UTF-16",
         Bytes({0x41, 0x00, 0x42, 0x00}),
         QLocale::c(),
         {QString("String(UTF8): A") + QChar(0) + "B", "String(NOUTF8): AB", "Int8: 65",
          "Int16: 65", "Int32: 4325441", "UInt8: 65", "UInt16: 65", "UInt32: 4325441",
          "Single: 6.0612338308276e-39"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows(c.value, c.locale), c.rows) << c.what;
}

TEST(ExplorerValueRows, FloatingPointInTheLocalesFormatUngrouped) {
    struct Case {
        QByteArray value;
        QLocale locale;
        QString row;
    } cases[] = {
        {LittleEndian(1.5), QLocale::c(), "Double: 1.5"},
        {LittleEndian(1.5), Comma, "Double: 1,5"},
        {LittleEndian(123456789.0), Comma, "Double: 123456789"},
        {LittleEndian(1234567.25), QLocale(QLocale::English), "Double: 1234567.25"},
        {LittleEndian(1.5f), Comma, "Single: 1,5"},
        {LittleEndian(0.1f), QLocale::c(), "Single: 0.100000001490116"},
        {LittleEndian(1e20), QLocale::c(), "Double: 1e+20"},
    };
    for (const Case& c : cases) {
        const QStringList rows = Rows(c.value, c.locale);
        EXPECT_TRUE(rows.contains(c.row)) << rows.join(" | ").toStdString();
    }
}

TEST(ExplorerValueRows, RandomValuesGiveTheNumberRowsTheirLengthAllows) {
    std::mt19937 random(20240506);
    for (int length = 0; length <= 9; ++length) {
        const int expected = (length >= 1 ? 2 : 0) + (length >= 2 ? 2 : 0) + (length >= 4 ? 3 : 0) +
                             (length >= 8 ? 3 : 0);
        for (int round = 0; round < 200; ++round) {
            QByteArray value(length, '\0');
            for (char& byte : value)
                byte = char(random());
            int numberRows = 0;
            for (const QString& row : Rows(value))
                numberRows += !row.startsWith("String(");
            ASSERT_EQ(numberRows, expected) << value.toHex().toStdString();
        }
    }
}

TEST(ExplorerWrites, TypedTextBecomesTheTypesBytesOrIsRefusedAndSetsNothing) {
    enum { Utf8, Utf16, U8, U16, U32, U64, I8, I16, I32, I64, Dbl, Sgl };
    const QLocale C = QLocale::c();
    const QLocale Ro(QLocale::Romanian, QLocale::Romania);
    const QLocale Us(QLocale::English, QLocale::UnitedStates);
    const QLocale Fr(QLocale::French, QLocale::France);
    const QString frGrouped = "1" + Fr.groupSeparator() + "500";
    constexpr float floatMax = std::numeric_limits<float>::max();
    struct Case {
        int type;
        QString text;
        QLocale locale;
        QByteArray after;
        QString refusal = {}; // set: refused with this message, the value kept
        QByteArray before = {};
    } cases[] = {
        // Integers wrap to the type's width.
        {U8, "300", C, Bytes({44})},
        {U16, "-1", C, Bytes({0xFF, 0xFF})},
        {U64, "-1", C, QByteArray(8, char(0xFF))},
        {U32, "2147483647", C, Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {I64, "-2147483648", C, Bytes({0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF})},
        {I16, "+5", C, Bytes({5, 0})},
        {U8, "1", C, Bytes({1, 8, 7}), {}, Bytes({9, 8, 7})},
        {I32, "-2", C, Bytes({0xFE, 0xFF, 0xFF, 0xFF}), {}, Bytes({9})},
        {U16, "1500", Ro, Bytes({0xDC, 0x05})},
        {U32, "3000000000", C, {}, "'3000000000' is not a valid integer value"},
        {I32, "abc", C, {}, "'abc' is not a valid integer value"},
        {U8, "", C, {}, "'' is not a valid integer value"},
        {U8, "0x10", C, {}, "'0x10' is not a valid integer value"},
        {U8, "1.5", C, {}, "'1.5' is not a valid integer value"},
        // A grouped number is refused, never taken as the thousands it might mean.
        {U16, "1.500", Ro, {}, "'1.500' is not a valid integer value"},
        {U16, "1,500", Us, {}, "'1,500' is not a valid integer value"},
        {Dbl, "1.500", Ro, {}, "'1.500' is not a valid floating point value"},
        {Sgl, "1.500", Ro, {}, "'1.500' is not a valid floating point value"},
        {Dbl, "1.500,5", Ro, {}, "'1.500,5' is not a valid floating point value"},
        {Dbl, "1,500", Us, {}, "'1,500' is not a valid floating point value"},
        {Dbl, "1,500.5", Us, {}, "'1,500.5' is not a valid floating point value"},
        {Dbl, "1 500", Fr, {}, "'1 500' is not a valid floating point value"},
        {Dbl, frGrouped, Fr, {}, "'" + frGrouped + "' is not a valid floating point value"},
        // The locale's decimal separator, and an ungrouped number, stay accepted.
        {Dbl, "1.5", C, LittleEndian(1.5)},
        {Sgl, "1.5", C, LittleEndian(1.5f)},
        {Dbl, "1,5", Comma, LittleEndian(1.5)},
        {Dbl, "1,5", Ro, LittleEndian(1.5)},
        {Sgl, "1,5", Ro, LittleEndian(1.5f)},
        {Dbl, "1500", Ro, LittleEndian(1500.0)},
        {Dbl, "1500,25", Fr, LittleEndian(1500.25)},
        {Dbl, "1.5", Comma, {}, "'1.5' is not a valid floating point value"},
        {Dbl, "", C, {}, "'' is not a valid floating point value"},
        {Dbl, "inf", C, {}, "'inf' is not a valid floating point value"},
        {Dbl, "1e400", C, {}, "'1e400' is not a valid floating point value"},
        {Sgl, "abc", C, {}, "'abc' is not a valid floating point value"},
        // Single: what rounds to the float maximum is the maximum, what rounds to infinity is
        // refused. 3.4028235677973366e38 is 2^128 - 2^103, halfway to the next power of two.
        {Sgl, "3.4028235e38", C, LittleEndian(floatMax)},
        {Sgl, "3.4028234663852886e38", C, LittleEndian(floatMax)},
        {Sgl, "3.40282356e38", C, LittleEndian(floatMax)},
        {Sgl, "3.4028235677973362e38", C, LittleEndian(floatMax)},
        {Sgl, "3,4028235e38", Ro, LittleEndian(floatMax)},
        {Sgl, "-3.4028235e38", C, LittleEndian(-floatMax)},
        {Sgl, "-3.4028235677973362e38", C, LittleEndian(-floatMax)},
        {Sgl,
         "3.4028235677973366e38",
         C,
         {},
         "'3.4028235677973366e38' is not a valid floating point value"},
        {Sgl,
         "-3.4028235677973366e38",
         C,
         {},
         "'-3.4028235677973366e38' is not a valid floating point value"},
        {Sgl, "3.4028236e38", C, {}, "'3.4028236e38' is not a valid floating point value"},
        {Sgl, "3.5e38", C, {}, "'3.5e38' is not a valid floating point value"},
        {Sgl, "-3.5e38", C, {}, "'-3.5e38' is not a valid floating point value"},
        {Sgl, "1e300", C, {}, "'1e300' is not a valid floating point value"},
        {Dbl, "3.5e38", C, LittleEndian(3.5e38)},
        {Utf16, "AB", C, Bytes({0x41, 0, 0x42, 0}), {}, Bytes({1, 2, 3, 4, 5, 6})},
        {Utf8, "ă", C, Bytes({0xC4, 0x83}), {}, Bytes({1, 2, 3})},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.type) + " '" + c.text.toStdString() + "' " +
                                  c.locale.name().toStdString();
        BluetoothGattCharacteristic characteristic(Uuid);
        characteristic.SetValue(c.before);
        try {
            SetValueFromText(characteristic, c.type, c.text, c.locale);
            if (!c.refusal.isNull())
                ADD_FAILURE() << "accepted " << label;
            else
                EXPECT_EQ(characteristic.GetValue().toHex(), c.after.toHex()) << label;
        } catch (const ValueConversionError& error) {
            if (!c.refusal.isNull()) {
                EXPECT_EQ(QString::fromStdString(error.what()), c.refusal) << label;
                EXPECT_EQ(characteristic.GetValue(), c.before) << label;
            } else {
                ADD_FAILURE() << "refused " << label << ": " << error.what();
            }
        }
    }
}

TEST(ExplorerWrites, APositionThatNamesNoTypeIsOutOfRange) {
    BluetoothGattCharacteristic characteristic(Uuid);
    EXPECT_THROW(SetValueFromText(characteristic, 12, "1", QLocale::c()), std::out_of_range);
    EXPECT_THROW(SetValueFromText(characteristic, -1, "1", QLocale::c()), std::out_of_range);
    EXPECT_TRUE(characteristic.GetValue().isEmpty());
}

TEST(ExplorerFlags, RowsAndLogLinesInBitOrder) {
    using enum BluetoothPropertyFlag;
    const QList<BluetoothPropertyFlag> set = SetFlags(SignedWrite | Read | Broadcast | Notify);
    EXPECT_EQ(set, (QList<BluetoothPropertyFlag>{Broadcast, Notify, Read, SignedWrite}));
    QStringList suffixes, lines;
    for (BluetoothPropertyFlag flag : ExplorerFlagOrder()) {
        suffixes << FlagRowSuffix(flag);
        lines << FlagLogLine(flag);
    }
    EXPECT_EQ(suffixes,
              (QStringList{" - Broadcast", " - ExtendedProps ", " - Notify ", " - Indicate ",
                           " - Read ", " - Write ", " - WriteNoResponse ", " - SignedWrite "}));
    EXPECT_EQ(lines, (QStringList{"Broadcast", "ExtendedProps ", "Notify ", "Indicate ", "Read ",
                                  "Write ", "WriteNoResponse ", "SignedWrite "}));
    EXPECT_TRUE(SetFlags({}).isEmpty());
    EXPECT_EQ(CharacteristicDisplayName(""), "Unamed");
    EXPECT_EQ(CharacteristicDisplayName("Battery Level"), "Battery Level");
}

TEST(ExplorerLabels, FixedTextsEachLineEndingInLineFeed) {
    const QString header = ExplorerHeaderLabel();
    EXPECT_EQ(header, "! 0 0 200 330 1\nON-FEED IGNORE\nPOSTFEED IGNORE\n"
                      "T 4 0 28 94 Comanda Nr.:$.nrCMD.$\nT 4 0 28 172 Client: $.clNume.$\n"
                      "T 5 0 28 236 Adresa :$.clADR.$\nT 5 0 28 308 Data comada :$.dataORD.$\n"
                      "PRINT\n\n");
    EXPECT_EQ(ExplorerItemsLabel(),
              "! 0 0 200 460 1\nBOX 26 0 524 185 8\nL 345 2 345 183 2\nL 30 75 520 75 2\n"
              "L 30 125 520 125 2\nT 5 1 116 19 Denumire\nT 5 1 383 19 Cantitate\n"
              "T 5 0 40 100 $.item1.$\nT 5 0 385 100 $.cant1.$\nT 5 0 40 150 $.item2.$\n"
              "T 5 0 385 150 $.cant2.$\nB 128 3 30 160 9 220 $.bar_c.$\nPRINT\n\n");
    EXPECT_EQ(ExplorerTestLabel(),
              "! 0 200 200 879 1\nPW 558\nTONE 0\nSPEED 5\nON-FEED IGNORE\nNO-PACE\nBAR-SENSE\n"
              "BT 7 0 6\nB 128 3 30 160 161 281 1234\nT 4 0 115 15 Un Fel de TEST\n"
              "T 4 0 39 95 Nume Lentila 1\nT 4 0 42 192 Nume Lentila 2\nPRINT\n\n");
}
