#pragma once

#include <QString>

// The braced upper-case text of a UUID, the form in which UUIDs are compared
// ("{0000FFF1-0000-1000-8000-00805F9B34FB}"). Accepts any letter case, with or without braces,
// and the 16- or 32-bit short forms ("FFF1", "0x2A19") of the Bluetooth base UUID.
// Returns an empty text for anything that is not a UUID.
QString NormalizeUuid(const QString& text);

// The standard name of a GATT service, characteristic or descriptor UUID ("Battery Service"),
// or an empty text when the UUID has none.
QString KnownUuidName(const QString& uuid);

// The first item whose UUID() equals uuid in any letter case, braces optional; nullptr if none.
template <class List> auto FindByUuid(const List& items, const QString& uuid) {
    const QString wanted = NormalizeUuid(uuid);
    for (auto* item : items)
        if (!wanted.isEmpty() && item->UUID() == wanted)
            return item;
    return static_cast<typename List::value_type>(nullptr);
}
