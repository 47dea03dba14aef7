// The combo edit: refills, keys and input-method text in its list, what counts as a change.
#include "platform/ui/ComboEdit.h"
#include "support/ComboTesting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
const QStringList Shops{"1204.Optica Dacia", "7.Optic Vest", "31.Vision Plus", "8.Optica Nord"};

class ComboEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        combo = new ComboEdit(&window);
        combo->setGeometry(10, 10, 300, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        combo->lineEdit()->setFocus();
    }
    // Refills the items the way the customer type-ahead does: matches of the text typed so far.
    void FilterOnEveryKey() {
        QObject::connect(combo, &ComboEdit::KeyDown, combo, [this] {
            QStringList matches;
            for (const QString& shop : Shops)
                if (shop.contains(combo->Text(), Qt::CaseInsensitive))
                    matches << shop;
            combo->SetItems(matches);
        });
    }

    QWidget window;
    ComboEdit* combo = nullptr;
};
} // namespace

TEST_F(ComboEditTest, RefillKeepsTextAndCaretAndSelectsNothing) {
    combo->SetItems(Shops);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "7.Optic Vest");
    QSignalSpy indexChanges(combo, &QComboBox::currentIndexChanged);
    QSignalSpy changes(combo, &ComboEdit::Change);
    QSignalSpy edits(combo->lineEdit(), &QLineEdit::textEdited);

    combo->SetText("Opti");
    combo->lineEdit()->setCursorPosition(2);
    for (const QStringList& items : {Shops, QStringList{"7.Optic Vest"}, QStringList{}, Shops}) {
        combo->SetItems(items);
        EXPECT_EQ(combo->Items(), items);
        EXPECT_EQ(combo->ItemIndex(), -1);
        EXPECT_EQ(combo->Text(), "Opti");
        EXPECT_EQ(combo->lineEdit()->cursorPosition(), 2);
    }
    EXPECT_EQ(indexChanges.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(edits.size(), 0);
    EXPECT_EQ(combo->completer(), nullptr);
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);

    // Selecting none from code keeps the text as well.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "31.Vision Plus");
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "31.Vision Plus");
}

TEST_F(ComboEditTest, KeysTypedIntoTheOpenListReachTheEdit) {
    FilterOnEveryKey();
    combo->SetItems(Shops);
    QSignalSpy keys(combo, &ComboEdit::KeyDown);
    QSignalSpy edits(combo->lineEdit(), &QLineEdit::textEdited);

    QTest::keyClicks(combo->lineEdit(), "op");
    EXPECT_EQ(keys.size(), 2);
    combo->DropDown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }));
    QWindow* popup = combo->view()->window()->windowHandle();
    ASSERT_TRUE(popup);

    // Through the window system, as a user's keys come: they go to the popup first.
    for (char key : std::string("tica "))
        QTest::keyClick(popup, key);
    EXPECT_EQ(combo->Text(), "optica ");
    EXPECT_EQ(combo->Items(), (QStringList{"1204.Optica Dacia", "8.Optica Nord"}));
    QTest::keyClick(popup, Qt::Key_Backspace);
    QTest::keyClick(combo->view(), 'n');
    EXPECT_EQ(combo->Text(), "optican");
    EXPECT_TRUE(combo->Items().isEmpty());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(combo->DroppedDown());

    // The key hook and the typing event saw each key with its effect already in the text.
    ASSERT_EQ(keys.size(), 9);
    EXPECT_EQ(keys[7][0].toInt(), int(Qt::Key_Backspace));
    EXPECT_EQ(keys[8][1].toString(), "n");
    ASSERT_EQ(edits.size(), 9);
    EXPECT_EQ(edits[6][0].toString(), "optica ");
    EXPECT_EQ(edits[7][0].toString(), "optica");

    // Keys of the list itself stay with it.
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->DroppedDown(); }));
    EXPECT_EQ(combo->Text(), "optican");
}

TEST_F(ComboEditTest, PickingAnItemOrCommittingTheTextIsAChange) {
    combo->SetItems(Shops);
    QSignalSpy changes(combo, &ComboEdit::Change);
    EXPECT_TRUE(PickFromList(combo, 1));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "7.Optic Vest");
    EXPECT_EQ(changes.size(), 1);

    // A refill while typing drops the selection; committing the text then tells of it once.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    combo->SetItems(Shops);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes.size(), 2);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(ComboEditTest, OnlyTheUsersChangesOfTheValueAreChanges) {
    FilterOnEveryKey();
    combo->SetItems(Shops);
    QSignalSpy changes(combo, &ComboEdit::Change);
    combo->SetItemIndex(1);
    EXPECT_EQ(changes.size(), 1);

    // A value set from code is the value: committing it is no change, and picking the item
    // that was chosen before is one.
    combo->SetText("");
    combo->SetItems(Shops);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changes.size(), 1);
    ASSERT_TRUE(PickFromList(combo, 1));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes.size(), 2);

    // A key whose refill drops the chosen item is a change at once, and told only once.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes.size(), 3);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changes.size(), 3);
    // With no item chosen, typing is no change until the text is committed.
    QTest::keyClick(combo->lineEdit(), 'x');
    EXPECT_EQ(changes.size(), 3);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changes.size(), 4);
}

TEST_F(ComboEditTest, InputMethodTextIntoTheOpenListReachesTheEdit) {
    FilterOnEveryKey();
    combo->SetItems(Shops);
    QTest::keyClicks(combo->lineEdit(), "op");
    combo->DropDown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }));
    QSignalSpy keys(combo, &ComboEdit::KeyDown);

    // A phone's keyboard or dictation commits text to the focused list.
    QInputMethodEvent commit;
    commit.setCommitString("tica ");
    QApplication::sendEvent(combo->view(), &commit);
    EXPECT_EQ(combo->Text(), "optica ");
    EXPECT_EQ(combo->Items(), (QStringList{"1204.Optica Dacia", "8.Optica Nord"}));
    EXPECT_EQ(keys.size(), 1);
    EXPECT_TRUE(combo->DroppedDown());
}

TEST_F(ComboEditTest, PickingFromTheListIsAChoiceNotAnEdit) {
    FilterOnEveryKey();
    combo->SetItems(Shops);
    QTest::keyClicks(combo->lineEdit(), "opti");
    combo->DropDown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }));
    QSignalSpy keys(combo, &ComboEdit::KeyDown);
    QSignalSpy changes(combo, &ComboEdit::Change);
    const QStringList matches = combo->Items();

    // The pick writes the item's text into the edit; that runs no type-ahead.
    ASSERT_TRUE(PickFromList(combo, 1));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), matches.at(1));
    EXPECT_EQ(combo->Items(), matches);
    EXPECT_EQ(keys.size(), 0);
    EXPECT_EQ(changes.size(), 1);

    // Another pick over a chosen item is a choice as well.
    ASSERT_TRUE(PickFromList(combo, 0));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(keys.size(), 0);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(ComboEditTest, TextSetByCodeRaisesNothing) {
    FilterOnEveryKey();
    combo->SetItems(Shops);
    combo->SetItemIndex(2);
    QSignalSpy keys(combo, &ComboEdit::KeyDown);
    QSignalSpy changes(combo, &ComboEdit::Change);
    combo->SetText("Opt");
    combo->SetItems({"7.Optic Vest"});
    combo->SetText(QString());
    combo->SetItems(Shops);
    combo->SetItemIndex(-1);
    EXPECT_EQ(keys.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(combo->Items(), Shops);
}

// Text that arrives without a key, where the chosen item's text is replaced.
TEST_F(ComboEditTest, ChangesWithoutAKeyUnchooseWithoutAHandler) {
    combo->SetItems(Shops);
    ASSERT_TRUE(PickFromList(combo, 1));
    QSignalSpy keys(combo, &ComboEdit::KeyDown);
    QSignalSpy changes(combo, &ComboEdit::Change);
    QInputMethodEvent commit;
    commit.setCommitString("x");
    QApplication::sendEvent(combo->lineEdit(), &commit);
    EXPECT_EQ(combo->Text(), "7.Optic Vestx");
    EXPECT_EQ(combo->ItemIndex(), -1);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0][0].toInt(), 0);
    EXPECT_EQ(changes.size(), 1);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changes.size(), 1);
}
