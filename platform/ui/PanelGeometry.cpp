/*
 * A panel is centred on a form by halving the spare space with round-half-to-even.
 */
#include "PanelGeometry.h"

int HalfRoundedToEven(int n) {
    // Floor division, so negative sizes round the same way as positive ones.
    const int floorHalf = (n >= 0 ? n : n - 1) / 2;
    if (n - 2 * floorHalf == 0)
        return floorHalf;
    // For n = 5, floorHalf is 2, which is even, so 2; for n = 7, floorHalf is 3, which is odd, so
    // 4.
    return floorHalf % 2 == 0 ? floorHalf : floorHalf + 1;
}

QRect CentredGeometry(const QSize& form, const QSize& panel) {
    return QRect(HalfRoundedToEven(form.width() - panel.width()),
                 HalfRoundedToEven(form.height() - panel.height()), panel.width(), panel.height());
}

QRect WaitingPanelGeometry(int formWidth, int formHeight) {
    return CentredGeometry({formWidth, formHeight}, {kWaitingPanelWidth, kWaitingPanelHeight});
}
