// The attributes of a file or folder: the write bits and the value stored beside them.
#include "platform/files/filesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/seccomp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/dosattrib.h"
#include "tests/support/syscallfilter.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using testsupport::readAll;
using testsupport::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The raw user.DOSATTRIB value; "<none>" when there is none.
std::string storedValue(const std::string& path) {
    char buffer[256];
    const ssize_t length = getxattr(path.c_str(), fs::kDosAttributeName, buffer, sizeof buffer);
    return length < 0 ? std::string("<none>") : std::string(buffer, static_cast<size_t>(length));
}

void store(const std::string& path, const std::string& value) {
    ASSERT_EQ(setxattr(path.c_str(), fs::kDosAttributeName, value.data(), value.size(), 0), 0);
}

// Attributes ------------------------------------------------------------------------------

TEST(Attributes, ReadOnlyFileIsAboutWriteBits) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    ASSERT_EQ(chmod(file.c_str(), 0664), 0);
    EXPECT_EQ(fs::attributes(file).valueOr(99), 0u);

    ASSERT_TRUE(fs::setAttributes(file, fs::ReadOnly).ok());
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_EQ(fs::attributes(file).valueOr(99), std::uint32_t{fs::ReadOnly});
    // Nothing to store, so nothing stored: this also works where extended attributes do not.
    EXPECT_EQ(storedValue(file), "<none>");

    ASSERT_TRUE(fs::setAttributes(file, 0).ok());
    EXPECT_EQ(modeOf(file), 0644u) << "clearing read-only gives the owner write permission";
    EXPECT_EQ(fs::attributes(file).valueOr(99), 0u);

    // Any write bit means writable; clearing read-only then leaves the mode alone.
    ASSERT_EQ(chmod(file.c_str(), 0420), 0);
    EXPECT_EQ(fs::attributes(file).valueOr(99), 0u);
    ASSERT_TRUE(fs::setAttributes(file, 0).ok());
    EXPECT_EQ(modeOf(file), 0420u);
}

TEST(Attributes, ReadOnlyFolderKeepsItsPermissions) {
    TempDir dir;
    const std::string folder = dir.mkdir("folder");
    ASSERT_EQ(chmod(folder.c_str(), 0750), 0);
    EXPECT_EQ(fs::attributes(folder).valueOr(0), std::uint32_t{fs::Directory});

    ASSERT_TRUE(fs::setAttributes(folder, fs::ReadOnly | fs::Directory).ok());
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_EQ(fs::attributes(folder).valueOr(0), std::uint32_t{fs::ReadOnly | fs::Directory});
    dir.write("folder/still-writable.txt", "yes");
    EXPECT_EQ(readAll(dir.file("folder/still-writable.txt")), "yes");

    ASSERT_TRUE(fs::setAttributes(folder, 0).ok());
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_EQ(fs::attributes(folder).valueOr(0), std::uint32_t{fs::Directory});

    // A folder without any write bit is not read-only by that.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(fs::attributes(folder).valueOr(0), std::uint32_t{fs::Directory});
}

TEST(Attributes, StoredBitsRoundTrip) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    const std::string folder = dir.mkdir("folder");
    const std::uint32_t cases[] = {
        fs::Hidden,
        fs::System,
        fs::Archive,
        fs::Hidden | fs::System,
        fs::Hidden | fs::System | fs::Archive | fs::ReadOnly,
        fs::ReadOnly | fs::Archive,
        0,
    };
    for (const std::uint32_t bits : cases) {
        SCOPED_TRACE(bits);
        ASSERT_TRUE(fs::setAttributes(file, bits).ok());
        EXPECT_EQ(fs::attributes(file).valueOr(99), bits);
        ASSERT_TRUE(fs::setAttributes(folder, bits).ok());
        EXPECT_EQ(fs::attributes(folder).valueOr(99), bits | fs::Directory);
    }
    // The Directory bit asked for on a file means nothing.
    ASSERT_TRUE(fs::setAttributes(file, fs::Directory | fs::Hidden).ok());
    EXPECT_EQ(fs::attributes(file).valueOr(99), std::uint32_t{fs::Hidden});
}

TEST(Attributes, StoresWhatSambaReads) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    ASSERT_TRUE(fs::setAttributes(file, fs::Hidden | fs::Archive).ok());
    // Empty text, pad, version 5, level 5, pad, valid_flags = attrib, attrib, no create time.
    const std::string expected("\0\0\5\0\5\0\0\0\1\0\0\0\x22\0\0\0\0\0\0\0\0\0\0\0", 24);
    EXPECT_EQ(storedValue(file), expected);

    // On a file with a value, read-only still comes from the permissions, and the value's
    // read-only bit follows them.
    store(file, "0x21");
    EXPECT_EQ(fs::attributes(file).valueOr(0), std::uint32_t{fs::Archive});
    ASSERT_TRUE(fs::setAttributes(file, fs::ReadOnly | fs::Archive).ok());
    EXPECT_EQ(modeOf(file) & 0222, 0u);
    EXPECT_EQ(platform::dosattrib::decode(storedValue(file)), 0x21u);
    ASSERT_TRUE(fs::setAttributes(file, fs::Archive).ok());
    EXPECT_NE(modeOf(file) & 0200, 0u);
    EXPECT_EQ(platform::dosattrib::decode(storedValue(file)), 0x20u);

    // A value Samba wrote for an archived folder.
    const std::string folder = dir.mkdir("folder");
    const std::string createTime("\xc0\xb7\x36\x87\x73\x1d\xd3\x01", 8);
    store(folder, std::string("\0\0\5\0\5\0\0\0\x11\0\0\0\x30\0\0\0", 16) + createTime);
    EXPECT_EQ(fs::attributes(folder).valueOr(0), std::uint32_t{fs::Directory | fs::Archive});

    // Changing the bits keeps the creation time Samba recorded.
    ASSERT_TRUE(fs::setAttributes(folder, fs::Hidden | fs::Archive).ok());
    const std::string rewritten = storedValue(folder);
    ASSERT_GE(rewritten.size(), 8u);
    EXPECT_EQ(rewritten.substr(rewritten.size() - 8), createTime);
    EXPECT_EQ(platform::dosattrib::decode(rewritten),
              std::uint32_t{fs::Hidden | fs::Directory | fs::Archive});
    EXPECT_EQ(fs::attributes(folder).valueOr(0),
              std::uint32_t{fs::Hidden | fs::Directory | fs::Archive});
}

TEST(Attributes, DotNamesAreHidden) {
    TempDir dir;
    const std::string file = dir.write(".profile", "x");
    const std::string folder = dir.mkdir(".config");
    EXPECT_EQ(fs::attributes(file).valueOr(0), std::uint32_t{fs::Hidden});
    EXPECT_EQ(fs::attributes(folder).valueOr(0), std::uint32_t{fs::Hidden | fs::Directory});
    EXPECT_EQ(fs::attributes(folder + "/").valueOr(0), std::uint32_t{fs::Hidden | fs::Directory});
    EXPECT_EQ(fs::attributes(dir.path() + "/.").valueOr(99), std::uint32_t{fs::Directory});

    // A name inside an open folder, as the runs give it, is told the same way, and so is what
    // a change sees of it.
    dir.write("..twice", "x");
    dir.write("plain.", "x");
    const int at = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(at, 0);
    const struct {
        const char* name;
        std::uint32_t attributes;
    } cases[] = {
        {".profile", fs::Hidden}, {".config", fs::Hidden | fs::Directory},
        {"..twice", fs::Hidden},  {"plain.", 0},
        {".", fs::Directory},     {"..", fs::Directory},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fs::entryStateAt(at, c.name).valueOr({}).attributes, c.attributes) << c.name;
        std::uint32_t seen = 99;
        fs::changeAttributesAt(at, c.name, [&](const fs::EntryState& state) {
            seen = state.attributes;
            return std::optional<std::uint32_t>();
        });
        EXPECT_EQ(seen, c.attributes) << c.name;
    }
    close(at);

    // Hidden asked for on a dot name is already true: nothing needs storing.
    ASSERT_TRUE(fs::setAttributes(file, fs::Hidden).ok());
    EXPECT_EQ(storedValue(file), "<none>");

    // A stored Hidden bit is cleared, but the name keeps the file hidden.
    store(file, "0x2");
    ASSERT_TRUE(fs::setAttributes(file, 0).ok());
    EXPECT_EQ(platform::dosattrib::decode(storedValue(file)), 0u);
    EXPECT_EQ(fs::attributes(file).valueOr(0), std::uint32_t{fs::Hidden});
}

TEST(Attributes, UnreadableStoredValueReadsAsClear) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    store(file, "not an attribute value");
    EXPECT_EQ(fs::attributes(file).valueOr(99), 0u);
    // Left alone when nothing is to be stored, replaced when something is.
    ASSERT_TRUE(fs::setAttributes(file, fs::ReadOnly).ok());
    EXPECT_EQ(storedValue(file), "not an attribute value");
    ASSERT_TRUE(fs::setAttributes(file, fs::System).ok());
    EXPECT_EQ(fs::attributes(file).valueOr(99), std::uint32_t{fs::System});
}

TEST(Attributes, MissingPathFails) {
    TempDir dir;
    EXPECT_FALSE(fs::attributes(dir.file("absent")).ok());
    EXPECT_FALSE(fs::setAttributes(dir.file("absent"), fs::Hidden).ok());
    EXPECT_FALSE(fs::exists(dir.file("absent")));
}

// A stored value that cannot be read whole (it grew each time its size was asked for) is not
// taken for an empty one: nothing is decided on it, so a change does not replace another
// program's value, nor would an undo put back nothing in its place. Here every read of a value
// answers that the buffer is too small.
TEST(Attributes, AValueThatCannotBeReadWholeIsNoAnswer) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    const std::string value = "0x2" + std::string(2000, ' ');
    store(file, value);
    const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr std::uint32_t kGetxattrat = 464;
        if (!testsupport::filterSyscalls({SYS_getxattr, SYS_lgetxattr, SYS_fgetxattr, kGetxattrat},
                                         SECCOMP_RET_ERRNO | ERANGE)) {
            _exit(77);
        }
        bool asked = false;
        const fs::AttributeChange change =
            fs::changeAttributesAt(folder, "file.txt", [&](const fs::EntryState& state) {
                asked = true;
                return std::optional<std::uint32_t>(state.attributes | fs::System);
            });
        _exit(asked ? 1 : change.before.ok() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(folder);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "a system call filter cannot be installed here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    char buffer[4096];
    const ssize_t length = getxattr(file.c_str(), fs::kDosAttributeName, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0), value);
}

// The look and the change act on one entry: one that takes the name in between is left alone,
// a link is refused untouched, and no answer changes nothing.
// The stored value is read through the process's own /proc/self/fd: a child made by fork reads
// its own entries, not what its parent holds at the same numbers.
TEST(Attributes, AForkedChildReadsItsOwnEntries) {
    TempDir dir;
    const std::string mine = dir.write("child.txt", "c");
    const std::string theirs = dir.write("parent.txt", "p");
    ASSERT_TRUE(fs::setAttributes(mine, fs::System).ok());
    ASSERT_TRUE(fs::setAttributes(theirs, fs::Hidden).ok());
    constexpr std::uint32_t kBoth = fs::Hidden | fs::System;
    ASSERT_EQ(fs::attributes(mine).valueOr(0) & kBoth, std::uint32_t{fs::System});
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's handle on its file gets the lowest free number, the one the parent takes
        // for its own file meanwhile.
        char byte = 0;
        const bool told = read(go[0], &byte, 1) == 1;
        _exit(told ? static_cast<int>(fs::attributes(mine).valueOr(0) & kBoth) : 255);
    }
    const int held = open(theirs.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(held);
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(fs::System));
}

TEST(Attributes, ChangeActsOnTheEntryItExamined) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    const std::string other = dir.write("other.txt", "y");
    const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const mode_t before = modeOf(file);

    const fs::AttributeChange none = fs::changeAttributesAt(
        folder, "file.txt", [](const fs::EntryState&) { return std::optional<std::uint32_t>(); });
    ASSERT_TRUE(none.before.ok()) << none.before.reason();
    EXPECT_TRUE(none.written.ok());
    EXPECT_EQ(modeOf(file), before);
    EXPECT_EQ(storedValue(file), "<none>");

    // The name is taken by another file after the look: the change reaches the examined one.
    const fs::AttributeChange swapped =
        fs::changeAttributesAt(folder, "file.txt", [&](const fs::EntryState& state) {
            EXPECT_EQ(state.kind, fs::Kind::File);
            EXPECT_EQ(::rename(file.c_str(), dir.file("moved.txt").c_str()), 0);
            EXPECT_EQ(::rename(other.c_str(), file.c_str()), 0);
            return std::optional<std::uint32_t>(fs::ReadOnly | fs::System);
        });
    ASSERT_TRUE(swapped.written.ok()) << swapped.written.reason();
    EXPECT_EQ(fs::attributes(dir.file("moved.txt")).valueOr(0),
              std::uint32_t{fs::ReadOnly | fs::System});
    EXPECT_EQ(fs::attributes(file).valueOr(99), 0u) << "the file now at the name was changed";

    ASSERT_EQ(symlink("moved.txt", dir.file("link").c_str()), 0);
    const fs::AttributeChange link =
        fs::changeAttributesAt(folder, "link", [](const fs::EntryState& state) {
            EXPECT_TRUE(state.link);
            return std::optional<std::uint32_t>(fs::Archive);
        });
    EXPECT_TRUE(link.before.ok());
    EXPECT_FALSE(link.written.ok());
    EXPECT_EQ(fs::attributes(dir.file("moved.txt")).valueOr(0),
              std::uint32_t{fs::ReadOnly | fs::System});

    bool asked = false;
    const fs::AttributeChange missing =
        fs::changeAttributesAt(folder, "absent", [&](const fs::EntryState&) {
            asked = true;
            return std::optional<std::uint32_t>(fs::Archive);
        });
    EXPECT_FALSE(missing.before.ok());
    EXPECT_FALSE(asked);
    close(folder);
}

}  // namespace
