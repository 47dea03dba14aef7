// The settings file: its place, values read and written, foreign lines, failed writes.
#include "shell/SettingsFile.h"

#include "tools/harness/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <optional>

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

class SettingsFileTest : public ::testing::Test {
protected:
    QString PathInHome(const QString& name) const { return home_.DocumentsPath() + u'/' + name; }

    static void WriteRaw(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QByteArray ReadRaw(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome home_;
};

TEST_F(SettingsFileTest, MissingFileOrKeyGivesTheDefault) {
    const SettingsFile file(PathInHome("missing.ini"));
    EXPECT_EQ(file.ReadString("url", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(file.ReadString("idAgent"), QString());
    EXPECT_FALSE(QFile::exists(file.Path())) << "reading must not create the file";

    ASSERT_TRUE(file.WriteString("url", "10.1.2.3:8080"));
    EXPECT_EQ(file.ReadString("idAgent", "none"), "none");
    EXPECT_EQ(file.ReadString("url", "127.0.0.1"), "10.1.2.3:8080");
    // Another reader of the file finds the section and a plain name=value line.
    const QByteArray raw = ReadRaw(file.Path());
    EXPECT_TRUE(raw.contains("[setari]")) << raw.constData();
    EXPECT_TRUE(raw.contains("url=10.1.2.3:8080")) << raw.constData();
}

TEST_F(SettingsFileTest, OwnValuesReadBackExactly) {
    const SettingsFile file(PathInHome("values.ini"));
    const QString values[] = {
        "Zebra, ZQ520",
        "a,b",
        "  leading and trailing  ",
        " ",
        "\"quoted\"",
        "Stefan \u0218tef\u0103nescu \u20AC",
        "key=value",
        "a;b",
        "#not a comment",
        ";not a comment",
        "@ByteArray()",
        "C:\\path\\file",
        "[setari]",
        "tab\there",
        "two\nlines",
        "",
    };
    for (const QString& value : values) {
        ASSERT_TRUE(file.WriteString("numePrint", value));
        EXPECT_EQ(SettingsFile(file.Path()).ReadString("numePrint", "default"), value)
            << value.toStdString();
    }
}

TEST_F(SettingsFileTest, ForeignUnquotedLinesKeepTheirTextAcrossOurWrites) {
    const QString path = PathInHome("foreign.ini");
    WriteRaw(path, "[setari]\r\n"
                   "url=192.168.1.20\r\n"
                   "numePrint=Zebra, ZQ520\r\n"
                   "IdentPrint=AA:BB,CC\r\n"
                   "numeBarCode=Barcode Scanner,\r\n"
                   "IdentBarCode=@Rect(1 2 3 4)\r\n"
                   "pass=,\r\n"
                   "[altele]\r\n"
                   "numePrint=other section\r\n");
    const std::pair<const char*, const char*> expected[] = {
        {"url", "192.168.1.20"},
        {"numePrint", "Zebra, ZQ520"},
        {"IdentPrint", "AA:BB,CC"},
        {"numeBarCode", "Barcode Scanner,"},
        {"IdentBarCode", "@Rect(1 2 3 4)"},
        {"pass", ","},
    };
    const SettingsFile file(path);
    for (const auto& [key, value] : expected)
        EXPECT_EQ(file.ReadString(key), value) << key;

    // Rewriting the file for one key must leave every other value as it read before.
    ASSERT_TRUE(file.WriteStrings({{"idAgent", "12"}, {"url", "10.0.0.7"}}));
    EXPECT_EQ(file.ReadString("idAgent"), "12");
    EXPECT_EQ(file.ReadString("url"), "10.0.0.7");
    for (const auto& [key, value] : expected) {
        if (QLatin1String(key) != u"url")
            EXPECT_EQ(file.ReadString(key), value) << key << " after a write";
    }
}

TEST_F(SettingsFileTest, DefaultLocationIsTheDocumentsFolder) {
    const SettingsFile file;
    EXPECT_EQ(file.Path(), PathInHome("tests_menurules.ini"));
    ASSERT_TRUE(file.WriteString("idAgent", "7"));
    EXPECT_TRUE(QFile::exists(PathInHome("tests_menurules.ini")));

    const std::pair<const char*, const char*> names[] = {
        {"/opt/app/lensorders", "lensorders.ini"},
        {"/opt/app/lensorders-demo", "lensorders-demo.ini"},
        {"/opt/app/LensOrders.exe", "LensOrders.ini"},
        {"/opt/app/lens.orders.bin", "lens.orders.ini"},
    };
    for (const auto& [executable, name] : names)
        EXPECT_EQ(SettingsFile::FileNameFor(executable), name) << executable;
}

TEST_F(SettingsFileTest, MissingFolderIsCreatedAndAnUnwritablePlaceIsReported) {
    const SettingsFile nested(PathInHome("new/folder/settings.ini"));
    ASSERT_TRUE(nested.WriteString("url", "1.2.3.4"));
    EXPECT_EQ(nested.ReadString("url"), "1.2.3.4");

    // A regular file where the folder should be: nothing can be written there.
    WriteRaw(PathInHome("blocker"), "x");
    const SettingsFile blocked(PathInHome("blocker/settings.ini"));
    EXPECT_FALSE(blocked.WriteString("url", "1.2.3.4"));
    EXPECT_EQ(blocked.ReadString("url", "default"), "default");
}

// A write that fails leaves nothing behind: the next read is what is on disk, and the next write
// adds only its own values.
TEST_F(SettingsFileTest, AFailedWriteLeavesNothingBehind) {
    const QString path = PathInHome("failed.ini");
    const SettingsFile file(path);
    ASSERT_TRUE(file.WriteString("url", "10.0.0.1"));
    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(file.WriteString("pass", "refused"));
    EXPECT_EQ(file.ReadString("pass", "default"), "default");

    ASSERT_TRUE(QDir(path).removeRecursively());
    WriteRaw(path, "[setari]\nurl=10.0.0.2\n");
    EXPECT_EQ(file.ReadString("pass", "default"), "default");
    EXPECT_EQ(file.ReadString("url"), "10.0.0.2");
    ASSERT_TRUE(file.WriteString("idAgent", "7"));
    EXPECT_EQ(QString(ReadRaw(path)), "[setari]\nurl=10.0.0.2\nidAgent=7\n");
}

// A file that exists but cannot be read is not replaced by one that holds only the new key.
TEST_F(SettingsFileTest, AnUnreadableFileIsNotReplaced) {
    const QString path = PathInHome("unreadable.ini");
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    const SettingsFile file(path);
    EXPECT_FALSE(file.WriteString("url", "10.0.0.1"));
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());
}

// A line is one entry: a quote or a backslash left open by hand ends with its line, so the lines
// after it keep their own keys.
TEST_F(SettingsFileTest, AnOpenQuoteEndsAtTheEndOfItsLine) {
    struct Case {
        QByteArray line;
        const char* agent;
    } cases[] = {
        {"idAgent=\"12", "12"},     {"idAgent=\"12 ", "12 "},   {"idAgent=12\"", "12"},
        {"idAgent=\"1\"2\"", "12"}, {"idAgent=12\\", "12"},     {"idAgent=12 \\", "12 "},
        {"idAgent=\"12;\"", "12;"}, {"idAgent=\"12=3", "12=3"},
    };
    for (const auto& c : cases) {
        for (const char* eol : {"\n", "\r\n", "\r"}) {
            const QString path = PathInHome("quote.ini");
            WriteRaw(path, "[setari]" + QByteArray(eol) + c.line + eol + "url=10.0.0.1" + eol +
                               "pass=secret" + eol);
            const SettingsFile file(path);
            SCOPED_TRACE(c.line.toStdString() + " with line end " +
                         QByteArray(eol).toHex().toStdString());
            EXPECT_EQ(file.ReadString("idAgent"), QString(c.agent));
            EXPECT_EQ(file.ReadString("url"), "10.0.0.1");
            EXPECT_EQ(file.ReadString("pass"), "secret");

            // Writing another key leaves the hand-edited line as it was.
            ASSERT_TRUE(file.WriteString("url", "10.0.0.9"));
            EXPECT_TRUE(ReadRaw(path).contains(c.line + eol + "url=10.0.0.9" + eol));
            EXPECT_EQ(file.ReadString("idAgent"), QString(c.agent));
            EXPECT_EQ(file.ReadString("pass"), "secret");
        }
    }
}

// Files that QSettings::IniFormat wrote read the same here, and files written here read the same
// in QSettings; a file of one key is the same bytes either way.
TEST_F(SettingsFileTest, ReadsWhatQSettingsWritesAndWritesWhatItReads) {
    const QString values[] = {
        "127.0.0.1:8080",
        "",
        " ",
        "  both  ",
        "\t",
        "a,b",
        "Zebra, ZQ520",
        "a;b",
        "x=y",
        "\"",
        "\"quoted\"",
        "back\\slash\\",
        "C:\\path\\file",
        "two\nlines\r\n",
        "bell\a\b\f\v",
        QString(QChar(0)) + "0",
        QString(QChar(0x01)) + "1f",
        QString(QChar(0x1F)) + "g",
        "@",
        "@@",
        "@Invalid()",
        "@ByteArray(x)",
        "@Rect(1 2 3 4)",
        "#hash",
        ";semicolon",
        "[setari]",
        "%41",
        "\u0218tef\u0103nescu \u20AC \U0001F600",
        QString(QChar(0x7F)),
        "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA",
    };
    int n = 0;
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const QString byQt = PathInHome(QString("qt%1.ini").arg(n));
        const QString byUs = PathInHome(QString("us%1.ini").arg(n));
        ++n;
        {
            QSettings settings(byQt, QSettings::IniFormat);
            settings.setValue("setari/numePrint", value);
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_EQ(SettingsFile(byQt).ReadString("numePrint", "default"), value);

        ASSERT_TRUE(SettingsFile(byUs).WriteString("numePrint", value));
        EXPECT_EQ(ReadRaw(byUs), ReadRaw(byQt));
        const QVariant read = QSettings(byUs, QSettings::IniFormat).value("setari/numePrint");
        EXPECT_EQ(read.typeId(), QMetaType::QString);
        EXPECT_EQ(read.toString(), value);
    }
}

// The syntax of a hand-edited or foreign file as QSettings reads it: comments, blanks, other
// sections, escaped names, repeated keys and sections, a byte-order mark.
TEST_F(SettingsFileTest, HandEditedSyntaxReadsAsInQSettings) {
    struct Case {
        QByteArray text;
        std::optional<const char*> url; // nullopt: no value
    } cases[] = {
        {"[setari]\nurl=a\n", "a"},
        {"\xEF\xBB\xBF[setari]\r\nurl=a\r\n", "a"},
        {"  [ setari ]  \n  url  =  a b  \n", "a b"},
        {"[setari]\nurl=a ; comment\n", "a"},
        {"[setari]\n; url=commented\n", std::nullopt},
        {"[setari]\n#url=a\n", std::nullopt},
        {"[setari] ; comment\nurl=a\n", "a"},
        {"[setari]\nurl=a\nurl=b\n", "b"},
        {"[setari]\nurl=a\n[altele]\nurl=b\n[setari]\nurl=c\n", "c"},
        {"[setari]\nurl=a\n[altele]\nurl=b\n", "a"},
        {"url=a\n[General]\nurl=b\n", std::nullopt},
        {"[Setari]\nurl=a\n", std::nullopt},
        {"[%73etari]\n%75rl=a\n", "a"},
        {"[setari]\nURL=a\n", std::nullopt},
        {"[setari]\nurl\n", std::nullopt},
        {"[setari]\nurl=\n", ""},
        {"[setari]\nurl=\"\"\n", ""},
        {"[setari]\nurl=@Invalid()\n", std::nullopt},
        {"[setari]\nurl=@@x\n", "@x"},
        {"[setari]\nurl=\\x218tefan\n", "\u0218tefan"},
        {"[setari]\nurl=\\101\\x42\\q\n", "AB"},
        {"[setari]\nurl=\"a\" b \n", "ab "},
        {"[setari]\nurl=a\\x20 \n", "a "},
        {"[setari]\nurl=x=y\n", "x=y"},
        {"[setari]\nurl=\"a\\\"b\"\n", "a\"b"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString path = PathInHome(QString("syntax%1.ini").arg(n++));
        WriteRaw(path, c.text);
        const QString expected = c.url.value_or("default");
        EXPECT_EQ(SettingsFile(path).ReadString("url", "default"), expected);
        const QVariant byQt = QSettings(path, QSettings::IniFormat).value("setari/url");
        EXPECT_EQ(byQt.isValid() ? byQt.toString() : QString("default"), expected);
    }
}

// A write changes only the lines of its keys: comments, other sections, other keys and their
// line ends stay as they were; a key is added at the end of its section.
TEST_F(SettingsFileTest, WritesKeepEveryOtherLine) {
    struct Case {
        QByteArray before;
        QByteArray after; // after url=new, pass=p
    } cases[] = {
        {"", "[setari]\nurl=new\npass=p\n"},
        {"[setari]\r\nurl=old\r\n", "[setari]\r\nurl=new\r\npass=p\r\n"},
        {"; mine\n[setari]\nidAgent=1 ; agent\nurl = old \n\n[altele]\nx=y\n",
         "; mine\n[setari]\nidAgent=1 ; agent\nurl=new\npass=p\n\n[altele]\nx=y\n"},
        {"[altele]\nx=y", "[altele]\nx=y\n\n[setari]\nurl=new\npass=p\n"},
        {"[setari]\nurl=a\n[altele]\nx=y\n[setari]\nurl=b\n",
         "[setari]\n[altele]\nx=y\n[setari]\nurl=new\npass=p\n"},
        {"\xEF\xBB\xBF[setari]\nidAgent=1", "\xEF\xBB\xBF[setari]\nidAgent=1\nurl=new\npass=p\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        const QString path = PathInHome("keep.ini");
        QFile::remove(path);
        if (!c.before.isEmpty())
            WriteRaw(path, c.before);
        ASSERT_TRUE(SettingsFile(path).WriteStrings({{"url", "new"}, {"pass", "p"}}));
        EXPECT_EQ(QString(ReadRaw(path)), QString(c.after));
    }
}
