#include "MenuLayout.h"

#include "platform/ui/PanelGeometry.h"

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
