#pragma once

#include "common/StringTable.h"

#include <QString>

inline constexpr char kFrameTypeMissing[] = "Atentie, trebuie ales un tip de rama...";
inline constexpr char kOrderEmpty[] = "Atentie, comanda trebuie sa contina cel putin un produs";
inline constexpr char kTooManyLenses[] =
    "Atentie, acest tip de comanda nu poate contine mai mult de doua produse";
inline constexpr char kQuantityAboveOne[] =
    "Atentie, pentru acest tip de comanda nu poate fi un produs cu CANT > 1";
inline constexpr char kOneLeftOneRight[] =
    "Atentie, pentru acest tip de comanda trebuie o lentila de ST + o lentila de DR ";
inline constexpr char kShopMissing[] = "Atentie, trebuie ales un client";

// What the send checks read from the new-order form. lines holds the order grid's rows
// (column 2 the quantity, column 3 the side).
struct OrderToCheck {
    StringTable lines;
    bool montaj = false;      // "Are MONTAJ" ticked
    bool frameChosen = false; // a frame type selected
    bool shopChosen = false;  // a shop selected
};

// The message of the first check that fails, empty when the order may be sent.
QString SendCheckMessage(const OrderToCheck& order);

// A side cell as the fitting checks compare it: ASCII letters upper-cased, blanks and control
// characters off both ends.
QString CheckedSideCode(QStringView side);
