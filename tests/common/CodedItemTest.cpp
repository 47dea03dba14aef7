// Coded items: a "code.name" text split at its first dot, and joined again.
#include "common/CodedItem.h"

#include <gtest/gtest.h>

TEST(CodedItem, SplitsAtTheFirstDot) {
    struct Case {
        const char* item;
        const char* code;
        const char* name;
    } cases[] = {
        {"1204.Optica Dacia", "1204", "Optica Dacia"},
        {"7.Lentila 1.5 AR", "7", "Lentila 1.5 AR"},
        {"Fara cod", "", "Fara cod"},
        {".Nume", "", "Nume"},
        {"12.", "12", ""},
    };
    // Each case checks both halves: "7.Lentila 1.5 AR" splits only at its first dot, so the name
    // keeps "1.5". Text without a dot has an empty code, and a trailing dot leaves an empty name.
    for (const auto& c : cases) {
        EXPECT_EQ(CodedItemCode(c.item), QString(c.code)) << c.item;
        EXPECT_EQ(CodedItemName(c.item), QString(c.name)) << c.item;
    }
    // Joining puts a single dot between the code and the name.
    EXPECT_EQ(CodedItem("3", "Optic Vest"), QString("3.Optic Vest"));
}
