// The auto-complete combo box: typed prefixes, their delay, and the keys it leaves alone.
#include "shell/AutoCompleteComboBox.h"
#include "platform/ui/Controls.h"
#include "support/QStringPrint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The cases pin down the matching. It is by prefix only, so "lfa" misses "Alfa". ASCII letters
// fold but other letters compare exactly. Spaces count, so "optica  " needs the two spaces of the
// second entry. Digits compare as text, so "10" passes over "1.5 Lentila". Among duplicates the
// lowest index wins. An empty list gives -1 even for empty text, while empty text against a
// non-empty list gives 0.
TEST(IndexOfPrefix, FindsTheFirstEntryBeginningWithTheText) {
    const QStringList phonetic{"Alfa", "Beta", "Bravo"};
    struct Case {
        QStringList list;
        QString text;
        int expected;
    } cases[] = {
        {{}, "a", -1},
        {{}, "", -1},
        {phonetic, "", 0},
        {phonetic, "b", 1},
        {phonetic, "BR", 2},
        {phonetic, "bravo", 2},
        {phonetic, "bravos", -1},
        {phonetic, "lfa", -1},
        // An entry shorter than the text is passed over, not matched as far as it goes.
        {{"Ab", "Abc"}, "abc", 1},
        // Only the ASCII letters fold.
        {{"Ăla"}, "ă", -1},
        {{"ăla"}, "Ă", -1},
        {{"ăla"}, "a", -1},
        {{"ăla"}, "ă", 0},
        {{"1.5 Lentila", "10 Rama"}, "10", 1},
        {{"Optica Nord", "Optica  Vest"}, "optica  ", 1},
        {{"Beta", "beta", "BETA"}, "beta", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexOfPrefix(c.list, c.text), c.expected) << c.text.toStdString();
}

namespace {
// The bare window holding the control; it records the keys nobody below it handled.
class KeyWindow : public QWidget {
public:
    // Text of each key event that rose past the combo unhandled; an empty list means the combo
    // consumed every key.
    QStringList reached;

protected:
    // The event is recorded and not ignored, so it goes no further than this window.
    void keyPressEvent(QKeyEvent* event) override { reached << event->text(); }
};

// Counts showPopup calls so a test can tell the list opened once rather than once per key.
class CountingCombo : public TAutoCompleteComboBox {
public:
    using TAutoCompleteComboBox::TAutoCompleteComboBox;
    int dropDowns = 0;
    void showPopup() override {
        ++dropDowns;
        TAutoCompleteComboBox::showPopup();
    }
};

// Fixed day and time for the combo's clock; tests move time only by setting now.
const QDate kDay(2024, 5, 6);
const QDateTime kStart(kDay, QTime(10, 0));

class AutoCompleteComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 200);
        // The lambda is the combo's clock and reads now when called, so setting now before a key
        // decides the time the combo sees for it.
        combo = new CountingCombo(&window, [this] { return now; });
        combo->setGeometry(10, 10, 200, 30);
        SetComboItems(combo, {"Alfa", "Beta", "Bravo", "Romeo"});
        window.show();
        // Keys reach only an exposed window, so the fixture waits for that before giving the combo
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        combo->setFocus();
    }
    // Closes a list a test left open so the popup does not outlive the test.
    void TearDown() override {
        if (combo->DroppedDown())
            combo->hidePopup();
    }

    // Where Qt delivers a key: the control while the list is closed, else the open list.
    QWidget* KeyTarget() const {
        return combo->DroppedDown() ? combo->view()->window()->focusWidget() : combo;
    }
    // Qt::Key values for A to Z, 0 to 9 and space equal the upper-case character codes, so those
    // map directly. Anything else, such as "ă", goes out as Key_unknown and is known only by the
    // event text.
    static Qt::Key KeyFor(QChar c) {
        const char16_t u = c.toUpper().unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ')
            return Qt::Key(u);
        return Qt::Key_unknown;
    }
    // Types one character at the given time; the modifiers follow its case.
    void Type(const QString& text, const QDateTime& at) {
        // Set before sending so the clock gives this time while the key is handled.
        now = at;
        const QChar c = text.at(0);
        const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // A Click sends press and release; the text argument carries the typed character, which is
        // all a Key_unknown key has.
        QTest::sendKeyEvent(QTest::Click, KeyTarget(), KeyFor(c), text, shift);
    }
    // Uses the same target as Type, so arrows and Enter reach the open list whenever it is shown.
    void Press(Qt::Key key) { QTest::keyClick(KeyTarget(), key); }
    // Closing need not take effect at once, so this polls DroppedDown until it is false or
    // qWaitFor's timeout ends.
    bool WaitClosed() {
        return QTest::qWaitFor([&] { return !combo->DroppedDown(); });
    }

    KeyWindow window;
    CountingCombo* combo = nullptr;
    QDateTime now = kStart;
};
} // namespace

TEST_F(AutoCompleteComboBoxTest, KeysOpenTheListAndGrowThePrefix) {
    // "b" selects 1 and "br" selects 2, so exactly two changes are expected.
    QSignalSpy changes(combo, &QComboBox::currentIndexChanged);
    Type("b", kStart);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->view()->currentIndex().row(), 1);

    // The next key goes to the open list, which stays open while selection and highlight move.
    Type("r", kStart.addSecs(1));
    EXPECT_EQ(combo->SearchText(), "br");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->view()->currentIndex().row(), 2);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->dropDowns, 1);
    // The found key's time in milliseconds since the start of its day, here 10:00:01.
    EXPECT_EQ(combo->LastKeyPress(), kStart.addSecs(1).time().msecsSinceStartOfDay());
    EXPECT_EQ(changes.size(), 2);
    // Found keys are consumed.
    EXPECT_TRUE(window.reached.isEmpty());
}

TEST_F(AutoCompleteComboBoxTest, LettersMatchEitherCase) {
    SetComboItems(combo, {"alfa", "beta"});
    Type("B", kStart);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->SearchText(), "B");
}

TEST_F(AutoCompleteComboBoxTest, OtherCharactersGoToTheCombosOwnHandling) {
    // Neither "ă" nor its ASCII folding reaches "Ăla" through IndexOfPrefix (see the first test),
    // so only the base combo can select it.
    SetComboItems(combo, {"Alfa", "Beta", "Ăla"});
    Type("b", kStart);
    // The list must be closed so the next key goes to the combo itself rather than the popup.
    combo->hidePopup();
    ASSERT_TRUE(WaitClosed());

    // Qt's own keyboard search folds every letter, so it finds the item; ours never saw the key.
    Type("ă", kStart.addMSecs(500));
    EXPECT_EQ(combo->SearchText(), "b");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->LastKeyPress(), kStart.time().msecsSinceStartOfDay());
    EXPECT_FALSE(combo->DroppedDown());
}

// A key starts a new prefix once the whole seconds since the last found key exceed the delay. With
// delay 2, 2900 ms truncates to 2 and continues "br"; 3000 ms is 3 and starts "r" at Romeo. An
// unwritten delay behaves as 2.
TEST_F(AutoCompleteComboBoxTest, WholeSecondsBeyondTheDelayStartANewPrefix) {
    struct Case {
        int delay; // 0: never written
        int afterMs;
        const char* searchText;
        int index;
    } cases[] = {
        {2, 2900, "br", 2},   {2, 3000, "r", 3},   {0, 2999, "br", 2}, {0, 3000, "r", 3},
        {10, 10900, "br", 2}, {10, 11000, "r", 3}, {1, 1999, "br", 2}, {1, 2000, "r", 3},
    };
    for (const Case& c : cases) {
        // A fresh combo per case, so one case's delay and last key time do not reach the next.
        CountingCombo fresh(&window, [this] { return now; });
        SetComboItems(&fresh, {"Alfa", "Beta", "Bravo", "Romeo"});
        if (c.delay)
            fresh.SetKeyPressSearchDelay(c.delay);
        int key = Qt::Key_B;
        QChar keyChar('b');
        now = kStart;
        // KeyDown takes the key and its character by reference, hence the variables.
        fresh.KeyDown(key, keyChar, Qt::NoModifier);
        // A found key is consumed by nulling its character.
        EXPECT_TRUE(keyChar.isNull());
        keyChar = 'r';
        key = Qt::Key_R;
        now = kStart.addMSecs(c.afterMs);
        fresh.KeyDown(key, keyChar, Qt::NoModifier);
        EXPECT_EQ(fresh.SearchText(), c.searchText) << c.delay << " " << c.afterMs;
        EXPECT_EQ(fresh.ItemIndex(), c.index) << c.delay << " " << c.afterMs;
        // Closes any list the found keys opened before fresh goes out of scope.
        fresh.hidePopup();
    }
}

TEST_F(AutoCompleteComboBoxTest, AMissIsLeftForTheParentAndKeepsTheLastFoundTime) {
    Type("b", kStart);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(WaitClosed());

    // Neither "bx" nor "bxr" matches an item, so both keys reach the window while the search text
    // still grows and the selection stays on Beta.
    Type("x", kStart.addMSecs(500));
    Type("r", kStart.addMSecs(1000));
    EXPECT_EQ(window.reached, (QStringList{"x", "r"}));
    EXPECT_EQ(combo->SearchText(), "bxr");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->LastKeyPress(), kStart.time().msecsSinceStartOfDay());

    // Timed from the last found key, not the last miss: 3 s after "b" a key starts anew.
    Type("a", kStart.addMSecs(3000));
    EXPECT_EQ(combo->SearchText(), "a");
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(window.reached.size(), 2);
}

TEST_F(AutoCompleteComboBoxTest, SpaceSearchesInsteadOfOpeningTheList) {
    // Space is searched like a letter: it matches none of these items, so it reaches the window
    // and showPopup is never called.
    Type(" ", kStart);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->dropDowns, 0);
    EXPECT_EQ(window.reached, QStringList{" "});

    SetComboItems(combo, {"Alfa", " Beta"});
    // Five seconds on, the old prefix has lapsed, so " " alone matches " Beta".
    Type(" ", kStart.addSecs(5));
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(AutoCompleteComboBoxTest, DelayOutsideOneToTenCountsAsTwo) {
    EXPECT_EQ(combo->KeyPressSearchDelay(), 2);
    EXPECT_EQ(combo->property("KeyPressSearchDelay").toInt(), 2);
    // Writes go through the Qt property system. 0, 11 and -3 lie outside 1 to 10 and read back as
    // 2, while the bounds 1 and 10 are kept.
    for (auto [written, read] : {std::pair{0, 2}, {11, 2}, {-3, 2}, {10, 10}, {1, 1}}) {
        combo->setProperty("KeyPressSearchDelay", written);
        EXPECT_EQ(combo->KeyPressSearchDelay(), read) << written;
    }
}

TEST_F(AutoCompleteComboBoxTest, AnEmptyListSelectsNothingAndConsumesNothing) {
    // With no items every key misses, so letters, digits and space all reach the window.
    SetComboItems(combo, {});
    Type("a", kStart);
    Type("1", kStart.addMSecs(100));
    Type(" ", kStart.addMSecs(200));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(window.reached, (QStringList{"a", "1", " "}));
}

// Times are counted from the start of the day, so 23:59:59.800 is 86399800 and 00:00:00.500 is
// 500. Although only 0.7 s apart, the second key is expected to start a new prefix and select
// Romeo.
TEST_F(AutoCompleteComboBoxTest, AKeyAfterMidnightStartsANewPrefix) {
    Type("b", QDateTime(kDay, QTime(23, 59, 59, 800)));
    EXPECT_EQ(combo->ItemIndex(), 1);
    Type("r", QDateTime(kDay.addDays(1), QTime(0, 0, 0, 500)));
    EXPECT_EQ(combo->SearchText(), "r");
    EXPECT_EQ(combo->ItemIndex(), 3);
}

TEST_F(AutoCompleteComboBoxTest, ArrowsEnterAndEscapeKeepTheCombosBehaviour) {
    // With the list closed, arrows change the selection directly and are consumed.
    combo->SetItemIndex(0);
    Press(Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    Press(Qt::Key_Up);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(window.reached.isEmpty());

    // In the open list an arrow moves the highlight only; Enter takes it and closes the list.
    Type("b", kStart);
    ASSERT_TRUE(combo->DroppedDown());
    Press(Qt::Key_Down);
    EXPECT_EQ(combo->view()->currentIndex().row(), 2);
    EXPECT_EQ(combo->ItemIndex(), 1);
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(combo->ItemIndex(), 2);

    // Escape closes it and keeps the selection.
    Type("a", kStart.addSecs(5));
    ASSERT_TRUE(combo->DroppedDown());
    // Five seconds after "b", "a" is a new prefix; it selects Alfa and opens the list again.
    EXPECT_EQ(combo->ItemIndex(), 0);
    Press(Qt::Key_Down);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(combo->ItemIndex(), 0);
    // One opening per new prefix: "b" and then "a"; keys typed into the open list and the arrows
    // opened none.
    EXPECT_EQ(combo->dropDowns, 2);
}
