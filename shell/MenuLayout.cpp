#include "MenuLayout.h"

int HalfRoundedToEven(int n) {
    // Floor division, so negative sizes round the same way as positive ones.
    const int floorHalf = (n >= 0 ? n : n - 1) / 2;
    if (n - 2 * floorHalf == 0)
        return floorHalf;
    return floorHalf % 2 == 0 ? floorHalf : floorHalf + 1;
}

MenuLayout LayOutMenu(int buttonHeight, int clientWidth, int clientHeight) {
    const int h = buttonHeight;
    // CH/2 - H/2 as one halving, so a .5 arises only once and rounds once.
    const int top2 = HalfRoundedToEven(clientHeight - h);
    const int top4 = top2 + h + kMenuGap;
    const int top3 = top4 + h + kMenuGap;
    const int top1 = top2 - h - kMenuGap;
    return {QRect(0, top1, clientWidth, h), QRect(0, top2, clientWidth, h),
            QRect(0, top4, clientWidth, h), QRect(0, top3, clientWidth, h)};
}

QRect CentredGeometry(const QSize& form, const QSize& panel) {
    return QRect(HalfRoundedToEven(form.width() - panel.width()),
                 HalfRoundedToEven(form.height() - panel.height()), panel.width(), panel.height());
}

QRect WaitingPanelGeometry(int formWidth, int formHeight) {
    return CentredGeometry({formWidth, formHeight}, {kWaitingPanelWidth, kWaitingPanelHeight});
}
