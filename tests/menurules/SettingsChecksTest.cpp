// The settings checks: the agent item, the password change and the device to save.
#include "shell/SettingsChecks.h"
#include "shell/SettingsPassword.h"

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

// An item matches when the agent code is followed directly by a dot. So "12" finds "12.B" before
// "12.C" and not "112.A". "7" without a dot, an empty code, a full item text and a code with a
// leading space all give -1, even though ".Fara cod" has nothing before its dot.
TEST(SettingsChecksTest, AgentItemIsTheFirstWithTheExactCode) {
    const QStringList items{"112.A", "12.B", "12.C", "7", ".Fara cod"};
    const struct {
        const char* agent;
        int index;
    } cases[] = {{"12", 1}, {"112", 0}, {"1", -1}, {"7", -1}, {"", -1}, {"12.B", -1}, {" 12", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(AgentItemIndex(items, c.agent), c.index) << c.agent;
    EXPECT_EQ(AgentItemIndex({}, "12"), -1);
}

// Refusals come in a fixed order: first a wrong current password (case-sensitive), then a
// confirmation that differs, then a new password under 8 UTF-16 code units. An empty refusal means
// the change is accepted, so "abc" and "abd" is reported unconfirmed rather than too short.
TEST(SettingsChecksTest, PasswordChangeChecksInOrder) {
    const QString stored = "Vechi-123";
    const QString wrongCurrent = kWrongCurrentPassword;
    const QString unconfirmed = kUnconfirmedPassword;
    const QString tooShort = kShortPassword;
    const struct {
        const char16_t *current, *fresh, *confirmation;
        QString refusal;
    } cases[] = {
        {u"vechi-123", u"abcdefgh", u"abcdefgX", wrongCurrent},
        {u"", u"", u"", wrongCurrent},
        {u"Vechi-123", u"abcdefgh", u"abcdefgX", unconfirmed},
        {u"Vechi-123", u"abc", u"abd", unconfirmed},
        {u"Vechi-123", u"abcdefg", u"abcdefg", tooShort},
        {u"Vechi-123", u"", u"", tooShort},
        {u"Vechi-123", u"abcdefgh", u"abcdefgh", {}},
        {u"Vechi-123", u"abcdef\U0001F600", u"abcdef\U0001F600", {}}, // 8 UTF-16 code units
        {u"Vechi-123", u"abcde\U0001F600", u"abcde\U0001F600", tooShort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordChangeRefusal(stored, QString::fromUtf16(c.current),
                                        QString::fromUtf16(c.fresh),
                                        QString::fromUtf16(c.confirmation)),
                  c.refusal)
            << QString::fromUtf16(c.fresh).toStdString();
    }
    // The stored value may be the digest. Typing the plain password against it is accepted, while
    // typing the digest itself is refused.
    const QString digest = PasswordDigest(stored);
    EXPECT_TRUE(PasswordChangeRefusal(digest, stored, "abcdefgh", "abcdefgh").isEmpty());
    EXPECT_EQ(PasswordChangeRefusal(digest, digest, "abcdefgh", "abcdefgh"), wrongCurrent);
}

// Nothing is saved without a finished search, a user's pick and a non-empty text. Otherwise the
// marker is cleared. listedIndex is the selection only when it lies inside the listing and its
// text is still the listed name.
TEST(SettingsChecksTest, DeviceToSaveComesFromTheListing) {
    const QStringList listed{"ZQ520", "", "ZQ630"};
    const struct {
        bool searchDone;
        bool picked;
        QStringList listed;
        int selected;
        const char* text;
        bool clearsMarker;
        int listedIndex;
    } cases[] = {
        {true, true, listed, 2, "ZQ630", true, 2},     {true, true, listed, 0, "ZQ520", true, 0},
        {false, true, listed, 2, "ZQ630", false, -1},  // no search: nothing to save
        {true, false, listed, 0, "ZQ520", false, -1},  // selected by the program, not picked
        {true, true, listed, -1, "", false, -1},       // nothing selected
        {true, true, listed, 1, "", false, -1},        // a device without a name
        {true, true, {}, 0, "ZQ-stocat", true, -1},    // the stored name after "Setari"
        {true, true, listed, 3, "ZQ700", true, -1},    // beyond the listing
        {true, true, listed, 2, "Alt nume", true, -1}, // the choice no longer shows the listing
    };
    for (const auto& c : cases) {
        const DeviceSaveChoice choice =
            DeviceToSave(c.searchDone, c.picked, c.listed, c.selected, c.text);
        EXPECT_EQ(choice.clearsMarker, c.clearsMarker) << c.selected << " " << c.text;
        EXPECT_EQ(choice.listedIndex, c.listedIndex) << c.selected << " " << c.text;
    }
}
