#pragma once

#include "platform/ble/BluetoothPropertyFlags.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class BluetoothGattCharacteristic;
class QLocale;

// A characteristic's name in the explorer's lists: its standard name, or "Unamed".
QString CharacteristicDisplayName(const QString& uuidName);

// The eight flags in the explorer's order (bit 0 Broadcast up to bit 7 SignedWrite).
QList<BluetoothPropertyFlag> ExplorerFlagOrder();
// The flags that are set, in the explorer's order (bit 0 Broadcast up to bit 7 SignedWrite).
QList<BluetoothPropertyFlag> SetFlags(BluetoothPropertyFlags flags);
// What follows the display name in a characteristic's row (" - Read ") and the flag's log line.
QString FlagRowSuffix(BluetoothPropertyFlag flag);
QString FlagLogLine(BluetoothPropertyFlag flag);

// The stored value in the twelve forms the viewer lists, each after its prefix ("Int16: "), in
// order; a form the value cannot give (too short, not valid text) is left out. Floating-point
// values are written with 15 significant digits in the locale's decimal separator.
QStringList CharacteristicValueRows(const BluetoothGattCharacteristic& characteristic,
                                    const QLocale& locale);

// The write types, the position in the list being the type.
QStringList WriteTypeNames();

// A typed text that is not a value of the chosen kind.
class ValueConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Sets the characteristic's value from text as the write type at writeType: the two text types
// replace the value, the numbers go at its start (a longer value keeps its bytes behind them).
// Integer types take a decimal integer in the signed 32-bit range, the floating types a finite
// number in the locale's format without group separators (Single one that rounds to a finite
// float); anything else throws ValueConversionError and sets nothing.
// A position that names no type throws std::out_of_range.
void SetValueFromText(BluetoothGattCharacteristic& characteristic, int writeType,
                      const QString& text, const QLocale& locale);

// The explorer's fixed CPCL labels, every line ending in LF; the placeholders are sent as they
// stand.
QString ExplorerHeaderLabel();
QString ExplorerItemsLabel();
QString ExplorerTestLabel();

// The item at index, or std::out_of_range naming the index.
template <class List> auto CheckedAt(const List& list, qsizetype index) {
    if (index < 0 || index >= list.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return list.at(index);
}
