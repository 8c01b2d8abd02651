#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "settings/store.h"
#include "tests/support/tempdir.h"

// Readable failure output; static, so that printers of other test files do not collide.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class StoreTest : public testing::Test {
protected:
    QString iniPath() const { return QString::fromStdString(folder_.file("store.ini")); }
    std::string raw() const { return testsupport::readAll(folder_.file("store.ini")); }

    testsupport::TempDir folder_;
};

TEST_F(StoreTest, EveryTextComesBackUnchangedFromDisk) {
    const QStringList texts = {
        "a, b",
        "a,b",
        ",",
        "\"quoted\"",
        "\"",
        "'",
        "  leading blanks",
        "trailing blanks  ",
        " ",
        "",
        QString::fromUtf8("Grüße, ñ € \u65E5\u672C"),
        "<ARTIST> - <TITLE>",
        "<NAME> (<SIZE>).<EXT>",
        "\\",
        "/",
        "\\\\server\\share/dir/",
        "@at the start",
        "@Invalid()",
        "x;y",
        "#not a comment",
        "k=v",
        "[General]",
        "*.*",
        "tab\there",
        "line\nbreak",
    };
    {
        settings::SettingsStore store(iniPath());
        for (int i = 0; i < texts.size(); ++i) {
            store.write(QStringLiteral("k%1").arg(i), texts[i]);
        }
        ASSERT_TRUE(store.sync().ok());
    }
    const settings::SettingsStore reread(iniPath());
    for (int i = 0; i < texts.size(); ++i) {
        const auto value = reread.read(QStringLiteral("k%1").arg(i));
        ASSERT_TRUE(value.has_value()) << i;
        EXPECT_EQ(*value, texts[i]) << i;
    }
}

TEST_F(StoreTest, MissingEmptyAndRemovedKeysDiffer) {
    settings::SettingsStore store(iniPath());
    EXPECT_EQ(store.read("txtFind"), std::nullopt);
    store.write("txtFind", "");
    store.write("nullText", QString());
    ASSERT_TRUE(store.sync().ok());

    const settings::SettingsStore reread(iniPath());
    EXPECT_EQ(reread.read("txtFind"), QString(""));
    EXPECT_EQ(reread.read("nullText"), QString(""));

    store.remove("txtFind");
    ASSERT_TRUE(store.sync().ok());
    EXPECT_EQ(settings::SettingsStore(iniPath()).read("txtFind"), std::nullopt);
}

TEST_F(StoreTest, ValuesAreWrittenAsPlainTextAtTheTopLevel) {
    settings::SettingsStore store(iniPath());
    store.write("Main_Height", "7920");
    store.write("enableRenameAllIfNoneSelected", "True");
    ASSERT_TRUE(store.sync().ok());
    const std::string content = raw();
    EXPECT_NE(content.find("[General]\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\nMain_Height=7920\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\nenableRenameAllIfNoneSelected=True\n"), std::string::npos) << content;
}

TEST_F(StoreTest, HandEditedListsAndOddFormsReadAsText) {
    folder_.write("store.ini",
                  "[General]\n"
                  "commas=a, b,c\n"
                  "trailingComma=a,\n"
                  "quoted=\"a, b\"\n"
                  "bytes=@ByteArray(xyz)\n"
                  "invalid=@Invalid()\n"
                  "blanks=   spaced   \n");
    const settings::SettingsStore store(iniPath());
    EXPECT_EQ(store.read("commas"), QString("a, b, c"));
    EXPECT_EQ(store.read("trailingComma"), QString("a, "));
    EXPECT_EQ(store.read("quoted"), QString("a, b"));
    EXPECT_EQ(store.read("bytes"), QString("xyz"));
    EXPECT_EQ(store.read("invalid"), QString(""));
    // Unquoted blanks around a value are not part of it, as in every INI file.
    EXPECT_EQ(store.read("blanks"), QString("spaced"));
}

TEST_F(StoreTest, SyncReportsAFileThatCannotBeWritten) {
    // A regular file where the store's folder should be: root is stopped by that too.
    folder_.write("blocker", "x");
    const QString path = QString::fromStdString(folder_.file("blocker/store.ini"));
    settings::SettingsStore store(path);
    store.write("Main_Height", "7920");
    const platform::Status status = store.sync();
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.reason().find(path.toStdString()), std::string::npos) << status.reason();
}

// A disk that takes no more part way through (the file size limit, which holds for root too):
// the failure is reported with the system's reason, and the file is left whole as it was, not
// cut short at the limit as Qt's writer leaves it while reporting success.
TEST_F(StoreTest, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
    {
        settings::SettingsStore store(iniPath());
        store.write("kept", "as before");
        ASSERT_TRUE(store.sync().ok());
    }
    const std::string before = raw();
    settings::SettingsStore store(iniPath());
    for (int i = 0; i < 200; ++i) {
        store.write(QStringLiteral("key%1").arg(i), QString(20, QLatin1Char('v')));
    }
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    small.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const platform::Status status = store.sync();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.reason(),
              "cannot write the settings file \"" + iniPath().toStdString() + "\": File too large");
    EXPECT_EQ(raw(), before);
    // Nothing of the attempt is left beside it.
    EXPECT_EQ(testsupport::entriesOf(folder_.path()), std::vector<std::string>{"store.ini"});
    // The changes wait for the next save.
    ASSERT_TRUE(store.sync().ok());
    EXPECT_EQ(settings::SettingsStore(iniPath()).read("key199"), QString(20, QLatin1Char('v')));
}

// A settings file kept elsewhere behind a link stays so: the file behind it is written.
TEST_F(StoreTest, ALinkToTheFileStaysALink) {
    testsupport::TempDir elsewhere;
    elsewhere.write("kept.ini", "[General]\nold=1\n");
    ASSERT_EQ(::symlink(elsewhere.file("kept.ini").c_str(), folder_.file("store.ini").c_str()), 0);
    settings::SettingsStore store(iniPath());
    store.write("new", "2");
    ASSERT_TRUE(store.sync().ok());
    struct stat info {};
    ASSERT_EQ(::lstat(folder_.file("store.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    const settings::SettingsStore reread(QString::fromStdString(elsewhere.file("kept.ini")));
    EXPECT_EQ(reread.read("old"), QString("1"));
    EXPECT_EQ(reread.read("new"), QString("2"));
}

TEST(UserStoreTest, LivesInTheConfigFolderAndIgnoresWiderFiles) {
    const QString config = QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"));
    ASSERT_FALSE(config.isEmpty());
    // An organisation-wide file beside the user's own must not fill in missing keys.
    ASSERT_TRUE(QDir().mkpath(config + "/Tessaly"));
    {
        settings::SettingsStore orgWide(config + "/Tessaly.ini");
        orgWide.write("onlyInOrgFile", "1");
        ASSERT_TRUE(orgWide.sync().ok());
    }
    settings::SettingsStore store;
    EXPECT_EQ(store.fileName(), config + "/Tessaly/Quenza Renamer.ini");
    EXPECT_EQ(store.read("onlyInOrgFile"), std::nullopt);

    store.write("userStoreProbe", "x, y");
    ASSERT_TRUE(store.sync().ok());
    EXPECT_EQ(settings::SettingsStore().read("userStoreProbe"), QString("x, y"));
    store.remove("userStoreProbe");
    ASSERT_TRUE(store.sync().ok());
}

}  // namespace
