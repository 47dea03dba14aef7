#pragma once

#include <QRect>

// Geometry of the main menu's four buttons: a full-width stack with 5-pixel gaps, centred
// vertically on Button2 and never clamped to the screen.
struct MenuLayout {
    QRect Button1; // "Comanda Noua", above Button2
    QRect Button2; // "Vizualizare Comenzi"
    QRect Button4; // "STOC", below Button2
    QRect Button3; // "Setari", at the bottom
};

inline constexpr int kMenuGap = 5;

// buttonHeight is Button2's height; the other buttons take it over.
MenuLayout LayOutMenu(int buttonHeight, int clientWidth, int clientHeight);
