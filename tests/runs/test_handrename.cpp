// The rename by hand acts as a run would: in the item's folder as the read walked to it, on the
// very entry its row shows, and never with a name the run refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QString>

#include <filesystem>
#include <string>

#include "filelists/addedids.h"
#include "platform/files/entryid.h"
#include "platform/text/nativepath.h"
#include "runs/naming/rename.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
namespace pfs = platform::fs;

pfs::EntryId idOf(const std::string& path) {
    pfs::EntryId id;
    EXPECT_EQ(pfs::identify(AT_FDCWD, path.c_str(), 0, id), 0) << path;
    return id;
}

class HandRenameTest : public testing::Test {
protected:
    std::string disk(const std::string& relative) const { return dir_.file(relative); }
    QString folder(const std::string& relative = {}) const {
        return platform::fromNativePath(relative.empty() ? dir_.path() : disk(relative)) + "/";
    }
    // A Directory row read from the temporary folder.
    runs::HandItem directoryItem(bool isDir) const {
        runs::HandItem item;
        item.isDir = isDir;
        item.chosenFolder = folder();
        item.chosenFolderId = idOf(dir_.path());
        return item;
    }

    testsupport::TempDir dir_;
    testsupport::TempDir outside_;
};

// What stands at the row's name now is not what the row showed: the rename leaves it, and
// everything else, as it is, and says why.
TEST_F(HandRenameTest, OnlyTheEntryTheRowShowsIsRenamed) {
    // A sub-folder of a recursive read replaced by a link to a folder outside.
    dir_.mkdir("sub");
    dir_.write("sub/a.txt", "in");
    const QString subFolder = folder("sub");
    fs::rename(disk("sub"), disk("sub-moved"));
    outside_.write("a.txt", "outside");
    fs::create_directory_symlink(outside_.path(), disk("sub"));
    runs::HandRename result = runs::renameByHand(subFolder, "a.txt", "b.txt", directoryItem(false));
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(
        result.warning.startsWith("WARNING: Couldn't rename file <a.txt> as <b.txt> "
                                  "Skipping... ("))
        << result.warning.toStdString();
    EXPECT_TRUE(fs::exists(outside_.file("a.txt")));
    EXPECT_FALSE(fs::exists(outside_.file("b.txt")));

    // The chosen folder itself replaced since it was read.
    runs::HandItem stale = directoryItem(false);
    dir_.write("c.txt", "C");
    stale.chosenFolderId = idOf(outside_.path());
    result = runs::renameByHand(folder(), "c.txt", "d.txt", stale);
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(fs::exists(disk("c.txt")));

    // A folder row whose folder became a link to another folder; a file row that is a folder
    // now.
    dir_.mkdir("elsewhere");
    fs::create_directory_symlink(disk("elsewhere"), disk("photos"));
    result = runs::renameByHand(folder(), "photos", "pictures", directoryItem(true));
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(result.warning.contains("is no longer the folder the list shows"))
        << result.warning.toStdString();
    EXPECT_TRUE(fs::is_symlink(disk("photos")));
    dir_.mkdir("notes.txt");
    result = runs::renameByHand(folder(), "notes.txt", "n.txt", directoryItem(false));
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(result.warning.contains("is a folder now, not the file the list shows"))
        << result.warning.toStdString();
    EXPECT_TRUE(fs::is_directory(disk("notes.txt")));

    // A file swapped for another while its name was being typed.
    dir_.write("e.txt", "first");
    runs::HandItem typed = directoryItem(false);
    typed.entry = idOf(disk("e.txt"));
    fs::rename(disk("e.txt"), disk("e-old.txt"));
    dir_.write("e.txt", "second");
    result = runs::renameByHand(folder(), "e.txt", "f.txt", typed);
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(result.warning.contains("is no longer the entry the list showed"))
        << result.warning.toStdString();
    EXPECT_EQ(testsupport::readAll(disk("e.txt")), "second");

    // A Free Select folder item replaced by another folder, and a file whose folder was.
    dir_.mkdir("added");
    dir_.write("added/g.txt", "G");
    runs::HandItem addedDir;
    addedDir.isDir = true;
    addedDir.added = filelists::identifyAdded(platform::fromNativePath(disk("added")), true);
    runs::HandItem addedFile;
    addedFile.isDir = false;
    addedFile.added =
        filelists::identifyAdded(platform::fromNativePath(disk("added/g.txt")), false);
    fs::rename(disk("added"), disk("added-old"));
    dir_.mkdir("added");
    dir_.write("added/g.txt", "other");
    result = runs::renameByHand(folder(), "added", "kept", addedDir);
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(result.warning.contains("is no longer the folder that was added"))
        << result.warning.toStdString();
    result = runs::renameByHand(folder("added"), "g.txt", "h.txt", addedFile);
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(result.warning.contains("is another folder now")) << result.warning.toStdString();
    EXPECT_TRUE(fs::exists(disk("added")));
    EXPECT_FALSE(fs::exists(disk("kept")));
    EXPECT_EQ(testsupport::readAll(disk("added/g.txt")), "other");

    // The entry the row shows, where the read found it, is renamed.
    dir_.write("sub-moved/z.txt", "Z");
    runs::HandItem same = directoryItem(false);
    same.entry = idOf(disk("sub-moved/z.txt"));
    result = runs::renameByHand(folder("sub-moved"), "z.txt", "y.txt", same);
    EXPECT_TRUE(result.renamed) << result.warning.toStdString();
    EXPECT_EQ(testsupport::readAll(disk("sub-moved/y.txt")), "Z");
}

// A name past the file system's limit is refused as a run refuses it, by a reason that gives
// its length instead of quoting it; the item keeps its name.
TEST_F(HandRenameTest, ANamePastTheLimitIsRefusedByItsLength) {
    dir_.write("a.txt", "A");
    const QString longName = QString(300, QLatin1Char('x')) + ".txt";
    const runs::HandRename result =
        runs::renameByHand(folder(), "a.txt", longName, directoryItem(false));
    EXPECT_FALSE(result.renamed);
    EXPECT_TRUE(result.warning.contains("is 304 bytes long; a name or sub-folder may hold at most"))
        << result.warning.toStdString();
    EXPECT_FALSE(result.warning.contains(longName));
    EXPECT_LT(result.warning.size(), 400);
    EXPECT_EQ(testsupport::readAll(disk("a.txt")), "A");
}

}  // namespace
