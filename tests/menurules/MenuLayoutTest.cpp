// The main menu's layout: the button stack and the waiting panel, centred.
#include "shell/MenuLayout.h"

#include "platform/ui/PanelGeometry.h"

#include <gtest/gtest.h>

// Lets gtest show a QRect as position and size in failure messages.
static void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.left() << ", " << r.top() << ") " << r.width() << "x" << r.height();
}

// Button 2 is centred in the client height: top2 = (CH - H) / 2, with halves rounded to even, e.g.
// (769 - 60) / 2 = 354.5 gives 354. The others follow at steps of H + 5 in the order 1, 2, 4, 3.
// Each spans the full width from x = 0.
TEST(MenuLayout, StackIsCentredOnButton2WithHalvesRoundedToEven) {
    struct Case {
        int h, w, ch;
        int top1, top2, top4, top3;
    } cases[] = {
        {60, 1024, 768, 289, 354, 419, 484}, {60, 1024, 769, 289, 354, 419, 484}, // 354.5 -> 354
        {60, 1024, 771, 291, 356, 421, 486},                                      // 355.5 -> 356
        {61, 768, 1024, 416, 482, 548, 614}, // odd button height: 481.5 -> 482
        {61, 768, 1022, 414, 480, 546, 612}, // 480.5 -> 480
        {60, 320, 100, -45, 20, 85, 150},    // short screen: not clamped
        {60, 320, 39, -75, -10, 55, 120},    // -10.5 -> -10
        {60, 320, 41, -75, -10, 55, 120},    // -9.5 -> -10
        {60, 320, 37, -77, -12, 53, 118},    // -11.5 -> -12
    };
    for (const auto& c : cases) {
        const MenuLayout layout = LayOutMenu(c.h, c.w, c.ch);
        const std::string at = "H=" + std::to_string(c.h) + " CH=" + std::to_string(c.ch);
        EXPECT_EQ(layout.Button1, QRect(0, c.top1, c.w, c.h)) << at;
        EXPECT_EQ(layout.Button2, QRect(0, c.top2, c.w, c.h)) << at;
        EXPECT_EQ(layout.Button4, QRect(0, c.top4, c.w, c.h)) << at;
        EXPECT_EQ(layout.Button3, QRect(0, c.top3, c.w, c.h)) << at;
    }
}

// The panel is a fixed 220x70 placed at ((W - 220) / 2, (H - 70) / 2), with the same half-to-even
// rounding. A form smaller than the panel therefore gives negative offsets.
TEST(MenuLayout, WaitingPanelIsCentredOnTheForm) {
    struct Case {
        int w, h;
        int left, top;
    } cases[] = {
        {1024, 768, 402, 349}, {1025, 769, 402, 350}, // 402.5 -> 402, 349.5 -> 350
        {1027, 771, 404, 350},                        // 403.5 -> 404, 350.5 -> 350
        {200, 50, -10, -10},   {199, 49, -10, -10},   // -10.5 -> -10
        {201, 51, -10, -10},                          // -9.5 -> -10
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitingPanelGeometry(c.w, c.h), QRect(c.left, c.top, 220, 70))
            << c.w << 'x' << c.h;
}
