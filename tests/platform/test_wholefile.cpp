// The one whole-file replacement the program's own files go through: permissions kept or chosen
// whatever the umask, names that are not UTF-8, and failures that change nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/wholefile.h"
#include "tests/support/tempdir.h"
#include "tests/support/withoutrights.h"

namespace {

using testsupport::entriesOf;
using testsupport::readAll;
using testsupport::TempDir;

// Keeps the permission, set-id and sticky bits (07777) of the file or link target. A failed stat
// gives 0, so a missing file matches no expected mode in these tests.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Sets the umask for a scope.
class ScopedUmask {
public:
    // umask returns the previous mask, which the destructor puts back, so each case's mask lasts
    // only for its loop iteration.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// Expected new-file modes are 0666 with the umask bits cleared: 0666 & ~022 = 0644 and 0666 & ~077
// = 0600. A chosen newFileMode applies only when no file existed; an old file's 0600 wins over a
// chosen 0644.
TEST(ReplaceWholeFile, KeepsTheOldPermissionsOrGivesTheChosenOnes) {
    const struct {
        const char* what;
        std::optional<mode_t> before;  // none: no file yet
        std::optional<mode_t> newFileMode;
        mode_t umask;
        mode_t after;
    } cases[] = {
        {"a new file takes the umask", std::nullopt, std::nullopt, 022, 0644},
        {"a new file under a strict umask", std::nullopt, std::nullopt, 077, 0600},
        {"a new file with a chosen mode ignores the umask", std::nullopt, 0644, 077, 0644},
        {"an old file keeps its own", 0600, 0644, 022, 0600},
        {"a read-only file stays read-only", 0444, std::nullopt, 022, 0444},
        {"odd bits are kept too", 0751, std::nullopt, 077, 0751},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so one case's file never becomes the next case's old file.
        TempDir dir;
        const std::string path = dir.file("file.txt");
        if (c.before) {
            dir.write("file.txt", "old");
            ASSERT_EQ(::chmod(path.c_str(), *c.before), 0);
        }
        // Set after the old file's chmod, so the mask affects only what replaceWholeFile creates.
        ScopedUmask mask(c.umask);
        ASSERT_TRUE(platform::replaceWholeFile(path, "new\n", {.newFileMode = c.newFileMode}));
        EXPECT_EQ(readAll(path), "new\n");
        EXPECT_EQ(modeOf(path), c.after);
        // The single entry shows that the temporary used for the replacement was renamed or
        // removed.
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"file.txt"})
            << "no temporary file left";
    }
}

// Root replacing a person's file (sudo keeps HOME): the file stays the person's, with its mode,
// set-id bits included, which a change of owner alone would clear.
TEST(ReplaceWholeFile, KeepsTheOldOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const struct {
        uid_t owner;
        gid_t group;
        mode_t mode;
    } cases[] = {{65534, 65534, 0600}, {1000, 0, 0644}, {0, 65534, 02640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner << ":" << c.group << " " << std::oct << c.mode);
        TempDir dir;
        const std::string path = dir.write("file.txt", "old");
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        // The mode is set after chown, because the chown can clear set-id bits and the case must
        // start with 02640 in place.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        ASSERT_TRUE(platform::replaceWholeFile(path, "new\n"));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(readAll(path), "new\n");
    }
}

// A user who may write a file of another's (it is open to all here) still saves it: only root
// can give the new file the old owner, so the user's own takes its place, with the old contents
// replaced and the old permissions kept.
TEST(ReplaceWholeFile, AUserWhoMayWriteAnothersFileStillReplacesIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can act as another user";
    }
    // mkdtemp overwrites the Xs in place, so the template must be a writable array.
    char folder[] = "/tmp/quenza-owner-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const testsupport::RemovedAtEnd removed(folder);
    // The folder is opened to all, so a writer without root rights can create a new entry beside
    // the file.
    ASSERT_EQ(::chmod(folder, 0777), 0);
    const std::string path = std::string(folder) + "/file.txt";
    {
        // O_EXCL fails if the name already exists, so the file is certainly the one made here.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "old", 3), 3);
        ::close(fd);
    }
    // open's 0666 is filtered by the umask, so the mode is set explicitly afterwards.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // The lambda turns the Status into an exit code: 0 when the replacement succeeded.
    const int status = testsupport::withoutOwnRights(
        [&] { return platform::replaceWholeFile(path, "new\n") ? 0 : 1; });
    EXPECT_EQ(status, 0) << "exit " << status;
    EXPECT_EQ(readAll(path), "new\n");
    // The mode 0666 survives even though the file now belongs to the writing user.
    EXPECT_EQ(modeOf(path), 0666u);
}

TEST(ReplaceWholeFile, ANameThatIsNotUtf8IsReplacedByItsBytes) {
    TempDir dir;
    // The 0xFC byte does not form UTF-8, so the name must pass through as raw bytes.
    const std::string name = "M\xFCller.txt";
    const std::string path = dir.write(name, "old");
    // The explicit length keeps the embedded NUL; built from a C string, the content would stop at
    // "a".
    ASSERT_TRUE(platform::replaceWholeFile(path, std::string("a\0b", 3)));
    EXPECT_EQ(readAll(path), std::string("a\0b", 3));
    // Only the original byte name is listed, with no re-encoded copy beside it.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{name});
}

// Fails every call with ENOSPC; installed through setWriteCall to make the write step fail.
ssize_t diskIsFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

TEST(ReplaceWholeFile, AFailureSaysWhichStepAndChangesNothing) {
    TempDir dir;
    const std::string path = dir.write("file.txt", "old");
    {
        // The previous write function is restored before the asserts, so a failing ASSERT cannot
        // leave every later write failing.
        const platform::WriteCall old = platform::setWriteCall(diskIsFull);
        const platform::Status status = platform::replaceWholeFile(path, "new");
        platform::setWriteCall(old);
        ASSERT_FALSE(status);
        EXPECT_NE(status.reason().find("cannot write"), std::string::npos) << status.reason();
    }
    // A 0555 folder refuses new entries, so creating the temporary fails before anything is
    // written.
    if (::geteuid() != 0) {  // root writes into any folder
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        const platform::Status status = platform::replaceWholeFile(path, "new");
        ::chmod(dir.path().c_str(), 0755);
        ASSERT_FALSE(status);
        EXPECT_NE(status.reason().find("cannot create a temporary file"), std::string::npos)
            << status.reason();
    }
    // After both failures, the old contents and the lone entry remain.
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"file.txt"});
}

// With no chosen mode, a made folder is 0777 minus the umask (0777 & ~022 = 0755). A chosen mode
// ignores the umask in both directions.
TEST(MakeFolders, MakesWhatIsMissingWithTheChosenModeAndLeavesWhatStands) {
    const struct {
        const char* what;
        std::optional<mode_t> newFolderMode;
        mode_t umask;
        mode_t made;  // the mode of each folder made
    } cases[] = {
        {"the umask decides by default", std::nullopt, 022, 0755},
        {"a strict umask", std::nullopt, 077, 0700},
        {"a private mode under a loose umask", 0700, 0, 0700},
        {"readable by all under a strict umask", 0755, 077, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string old = dir.mkdir("old");
        // An unusual mode, so any change by makeFolders to an existing folder shows.
        ASSERT_EQ(::chmod(old.c_str(), 0751), 0);
        ASSERT_EQ(::symlink(old.c_str(), dir.file("link").c_str()), 0);
        ScopedUmask mask(c.umask);
        // A doubled slash, a link to a folder and an existing folder on the way.
        const std::string folder = dir.file(
            "link//M\xFC"
            "ller/a/b");
        ASSERT_TRUE(platform::makeFolders(folder, c.newFolderMode));
        // The folders made through the link appear under the folder it points to.
        for (const char* made : {"old/M\xFCller", "old/M\xFCller/a", "old/M\xFCller/a/b"}) {
            EXPECT_EQ(modeOf(dir.file(made)), c.made) << made;
        }
        EXPECT_EQ(modeOf(old), 0751u) << "an existing folder keeps its mode";
        // A second call with everything present must also succeed.
        ASSERT_TRUE(platform::makeFolders(folder, c.newFolderMode)) << "all there already";
    }
}

TEST(MakeFolders, AFileInTheWayIsNamedAndNothingIsMadeBeyondIt) {
    TempDir dir;
    dir.write("file", "x");
    // "file" is a regular file, so neither "sub" nor "deeper" can be made.
    const platform::Status made = platform::makeFolders(dir.file("file/sub/deeper"));
    ASSERT_FALSE(made);
    // The reason names the blocking path in quotes, in full.
    EXPECT_NE(made.reason().find("\"" + dir.file("file") + "\" already exists and is not a folder"),
              std::string::npos)
        << made.reason();
    EXPECT_EQ(readAll(dir.file("file")), "x");
}

}  // namespace
