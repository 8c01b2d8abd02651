// An entry's identity tells two entries that bore one inode number apart; a file of its owner's
// that has no read permission keeps its attributes readable and changeable, and an entry whose
// stored value cannot be read is not taken as having none.
#include "platform/files/entryid.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files/filesystem.h"
#include "tests/support/reusingfolder.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using testsupport::TempDir;

fs::EntryId identityOf(const std::string& path) {
    fs::EntryId id;
    EXPECT_EQ(fs::identify(AT_FDCWD, path.c_str(), 0, id), 0) << path;
    return id;
}

TEST(EntryIdTest, ANumberAloneDoesNotMakeTwoEntriesOne) {
    const fs::EntryId run{1, 42, 0xAAAA, 1'000'000'000};
    struct Case {
        const char* what;
        fs::EntryId found;
        bool same;
        // What a warning may say of it: only a number that differs is surely another entry.
        fs::IdDifference how;
    };
    using enum fs::IdDifference;
    const Case cases[] = {
        {"the very entry", {1, 42, 0xAAAA, 1'000'000'000}, true, None},
        {"a new entry with the number: another handle",
         {1, 42, 0xBBBB, 1'000'000'000},
         false,
         Generation},
        {"a new entry with the number: another birth",
         {1, 42, 0xAAAA, 2'000'000'000},
         false,
         Generation},
        {"no handle where it is read", {1, 42, 0, 1'000'000'000}, true, None},
        {"no birth time where it is read", {1, 42, 0xAAAA, 0}, true, None},
        {"another number", {1, 43, 0xAAAA, 1'000'000'000}, false, Number},
        {"another device", {2, 42, 0xAAAA, 1'000'000'000}, false, Number},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.found == run, c.same) << c.what;
        EXPECT_EQ(run == c.found, c.same) << c.what;
        EXPECT_EQ(fs::differenceOf(run, c.found), c.how) << c.what;
    }
}

TEST(EntryIdTest, AnEntryMadeAgainWithTheOldNumberIsAnother) {
    const testsupport::ReusingFolder reusing;
    if (reusing.path().empty()) {
        GTEST_SKIP() << "no file system here gives a deleted entry's number to the next";
    }
    for (const bool folder : {false, true}) {
        const std::string path = reusing.path() + (folder ? "/d" : "/f");
        const auto make = [&] {
            if (folder) {
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            } else {
                std::ofstream(path) << "x";
            }
        };
        make();
        const fs::EntryId first = identityOf(path);
        ASSERT_EQ(std::remove(path.c_str()), 0);
        make();
        const fs::EntryId second = identityOf(path);
        if (first.inode != second.inode) {
            continue;  // the number went elsewhere this time
        }
        EXPECT_NE(first, second) << (folder ? "folder" : "file");
        EXPECT_EQ(second, identityOf(path));
        std::remove(path.c_str());
    }
}

TEST(EntryIdTest, TwoNamesOfOneFileAreOneEntry) {
    const TempDir dir;
    const std::string file = dir.write("a", "x");
    ASSERT_EQ(::link(file.c_str(), dir.file("b").c_str()), 0);
    EXPECT_EQ(identityOf(file), identityOf(dir.file("b")));
}

// Sets and restores the attributes of files of these modes in the folder handle `folder` as
// their owner; "" or what failed.
std::string changeAndRestore(int folder) {
    for (const unsigned mode : {0000u, 0200u, 0100u}) {
        const std::string name = "mode" + std::to_string(mode);
        const platform::Result<fs::EntryState> before = fs::entryStateAt(folder, name);
        if (!before) {
            return before.reason();
        }
        const fs::AttributeChange change = fs::changeAttributesAt(
            folder, name, [](const fs::EntryState&) { return fs::Hidden | fs::ReadOnly; });
        if (!change.before) {
            return change.before.reason();
        }
        if (!change.written) {
            return change.written.reason();
        }
        const platform::Result<fs::EntryState> changed = fs::entryStateAt(folder, name);
        if (!changed || (changed->attributes & fs::Hidden) == 0) {
            return name + ": the hidden bit was not stored";
        }
        const platform::Status restored =
            fs::restoreEntryAt(folder, name, before->id, std::nullopt, before->mode);
        if (!restored) {
            return restored.reason();
        }
        const platform::Result<fs::EntryState> after = fs::entryStateAt(folder, name);
        if (!after || after->mode != mode || after->hasStoredAttributes) {
            return name + ": not given back as it was";
        }
    }
    return {};
}

constexpr uid_t kNobody = 65534;

// What `act` answers about the folder `folder`, acted on by the owner of what it holds: this
// user, or for root (who reads everything) an ordinary user in a child process, who reaches the
// folder through a handle opened here. "cannot become an ordinary user" where that cannot be.
std::string asItsOwner(const std::string& folder, std::string (*act)(int folder)) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return "cannot open " + folder;
    }
    if (::geteuid() != 0) {
        std::string said = act(fd);
        ::close(fd);
        return said;
    }
    ::chmod(folder.c_str(), 0777);
    int report[2];
    if (::pipe(report) != 0) {
        ::close(fd);
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string failure = "cannot become an ordinary user";
        // Dumpable again after the change of user, as a process an ordinary user starts is:
        // otherwise its own /proc/self/fd would be root's.
        if (::setresgid(kNobody, kNobody, kNobody) == 0 &&
            ::setresuid(kNobody, kNobody, kNobody) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0) {
            failure = act(fd);
        }
        const ssize_t written = ::write(report[1], failure.data(), failure.size());
        ::_exit(written < 0 ? 2 : 0);
    }
    ::close(report[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t n; child > 0 && (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        failure = "no child";
    }
    ::close(fd);
    return failure;
}

// Gives `path` to the user who acts in asItsOwner.
void ownedByTheActingUser(const std::string& path) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0);
    }
}

TEST(EntryIdTest, AFileItsOwnerCannotReadIsChangedAndRestoredAsItsOwner) {
    const TempDir dir;
    const std::string folder = dir.mkdir("mine");
    if (!fs::setAttributes(dir.write("probe", "x"), fs::Hidden)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    for (const unsigned mode : {0000u, 0200u, 0100u}) {
        const std::string path = folder + "/mode" + std::to_string(mode);
        std::ofstream(path) << "content";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ownedByTheActingUser(path);
    }
    const std::string failure = asItsOwner(folder, changeAndRestore);
    if (failure == "cannot become an ordinary user") {
        GTEST_SKIP() << failure;
    }
    EXPECT_EQ(failure, "");
}

// A folder its owner may enter and write in but not read (a drop box): its stored value cannot
// be read, so its hidden, system and archive bits (and its read-only bit) are unknown. A change
// is then no answer at all, never one made from the bits taken as clear: asked to clear them,
// it must not report the folder as having none to clear.
std::string changeUnreadable(int folder) {
    bool asked = false;
    const fs::AttributeChange change =
        fs::changeAttributesAt(folder, "dropbox", [&](const fs::EntryState& state) {
            asked = true;
            return std::optional<std::uint32_t>(state.attributes & ~(fs::Hidden | fs::System));
        });
    if (asked) {
        return "the change was decided on bits that were never read";
    }
    if (change.before) {
        return "the folder was taken as examined";
    }
    return change.before.reason();
}

TEST(EntryIdTest, AStoredValueThatCannotBeReadIsNoAnswer) {
    const TempDir dir;
    const std::string folder = dir.mkdir("mine");
    const std::string dropbox = dir.mkdir("mine/dropbox");
    const std::string value = "0x16";  // hidden, system, directory
    if (::setxattr(dropbox.c_str(), fs::kDosAttributeName, value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    ASSERT_EQ(::chmod(dropbox.c_str(), 0333), 0);
    ownedByTheActingUser(dropbox);
    const std::string said = asItsOwner(folder, changeUnreadable);
    if (said == "cannot become an ordinary user") {
        GTEST_SKIP() << said;
    }
    EXPECT_NE(said.find("cannot read the attributes of \"dropbox\""), std::string::npos) << said;
    ASSERT_EQ(::chmod(dropbox.c_str(), 0755), 0);
    char stored[64];
    const ssize_t length =
        ::getxattr(dropbox.c_str(), fs::kDosAttributeName, stored, sizeof stored);
    EXPECT_EQ(std::string(stored, length > 0 ? static_cast<std::size_t>(length) : 0), value);
}

}  // namespace
