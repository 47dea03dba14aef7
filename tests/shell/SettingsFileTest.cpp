/*
 * Tests SettingsFile, which stores named string values under a "[setari]" section in a file of
 * name=value lines. The tests cover defaults for a missing file or key, exact read-back of values
 * containing characters special to such files, keeping other lines' values when keys are
 * rewritten, a default path in the Documents folder named after the executable, and creating
 * missing folders or reporting a write that cannot succeed. Each test works inside a TempHome, so
 * every path lands in a temporary Documents folder.
 */
#include "shell/SettingsFile.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>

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
    // Reading a missing file leaves it missing; only the write below creates it.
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
    // Each value is chosen because a name=value file parser could treat it specially: commas,
    // quotes, surrounding spaces, comment markers, an "@" type prefix, backslashes, a section
    // header, control characters, or empty text.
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
        // A fresh SettingsFile reads back each value, so nothing held by the writing instance can
        // hide a difference.
        EXPECT_EQ(SettingsFile(file.Path()).ReadString("numePrint", "default"), value)
            << value.toStdString();
    }
}

TEST_F(SettingsFileTest, ForeignUnquotedLinesKeepTheirTextAcrossOurWrites) {
    const QString path = PathInHome("foreign.ini");
    // CRLF line endings and unquoted values with commas or an "@" prefix, as another program might
    // write them. The second section's numePrint must never be read as this section's value.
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
    EXPECT_EQ(file.Path(), PathInHome("tests_shell.ini"));
    ASSERT_TRUE(file.WriteString("idAgent", "7"));
    EXPECT_TRUE(QFile::exists(PathInHome("tests_shell.ini")));

    // The executable's last suffix is replaced by ".ini", or ".ini" is appended when there is
    // none: "lens.orders.bin" becomes "lens.orders.ini".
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
