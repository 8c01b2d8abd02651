// How the settings file's text reads: as Qt's INI reader reads it, the forms the program writes
// and those a person writes by hand alike, and where a person's hand means more than Qt reads.
#include <gtest/gtest.h>

#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <unistd.h>

#include <ostream>
#include <string>

#include "settings/store/inifile.h"
#include "settings/store/store.h"
#include "tests/support/tempdir.h"

// Readable failure output; static, so that printers of other test files do not collide.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A settings file of the test's own, in a folder of its own.
class StoreTextTest : public testing::Test {
protected:
    QString iniPath() const { return QString::fromStdString(folder_.file("store.ini")); }

    testsupport::TempDir folder_;
};

// The file is read by its bytes, parsed by the program itself: every text reads as Qt's own INI
// reader reads it, those the program writes and forms written by hand alike.
TEST_F(StoreTextTest, TheFileReadsAsQtsReaderReadsIt) {
    const std::string cases[] = {
        "[General]\ncommas=a, b,c\ntrailingComma=a,\nquoted=\"a, b\"\nbytes=@ByteArray(xyz)\n"
        "invalid=@Invalid()\nblanks=   spaced   \ndoubled=@@x\nunknown=@Thing(1)\n",
        "top=before any section\n[General]\nescaped=\"tab\\there\" \\x41\\101\ncomment=x ; y\n"
        "percent%20key=1\nlast=1\nlast=2\n[Other]\nnot=top\n",
        "[general]\n  spaced key  =  v  \nempty=\nquotes=\" kept \"\nnested=\"a\\\"b\"\n"
        "utf8=Gr\xC3\xBC\xC3\x9F\x65\nhigh=\\x1F600\n",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        folder_.write("store.ini", bytes);
        const QSettings qt(iniPath(), QSettings::IniFormat);
        const settings::SettingsStore store(iniPath());
        QStringList topLevel;
        for (const QString& key : qt.allKeys()) {
            if (key.contains(QLatin1Char('/'))) {
                continue;
            }
            topLevel.append(key);
            const QVariant value = qt.value(key);
            const QString expected = value.typeId() == QMetaType::QStringList
                                         ? value.toStringList().join(QStringLiteral(", "))
                                         : value.toString();
            EXPECT_EQ(store.read(key), expected) << key.toStdString();
        }
        EXPECT_EQ(settings::IniText(bytes).topLevelTexts().keys(), topLevel);
    }
    // Every text the program writes comes back as written.
    const QStringList written = {
        "a, b",      ",",
        "\"",        " lead",
        "trail ",    "x;y",
        "#h",        "k=v",
        "@at",       "@Invalid()",
        "tab\there", "line\nbreak",
        "\\\\s\\",   QString::fromUtf8("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC")};
    ::unlink(folder_.file("store.ini").c_str());
    settings::SettingsStore store(iniPath());
    for (int i = 0; i < written.size(); ++i) {
        store.write(QStringLiteral("k%1").arg(i), written[i]);
    }
    ASSERT_TRUE(store.sync().ok());
    const QMap<QString, QString> texts =
        settings::IniText(testsupport::readAll(folder_.file("store.ini"))).topLevelTexts();
    for (int i = 0; i < written.size(); ++i) {
        EXPECT_EQ(texts.value(QStringLiteral("k%1").arg(i)), written[i]) << i;
    }
}

// A backslash that starts no escape was typed by a person (no writer leaves one: each doubles
// its own), in a pattern that makes subfolders, a Windows path or an expression, and is read as
// it stands, where Qt's reader would drop it and the character after it. The escapes a writer
// makes keep their meaning.
TEST_F(StoreTextTest, ABackslashThatStartsNoEscapeStandsForItself) {
    folder_.write("store.ini",
                  "[General]\n"
                  "txtFormat=<ARTIST>\\<ALBUM>\\<TITLE>\n"
                  "txtFind=\\d+\\.\\s\n"
                  "txtPath=C:\\Users\\Me\\Music\\\n"
                  "quoted=\"D:\\My Files\\Music\"\n"
                  "hexless=\\xyz\n"
                  "escapes=tab\\there \\\\ \\\"q\\\" \\x41\\101\\0\n");
    const settings::SettingsStore store(iniPath());
    EXPECT_EQ(store.read("txtFormat"), QString("<ARTIST>\\<ALBUM>\\<TITLE>"));
    EXPECT_EQ(store.read("txtFind"), QString("\\d+\\.\\s"));
    EXPECT_EQ(store.read("txtPath"), QString("C:\\Users\\Me\\Music\\"));
    EXPECT_EQ(store.read("quoted"), QString("D:\\My Files\\Music"));
    EXPECT_EQ(store.read("hexless"), QString("\\xyz"));
    EXPECT_EQ(store.read("escapes"), QString("tab\there \\ \"q\" AA") + QChar(u'\0'));
}

}  // namespace
