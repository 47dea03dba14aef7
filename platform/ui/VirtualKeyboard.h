#pragma once

// The on-screen keyboard of the platform, through Qt's input method.
class VirtualKeyboard {
public:
    // Whether the platform offers an input method at all.
    static bool Available();
    static bool IsVisible();
    static void Hide();
};
