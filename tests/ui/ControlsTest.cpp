// The radio group across panels, and the character filter of an edit.
#include "platform/ui/CharacterFilter.h"
#include "platform/ui/RadioGroup.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The group joins buttons from two different parent panels into one exclusive set.
TEST(RadioGroup, OneGroupAcrossPanelsThatCodeCanUncheck) {
    QWidget form;
    auto* panel1 = new QWidget(&form);
    auto* panel2 = new QWidget(&form);
    auto* left = new QRadioButton("Stang", panel1);
    auto* right = new QRadioButton("Drept", panel1);
    auto* left2 = new QRadioButton("Stang", panel2);
    ExclusiveRadioGroup group(&form);
    for (QRadioButton* button : {left, right, left2})
        group.Add(button);

    left->setChecked(true);
    // Checking a button in the second panel unchecks the one in the first.
    left2->setChecked(true);
    EXPECT_FALSE(left->isChecked());
    QSignalSpy toggles(left2, &QRadioButton::toggled);
    // Unchecking all sends exactly one toggled(false), from the button that was checked.
    group.UncheckAll();
    EXPECT_EQ(group.checkedButton(), nullptr);
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_FALSE(toggles[0][0].toBool());
    // Exclusivity holds again afterwards.
    right->setChecked(true);
    left->setChecked(true);
    EXPECT_FALSE(right->isChecked());
    EXPECT_TRUE(group.exclusive());

    // A lone auto-exclusive button can be unchecked from code too.
    QRadioButton lone("Singur", &form);
    lone.setChecked(true);
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive set. SetChecked
    // unchecks it anyway and keeps the button auto-exclusive.
    SetChecked(&lone, false);
    EXPECT_FALSE(lone.isChecked());
    EXPECT_TRUE(lone.autoExclusive());
}

// Only typed keys are filtered. An empty set lets everything through.
TEST(CharacterFilter, LetsOnlyTheGivenCharactersBeTyped) {
    struct Case {
        const char* allowed;
        const char* typed;
        const char* text;
    } cases[] = {
        {"0123456789", "12a3-4 5", "12345"},
        {"0123456789", "abc", ""},
        {"01", "0120", "010"},
        {"", "1a", "1a"},
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        // A later SetFilterChar replaces the earlier set.
        SetFilterChar(&edit, "xyz");
        SetFilterChar(&edit, c.allowed);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.text) << c.allowed << " " << c.typed;
    }
    QLineEdit edit;
    SetFilterChar(&edit, "0123456789");
    // Text set from code passes unfiltered.
    edit.setText("x1");
    EXPECT_EQ(edit.text(), "x1");
}
