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
inline constexpr int kWaitingPanelWidth = 220;
inline constexpr int kWaitingPanelHeight = 70;

// buttonHeight is Button2's height; the other buttons take it over.
MenuLayout LayOutMenu(int buttonHeight, int clientWidth, int clientHeight);

// A panel of the given size centred on the form; a half pixel rounds to the even neighbour.
QRect CentredGeometry(const QSize& form, const QSize& panel);
// The waiting panel, 220 x 70, centred on the form.
QRect WaitingPanelGeometry(int formWidth, int formHeight);

// Half of n rounded to the nearest whole number, a half to the even neighbour.
int HalfRoundedToEven(int n);
