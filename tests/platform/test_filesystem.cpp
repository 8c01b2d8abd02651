// Renaming without replacing, making and removing folders, and what a path is.
#include "platform/files/filesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using testsupport::readAll;
using testsupport::TempDir;

// Lists the folder through fs::readFolder and sorts the names, so comparisons do not depend on the
// order the folder yields them; a failed read records a test failure and gives an empty list.
std::vector<std::string> namesIn(const std::string& folder) {
    auto entries = fs::readFolder(folder);
    EXPECT_TRUE(entries.ok()) << entries.reason();
    std::vector<std::string> names;
    if (entries.ok()) {
        for (const auto& entry : entries.value()) {
            names.push_back(entry.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Rename -----------------------------------------------------------------------------------

TEST(RenameNoReplace, NeverReplacesWhatIsInTheWay) {
    // Each source shape is tried onto each target shape, including a file onto a file and a folder
    // onto an empty folder, the two cases a plain rename(2) would silently replace.
    enum class Make { File, FolderWithFile, EmptyFolder };
    const struct {
        const char* what;
        Make source;
        Make target;
    } cases[] = {
        {"file onto a file", Make::File, Make::File},
        {"file onto a folder", Make::File, Make::FolderWithFile},
        {"file onto an empty folder", Make::File, Make::EmptyFolder},
        {"folder onto a file", Make::FolderWithFile, Make::File},
        {"folder onto a folder", Make::FolderWithFile, Make::FolderWithFile},
        {"folder onto an empty folder", Make::FolderWithFile, Make::EmptyFolder},
        {"empty folder onto an empty folder", Make::EmptyFolder, Make::EmptyFolder},
    };
    // Each case gets a fresh TempDir, so what one case leaves behind cannot stand in the way of
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Source and target get different content, in the file itself or in the folder's "inside",
        // so check can tell whether one ended up where the other was.
        const auto make = [&](Make kind, const std::string& name, const std::string& content) {
            switch (kind) {
                case Make::File:
                    dir.write(name, content);
                    break;
                case Make::FolderWithFile:
                    dir.mkdir(name);
                    dir.write(name + "/inside", content);
                    break;
                case Make::EmptyFolder:
                    dir.mkdir(name);
                    break;
            }
        };
        // Confirms an entry still has its kind and content: a folder must hold exactly "inside",
        // and an empty folder must still be empty.
        const auto check = [&](Make kind, const std::string& name, const std::string& content) {
            switch (kind) {
                case Make::File:
                    EXPECT_TRUE(fs::isFile(dir.file(name)));
                    EXPECT_EQ(readAll(dir.file(name)), content);
                    break;
                case Make::FolderWithFile:
                    EXPECT_EQ(namesIn(dir.file(name)), std::vector<std::string>{"inside"});
                    EXPECT_EQ(readAll(dir.file(name + "/inside")), content);
                    break;
                case Make::EmptyFolder:
                    EXPECT_TRUE(fs::isDirectory(dir.file(name)));
                    EXPECT_TRUE(namesIn(dir.file(name)).empty());
                    break;
            }
        };
        make(c.source, "source", "source content");
        make(c.target, "target", "target content");

        // Every case must fail with the same message naming the target by its last component only.
        const auto status = fs::renameNoReplace(dir.file("source"), dir.file("target"));
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.reason(), "a file or folder named \"target\" already exists");
        check(c.source, "source", "source content");
        check(c.target, "target", "target content");
        // The listing must hold just the two names, so a failed attempt also leaves no temporary
        // name behind.
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"source", "target"}));
    }
}

TEST(RenameNoReplace, RenamesFilesAndFolders) {
    TempDir dir;
    dir.write("old.txt", "file content");
    dir.mkdir("old folder/sub");
    dir.write("old folder/sub/deep.txt", "deep");

    ASSERT_TRUE(fs::renameNoReplace(dir.file("old.txt"), dir.file("new.txt")).ok());
    // A folder with nested contents and a name outside ASCII moves whole under the new name.
    const auto folder = fs::renameNoReplace(dir.file("old folder"), dir.file("Neuer Ördner"));
    ASSERT_TRUE(folder.ok()) << folder.reason();

    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Neuer Ördner", "new.txt"}));
    EXPECT_EQ(readAll(dir.file("new.txt")), "file content");
    EXPECT_EQ(readAll(dir.file("Neuer Ördner/sub/deep.txt")), "deep");

    // Into another folder as well.
    dir.mkdir("elsewhere");
    ASSERT_TRUE(fs::renameNoReplace(dir.file("new.txt"), dir.file("elsewhere/moved.txt")).ok());
    EXPECT_EQ(readAll(dir.file("elsewhere/moved.txt")), "file content");
}

TEST(RenameNoReplace, ChangesCaseOnly) {
    TempDir dir;
    dir.write("report.txt", "case");
    // On an ordinary folder "REPORT.txt" is a different, absent name, so this is a plain rename
    // that must leave only the new spelling.
    const auto status = fs::renameNoReplace(dir.file("report.txt"), dir.file("REPORT.txt"));
    ASSERT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"REPORT.txt"});
    EXPECT_EQ(readAll(dir.file("REPORT.txt")), "case");
}

// Where the file system can fold case (ext4 with casefold), the new name "exists" already.
TEST(RenameNoReplace, ChangesCaseOnlyOnACaseInsensitiveFolder) {
    TempDir dir;
    const std::string folder = dir.mkdir("folded");
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // The comma expression sets FS_CASEFOLD_FL only after FS_IOC_GETFLAGS succeeds, and folded is
    // true only if FS_IOC_SETFLAGS accepts it too; any failure skips the test.
    int flags = 0;
    const bool folded = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_CASEFOLD_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    close(fd);
    if (!folded) {
        GTEST_SKIP() << "this file system cannot fold case";
    }
    // Files are written only after the flag is set on the still empty folder.
    dir.write("folded/Photo.JPG", "picture");
    dir.write("folded/other.jpg", "other");
    // Here "photo.jpg" folds to the existing "Photo.JPG", so the target is found to exist but is
    // the source itself, and the rename must still go through to the new spelling.
    ASSERT_TRUE(fs::renameNoReplace(folder + "/Photo.JPG", folder + "/photo.jpg").ok());
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"other.jpg", "photo.jpg"}));
    EXPECT_EQ(readAll(folder + "/photo.jpg"), "picture");
    // A different file that differs only in case is still in the way.
    EXPECT_FALSE(fs::renameNoReplace(folder + "/photo.jpg", folder + "/OTHER.jpg").ok());
    EXPECT_EQ(readAll(folder + "/other.jpg"), "other");
}

// The same object under the new name takes the path through a temporary name; it must come
// out where it should and leave nothing behind.
TEST(RenameNoReplace, SameObjectUnderBothNames) {
    TempDir dir;
    dir.write("same.txt", "same");
    // Renaming a name onto itself succeeds and leaves exactly the one name with its content.
    const auto itself = fs::renameNoReplace(dir.file("same.txt"), dir.file("same.txt"));
    EXPECT_TRUE(itself.ok()) << itself.reason();
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"same.txt"});
    EXPECT_EQ(readAll(dir.file("same.txt")), "same");

    // A second hard link is the same inode but a different name: it must not be replaced,
    // and the first name must come back from the temporary one.
    ASSERT_EQ(link(dir.file("same.txt").c_str(), dir.file("link.txt").c_str()), 0);
    // Both names lead to one inode, yet the target name is another entry: the rename is refused
    // with the usual message and "same.txt" must be back under its own name.
    const auto linked = fs::renameNoReplace(dir.file("same.txt"), dir.file("link.txt"));
    EXPECT_FALSE(linked.ok());
    EXPECT_EQ(linked.reason(), "a file or folder named \"link.txt\" already exists");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.txt", "same.txt"}));
}

TEST(RenameNoReplace, RefusesNamesThatCannotBe) {
    TempDir dir;
    dir.write("a.txt", "keep");
    const struct {
        const char* what;
        std::string to;
    } cases[] = {
        {"NUL in the name", dir.file(std::string("bad\0name", 8))},
        {"NUL at the end", dir.file(std::string("bad\0", 4))},
        {"trailing slash", dir.file("b/")},
        {"empty", ""},
        {"dot", dir.file(".")},
        {"dot dot", dir.file("..")},
        {"missing parent", dir.file("no such folder/b.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto status = fs::renameNoReplace(dir.file("a.txt"), c.to);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.reason().empty());
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(readAll(dir.file("a.txt")), "keep");
    }
    // A NUL inside the new name is refused with its own message, before the path could be cut
    // short at it.
    EXPECT_EQ(fs::renameNoReplace(dir.file("a.txt"), dir.file(std::string("x\0y", 3))).reason(),
              "the new name may not contain a NUL character");
    // A missing source fails too.
    EXPECT_FALSE(fs::renameNoReplace(dir.file("missing"), dir.file("b")).ok());
}

// Create and remove folders ---------------------------------------------------------------

TEST(Directories, CreateAndRemoveOneLevelOnly) {
    TempDir dir;
    EXPECT_TRUE(fs::makeDirectory(dir.file("new")).ok());
    EXPECT_TRUE(fs::isDirectory(dir.file("new")));
    // Making an existing folder fails and names it by its last component.
    const auto again = fs::makeDirectory(dir.file("new"));
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.reason(), "a file or folder named \"new\" already exists");
    // The parent "a" does not exist, and no parent is made.
    EXPECT_FALSE(fs::makeDirectory(dir.file("a/b")).ok()) << "never creates parents";
    EXPECT_FALSE(fs::exists(dir.file("a")));

    dir.write("new/file.txt", "x");
    // Removing a folder that still holds a file fails, with "not empty" in the reason, and leaves
    // the file in place.
    const auto full = fs::removeDirectory(dir.file("new"));
    EXPECT_FALSE(full.ok()) << "never removes contents";
    EXPECT_NE(full.reason().find("not empty"), std::string::npos) << full.reason();
    EXPECT_EQ(readAll(dir.file("new/file.txt")), "x");

    ASSERT_EQ(unlink(dir.file("new/file.txt").c_str()), 0);
    EXPECT_TRUE(fs::removeDirectory(dir.file("new")).ok());
    EXPECT_FALSE(fs::exists(dir.file("new")));
    // Removing a folder that is already gone fails.
    EXPECT_FALSE(fs::removeDirectory(dir.file("new")).ok());
}

TEST(Directories, PathWithNulNeverReachesTheSystem) {
    TempDir dir;
    dir.mkdir("victim");
    // Cut at the NUL, this path would name "victim".
    const std::string path = dir.file(std::string("victim\0/more", 12));
    EXPECT_FALSE(fs::removeDirectory(path).ok());
    EXPECT_TRUE(fs::isDirectory(dir.file("victim")));
    // "n\0ew" must not make a folder named "n".
    EXPECT_FALSE(fs::makeDirectory(dir.file(std::string("n\0ew", 4))).ok());
    EXPECT_FALSE(fs::exists(dir.file("n")));
    EXPECT_EQ(fs::kindOf(path), fs::Kind::Missing);
}

// What a path is ---------------------------------------------------------------------------

TEST(KindOf, TellsFilesFoldersAndTheRest) {
    TempDir dir;
    dir.write("file.txt", "12345");
    dir.mkdir("folder");
    // A FIFO stands for any entry that is neither file nor folder.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // kindOf follows links: one to a file reads as File, and one to nothing reads as Missing.
    ASSERT_EQ(symlink("file.txt", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    const struct {
        const char* name;
        fs::Kind kind;
    } cases[] = {
        {"file.txt", fs::Kind::File},    {"folder", fs::Kind::Directory},
        {"pipe", fs::Kind::Other},       {"link", fs::Kind::File},
        {"dangling", fs::Kind::Missing}, {"absent", fs::Kind::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        EXPECT_EQ(fs::kindOf(path), c.kind);
        // exists, isFile and isDirectory must each agree with kindOf for every kind.
        EXPECT_EQ(fs::exists(path), c.kind != fs::Kind::Missing);
        EXPECT_EQ(fs::isFile(path), c.kind == fs::Kind::File);
        EXPECT_EQ(fs::isDirectory(path), c.kind == fs::Kind::Directory);
    }
    EXPECT_EQ(fs::fileSize(dir.file("file.txt")).valueOr(0), 5u);
    // fileSize follows the link and reports the five bytes of file.txt.
    EXPECT_EQ(fs::fileSize(dir.file("link")).valueOr(0), 5u);
    EXPECT_FALSE(fs::fileSize(dir.file("absent")).ok());
}

TEST(BaseName, TakesWhatFollowsTheLastSlash) {
    EXPECT_EQ(fs::baseName("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(fs::baseName("c.txt"), "c.txt");
    // Only what follows the last slash counts, so a trailing slash or a bare "/" gives an empty
    // name rather than the last component.
    EXPECT_EQ(fs::baseName("/a/b/"), "");
    EXPECT_EQ(fs::baseName("/"), "");
    EXPECT_EQ(fs::baseName(""), "");
}

}  // namespace
