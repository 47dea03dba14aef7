#pragma once

#include <QRect>

inline constexpr int kWaitingPanelWidth = 220;
inline constexpr int kWaitingPanelHeight = 70;

// A panel of the given size centred on the form; a half pixel rounds to the even neighbour.
QRect CentredGeometry(const QSize& form, const QSize& panel);
// The waiting panel, 220 x 70, centred on the form.
QRect WaitingPanelGeometry(int formWidth, int formHeight);

// Half of n rounded to the nearest whole number, a half to the even neighbour.
int HalfRoundedToEven(int n);
