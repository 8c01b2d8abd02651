/*
 * Tests the file-backed registry in the files' own terms: where the file lies under the XDG
 * variables and the scope variable, how a lookup falls through from the user's file to the files
 * for all users, which files are passed over for their owner or rights, and how values, names and
 * hand-written lines survive a write. RegistryTest points XDG_CONFIG_HOME at a fresh temporary
 * folder, so each test starts with no registry file. Reads go through registry::value and subKeys,
 * writes through setValue and the delete calls, and fileText checks the exact text written. The
 * last tests cover refused and failing writes, a write without rights to the folder, and
 * concurrent writers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/registry.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"
#include "tests/support/withoutrights.h"

namespace registry = com::registry;

namespace {

using testsupport::ScopedEnv;

// Splits on '\n' without a trailing empty element: "x\ny\n" gives {"x", "y"} because the loop
// stops when start reaches the end; "a\n\nb" keeps the empty middle line and empty text gives no
// lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // With no newline left, end is npos and substr takes the rest of the text.
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return result;
}

class RegistryTest : public testing::Test {
protected:
    testsupport::TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.path().c_str()};

    // Reads whatever file registryFile resolves to now, so it follows any XDG_CONFIG_HOME change a
    // test makes.
    std::string fileText() const { return testsupport::readAll(registry::registryFile()); }
    std::string folder() const { return dir.file("Tessaly"); }
};

TEST(RegistryFile, FollowsXdgConfigHomeOnEveryCall) {
    ScopedEnv home("HOME", "/home/someone");
    // Starting unset and switching between set and unset values proves the path is worked out
    // again on each call, not cached.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const struct {
        const char* config;  // null: unset
        const char* expected;
    } cases[] = {
        {"/elsewhere/config", "/elsewhere/config/Tessaly/registry.txt"},
        {nullptr, "/home/someone/.config/Tessaly/registry.txt"},
        {"/second/place", "/second/place/Tessaly/registry.txt"},
        {"", "/home/someone/.config/Tessaly/registry.txt"},
    };
    // The empty value is handled like an unset one and falls back to HOME.
    for (const auto& c : cases) {
        config.set(c.config);
        EXPECT_EQ(registry::registryFile(), c.expected) << (c.config ? c.config : "(unset)");
    }
}

// The scope variable picks the file that writes go to: "all-users" gives the first file for all
// users, "user" or unset the user's own.
TEST(RegistryFile, TheRegistrationsForAllUsersLieUnderXdgConfigDirs) {
    ScopedEnv config("XDG_CONFIG_HOME", "/home/someone/.config");
    ScopedEnv dirs("XDG_CONFIG_DIRS", nullptr);
    ScopedEnv scope(registry::kScopeVariable, nullptr);
    const std::string name = "/Tessaly/registry.txt";
    const struct {
        const char* dirs;  // null: unset
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, {"/etc/xdg" + name}},
        {"", {"/etc/xdg" + name}},
        {"/opt/conf/:/etc/xdg", {"/opt/conf" + name, "/etc/xdg" + name}},
        // Relative and empty entries are ignored, a repeated one is read once.
        {"relative:/a::/b:/a/", {"/a" + name, "/b" + name}},
        {"only/relative", {"/etc/xdg" + name}},
        {"/", {name}},
    };
    for (const auto& c : cases) {
        dirs.set(c.dirs);
        const char* shown = c.dirs ? c.dirs : "(unset)";
        EXPECT_EQ(registry::allUsersFiles(), c.expected) << shown;
        EXPECT_EQ(registry::registryFile(), "/home/someone/.config" + name) << shown;
        scope.set("all-users");
        EXPECT_EQ(registry::registryFile(), c.expected.front()) << shown;
        scope.set("user");
        EXPECT_EQ(registry::registryFile(), "/home/someone/.config" + name) << shown;
        scope.set(nullptr);
    }
}

TEST_F(RegistryTest, ALookupTakesTheUsersRegistrationFirstThenTheOnesForAllUsers) {
    testsupport::TempDir first;
    testsupport::TempDir second;
    // The order of XDG_CONFIG_DIRS is the order of lookup: first outranks second.
    ScopedEnv dirs("XDG_CONFIG_DIRS", (first.path() + ":" + second.path()).c_str());
    first.mkdir("Tessaly");
    second.mkdir("Tessaly");
    first.write("Tessaly/registry.txt",
                "[HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32]\n@=\"/machine/a.so\"\n"
                "[HKEY_CLASSES_ROOT\\CLSID\\{B}\\InprocServer32]\n@=\"/machine/b.so\"\n");
    second.write("Tessaly/registry.txt",
                 "[HKEY_CLASSES_ROOT\\CLSID\\{B}\\InprocServer32]\n@=\"/later/b.so\"\n"
                 "[HKEY_CLASSES_ROOT\\CLSID\\{C}\\InprocServer32]\n@=\"/later/c.so\"\n"
                 "\"ThreadingModel\"=\"Both\"\n");
    ASSERT_TRUE(
        registry::setValue("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "", "/user/a.so").ok());
    // C's section in the user's file then holds only ThreadingModel, so C's default value must
    // come from a later file; lookup falls through per value, not per key.
    ASSERT_TRUE(registry::setValue("HKEY_CLASSES_ROOT\\CLSID\\{C}\\InprocServer32",
                                   "ThreadingModel", "Apartment")
                    .ok());
    const struct {
        const char* key;
        const char* name;
        std::optional<std::string> expected;
    } cases[] = {
        {"HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "", "/user/a.so"},
        {"HKEY_CLASSES_ROOT\\CLSID\\{B}\\InprocServer32", "", "/machine/b.so"},
        // A key the user's registration holds without the value: the next one has it.
        {"HKEY_CLASSES_ROOT\\CLSID\\{C}\\InprocServer32", "", "/later/c.so"},
        {"HKEY_CLASSES_ROOT\\CLSID\\{C}\\InprocServer32", "ThreadingModel", "Apartment"},
        {"HKEY_CLASSES_ROOT\\CLSID\\{D}\\InprocServer32", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry::value(c.key, c.name), c.expected) << c.key << " " << c.name;
    }
    // The other calls keep to the file this process writes.
    EXPECT_FALSE(registry::keyExists("HKEY_CLASSES_ROOT\\CLSID\\{B}"));

    // A registration for all users that cannot be read is passed over.
    std::filesystem::remove(first.file("Tessaly/registry.txt"));
    // A folder in place of first's file makes it unreadable; B must now come from second.
    first.mkdir("Tessaly/registry.txt");
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\CLSID\\{B}\\InprocServer32"), "/later/b.so");
}

// A registration names a library whose code then runs as this user: a file another user could
// have written is passed over as if it were absent, and the caller is told which and why.
TEST_F(RegistryTest, ARegistrationAnotherUserCouldHaveWrittenIsPassedOver) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    // The key has a default value in both files, so which value is found shows which file was
    // accepted.
    const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32";
    testsupport::TempDir machine;
    ScopedEnv dirs("XDG_CONFIG_DIRS", machine.path().c_str());
    machine.mkdir("Tessaly");
    const std::string shared =
        machine.write("Tessaly/registry.txt", "[" + key + "]\n@=\"/machine/a.so\"\n");
    dir.mkdir("Tessaly");
    const std::string own = dir.write("Tessaly/registry.txt", "[" + key + "]\n@=\"/user/a.so\"\n");
    const struct {
        const char* what;
        uid_t ownOwner;
        mode_t ownMode;
        uid_t sharedOwner;
        mode_t sharedMode;
        std::optional<std::string> found;
        std::vector<std::string> passedOver;  // the files named, in the order looked at
    } cases[] = {
        {"both as they should be", 0, 0644, 0, 0644, "/user/a.so", {}},
        {"the user's own writable by others", 0, 0666, 0, 0644, "/machine/a.so", {own}},
        {"the user's own writable by its group", 0, 0664, 0, 0644, "/machine/a.so", {own}},
        {"the user's own owned by another user", 65534, 0644, 0, 0644, "/machine/a.so", {own}},
        {"the one for all users owned by another user",
         65534,
         0666,
         65534,
         0644,
         std::nullopt,
         {own, shared}},
        {"the one for all users writable by others",
         65534,
         0644,
         0,
         0646,
         std::nullopt,
         {own, shared}},
        {"the one for all users read-only but another's",
         1,
         0444,
         1,
         0444,
         std::nullopt,
         {own, shared}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The group stays 0 in every case, so the group-writable case is refused even with root's
        // group.
        ASSERT_EQ(::chown(own.c_str(), c.ownOwner, 0), 0);
        ASSERT_EQ(::chmod(own.c_str(), c.ownMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.sharedOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.sharedMode), 0);
        std::vector<std::string> passedOver;
        // passedOver gets one message per skipped file, in lookup order: the user's file first,
        // then each file for all users.
        EXPECT_EQ(registry::value(key, "", &passedOver), c.found);
        ASSERT_EQ(passedOver.size(), c.passedOver.size());
        for (std::size_t i = 0; i < passedOver.size(); ++i) {
            // rfind from position 0 tests that the message starts with this exact text naming the
            // file.
            EXPECT_EQ(passedOver[i].rfind(
                          "the registry file \"" + c.passedOver[i] + "\" is passed over: ", 0),
                      0u)
                << passedOver[i];
        }
    }
}

TEST_F(RegistryTest, MissingFileHoldsNothingAndIsNotCreatedByReading) {
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\CLSID"), std::nullopt);
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\CLSID", "name"), std::nullopt);
    EXPECT_TRUE(registry::subKeys("HKEY_CLASSES_ROOT").empty());
    const auto deleted = registry::deleteKey("HKEY_CLASSES_ROOT\\CLSID");
    EXPECT_TRUE(deleted.ok()) << deleted.reason();
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(RegistryTest, SetValueCreatesTheFoldersAndWritesRegStyleText) {
    // This test moves the config home to a path whose folders do not exist yet; setValue must
    // create all of them.
    ScopedEnv deeper("XDG_CONFIG_HOME", dir.file("not/yet/there").c_str());
    const std::string server = "HKEY_CLASSES_ROOT\\CLSID\\{6E10C0BC-6B07-460F-97BF-006765E982C4}";
    ASSERT_TRUE(registry::setValue(server + "\\InprocServer32", "", "/opt/tags/libtags.so").ok());
    ASSERT_TRUE(registry::setValue(server + "\\InprocServer32", "ThreadingModel", "Both").ok());
    ASSERT_TRUE(registry::setValue("HKEY_CLASSES_ROOT\\Tessaly.Tags", "", "Tags").ok());
    // Changing a value rewrites its line instead of adding one.
    ASSERT_TRUE(registry::setValue(server + "\\InprocServer32", "", "/usr/lib/libtags.so").ok());

    EXPECT_EQ(registry::registryFile(), dir.file("not/yet/there/Tessaly/registry.txt"));
    // Sections keep the order they were first written, the default value is written as @, a blank
    // line separates sections, and the changed value keeps its place before ThreadingModel.
    EXPECT_EQ(fileText(),
              "[HKEY_CLASSES_ROOT\\CLSID\\{6E10C0BC-6B07-460F-97BF-006765E982C4}\\InprocServer32]\n"
              "@=\"/usr/lib/libtags.so\"\n"
              "\"ThreadingModel\"=\"Both\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\Tessaly.Tags]\n"
              "@=\"Tags\"\n");
    EXPECT_EQ(registry::value(server + "\\InprocServer32"), "/usr/lib/libtags.so");
    EXPECT_EQ(registry::value(server + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(registry::value(server + "\\InprocServer32", "Missing"), std::nullopt);
    // A key that only lies on the way to another holds no values of its own.
    EXPECT_EQ(registry::value(server), std::nullopt);
}

TEST_F(RegistryTest, KeysAndValueNamesIgnoreLetterCaseButKeepTheirSpelling) {
    ASSERT_TRUE(
        registry::setValue("HKEY_CLASSES_ROOT\\CLSID\\{ABC}", "ThreadingModel", "Both").ok());
    EXPECT_EQ(registry::value("hkey_classes_root\\clsid\\{abc}", "THREADINGMODEL"), "Both");
    // Stray and doubled backslashes name the same key.
    EXPECT_EQ(registry::value("\\HKEY_CLASSES_ROOT\\\\CLSID\\{abc}\\", "threadingmodel"), "Both");

    ASSERT_TRUE(
        registry::setValue("hkey_classes_root\\CLSID\\{abc}", "threadingmodel", "Apartment").ok());
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\CLSID\\{ABC}", "ThreadingModel"), "Apartment");
    EXPECT_EQ(fileText(),
              "[HKEY_CLASSES_ROOT\\CLSID\\{ABC}]\n"
              "\"ThreadingModel\"=\"Apartment\"\n");
    EXPECT_EQ(registry::subKeys("HKEY_CLASSES_ROOT\\clsid"), std::vector<std::string>{"{ABC}"});
}

TEST_F(RegistryTest, ValuesAndNamesHoldEveryCharacterButNul) {
    // Each text is stored both as a value and as a value name, so escaping is checked on both
    // sides of the equals sign.
    const std::vector<std::string> texts = {
        "",
        "@",
        "say \"hi\"",
        "C:\\Program Files\\",
        "\\",
        "\\\"",
        "two\nlines",
        "cr\r\nlf\r",
        "\\n is not a line feed",
        "[HKEY_CLASSES_ROOT\\Fake]",
        "=\"=\"",
        "; not a comment",
        " blanks around ",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93",
    };
    const std::string key = "HKEY_CURRENT_USER\\Software\\Tessaly\\Texts";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(registry::setValue(key, "v" + std::to_string(i), texts[i]).ok()) << i;
        ASSERT_TRUE(registry::setValue(key, texts[i], "named " + texts[i]).ok()) << i;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(registry::value(key, "v" + std::to_string(i)), texts[i]) << i;
        EXPECT_EQ(registry::value(key, texts[i]), "named " + texts[i]) << i;
    }
    // Every value stays on its own line: a section line plus two lines per text.
    const auto written = lines(fileText());
    // 14 texts give 29 lines: one section line, then for text i the value line at 1+2i and the
    // named line at 2+2i.
    EXPECT_EQ(written.size(), 1 + 2 * texts.size());
    EXPECT_EQ(written[0], "[" + key + "]");
    EXPECT_EQ(written[1], "\"v0\"=\"\"");
    EXPECT_EQ(written[2], "@=\"named \"");
    EXPECT_EQ(written[3], "\"v1\"=\"@\"");
    EXPECT_EQ(written[4], "\"@\"=\"named @\"");
    // Carriage returns and line feeds are written as escapes, and a real backslash is doubled, so
    // "\n" text does not read back as a line feed.
    EXPECT_EQ(written[15], "\"v7\"=\"cr\\r\\nlf\\r\"");
    EXPECT_EQ(written[17], "\"v8\"=\"\\\\n is not a line feed\"");
}

TEST_F(RegistryTest, RefusesWhatTheFileCannotHold) {
    const struct {
        std::string key;
        std::string name;
        std::string value;
    } cases[] = {
        {"Key", "name", std::string("nul\0inside", 10)},
        {"Key", std::string("nul\0name", 8), "value"},
        {std::string("Nul\0Key", 7), "name", "value"},
        {"Line\nBreak", "name", "value"},
        {"", "name", "value"},
        {"\\\\", "name", "value"},
    };
    for (const auto& c : cases) {
        const auto status = registry::setValue(c.key, c.name, c.value);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.reason().empty());
    }
    // No refused call may create the file.
    EXPECT_FALSE(std::filesystem::exists(registry::registryFile()));
}

TEST_F(RegistryTest, ReadsHandWrittenFiles) {
    dir.mkdir("Tessaly");
    // A byte order mark, CRLF line ends, blanks around a section line and around '=', a non-string
    // value, a broken quote, an unclosed section and a final line without a newline all have to be
    // borne.
    dir.write("Tessaly/registry.txt",
              "\xEF\xBB\xBF; written by hand\r\n"
              "@=\"before any key\"\r\n"
              "\r\n"
              "  [HKEY_CLASSES_ROOT\\Tessaly.Tags\\CLSID]  \r\n"
              "@ = \"{6E10C0BC-6B07-460F-97BF-006765E982C4}\"\r\n"
              "\"Number\"=dword:00000001\r\n"
              "\"Broken=\"value\"\r\n"
              "\"Tab\"=\"a\\tb\"\r\n"
              "[HKEY_CLASSES_ROOT\\Unclosed\r\n"
              "\"Lost\"=\"value\"\n"
              "[hkey_classes_root\\tessaly.tags\\clsid]\n"
              "\"Second\"=\"merged\"");
    const std::string key = "HKEY_CLASSES_ROOT\\Tessaly.Tags\\CLSID";
    EXPECT_EQ(registry::value(key), "{6E10C0BC-6B07-460F-97BF-006765E982C4}");
    EXPECT_EQ(registry::value(key, "Second"), "merged");
    // An unknown escape such as \t reads as the letter after the backslash.
    EXPECT_EQ(registry::value(key, "Tab"), "atb");
    EXPECT_EQ(registry::value(key, "Number"), std::nullopt);
    // Values after an unclosed section line belong to no key, and the unclosed line does not make
    // a key, as subKeys on the next line shows.
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\Unclosed", "Lost"), std::nullopt);
    EXPECT_EQ(registry::subKeys("HKEY_CLASSES_ROOT"), std::vector<std::string>{"Tessaly.Tags"});

    // A change writes the value it changes and puts back every other line as it was written,
    // those it could not read included; a key spread over two sections comes together.
    ASSERT_TRUE(registry::setValue(key, "Third", "new").ok());
    // On write the byte order mark and CRs are dropped and the section line trimmed; the second
    // section's values join the first, and the lines that stood between them follow after.
    EXPECT_EQ(fileText(),
              "; written by hand\n"
              "@=\"before any key\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\Tessaly.Tags\\CLSID]\n"
              "@ = \"{6E10C0BC-6B07-460F-97BF-006765E982C4}\"\n"
              "\"Number\"=dword:00000001\n"
              "\"Broken=\"value\"\n"
              "\"Tab\"=\"a\\tb\"\n"
              "\"Second\"=\"merged\"\n"
              "\"Third\"=\"new\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\Unclosed\n"
              "\"Lost\"=\"value\"\n");
    // Read back, it says what it said before.
    EXPECT_EQ(registry::value(key, "Tab"), "atb");
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\Unclosed", "Lost"), std::nullopt);
    EXPECT_EQ(registry::value(key, "Third"), "new");
}

// A person's own lines in the registry file (comments, keys of other programs, values of types
// the registry here does not keep) outlast every change of ours, a key removed included.
TEST_F(RegistryTest, ChangesKeepTheLinesAPersonWrote) {
    const std::string written =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Mine]\n"
        "; kept by hand\n"
        "\"Count\"=dword:00000002\n"
        "@ = \"as written\"\n"
        "\n"
        "; the tagger's entry, below\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n"
        "@=\"old\"\n"
        "\"Flags\"=hex:01,02\n"
        "\n"
        "# and the end of the file\n";
    dir.mkdir("Tessaly");
    dir.write("Tessaly/registry.txt", written);
    const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\{X}";
    ASSERT_TRUE(registry::setValue(key, "", "cSample").ok());
    ASSERT_TRUE(registry::setValue(key + "\\InprocServer32", "", "/opt/lib/x.so").ok());
    // The blank line after "as written" is gone and the comment that followed it now stands before
    // a single blank line ahead of the next section; "old" is replaced in place, "Flags" is kept,
    // and the new subkey is added at the end.
    EXPECT_EQ(fileText(),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Mine]\n"
              "; kept by hand\n"
              "\"Count\"=dword:00000002\n"
              "@ = \"as written\"\n"
              "; the tagger's entry, below\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n"
              "@=\"cSample\"\n"
              "\"Flags\"=hex:01,02\n"
              "# and the end of the file\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n"
              "@=\"/opt/lib/x.so\"\n");
    EXPECT_EQ(registry::value("HKEY_CURRENT_USER\\Software\\Mine"), "as written");

    // Removed again, the key takes its values along (those of other types too), not the
    // comments that stood among them.
    ASSERT_TRUE(registry::deleteKey(key).ok());
    EXPECT_EQ(fileText(),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Mine]\n"
              "; kept by hand\n"
              "\"Count\"=dword:00000002\n"
              "@ = \"as written\"\n"
              "; the tagger's entry, below\n"
              "# and the end of the file\n");
    EXPECT_EQ(registry::subKeys("HKEY_CLASSES_ROOT"), std::vector<std::string>{});
    // The empty key lists the top-level names; HKEY_CLASSES_ROOT has gone with its last key.
    EXPECT_EQ(registry::subKeys(""), std::vector<std::string>{"HKEY_CURRENT_USER"});
    ASSERT_TRUE(registry::setValue("First", "", "x").ok());
    // deleteEmptyKey removes First and Mine here, each with its values, the untyped ones included,
    // and keeps the comments; with Mine gone, HKEY_CURRENT_USER no longer exists.
    ASSERT_TRUE(registry::deleteEmptyKey("First").ok());
    ASSERT_TRUE(registry::deleteEmptyKey("HKEY_CURRENT_USER\\Software\\Mine").ok());
    EXPECT_EQ(fileText(),
              "Windows Registry Editor Version 5.00\n"
              "; kept by hand\n"
              "; the tagger's entry, below\n"
              "# and the end of the file\n");
    EXPECT_FALSE(registry::keyExists("HKEY_CURRENT_USER"));
}

TEST_F(RegistryTest, DeleteKeyRemovesTheKeyAndEverythingBelowIt) {
    for (const char* key : {"Root\\Cls", "Root\\Cls\\Inproc", "root\\CLS\\inproc\\Deep",
                            "Root\\ClsOther", "Root\\Other", "Root"}) {
        ASSERT_TRUE(registry::setValue(key, "", key).ok()) << key;
    }
    // Case and a trailing backslash do not matter; the key goes with every key below it, even one
    // written in other letter case.
    const auto deleted = registry::deleteKey("ROOT\\cls\\");
    ASSERT_TRUE(deleted.ok()) << deleted.reason();
    for (const char* gone : {"Root\\Cls", "Root\\Cls\\Inproc", "Root\\Cls\\Inproc\\Deep"}) {
        EXPECT_EQ(registry::value(gone), std::nullopt) << gone;
    }
    // ClsOther shares the text "Cls" but not the whole path part, so it stays.
    for (const char* kept : {"Root\\ClsOther", "Root\\Other", "Root"}) {
        EXPECT_EQ(registry::value(kept), kept) << kept;
    }
    EXPECT_EQ(registry::subKeys("Root"), (std::vector<std::string>{"ClsOther", "Other"}));
    // Deleting a key already gone, or one never there, succeeds; only the empty key is refused.
    EXPECT_TRUE(registry::deleteKey("Root\\Cls").ok());
    EXPECT_TRUE(registry::deleteKey("Never\\There").ok());
    EXPECT_FALSE(registry::deleteKey("").ok());
}

TEST_F(RegistryTest, SubKeysListsEachDirectChildOnce) {
    for (const char* key : {"Root", "Root\\A", "Root\\A\\Deep", "root\\a\\Other",
                            "Root\\B\\Only\\Deeper", "Rooted\\Z"}) {
        ASSERT_TRUE(registry::setValue(key, "", "x").ok()) << key;
    }
    // Each direct child is listed once, however many keys lie below it, and "root\\a\\Other"
    // counts under A despite its case.
    EXPECT_EQ(registry::subKeys("Root"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(registry::subKeys("ROOT\\a"), (std::vector<std::string>{"Deep", "Other"}));
    // "B" was never written itself; a key below it makes it exist, as it would in the registry.
    EXPECT_EQ(registry::subKeys("Root\\B"), std::vector<std::string>{"Only"});
    EXPECT_TRUE(registry::subKeys("Root\\A\\Deep").empty());
    EXPECT_TRUE(registry::subKeys("Missing").empty());
    // Rooted shares the letters of Root but is not below it; at the top level both are listed.
    EXPECT_EQ(registry::subKeys(""), (std::vector<std::string>{"Root", "Rooted"}));
}

// Every save of the settings writes the file-manager entries again. Where the folder of the
// registry file may not be written (root saves as another user), a value the file
// holds already is set without the lock or a write; a new value fails, and nothing changes.
TEST(RegistryRights, AValueTheFileHoldsAlreadyNeedsNoRightToWrite) {
    // The folder is made with mkdtemp and opened to others with 0755, and RemovedAtEnd removes it.
    char top[] = "/tmp/quenza-registry-XXXXXX";
    ASSERT_NE(::mkdtemp(top), nullptr);
    const testsupport::RemovedAtEnd removed(top);
    ASSERT_EQ(::chmod(top, 0755), 0);
    {
        ScopedEnv config{"XDG_CONFIG_HOME", top};
        ASSERT_TRUE(registry::setValue("Key", "", "value").ok());
        const std::string file = registry::registryFile();
        const std::string before = testsupport::readAll(file);
        // Without the lock file, and with the folder made read-only, a lock cannot be created, so
        // a success below proves no lock was taken.
        std::filesystem::remove(file + ".lock");
        const std::string folder = std::filesystem::path(file).parent_path().string();
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        // The call runs under withoutOwnRights and reports 0 when setValue succeeds, 1 when it
        // fails.
        const auto set = [](const char* value) {
            return testsupport::withoutOwnRights(
                [&] { return registry::setValue("Key", "", value).ok() ? 0 : 1; });
        };
        EXPECT_EQ(set("value"), 0);
        EXPECT_EQ(set("other"), 1);
        // Neither call may change the file, the failing one included.
        EXPECT_EQ(testsupport::readAll(file), before);
        ::chmod(folder.c_str(), 0755);
    }
}

TEST_F(RegistryTest, FailedWritesSayWhyAndChangeNothing) {
    {
        // A file where the folder belongs.
        dir.write("Tessaly", "not a folder");
        const auto status = registry::setValue("Key", "", "value");
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.reason().find("Tessaly"), std::string::npos) << status.reason();
        EXPECT_EQ(testsupport::readAll(dir.file("Tessaly")), "not a folder");
        // The stray file is removed so the next block starts from a missing folder.
        std::filesystem::remove(dir.file("Tessaly"));
    }
    {
        // A folder where the file belongs: reading gives nothing, writing refuses.
        dir.mkdir("Tessaly");
        // A folder in place of the file: writing and deleting fail, reading finds nothing, and the
        // folder is left standing.
        dir.mkdir("Tessaly/registry.txt");
        const auto status = registry::setValue("Key", "", "value");
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.reason().find("registry.txt"), std::string::npos) << status.reason();
        EXPECT_FALSE(registry::deleteKey("Key").ok());
        EXPECT_EQ(registry::value("Key"), std::nullopt);
        EXPECT_TRUE(std::filesystem::is_directory(registry::registryFile()));
    }
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kWriters = 8;
    constexpr int kValuesEach = 20;
    std::vector<std::thread> writers;
    // Each writer counts its failures in its own element, so the threads share no counter.
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &failures] {
            for (int i = 0; i < kValuesEach; ++i) {
                const std::string name = std::to_string(w) + "." + std::to_string(i);
                // Every call rewrites the whole file for the same key; without the lock one
                // writer's save could overwrite another's, and values would go missing below.
                if (!registry::setValue("Shared\\Key", name, "value " + name).ok()) {
                    ++failures[w];
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(failures[w], 0) << w;
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = std::to_string(w) + "." + std::to_string(i);
            // All 160 values, 8 writers times 20 each, must be found.
            EXPECT_EQ(registry::value("Shared\\Key", name), "value " + name);
        }
    }
    // No temporary file is left behind: only the registry and its lock file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // The lock file stays after the writes; any other name would be a file left behind by a write.
    EXPECT_EQ(names, (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
}

}  // namespace
