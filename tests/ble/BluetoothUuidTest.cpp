// Bluetooth UUIDs: their braced upper-case form and the names of the standard ones.
#include "platform/ble/BluetoothUuid.h"

#include <gtest/gtest.h>

// Full 36-character UUIDs are accepted with or without braces, after trimming spaces, and come
// back upper-cased and braced. Four- or eight-digit short forms, with or without "0x", are placed
// into the Bluetooth base UUID. A lone brace, 35 characters, nine digits or plain words give an
// empty string.
TEST(BluetoothUuid, NormalizesToBracedUpperCase) {
    struct Case {
        const char* text;
        const char* normalized;
    } cases[] = {
        {"{0000fff1-0000-1000-8000-00805f9b34fb}", "{0000FFF1-0000-1000-8000-00805F9B34FB}"},
        {"0000fff1-0000-1000-8000-00805f9b34fb", "{0000FFF1-0000-1000-8000-00805F9B34FB}"},
        {" {38EB4A82-C570-11E3-9507-0002A5D5C51B} ", "{38EB4A82-C570-11E3-9507-0002A5D5C51B}"},
        {"fff1", "{0000FFF1-0000-1000-8000-00805F9B34FB}"},
        {"0x2A19", "{00002A19-0000-1000-8000-00805F9B34FB}"},
        {"1234ABCD", "{1234ABCD-0000-1000-8000-00805F9B34FB}"},
        {"", ""},
        {"printer", ""},
        {"{0000FFF1-0000-1000-8000-00805F9B34FB", ""},
        {"0000FFF1-0000-1000-8000-00805F9B34FB}", ""},
        {"0000FFF1-0000-1000-8000-00805F9B34F", ""},
        {"123456789", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeUuid(c.text), QString(c.normalized)) << c.text;
}

// Lower-case input is still named, as the Battery Level case shows. Vendor UUIDs, FFF0 and text
// that is not a UUID give an empty name.
TEST(BluetoothUuid, NamesOnlyStandardUuids) {
    struct Case {
        const char* uuid;
        const char* name;
    } cases[] = {
        {"{0000180F-0000-1000-8000-00805F9B34FB}", "Battery Service"},
        {"{00002a19-0000-1000-8000-00805f9b34fb}", "Battery Level"},
        {"{0000180A-0000-1000-8000-00805F9B34FB}", "Device Information"},
        {"{00002902-0000-1000-8000-00805F9B34FB}", "Client Characteristic Configuration"},
        {"{0000FFF0-0000-1000-8000-00805F9B34FB}", ""},
        {"{38EB4A80-C570-11E3-9507-0002A5D5C51B}", ""},
        {"not a uuid", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KnownUuidName(c.uuid), QString(c.name)) << c.uuid;
}
