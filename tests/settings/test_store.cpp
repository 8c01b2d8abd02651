#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/nativepath.h"
#include "settings/store/store.h"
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
    // The changes the tests of saving over an existing file make: two values set, one removed.
    platform::Status saveTheUsualChanges() const {
        settings::SettingsStore store(iniPath());
        store.write("Main_Height", "7920");
        store.write("txtFind", "a, b");
        store.remove("txtReplace");
        return store.sync();
    }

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
        // A folder whose name is not UTF-8 (bytes E9, 85 and FF), the last before hex letters.
        platform::fromNativePath("/home/caf\xE9/\x85-\xFF"
                                 "abc"),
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
                  "blanks=   spaced   \n"
                  "latin1Path=/home/caf\xE9\n");
    const settings::SettingsStore store(iniPath());
    EXPECT_EQ(store.read("commas"), QString("a, b, c"));
    EXPECT_EQ(store.read("trailingComma"), QString("a, "));
    EXPECT_EQ(store.read("quoted"), QString("a, b"));
    EXPECT_EQ(store.read("bytes"), QString("xyz"));
    EXPECT_EQ(store.read("invalid"), QString(""));
    // Unquoted blanks around a value are not part of it, as in every INI file.
    EXPECT_EQ(store.read("blanks"), QString("spaced"));
    // A folder's name written in by its bytes, as a Windows-1252 editor saves it: those bytes.
    EXPECT_EQ(store.read("latin1Path"), platform::fromNativePath("/home/caf\xE9"));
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
    elsewhere.write("kept.ini", "[General]\nMain_Height=7920\ntxtFind=1\n");
    ASSERT_EQ(::symlink(elsewhere.file("kept.ini").c_str(), folder_.file("store.ini").c_str()), 0);
    settings::SettingsStore store(iniPath());
    store.write("txtReplace", "2");
    ASSERT_TRUE(store.sync().ok());
    struct stat info {};
    ASSERT_EQ(::lstat(folder_.file("store.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    const settings::SettingsStore reread(QString::fromStdString(elsewhere.file("kept.ini")));
    EXPECT_EQ(reread.read("txtFind"), QString("1"));
    EXPECT_EQ(reread.read("txtReplace"), QString("2"));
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

// Files that editors on other systems wrote, or a person edited by hand: what the reader cannot
// take does not stop the settings from being saved.
TEST_F(StoreTest, SettingsFilesOtherEditorsWroteAreSavedAgain) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF[General]\nMain_Height=7920\n"},
        {"a byte-order mark and CR LF", "\xEF\xBB\xBF[General]\r\nMain_Height=7920\r\n"},
        {"CR LF", "[General]\r\nMain_Height=7920\r\ntxtFind=file\r\n"},
        {"a comment with #", "# saved by hand\n[General]\nMain_Height=7920\n"},
        {"a comment with ;", "; saved by hand\n[General]\nMain_Height=7920\n"},
        {"a stray word", "[General]\nMain_Height=7920\noops\n"},
        {"a key without a value", "[General]\ntxtFind\nMain_Height=7920\n"},
        {"all of them", "\xEF\xBB\xBF# mine\r\n[General]\r\nword\r\nMain_Height=7920\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.write("store.ini", c.bytes);
        {
            settings::SettingsStore store(iniPath());
            ASSERT_EQ(store.read("Main_Height"), QString("7920"));
            store.write("txtReplace", "item");
            const platform::Status status = store.sync();
            ASSERT_TRUE(status.ok()) << status.reason();
        }
        const settings::SettingsStore reread(iniPath());
        EXPECT_EQ(reread.read("Main_Height"), QString("7920"));
        EXPECT_EQ(reread.read("txtReplace"), QString("item"));
        EXPECT_EQ(testsupport::entriesOf(folder_.path()), std::vector<std::string>{"store.ini"});
    }
}

// A file that holds no settings at all is somebody else's: it is not overwritten.
TEST_F(StoreTest, AFileThatHoldsNoSettingsIsNotOverwritten) {
    const std::string cases[] = {
        std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 21),
        "just some words\nand no key at all\n",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        folder_.write("store.ini", bytes);
        settings::SettingsStore store(iniPath());
        store.write("txtReplace", "item");
        const platform::Status status = store.sync();
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.reason().find("is not a valid INI file"), std::string::npos)
            << status.reason();
        EXPECT_EQ(raw(), bytes);
    }
}

// A read-only settings file stays read-only: an ordinary user is told why it cannot be
// written; root, whom the permissions do not stop, writes it and leaves its permissions.
TEST_F(StoreTest, AReadOnlyFileKeepsItsPermissions) {
    folder_.write("store.ini", "[General]\nMain_Height=7920\n");
    ASSERT_EQ(::chmod(folder_.file("store.ini").c_str(), 0444), 0);
    settings::SettingsStore store(iniPath());
    store.write("txtReplace", "item");
    const platform::Status status = store.sync();
    if (::geteuid() == 0) {
        ASSERT_TRUE(status.ok()) << status.reason();
        EXPECT_EQ(settings::SettingsStore(iniPath()).read("txtReplace"), QString("item"));
    } else {
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.reason(), "cannot write the settings file \"" + iniPath().toStdString() +
                                       "\": Permission denied");
    }
    struct stat info {};
    ASSERT_EQ(::stat(folder_.file("store.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// A link to a file that holds none of the program's settings is not written through: the link
// was not meant for them.
TEST_F(StoreTest, ALinkToAFileWithoutSettingsIsNotWrittenThrough) {
    const std::string cases[] = {
        "",
        "[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n",
        "[General]\nsomeoneElses=1\n",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        testsupport::TempDir elsewhere;
        elsewhere.write("config", bytes);
        ::unlink(folder_.file("store.ini").c_str());
        ASSERT_EQ(::symlink(elsewhere.file("config").c_str(), folder_.file("store.ini").c_str()),
                  0);
        settings::SettingsStore store(iniPath());
        store.write("Main_Height", "7920");
        const platform::Status status = store.sync();
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.reason().rfind(
                      "cannot write the settings file \"" + iniPath().toStdString() + "\": ", 0),
                  0u)
            << status.reason();
        EXPECT_EQ(testsupport::readAll(elsewhere.file("config")), bytes);
        struct stat info {};
        ASSERT_EQ(::lstat(folder_.file("store.ini").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
}

// A link to another program's file that holds one of these keys among its own lines: writing
// through it would lose or garble those lines, so the save is refused and the file stays byte
// for byte. A file of this program alone, comments and blank lines included, is written.
TEST_F(StoreTest, ALinkIsWrittenThroughOnlyToAFileOfThisProgramAlone) {
    const struct {
        const char* what;
        std::string bytes;
        bool written;
    } cases[] = {
        {"a repository's configuration",
         "# settings of the clone\n[core]\n\tbare = false\n[remote \"origin\"]\n"
         "\turl = https://example.org/r.git\n[General]\ntxtPath=/home/x\n",
         false},
        {"a table of accounts with one of the keys",
         "root:x:0:0:root:/root:/bin/bash\ntxtPath=/home/x\ndaemon:x:1:1::/:/bin/false\n", false},
        {"another program's key beside ours", "[General]\nMain_Height=7920\nforeignKey=1\n", false},
        {"another section beside ours", "[General]\nMain_Height=7920\n[Other]\nx=1\n", false},
        {"ours with comments and blank lines",
         "; mine\n[General]\n# height\nMain_Height=7920\n\npathHistory0=/tmp\n", true},
        {"ours before any section", "Main_Height=7920\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir elsewhere;
        const std::string other = elsewhere.write("config", c.bytes);
        ::unlink(folder_.file("store.ini").c_str());
        ASSERT_EQ(::symlink(other.c_str(), folder_.file("store.ini").c_str()), 0);
        settings::SettingsStore store(iniPath());
        store.write("txtPath", "/new");
        const platform::Status status = store.sync();
        if (c.written) {
            ASSERT_TRUE(status.ok()) << status.reason();
            EXPECT_EQ(settings::SettingsStore(QString::fromStdString(other)).read("txtPath"),
                      QString("/new"));
        } else {
            EXPECT_EQ(status.reason(), "cannot write the settings file \"" +
                                           iniPath().toStdString() +
                                           "\": it is a link to a file that holds anything but "
                                           "this program's settings");
            EXPECT_EQ(testsupport::readAll(other), c.bytes);
            // Nothing to write is no failure: the file already holds the value.
            settings::SettingsStore same(iniPath());
            const bool hasPath = c.bytes.find("txtPath=/home/x") != std::string::npos;
            same.write(hasPath ? "txtPath" : "Main_Height", hasPath ? "/home/x" : "7920");
            EXPECT_TRUE(same.sync().ok());
            EXPECT_EQ(testsupport::readAll(other), c.bytes);
        }
        EXPECT_EQ(testsupport::entriesOf(elsewhere.path()), std::vector<std::string>{"config"});
    }
}

// A save changes the lines of the keys it sets and adds new ones after the last key of the top
// level: what a person wrote around them stays where it stood, byte for byte.
TEST_F(StoreTest, ASaveKeepsCommentsAndEveryOtherLineWhereTheyStood) {
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"comments of both kinds", "# mine\n[General]\n; the height\nMain_Height=1\n# end\n",
         "# mine\n[General]\n; the height\nMain_Height=7920\ntxtFind=\"a, b\"\n# end\n"},
        {"CR LF, a byte-order mark and blanks",
         "\xEF\xBB\xBF; top\r\n[General]\r\n\r\n  Main_Height = 1  \r\n\r\n",
         "\xEF\xBB\xBF; top\r\n[General]\r\n\r\nMain_Height=7920\r\ntxtFind=\"a, b\"\r\n\r\n"},
        {"other sections and stray words",
         "[General]\nMain_Height=1\nword\n[Other]\nkey = kept as written\n",
         "[General]\nMain_Height=7920\ntxtFind=\"a, b\"\nword\n[Other]\nkey = kept as written\n"},
        {"a removed key and a doubled one",
         "[General]\nMain_Height=1\ntxtReplace=x\nMain_Height=2\n",
         "[General]\nMain_Height=7920\ntxtFind=\"a, b\"\n"},
        {"no top-level section yet", "; only a note",
         "; only a note\n[General]\n"
         "Main_Height=7920\ntxtFind=\"a, b\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.write("store.ini", c.before);
        const platform::Status status = saveTheUsualChanges();
        ASSERT_TRUE(status.ok()) << status.reason();
        EXPECT_EQ(raw(), c.after);
        const settings::SettingsStore reread(iniPath());
        EXPECT_EQ(reread.read("Main_Height"), QString("7920"));
        EXPECT_EQ(reread.read("txtFind"), QString("a, b"));
        EXPECT_EQ(reread.read("txtReplace"), std::nullopt);
    }
}

// Every close saves: where nothing changes the file's bytes, the file is not written (same
// inode and time, no temporary beside it), whatever its layout; one changed value replaces it.
TEST_F(StoreTest, ASaveThatChangesNoByteLeavesTheFileAlone) {
    const std::pair<const char*, std::string> cases[] = {
        {"as this program writes it", "[General]\nMain_Height=7920\ntxtFind=\"a, b\"\n"},
        {"comments, CR LF and blanks a person wrote",
         "; mine\r\n[General]\r\n\r\nMain_Height=7920\r\ntxtFind=\"a, b\"\r\n"},
        {"values a person spaced and ended with a note",
         "[General]\nMain_Height = 7920 ; the height\n  txtFind = \"a, b\"\n"},
        {"values another writer quoted, or left as a list",
         "[General]\nMain_Height=\"7920\"\ntxtFind=a, b\n"},
        {"a key twice, the last as it reads",
         "[General]\nMain_Height=1\nMain_Height=7920\n"
         "txtFind=\"a, b\"\n"},
    };
    const auto look = [this] {
        struct stat info {};
        EXPECT_EQ(::stat(folder_.file("store.ini").c_str(), &info), 0);
        return info;
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        folder_.write("store.ini", content);
        // A time the file could not get from a write now.
        const std::string path = folder_.file("store.ini");
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        const struct stat before = look();
        const platform::Status status = saveTheUsualChanges();
        ASSERT_TRUE(status.ok()) << status.reason();
        const struct stat same = look();
        EXPECT_EQ(same.st_ino, before.st_ino);
        EXPECT_EQ(same.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(raw(), content);
        EXPECT_EQ(testsupport::entriesOf(folder_.path()), std::vector<std::string>{"store.ini"});

        settings::SettingsStore store(iniPath());
        store.write("Main_Height", "7921");
        ASSERT_TRUE(store.sync().ok());
        EXPECT_NE(look().st_ino, before.st_ino);
        EXPECT_EQ(settings::SettingsStore(iniPath()).read("Main_Height"), QString("7921"));
    }
    // A total nothing was added to since it was read.
    const std::string counted = "[General]\ntotNumberOfFilesRenamedNew = 5 ; so far\n";
    folder_.write("store.ini", counted);
    settings::SettingsStore store(iniPath());
    store.add("totNumberOfFilesRenamedNew", 0);
    ASSERT_TRUE(store.sync().ok());
    EXPECT_EQ(raw(), counted);
}

// Root saving with a person's HOME (sudo keeps it): the file stays the person's, also behind a
// link, or every later save of theirs would fail.
TEST_F(StoreTest, ARootSaveKeepsTheFilesOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    testsupport::TempDir elsewhere;
    const std::string behind = elsewhere.write("kept.ini", "[General]\nMain_Height=1\n");
    ASSERT_EQ(::chown(behind.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(behind.c_str(), 0600), 0);
    const std::string own = folder_.write("own.ini", "[General]\nMain_Height=1\n");
    ASSERT_EQ(::chown(own.c_str(), 1000, 1000), 0);
    ASSERT_EQ(::symlink(behind.c_str(), folder_.file("store.ini").c_str()), 0);
    const struct {
        std::string path;
        std::string file;
        uid_t owner;
        mode_t mode;
    } cases[] = {{own, own, 1000, 0644}, {folder_.file("store.ini"), behind, 65534, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        settings::SettingsStore store(QString::fromStdString(c.path));
        store.write("Main_Height", "7920");
        const platform::Status status = store.sync();
        ASSERT_TRUE(status.ok()) << status.reason();
        struct stat info {};
        ASSERT_EQ(::stat(c.file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.owner);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_NE(testsupport::readAll(c.file).find("Main_Height=7920"), std::string::npos);
    }
}

// What a killed save left beside the file (the copies of earlier versions, a replacement's new
// file) is removed by the next save; names that only look alike, and another user's files, stay.
TEST_F(StoreTest, ASaveRemovesWhatAKilledSaveLeft) {
    folder_.write("store.ini", "[General]\nMain_Height=1\n");
    for (const char* name :
         {"store.ini.a1B2c3", "store.ini.Zq09xk", ".store.ini.4242.0.1f3a.tmp"}) {
        folder_.write(name, "[General]\n");
    }
    // A person's copy: a word, a capitalised one, a word and a number.
    std::vector<std::string> kept = {"store.ini",           "store.ini.backup", "store.ini.Backup",
                                     "store.ini.mine01",    "store.ini.OLD123", "store.ini.2024ab",
                                     "store.ini.a1B2c",     "other.ini.a1B2c3", "store.ini.a1B2c3d",
                                     ".store.ini.x.0.1.tmp"};
    for (const std::string& name : kept) {
        if (name != "store.ini") {
            folder_.write(name, "mine");
        }
    }
    folder_.mkdir("store.ini.Q1w2E3");
    kept.push_back("store.ini.Q1w2E3");
    if (::geteuid() == 0) {
        const std::string others = folder_.write("store.ini.R5t6Y7", "someone's");
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        kept.push_back("store.ini.R5t6Y7");
    }
    settings::SettingsStore store(iniPath());
    store.write("Main_Height", "7920");
    const platform::Status status = store.sync();
    ASSERT_TRUE(status.ok()) << status.reason();
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> found = testsupport::entriesOf(folder_.path());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, kept);
}

// Two programs closing on one settings file: each adds what it counted to what the file holds
// by then, so neither's count is lost.
TEST_F(StoreTest, CountsOfTwoStoresAddUp) {
    folder_.write("store.ini", "[General]\ntotNumberOfFilesRenamedNew=100\n");
    settings::SettingsStore first(iniPath());
    settings::SettingsStore second(iniPath());
    first.add("totNumberOfFilesRenamedNew", 10000);
    second.add("totNumberOfFilesRenamedNew", 5000);
    second.add("totNumberOfDirsRenamedNew", 7);
    ASSERT_TRUE(first.sync().ok());
    ASSERT_TRUE(second.sync().ok());
    EXPECT_EQ(second.read("totNumberOfFilesRenamedNew"), QString("15100"));
    const settings::SettingsStore reread(iniPath());
    EXPECT_EQ(reread.read("totNumberOfFilesRenamedNew"), QString("15100"));
    EXPECT_EQ(reread.read("totNumberOfDirsRenamedNew"), QString("7"));
    // Saturating, as the totals are 32-bit.
    settings::SettingsStore third(iniPath());
    third.add("totNumberOfFilesRenamedNew", 4000000000LL);
    ASSERT_TRUE(third.sync().ok());
    EXPECT_EQ(settings::SettingsStore(iniPath()).read("totNumberOfFilesRenamedNew"),
              QString("2147483647"));
}

// A total the file holds out of range, or not as a number, is read as loading reads it (as
// nothing, 0): what a run adds goes on from there, as the program showed it, not from a value
// clamped into range.
TEST_F(StoreTest, ACountTheFileHoldsIsReadAsLoadingReadsIt) {
    const struct {
        const char* stored;
        const char* saved;
    } cases[] = {
        {"2147483648", "1"},
        {"99999999999", "1"},
        {"-99999999999", "1"},
        {"-2147483649", "1"},
        {"abc", "1"},
        {"2147483646", "2147483647"},
        {"-2147483648", "-2147483647"},
        {" 41 ", "42"},
        {"41.6", "43"},
        {"41 ; counted by hand", "42"},
        {"\"41\"", "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        folder_.write("store.ini",
                      std::string("[General]\ntotNumberOfFilesRenamedNew=") + c.stored + "\n");
        settings::SettingsStore store(iniPath());
        store.add("totNumberOfFilesRenamedNew", 1);
        EXPECT_EQ(store.read("totNumberOfFilesRenamedNew"), QString(c.saved));
        ASSERT_TRUE(store.sync().ok());
        EXPECT_EQ(settings::SettingsStore(iniPath()).read("totNumberOfFilesRenamedNew"),
                  QString(c.saved));
    }
}

// A process id that is not running: a child that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A lock left beside the settings file by a program that is gone, or put there by another kind
// of program, is taken over; one held by a running program is waited for.
TEST_F(StoreTest, ALockWhoseOwnerIsGoneIsTakenOver) {
    const std::string dead = std::to_string(endedProcess());
    const std::string lock = folder_.file("store.ini.lock");
    testsupport::TempDir elsewhere;
    const std::string foreign = elsewhere.write("foreign", "not a lock");
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a lock file of an ended program",
         [&] { folder_.write("store.ini.lock", dead + "\nQuenzaRen\n" + hostName() + "\n"); }},
        // A crashed instance's number, reused by now: its own lock that nobody holds is stale.
        {"a lock file of this program that nobody holds, naming a running process",
         [&] {
             folder_.write("store.ini.lock",
                           std::to_string(::getppid()) + "\nQuenzaRen\n" + hostName() + "\n");
         }},
        {"a lock link of an ended program",
         [&] {
             ASSERT_EQ(::symlink(("someone@" + hostName() + "." + dead + ":1700000000").c_str(),
                                 lock.c_str()),
                       0);
         }},
        {"a link to another file", [&] { ASSERT_EQ(::symlink(foreign.c_str(), lock.c_str()), 0); }},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("/nowhere/at/all", lock.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(lock.c_str());
        // A save that changes the file: one that leaves it as it is takes no lock.
        ::unlink(folder_.file("store.ini").c_str());
        c.make();
        settings::SettingsStore store(iniPath());
        store.write("Main_Height", "7920");
        const auto start = std::chrono::steady_clock::now();
        const platform::Status status = store.sync();
        ASSERT_TRUE(status.ok()) << status.reason();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(settings::SettingsStore(iniPath()).read("Main_Height"), QString("7920"));
        EXPECT_EQ(testsupport::readAll(foreign), "not a lock");
        EXPECT_EQ(testsupport::entriesOf(folder_.path()), std::vector<std::string>{"store.ini"});
    }

    // A running program's lock (this test's own, held) is respected.
    const int held = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    const std::string mine = std::to_string(::getpid()) + "\nQuenzaRen\n" + hostName() + "\n";
    ASSERT_EQ(::write(held, mine.data(), mine.size()), static_cast<ssize_t>(mine.size()));
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    settings::SettingsStore store(iniPath());
    store.write("Main_Height", "1");
    const platform::Status status = store.sync();
    ::close(held);
    EXPECT_EQ(status.reason(), "cannot write the settings file \"" + iniPath().toStdString() +
                                   "\": another program is saving it");
    EXPECT_EQ(testsupport::readAll(lock), mine);
}

// A settings folder whose name is not UTF-8 is reached by its exact bytes.
TEST(StoreBytesTest, AFolderThatIsNotUtf8IsReachedByItsBytes) {
    testsupport::TempDir folder;
    const std::string native = folder.mkdir("caf\xE9-\xFF");
    folder.write("caf\xE9-\xFF/store.ini", "[General]\nMain_Height=7920\n");
    const QString path = platform::fromNativePath(native + "/store.ini");
    {
        settings::SettingsStore store(path);
        EXPECT_EQ(store.read("Main_Height"), QString("7920"));
        store.write("txtReplace", "item");
        const platform::Status status = store.sync();
        ASSERT_TRUE(status.ok()) << status.reason();
    }
    const std::string saved = testsupport::readAll(native + "/store.ini");
    EXPECT_NE(saved.find("txtReplace=item"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Main_Height=7920"), std::string::npos) << saved;
    EXPECT_EQ(testsupport::entriesOf(folder.path()), std::vector<std::string>{"caf\xE9-\xFF"});
    EXPECT_EQ(testsupport::entriesOf(native), std::vector<std::string>{"store.ini"});
    // A store in a folder not yet there makes it by the same bytes.
    const std::string fresh = native + "/new\xE9";
    {
        settings::SettingsStore store(platform::fromNativePath(fresh + "/store.ini"));
        store.write("Main_Height", "1");
        const platform::Status status = store.sync();
        ASSERT_TRUE(status.ok()) << status.reason();
    }
    EXPECT_NE(testsupport::readAll(fresh + "/store.ini").find("Main_Height=1"), std::string::npos);
}

// Without /proc (a sandbox, a small container) a folder whose name is not UTF-8 is still reached
// by its bytes: the settings are read, and the save neither fails without a reason nor makes a
// folder of another name. The store runs in a child with a mount namespace of its own, /proc
// unmounted there.
TEST(StoreBytesTest, AFolderThatIsNotUtf8IsReachedWithoutProc) {
    testsupport::TempDir folder;
    const std::string native = folder.mkdir("cfg\xE9");
    folder.write("cfg\xE9/store.ini", "[General]\nMain_Height=7920\n");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0) {
            ::_exit(77);
        }
        settings::SettingsStore store(platform::fromNativePath(native + "/store.ini"));
        if (store.read("Main_Height") != QString("7920")) {
            ::_exit(2);  // the settings did not arrive
        }
        store.write("txtReplace", "item");
        const platform::Status status = store.sync();
        const std::string& said = status.reason();
        [[maybe_unused]] const ssize_t written = ::write(report[1], said.data(), said.size());
        ::_exit(status.ok() ? 0 : 1);
    }
    ::close(report[1]);
    std::string said(4096, '\0');
    const ssize_t got = ::read(report[0], said.data(), said.size());
    said.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no mount namespace without /proc can be made here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    const std::string saved = testsupport::readAll(native + "/store.ini");
    EXPECT_NE(saved.find("txtReplace=item"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Main_Height=7920"), std::string::npos) << saved;
    EXPECT_EQ(testsupport::entriesOf(folder.path()), std::vector<std::string>{"cfg\xE9"});
    EXPECT_EQ(testsupport::entriesOf(native), std::vector<std::string>{"store.ini"});
}

}  // namespace
