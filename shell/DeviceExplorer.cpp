/*
 * Turns a GATT characteristic's flags and stored value into the explorer's display text, parses
 * typed text into a chosen write type and stores it in the characteristic, and holds the
 * explorer's fixed label texts. The kFlags table alone gives flag order, row suffixes and log
 * lines. WriteType positions line up with WriteTypeNames, so the index picked from that list
 * selects the conversion. A text that fails to parse throws ValueConversionError through Refuse,
 * while a value read that throws BluetoothLEError just drops its row.
 */
#include "DeviceExplorer.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothLEError.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
// One flag's two texts: rowSuffix follows the display name in a characteristic's row, and logLine
// is the flag's line in the log.
struct FlagText {
    BluetoothPropertyFlag flag;
    const char* rowSuffix;
    const char* logLine;
};

// In bit order.
constexpr FlagText kFlags[] = {
    {BluetoothPropertyFlag::Broadcast, " - Broadcast", "Broadcast"},
    {BluetoothPropertyFlag::ExtendedProps, " - ExtendedProps ", "ExtendedProps "},
    {BluetoothPropertyFlag::Notify, " - Notify ", "Notify "},
    {BluetoothPropertyFlag::Indicate, " - Indicate ", "Indicate "},
    {BluetoothPropertyFlag::Read, " - Read ", "Read "},
    {BluetoothPropertyFlag::Write, " - Write ", "Write "},
    {BluetoothPropertyFlag::WriteNoResponse, " - WriteNoResponse ", "WriteNoResponse "},
    {BluetoothPropertyFlag::SignedWrite, " - SignedWrite ", "SignedWrite "},
};

// Searches the eight entries in turn; a flag value not in the table throws std::out_of_range, so
// FlagRowSuffix and FlagLogLine throw too.
const FlagText& TextOf(BluetoothPropertyFlag flag) {
    for (const FlagText& text : kFlags)
        if (text.flag == flag)
            return text;
    throw std::out_of_range("Unknown property flag");
}

// Every line, the last one included, gets an LF; the empty final entry in each label list
// therefore ends the text with two LFs, e.g. {"PRINT", ""} gives "PRINT\n\n".
QString Label(std::initializer_list<const char*> lines) {
    QString label;
    for (const char* line : lines) {
        label += QLatin1String(line);
        label += u'\n';
    }
    return label;
}

// Works on a copy so the caller's locale keeps its options; with 'g' and 15 digits, 1234.5 in a
// locale with a decimal comma gives "1234,5", and 0.1f widened to double gives 0.100000001490116.
QString Decimal(const QLocale& locale, double value) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}

// One row, or none when the value cannot give it.
template <class Read> void AddRow(QStringList& rows, const char* prefix, Read read) {
    // Only BluetoothLEError is caught; any other exception from read() leaves
    // CharacteristicValueRows.
    try {
        rows << QLatin1String(prefix) + read();
    } catch (const BluetoothLEError&) {
    }
}

// The message quotes the text and names the kind, e.g. 'abc' is not a valid integer value.
[[noreturn]] void Refuse(const QString& text, const char* kind) {
    throw ValueConversionError(QStringLiteral("'%1' is not a valid %2 value")
                                   .arg(text, QLatin1String(kind))
                                   .toStdString());
}

qint32 IntegerFrom(const QString& text) {
    bool ok = false;
    // ok stays false for empty text, non-digits or a value outside the qint32 range such as
    // "3000000000", so every integer write type shares that range.
    const qint32 value = text.toInt(&ok, 10);
    if (!ok)
        Refuse(text, "integer");
    return value;
}

// A group separator is refused: "1.500" may be a mistyped 1.5 as easily as 1500, and a wrong
// value sent to a device is worse than a retype.
double NumberFrom(const QString& text, const QLocale& locale) {
    QLocale strict = locale;
    strict.setNumberOptions(strict.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text, &ok);
    // A non-finite result is refused as well, so only finite numbers reach the characteristic.
    if (!ok || !std::isfinite(value))
        Refuse(text, "floating point");
    return value;
}

// The typed number as a float: one a little beyond the float maximum that still rounds to it
// gives the maximum, as a parsed float would.
float SingleFrom(const QString& text, const QLocale& locale) {
    constexpr double floatMax = std::numeric_limits<float>::max();
    // Halfway from the float maximum to the next power of two, where rounding to nearest
    // (ties to even) already gives infinity; anything below it rounds to the maximum.
    constexpr double roundsToInfinity = 0x1p128 - 0x1p103;
    const double value = NumberFrom(text, locale);
    // Tested on the magnitude, so negative numbers follow the same rule: -3.4028235e38 lies just
    // beyond -FLT_MAX but below the threshold, and comes back as -FLT_MAX through copysign.
    if (std::fabs(value) >= roundsToInfinity)
        Refuse(text, "floating point");
    // A double beyond the float's range must not be converted: that is undefined.
    if (std::fabs(value) > floatMax)
        return float(std::copysign(floatMax, value));
    return float(value);
}

// Positions match WriteTypeNames entry for entry, "as String UTF8" at 0 up to "as Single" at 11;
// WriteTypeCount is the number of types.
enum WriteType {
    StringUtf8,
    StringUtf16,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Int8,
    Int16,
    Int32,
    Int64,
    Double,
    Single,
    WriteTypeCount
};
} // namespace

QString CharacteristicDisplayName(const QString& uuidName) {
    return uuidName.isEmpty() ? QStringLiteral("Unamed") : uuidName;
}

// Read from kFlags, so this order and the flag texts come from the same table.
QList<BluetoothPropertyFlag> ExplorerFlagOrder() {
    QList<BluetoothPropertyFlag> order;
    for (const FlagText& text : kFlags)
        order << text.flag;
    return order;
}

QList<BluetoothPropertyFlag> SetFlags(BluetoothPropertyFlags flags) {
    QList<BluetoothPropertyFlag> set;
    for (const FlagText& text : kFlags)
        if (flags.testFlag(text.flag))
            set << text.flag;
    return set;
}

QString FlagRowSuffix(BluetoothPropertyFlag flag) {
    return QLatin1String(TextOf(flag).rowSuffix);
}

QString FlagLogLine(BluetoothPropertyFlag flag) {
    return QLatin1String(TextOf(flag).logLine);
}

QStringList CharacteristicValueRows(const BluetoothGattCharacteristic& c, const QLocale& locale) {
    // Integers are formatted with QString::number and ignore the locale, unlike the two floating
    // rows.
    const auto n = [](auto value) { return QString::number(value); };
    QStringList rows;
    // Each form is read on its own, so one form that throws does not stop the rows after it.
    AddRow(rows, "String(UTF8): ", [&] { return c.GetValueAsString(0, true); });
    AddRow(rows, "String(NOUTF8): ", [&] { return c.GetValueAsString(0, false); });
    AddRow(rows, "Int8: ", [&] { return n(c.GetValueAsInt8()); });
    AddRow(rows, "Int16: ", [&] { return n(c.GetValueAsInt16()); });
    AddRow(rows, "Int32: ", [&] { return n(c.GetValueAsInt32()); });
    AddRow(rows, "Int64: ", [&] { return n(c.GetValueAsInt64()); });
    AddRow(rows, "UInt8: ", [&] { return n(c.GetValueAsUInt8()); });
    AddRow(rows, "UInt16: ", [&] { return n(c.GetValueAsUInt16()); });
    AddRow(rows, "UInt32: ", [&] { return n(c.GetValueAsUInt32()); });
    AddRow(rows, "UInt64: ", [&] { return n(c.GetValueAsUInt64()); });
    AddRow(rows, "Double: ", [&] { return Decimal(locale, c.GetValueAsDouble()); });
    AddRow(rows, "Single: ", [&] { return Decimal(locale, c.GetValueAsSingle()); });
    return rows;
}

QStringList WriteTypeNames() {
    return {"as String UTF8", "as String NOUTF8", "as UInt8",  "as UInt16",
            "as UInt32",      "as UInt64",        "as Int8",   "as Int16",
            "as Int32",       "as Int64",         "as Double", "as Single"};
}

void SetValueFromText(BluetoothGattCharacteristic& c, int writeType, const QString& text,
                      const QLocale& locale) {
    // An out-of-range position goes through CheckedAt, which throws std::out_of_range naming the
    // index, e.g. "(12)", before anything is set.
    if (writeType < 0 || writeType >= WriteTypeCount)
        (void)CheckedAt(WriteTypeNames(), writeType);
    // The text and floating types parse differently and return here; all integer types fall
    // through to one shared decimal parse.
    switch (WriteType(writeType)) {
    case StringUtf8:
        return c.SetValueAsString(text, true);
    case StringUtf16:
        return c.SetValueAsString(text, false);
    case Double:
        return c.SetValueAsDouble(NumberFrom(text, locale));
    case Single:
        return c.SetValueAsSingle(SingleFrom(text, locale));
    default:
        break;
    }
    // Parsed before any setter runs, so a bad text throws and leaves the value untouched.
    const qint32 value = IntegerFrom(text);
    switch (WriteType(writeType)) {
    case UInt8:
        // Conversion to an unsigned type keeps the low bits: 300 becomes 44 and -1 becomes 255.
        return c.SetValueAsUInt8(quint8(value));
    case UInt16:
        return c.SetValueAsUInt16(quint16(value));
    case UInt32:
        return c.SetValueAsUInt32(quint32(value));
    case UInt64:
        // A negative value wraps to the top of the 64-bit range: -1 arrives as
        // 18446744073709551615.
        return c.SetValueAsUInt64(quint64(qint64(value)));
    case Int8:
        return c.SetValueAsInt8(qint8(value));
    case Int16:
        return c.SetValueAsInt16(qint16(value));
    case Int32:
        return c.SetValueAsInt32(value);
    case Int64:
        // Int64 only ever receives values in the qint32 range, widened.
        return c.SetValueAsInt64(value);
    default:
        break;
    }
}

QString ExplorerHeaderLabel() {
    return Label({"! 0 0 200 330 1", "ON-FEED IGNORE", "POSTFEED IGNORE",
                  "T 4 0 28 94 Comanda Nr.:$.nrCMD.$", "T 4 0 28 172 Client: $.clNume.$",
                  "T 5 0 28 236 Adresa :$.clADR.$", "T 5 0 28 308 Data comada :$.dataORD.$",
                  "PRINT", ""});
}

QString ExplorerItemsLabel() {
    return Label({"! 0 0 200 460 1", "BOX 26 0 524 185 8", "L 345 2 345 183 2", "L 30 75 520 75 2",
                  "L 30 125 520 125 2", "T 5 1 116 19 Denumire", "T 5 1 383 19 Cantitate",
                  "T 5 0 40 100 $.item1.$", "T 5 0 385 100 $.cant1.$", "T 5 0 40 150 $.item2.$",
                  "T 5 0 385 150 $.cant2.$", "B 128 3 30 160 9 220 $.bar_c.$", "PRINT", ""});
}

QString ExplorerTestLabel() {
    return Label({"! 0 200 200 879 1", "PW 558", "TONE 0", "SPEED 5", "ON-FEED IGNORE", "NO-PACE",
                  "BAR-SENSE", "BT 7 0 6", "B 128 3 30 160 161 281 1234",
                  "T 4 0 115 15 Un Fel de TEST", "T 4 0 39 95 Nume Lentila 1",
                  "T 4 0 42 192 Nume Lentila 2", "PRINT", ""});
}
