// The settings password: its salted digest, checking an entry, the default from the build.
#include "shell/SettingsPassword.h"

#include "BuildSettings.h"

#include <QString>

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

// One digest for the suite: each one costs 64 MiB and a noticeable fraction of a second.
class SettingsPasswordTest : public ::testing::Test {
protected:
    // The digest is made once before the suite's first test and freed after its last; every test
    // reads the same pointer, so no test may change the text it points to.
    static void SetUpTestSuite() { digest_ = new QString(PasswordDigest(Password())); }
    static void TearDownTestSuite() { delete digest_; }

    // Swaps the character at the index between 'A' and 'B', so the result always differs there
    // from the input: an 'A' becomes 'B', anything else becomes 'A'. The index must lie inside the
    // text.
    static QString WithCharReplaced(QString text, qsizetype at) {
        text[at] = text[at] == u'A' ? u'B' : u'A';
        return text;
    }

    // The password mixes upper and lower case, a letter with a diacritic and a symbol, so the
    // match cases below can alter each of these one at a time.
    static QString Password() { return QString::fromUtf16(u"Parol\u0103#2024"); }
    static inline QString* digest_ = nullptr;
};

TEST_F(SettingsPasswordTest, DigestIsRecognisedAndSalted) {
    const QString& digest = *digest_;
    // ASSERT ends the test here on a wrong prefix, since the loop below builds its inputs by
    // replacing that prefix.
    ASSERT_TRUE(digest.startsWith(u"$argon2id$")) << digest.toStdString();
    EXPECT_TRUE(IsPasswordDigest(digest));
    // A second digest of the same password differs because it carries its own salt, yet it still
    // matches. Matching therefore takes the salt and cost from the stored text.
    const QString again = PasswordDigest(Password());
    EXPECT_NE(again, digest);
    EXPECT_TRUE(PasswordMatches(again, Password()));

    // None of these counts as a digest: empty text, plain text, the bare prefix, the prefix in
    // capitals, the argon2i variant, and the real digest with its '$' separators removed.
    for (const QString& plain :
         {QString(), QStringLiteral("4821#Lens!"), QStringLiteral("$argon2id$"),
          QStringLiteral("$ARGON2ID$v=19$"),
          QString(digest).replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$")),
          QString(digest).remove(u'$')})
        EXPECT_FALSE(IsPasswordDigest(plain)) << plain.toStdString();
}

TEST_F(SettingsPasswordTest, StoredValueAgainstEntry) {
    const QString password = Password();
    const QString& digest = *digest_;
    // The hash follows the last '$' and the salt follows the '$' before it. Searching back from
    // hashStart - 2 skips the separator at hashStart - 1: in "...$SALT$HASH", hashStart points at
    // H and saltStart at S.
    const qsizetype hashStart = digest.lastIndexOf(u'$') + 1;
    const qsizetype saltStart = digest.lastIndexOf(u'$', hashStart - 2) + 1;
    // A stored value that is not a digest is compared exactly, including case and blanks. An empty
    // stored value matches only an empty entry.
    struct Case {
        QString stored;
        QString entered;
        bool matches;
        const char* what;
    } cases[] = {
        {digest, password, true, "digest, right password"},
        {digest, QString::fromUtf16(u"parol\u0103#2024"), false, "digest, other case"},
        {digest, QString::fromUtf16(u"Parola#2024"), false, "digest, diacritic dropped"},
        {digest, QString(), false, "digest, empty entry"},
        {digest, digest, false, "digest typed as the password"},
        {WithCharReplaced(digest, saltStart), password, false, "salt altered"},
        {WithCharReplaced(digest, hashStart + 5), password, false, "hash altered"},
        {WithCharReplaced(digest, digest.size() - 1), password, false, "last character altered"},
        {QString(digest).replace(QStringLiteral("t=2"), QStringLiteral("t=3")), password, false,
         "cost altered"},
        {QStringLiteral("Secret12"), QStringLiteral("Secret12"), true, "plain, exact"},
        {QStringLiteral("Secret12"), QStringLiteral("secret12"), false, "plain, other case"},
        {QStringLiteral("Secret12"), QStringLiteral("Secret12 "), false, "plain, trailing blank"},
        {QString(), QString(), true, "plain empty, empty entry"},
        {QString(), QStringLiteral("x"), false, "plain empty, any entry"},
        {QStringLiteral("x"), QString(), false, "plain, empty entry"},
        {DefaultSettingsPassword(), QString::fromUtf8(kDefaultSettingsPassword), true,
         "built-in default"},
    };
    // The streamed label names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(PasswordMatches(c.stored, c.entered), c.matches) << c.what;
}

// A plain TEST without the fixture, because it needs no digest. The default must equal the build
// constant, be non-empty and not be a digest, so it is compared as plain text, as the last case
// above checks.
TEST(SettingsPassword, DefaultComesFromTheBuildAndIsPlain) {
    EXPECT_EQ(DefaultSettingsPassword(), QString::fromUtf8(kDefaultSettingsPassword));
    EXPECT_FALSE(DefaultSettingsPassword().isEmpty());
    EXPECT_FALSE(IsPasswordDigest(DefaultSettingsPassword()));
}
