/*
 * Checks how a run renames files and folders on a real temporary disk. It covers the "<\>" marker
 * that cuts sub-folders, the character map, collisions, name limits, simulation and undo, and the
 * name preview. It also checks the rename by hand. The RenameTest fixture joins a RunState and a
 * RecordingReport into one RunContext. Each test creates entries, calls renameFile or renameDir,
 * then compares the disk tree, the report lines and counters, the log that program_ reads, the
 * undo journals, the created folders, the Free Select refill lists, the row snapshots and the
 * picture lists. Table tests build a fresh TempDir, state and context per case so their counters
 * start at zero, while the log keeps growing across all cases.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "filelists/pictures/imagelist.h"
#include "runs/naming/preview.h"
#include "runs/naming/rename.h"
#include "runs/runreport.h"
#include "runs/runstate.h"
#include "tests/runs/runtestsupport.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::RecordingReport;

using testsupport::contentsOf;
using testsupport::treeOf;

// Declaration order matters here: folder_ is built from dir_, and ctx_ binds references to state_
// and report_, so all three must be declared before the members that use them.
class RenameTest : public testing::Test {
protected:
    void SetUp() override {}

    // The log belongs to program_ and not to any context, so lines written through a per-case
    // context also land here.
    QStringList logLines() const { return program_.logLines(); }
    std::string disk(const std::string& relative) const { return dir_.file(relative); }
    // Checks the path without following it as a folder tree; relative paths are resolved under
    // dir_.
    bool onDisk(const std::string& relative) const { return fs::exists(disk(relative)); }

    testsupport::TempDir dir_;
    testsupport::ProgramFolder program_;
    // Ends with "/" because the expected lines join folder_ and a name directly.
    const QString folder_ = QString::fromStdString(dir_.path()) + "/";
    runs::RunState state_;
    RecordingReport report_;
    // Fields not named here keep their defaults; single tests change showFullPath, fileMode, the
    // picture lists or rewritesOrder.
    runs::RunContext ctx_{.state = state_, .report = report_};
};

// A plain file rename: the report line shows bare names, the counter carries its own suffix, and
// one undo entry records the old name, the new name and the folder.
TEST_F(RenameTest, FileRenameRecordsLineCountLogAndJournal) {
    dir_.write("a.txt", "A");
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", "b.txt", folder_));

    EXPECT_FALSE(onDisk("a.txt"));
    EXPECT_EQ(testsupport::readAll(disk("b.txt")), "A");
    EXPECT_EQ(report_.lines, QStringList{"File Renamed: a.txt --> b.txt"});
    EXPECT_EQ(report_.filesCount, 1);
    EXPECT_EQ(report_.filesSuffix, " Files Renamed.");
    EXPECT_EQ(state_.filesRenamedCount, 1);
    EXPECT_EQ(state_.warningCount, 0);
    // Only asks that the report was notified at least once, not how often.
    EXPECT_GE(report_.events, 1);
    // log.txt always carries the folder.
    EXPECT_EQ(logLines(),
              QStringList{"File Renamed: " + folder_ + "a.txt --> " + folder_ + "b.txt"});
    // The file journal gets one entry and the directory journal none.
    ASSERT_EQ(state_.undoFiles.size(), 1);
    EXPECT_EQ(state_.undoFiles[0].oldName, "a.txt");
    EXPECT_EQ(state_.undoFiles[0].newName, "b.txt");
    EXPECT_EQ(state_.undoFiles[0].folder, folder_);
    EXPECT_TRUE(state_.undoDirs.isEmpty());
}

// With showFullPath set, the report line carries the folder just like the log line, and a folder's
// contents move along with it.
TEST_F(RenameTest, DirectoryRenameUsesItsOwnTextsCounterAndJournal) {
    dir_.mkdir("old");
    dir_.write("old/inside.txt", "I");
    ctx_.showFullPath = true;
    ASSERT_TRUE(runs::renameDir(ctx_, "old", "new", folder_));

    EXPECT_EQ(testsupport::readAll(disk("new/inside.txt")), "I");
    const QStringList expected{"Directory Renamed: " + folder_ + "old --> " + folder_ + "new"};
    EXPECT_EQ(report_.lines, expected);
    EXPECT_EQ(logLines(), expected);
    EXPECT_EQ(report_.dirsCount, 1);
    EXPECT_EQ(report_.dirsSuffix, " Directories Renamed.");
    EXPECT_EQ(state_.filesRenamedCount, 0);
    ASSERT_EQ(state_.undoDirs.size(), 1);
    EXPECT_EQ(state_.undoDirs[0].oldName, "old");
    EXPECT_EQ(state_.undoDirs[0].newName, "new");
    EXPECT_TRUE(state_.undoFiles.isEmpty());
}

// In Free Select mode a rename that changes nothing returns false without a warning or a count,
// but it still appends the item's path to the refill list so the list rebuilt after the run keeps
// it. Each name is traced the same way; for example, "<\><\>a.txt?" loses its empty levels and the
// "?", which leaves "a.txt", so the five names give five refill entries.
TEST_F(RenameTest, NothingToDoKeepsOnlyTheFreeSelectListComplete) {
    dir_.write("a.txt", "A");
    dir_.mkdir("d");
    ctx_.fileMode = filelists::Source::FreeSelect;
    // The name as it would stand on disk is what counts: an empty level or a forbidden
    // character that the map drops leaves it as it is.
    const QStringList unchanged{QString(), "a.txt", "<\\>a.txt", "a.txt?", "<\\><\\>a.txt?"};
    for (const QString& newName : unchanged) {
        SCOPED_TRACE(newName.toStdString());
        EXPECT_FALSE(runs::renameFile(ctx_, "a.txt", newName, folder_));
    }
    EXPECT_FALSE(runs::renameDir(ctx_, "d", "", folder_));
    EXPECT_FALSE(runs::renameDir(ctx_, "d", "<\\>d?", folder_));
    EXPECT_EQ(state_.dragDropRefillFiles, QStringList(unchanged.size(), folder_ + "a.txt"));
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList({folder_ + "d", folder_ + "d"}));
    EXPECT_TRUE(report_.lines.isEmpty());
    EXPECT_EQ(state_.filesRenamedCount + state_.dirsRenamedCount + state_.warningCount, 0);
    EXPECT_TRUE(logLines().isEmpty());

    // The undo leaves the refill lists alone.
    state_.undoInProgress = true;
    EXPECT_FALSE(runs::renameFile(ctx_, "a.txt", "a.txt", folder_));
    EXPECT_EQ(state_.dragDropRefillFiles.size(), unchanged.size());
}

// Each source kind meets each target kind. A link to nothing still holds the name, so it blocks
// the rename like a real entry.
TEST_F(RenameTest, CollisionNeverReplacesAndCountsAWarning) {
    enum class Target { File, Dir, DanglingLink };
    struct Case {
        const char* name;
        bool sourceIsDir;
        Target target;
    } cases[] = {
        {"file onto file", false, Target::File},
        {"file onto directory", false, Target::Dir},
        {"directory onto file", true, Target::File},
        {"directory onto directory", true, Target::Dir},
        {"file onto a link to nothing", false, Target::DanglingLink},
        {"directory onto a link to nothing", true, Target::DanglingLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder, state and report per case, so every case expects exactly one warning.
        testsupport::TempDir dir;
        const QString folder = QString::fromStdString(dir.path()) + "/";
        if (c.sourceIsDir) {
            dir.mkdir("src");
            dir.write("src/payload", "source");
        } else {
            dir.write("src", "source");
        }
        if (c.target == Target::Dir) {
            dir.mkdir("dst");
            dir.write("dst/payload", "target");
        } else if (c.target == Target::File) {
            dir.write("dst", "target");
        } else {
            fs::create_symlink("nowhere", dir.file("dst"));
        }
        // Snapshot of the whole tree, to show that nothing was replaced or moved.
        const auto before = treeOf(dir.path());

        runs::RunState state;
        RecordingReport report;
        runs::RunContext ctx{
            .state = state, .report = report, .fileMode = filelists::Source::FreeSelect};
        const bool renamed = c.sourceIsDir ? runs::renameDir(ctx, "src", "dst", folder)
                                           : runs::renameFile(ctx, "src", "dst", folder);
        EXPECT_FALSE(renamed);
        EXPECT_EQ(treeOf(dir.path()), before);
        const QString kind = c.sourceIsDir ? "dir" : "file";
        EXPECT_EQ(report.lines, QStringList{"WARNING: Couldn't rename " + kind +
                                            " <src> as <dst> Filename already exists..."});
        EXPECT_EQ(state.warningCount, 1);
        EXPECT_EQ(report.warnings, 1);
        EXPECT_EQ(state.filesRenamedCount + state.dirsRenamedCount, 0);
        EXPECT_TRUE(state.undoFiles.isEmpty() && state.undoDirs.isEmpty());
        // The failed item stays in the Free Select list under its old path.
        const QStringList& refill =
            c.sourceIsDir ? state.dragDropRefillDirs : state.dragDropRefillFiles;
        EXPECT_EQ(refill, QStringList{folder + "src"});
    }
    // One warning line per case reached the shared log: six cases, six lines.
    EXPECT_EQ(logLines().size(), 6);
}

// A missing source gives a warning that ends with a reason in parentheses, so only the start of
// the line is compared.
TEST_F(RenameTest, OtherFailuresSayWhy) {
    // The item vanished since the list was read.
    EXPECT_FALSE(runs::renameFile(ctx_, "gone.txt", "new.txt", folder_));
    ASSERT_EQ(report_.lines.size(), 1);
    EXPECT_TRUE(report_.lines[0].startsWith(
        "WARNING: Couldn't rename file <gone.txt> as <new.txt> Skipping... ("))
        << report_.lines[0].toStdString();
    EXPECT_EQ(state_.warningCount, 1);
}

// A change of letter case alone counts as a rename, and only the new spelling is left on disk.
TEST_F(RenameTest, CaseOnlyRenameIsAChange) {
    dir_.write("readme.txt", "R");
    ASSERT_TRUE(runs::renameFile(ctx_, "readme.txt", "README.txt", folder_));
    EXPECT_EQ(treeOf(dir_.path()), (std::map<std::string, std::string>{{"README.txt", "R"}}));
    EXPECT_EQ(state_.filesRenamedCount, 1);
}

// Traced through the map: "/", "\" and ":" each become "-" and "?" is dropped, so "x/y\z:w?.txt"
// becomes "x-y-z-w.txt" and no folder is created.
TEST_F(RenameTest, ForbiddenCharactersNeverMakeFolders) {
    dir_.write("a.txt", "A");
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", "x/y\\z:w?.txt", folder_));
    EXPECT_EQ(treeOf(dir_.path()), (std::map<std::string, std::string>{{"x-y-z-w.txt", "A"}}));
    EXPECT_EQ(state_.undoFiles[0].newName, "x-y-z-w.txt");
    EXPECT_TRUE(state_.createdDirs.isEmpty());
}

// Each "<\>" cuts a level, and each missing level is created before the move. The report shows
// each new level relative to the one before it ("2003", "/Jan"), while the log and createdDirs
// carry full paths. The optional out-parameter receives the name joined with "/".
TEST_F(RenameTest, MarkersMoveIntoCreatedSubfolders) {
    dir_.write("a.txt", "A");
    QString finalName;
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", "2003<\\>Jan<\\>a.txt", folder_, &finalName));

    EXPECT_EQ(finalName, "2003/Jan/a.txt");
    EXPECT_EQ(testsupport::readAll(disk("2003/Jan/a.txt")), "A");
    EXPECT_FALSE(onDisk("a.txt"));
    EXPECT_EQ(report_.lines, QStringList({"Created directory: 2003", "Created directory: /Jan",
                                          "File Renamed: a.txt --> 2003/Jan/a.txt"}));
    EXPECT_EQ(logLines(), QStringList({"Created directory: " + folder_ + "2003",
                                       "Created directory: " + folder_ + "2003/Jan",
                                       "File Renamed: " + folder_ + "a.txt --> " + folder_ +
                                           "2003/Jan/a.txt"}));
    EXPECT_EQ(state_.createdDirs, QStringList({folder_ + "2003", folder_ + "2003/Jan"}));
    EXPECT_EQ(state_.undoFiles[0].newName, "2003/Jan/a.txt");
}

// A level that already exists is used as it is and is not recorded, so only "Jan" appears as
// created.
TEST_F(RenameTest, ExistingLevelsAreUsedAndNotRecorded) {
    dir_.mkdir("2003");
    dir_.write("a.txt", "A");
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", "2003<\\>Jan<\\>a.txt", folder_));
    EXPECT_EQ(state_.createdDirs, QStringList{folder_ + "2003/Jan"});
    EXPECT_EQ(report_.lines.first(), "Created directory: /Jan");
}

// A plain file named like a level stops the rename before anything is created or moved, and the
// run counts one warning.
TEST_F(RenameTest, AFileInTheWayOfALevelFailsWithoutLoss) {
    dir_.write("2003", "blocker");
    dir_.write("a.txt", "A");
    const auto before = treeOf(dir_.path());
    EXPECT_FALSE(runs::renameFile(ctx_, "a.txt", "2003<\\>a.txt", folder_));
    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_TRUE(state_.createdDirs.isEmpty());
    EXPECT_EQ(state_.warningCount, 1);
    EXPECT_TRUE(report_.lines.last().contains("Skipping..."));
}

// A sub-folder level that is a symbolic link would move the item out of the chosen folder,
// wherever the link points: refused, nothing moves, the target folder stays untouched.
TEST_F(RenameTest, ALevelThatIsALinkIsRefused) {
    testsupport::TempDir victim;
    dir_.write("a.txt", "A");
    ASSERT_EQ(::symlink(victim.path().c_str(), disk("away").c_str()), 0);
    const auto before = treeOf(dir_.path());
    EXPECT_FALSE(runs::renameFile(ctx_, "a.txt", "away<\\>a.txt", folder_));
    EXPECT_FALSE(runs::renameFile(ctx_, "a.txt", "away<\\>deeper<\\>a.txt", folder_));
    EXPECT_EQ(treeOf(dir_.path()), before);
    // The linked folder stays empty, so even the deeper level was not created through the link.
    EXPECT_TRUE(testsupport::entriesOf(victim.path()).empty());
    EXPECT_TRUE(state_.createdDirs.isEmpty());
    EXPECT_EQ(state_.warningCount, 2);
    EXPECT_TRUE(report_.lines.last().contains("is a symbolic link"))
        << report_.lines.last().toStdString();
}

// Traced: "<\>x<\><\>a.txt" cuts into "", "x", "" and "a.txt"; the empty levels are dropped, which
// gives "x/a.txt". The second rename finds "x" already there, so createdDirs lists it once.
TEST_F(RenameTest, EmptyLevelsCollapse) {
    dir_.write("a.txt", "A");
    dir_.write("b.txt", "B");
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", "<\\>x<\\><\\>a.txt", folder_));
    // "?" alone is mapped away, which leaves an empty level too.
    ASSERT_TRUE(runs::renameFile(ctx_, "b.txt", "x<\\>?<\\>b.txt", folder_));
    EXPECT_EQ(treeOf(dir_.path()), (std::map<std::string, std::string>{
                                       {"x", "<dir>"}, {"x/a.txt", "A"}, {"x/b.txt", "B"}}));
    EXPECT_EQ(state_.createdDirs, QStringList{folder_ + "x"});
    EXPECT_EQ(state_.undoFiles[1].newName, "x/b.txt");
}

// Each refused name adds exactly one warning and leaves the tree as it was; "?" maps to an empty
// leaf, so it is refused like "x<\>".
TEST_F(RenameTest, DotLevelsAndEmptyNamesAreRefused) {
    dir_.mkdir("sub");
    dir_.write("sub/a.txt", "A");
    const QString folder = folder_ + "sub/";
    const char* refused[] = {"..<\\>a.txt", ".<\\>a.txt", "x<\\>..<\\>a.txt",
                             "x<\\>..",     "x<\\>.",     "x<\\>",
                             "<\\>",        "?",          "x<\\>?"};
    const auto before = treeOf(dir_.path());
    int warnings = 0;
    for (const char* newName : refused) {
        SCOPED_TRACE(newName);
        EXPECT_FALSE(runs::renameFile(ctx_, "a.txt", newName, folder));
        EXPECT_EQ(state_.warningCount, ++warnings);
        EXPECT_TRUE(report_.lines.last().startsWith("WARNING: Couldn't rename file <a.txt> as <"));
        EXPECT_TRUE(report_.lines.last().contains("Skipping..."));
        EXPECT_EQ(treeOf(dir_.path()), before);
    }
    EXPECT_TRUE(state_.createdDirs.isEmpty());
    EXPECT_EQ(state_.filesRenamedCount, 0);
}

TEST_F(RenameTest, PlaceholderLikeTextInANameIsJustText) {
    // Only the marker cuts a name; texts that look like an internal placeholder stay.
    const QString odd = QString::fromUtf8("x\u00a4SuBDiR\u00a4y.txt");
    dir_.write("a.txt", "A");
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", odd, folder_));
    // The name is stored on disk just as it was given.
    EXPECT_EQ(testsupport::readAll(disk(odd.toStdString())), "A");
    EXPECT_TRUE(state_.createdDirs.isEmpty());
}

// Each row gives the levels, the leaf, whether the name is valid, and text(), which joins the
// levels and the leaf with "/". Only "." and ".." are refused as levels, so "..." is valid, and
// invalid names still report their parts. The map turns "<" into "[", ">" into "]" and "\" into
// "-".
TEST(ParseNewNameTest, CutsMapsAndCollapses) {
    struct Case {
        const char* newName;
        QStringList levels;
        const char* leaf;
        bool valid;
        const char* text;
    } cases[] = {
        {"a.txt", {}, "a.txt", true, "a.txt"},
        {"2003<\\>Jan<\\>a.txt", {"2003", "Jan"}, "a.txt", true, "2003/Jan/a.txt"},
        {"<\\>a.txt", {}, "a.txt", true, "a.txt"},
        {"a/b<\\>c:d", {"a-b"}, "c-d", true, "a-b/c-d"},
        {"a\\<\\>b", {"a-"}, "b", true, "a-/b"},     // a "\" beside the marker is text
        {"a<\\\\>b", {}, "a[--]b", true, "a[--]b"},  // "<\\>" is no marker
        {"x<>y", {}, "x[]y", true, "x[]y"},
        {"..<\\>a", {".."}, "a", false, "../a"},
        {"a<\\>.", {"a"}, ".", false, "a/."},
        {"a<\\>", {"a"}, "", false, "a/"},
        {"...<\\>a", {"..."}, "a", true, ".../a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        const runs::TargetName parsed = runs::parseNewName(QString::fromUtf8(c.newName));
        EXPECT_EQ(parsed.levels, c.levels);
        EXPECT_EQ(parsed.leaf, c.leaf);
        EXPECT_EQ(parsed.valid, c.valid);
        EXPECT_EQ(parsed.text(), c.text);
    }
}

// A name that holds the marker already carries it as text: only a new name with more markers
// than the old one cuts folders (all its markers then do).
TEST(ParseNewNameTest, MarkersTheOldNameHadAreText) {
    // Traced: the old name "a<\>b<\>c" has two markers and "a<\>b" has one, which is not more, so
    // the marker stays text as "[-]". "2003<\>a<\>b.txt" has two markers against one, so every
    // marker cuts. The parse and the preview must agree on every row.
    const struct {
        const char* oldName;
        const char* newName;
        const char* text;
    } cases[] = {
        {"a<\\>b.txt", "A<\\>B.TXT", "A[-]B.TXT"},
        {"a<\\>b.txt", "a<\\>c.txt", "a[-]c.txt"},
        {"a<\\>b<\\>c", "a<\\>b", "a[-]b"},
        {"a<\\>b.txt", "2003<\\>a<\\>b.txt", "2003/a/b.txt"},
        {"plain.txt", "2003<\\>plain.txt", "2003/plain.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        const QString oldName = QString::fromUtf8(c.oldName);
        const QString newName = QString::fromUtf8(c.newName);
        EXPECT_EQ(runs::parseNewName(newName, oldName).text(), c.text);
        EXPECT_EQ(runs::previewText(newName, oldName), c.text);
    }
}

// On disk the old name's marker becomes "[-]", and there is no folder.
TEST_F(RenameTest, AMarkerInTheOldNameMakesNoFolder) {
    dir_.write("a<\\>b.txt", "A");
    EXPECT_TRUE(runs::renameFile(ctx_, "a<\\>b.txt", "A<\\>B.TXT", folder_));
    EXPECT_EQ(testsupport::entriesOf(dir_.path()), std::vector<std::string>{"A[-]B.TXT"});
    EXPECT_EQ(testsupport::readAll(disk("A[-]B.TXT")), "A");
}

// A simulated run returns true and reports and counts as if it had renamed. It leaves the disk,
// the log, the journals, createdDirs, the refill lists and the row snapshot untouched.
TEST_F(RenameTest, SimulationLeavesTheDiskAndTheBookkeepingAlone) {
    dir_.write("a.txt", "A");
    dir_.mkdir("d");
    const auto before = treeOf(dir_.path());
    state_.simulationMode = true;
    ctx_.fileMode = filelists::Source::FreeSelect;
    state_.orderSnapshot = {folder_ + "a.txt", folder_ + "d"};
    state_.reselectList = state_.orderSnapshot;

    EXPECT_TRUE(runs::renameFile(ctx_, "a.txt", "2003<\\>b.txt", folder_));
    EXPECT_TRUE(runs::renameDir(ctx_, "d", "e", folder_));

    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_EQ(report_.lines,
              QStringList({"File Renamed: a.txt --> 2003/b.txt", "Directory Renamed: d --> e"}));
    EXPECT_EQ(state_.filesRenamedCount, 1);
    EXPECT_EQ(state_.dirsRenamedCount, 1);
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(state_.undoFiles.isEmpty() && state_.undoDirs.isEmpty());
    EXPECT_TRUE(state_.createdDirs.isEmpty());
    EXPECT_TRUE(state_.dragDropRefillFiles.isEmpty() && state_.dragDropRefillDirs.isEmpty());
    EXPECT_EQ(state_.orderSnapshot, QStringList({folder_ + "a.txt", folder_ + "d"}));
}

// The journal is pre-sized with startSize empty entries. The expected size is max(3, startSize)
// with c, a, b in slots 0 to 2, so entries fill from the front over the blank slots. Traced:
// startSize 5 keeps size 5, startSize 1 grows to 3.
TEST_F(RenameTest, JournalGrowsInChangeOrderWhateverItsStartSize) {
    for (const int startSize : {0, 1, 5}) {
        SCOPED_TRACE(startSize);
        testsupport::TempDir dir;
        const QString folder = QString::fromStdString(dir.path()) + "/";
        runs::RunState state;
        state.undoFiles.resize(startSize);
        RecordingReport report;
        runs::RunContext ctx{.state = state, .report = report};
        for (const char* name : {"c", "a", "b"}) {
            dir.write(name, name);
            ASSERT_TRUE(runs::renameFile(ctx, name, QString(name) + "2", folder));
        }
        ASSERT_EQ(state.undoFiles.size(), std::max(3, startSize));
        for (int i = 0; i < 3; ++i) {
            // "cab"[i] picks the single letter renamed at step i.
            EXPECT_EQ(state.undoFiles[i].oldName, QString("cab"[i]));
            EXPECT_EQ(state.undoFiles[i].newName, QString("cab"[i]) + "2");
            EXPECT_EQ(state.undoFiles[i].folder, folder);
        }
    }
}

// Every entry equal to the old path follows the rename, including both copies of a. "d/inner" is
// not rewritten because only exact matches change. reselectList follows while selectedSnapshot
// stays.
TEST_F(RenameTest, SnapshotsFollowEveryExactMatch) {
    for (const char* name : {"a", "b", "c"}) {
        dir_.write(name, name);
    }
    dir_.mkdir("d");
    dir_.write("d/inner", "inner");
    const QString a = folder_ + "a", b = folder_ + "b", c = folder_ + "c", d = folder_ + "d";
    state_.orderSnapshot = {a, b, d, d + "/inner", a};
    state_.selectedSnapshot = {b, a};
    state_.reselectList = state_.selectedSnapshot;

    // A chain: b moves out of the way first, then a takes its name.
    ASSERT_TRUE(runs::renameFile(ctx_, "b", "b2", folder_));
    ASSERT_TRUE(runs::renameFile(ctx_, "a", "b", folder_));
    ASSERT_TRUE(runs::renameDir(ctx_, "d", "e", folder_));
    // Traced: b to b2 gives {a, b2, d, d/inner, a}; then a to b gives {b, b2, d, d/inner, b}; then
    // d to e rewrites the third entry.
    EXPECT_EQ(state_.orderSnapshot, QStringList({b, b + "2", folder_ + "e", d + "/inner", b}));
    EXPECT_EQ(state_.reselectList, QStringList({b + "2", b}));
    EXPECT_EQ(state_.selectedSnapshot, QStringList({b, a}));

    // A list replaced during the run is indexed again.
    state_.orderSnapshot = {c, folder_ + "x"};
    ASSERT_TRUE(runs::renameFile(ctx_, "c", "c2", folder_));
    EXPECT_EQ(state_.orderSnapshot, QStringList({c + "2", folder_ + "x"}));

    // A path that is freed and taken again names the new owner only.
    dir_.write("p", "p");
    state_.orderSnapshot = {folder_ + "p", c + "2"};
    ASSERT_TRUE(runs::renameFile(ctx_, "p", "q", folder_));
    ASSERT_TRUE(runs::renameFile(ctx_, "c2", "p", folder_));
    ASSERT_TRUE(runs::renameFile(ctx_, "p", "r", folder_));
    EXPECT_EQ(state_.orderSnapshot, QStringList({folder_ + "q", folder_ + "r"}));
    // Puts c2 back and starts a fresh list, so the collision below begins from a known state.
    ASSERT_TRUE(runs::renameFile(ctx_, "r", "c2", folder_));
    state_.orderSnapshot = {c + "2", folder_ + "x"};

    // A failed rename leaves them as they are.
    EXPECT_FALSE(runs::renameFile(ctx_, "c2", "b", folder_));
    EXPECT_EQ(state_.orderSnapshot, QStringList({c + "2", folder_ + "x"}));
}

// Only entries equal to "Photos" or starting with "Photos/" are rewritten. "Photos 2005" and
// "Photosx.jpg" share the prefix without the "/", and empty entries stay as they are. The renamed
// folder itself is appended to the dir list under its new path.
TEST_F(RenameTest, FreeSelectRefillFollowsTheRenamedDirectoryOnly) {
    dir_.mkdir("Photos");
    dir_.mkdir("Photos/sub");
    dir_.mkdir("Photos 2005");
    dir_.write("Photos/x.jpg", "x");
    dir_.write("Photos 2005/y.jpg", "y");
    ctx_.fileMode = filelists::Source::FreeSelect;
    const QString photos = folder_ + "Photos";
    const QString photos2005 = folder_ + "Photos 2005";
    state_.dragDropRefillFiles = {QString(), photos + "/x.jpg", photos2005 + "/y.jpg",
                                  photos + "x.jpg"};
    state_.dragDropRefillDirs = {QString(), photos2005, photos + "/sub"};

    ASSERT_TRUE(runs::renameDir(ctx_, "Photos", "Pics", folder_));
    const QString pics = folder_ + "Pics";
    EXPECT_EQ(state_.dragDropRefillFiles,
              QStringList({QString(), pics + "/x.jpg", photos2005 + "/y.jpg", photos + "x.jpg"}));
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList({QString(), photos2005, pics + "/sub", pics}));
    EXPECT_TRUE(fs::is_directory(disk("Photos 2005")));
}

// A successful file rename refills its new path, and a failed folder rename refills its old one.
TEST_F(RenameTest, FreeSelectRefillAfterFileAndFailedDirectory) {
    dir_.write("a.txt", "A");
    dir_.mkdir("d");
    dir_.mkdir("taken");
    ctx_.fileMode = filelists::Source::FreeSelect;
    ASSERT_TRUE(runs::renameFile(ctx_, "a.txt", "b.txt", folder_));
    EXPECT_FALSE(runs::renameDir(ctx_, "d", "taken", folder_));
    EXPECT_EQ(state_.dragDropRefillFiles, QStringList{folder_ + "b.txt"});
    EXPECT_EQ(state_.dragDropRefillDirs, QStringList{folder_ + "d"});
}

// The key is rewritten in the small and large lists of both picture sources, and each entry keeps
// its position.
TEST_F(RenameTest, ImagesAreRekeyedInBothSources) {
    dir_.mkdir("d");
    filelists::SourceImages directory;
    filelists::SourceImages freeSelect;
    for (filelists::ImageList* list :
         {&directory.small, &directory.large, &freeSelect.small, &freeSelect.large}) {
        ASSERT_TRUE(list->add(folder_ + "d", QPixmap()).ok());
    }
    // A new key that another entry holds already stays with that entry.
    ASSERT_TRUE(freeSelect.large.add(folder_ + "e", QPixmap()).ok());
    ctx_.directoryImages = &directory;
    ctx_.freeSelectImages = &freeSelect;

    ASSERT_TRUE(runs::renameDir(ctx_, "d", "e", folder_));
    EXPECT_EQ(directory.small.indexOf(folder_ + "e"), 1);
    EXPECT_EQ(directory.large.indexOf(folder_ + "e"), 1);
    EXPECT_EQ(freeSelect.small.indexOf(folder_ + "e"), 1);
    EXPECT_FALSE(directory.small.contains(folder_ + "d"));
    EXPECT_EQ(freeSelect.large.indexOf(folder_ + "e"), 2);
    EXPECT_EQ(freeSelect.large.indexOf(folder_ + "d"), 1);
}

// With rewritesOrder off and no snapshots, the renamed file's own picture key moves to the new
// path and keeps its position after the ".PNG" entry.
TEST_F(RenameTest, AFilesOwnPictureFollowsItWithNothingElseKeptByPath) {
    // A Directory run without row snapshots: the picture lists alone ask for the paths.
    dir_.write("a.png", "A");
    dir_.write("b.txt", "B");
    filelists::SourceImages directory;
    ASSERT_TRUE(directory.large.add(QStringLiteral(".PNG"), QPixmap()).ok());
    ASSERT_TRUE(directory.large.add(folder_ + "a.png", QPixmap()).ok());
    ASSERT_TRUE(directory.small.add(QStringLiteral(".TXT"), QPixmap()).ok());
    ctx_.directoryImages = &directory;
    ctx_.rewritesOrder = false;

    ASSERT_TRUE(runs::renameFile(ctx_, "a.png", "c.png", folder_));
    EXPECT_EQ(directory.large.indexOf(folder_ + "c.png"), 2);
    EXPECT_FALSE(directory.large.contains(folder_ + "a.png"));
    // A list of extension pictures alone keeps its keys.
    ASSERT_TRUE(runs::renameFile(ctx_, "b.txt", "d.txt", folder_));
    EXPECT_EQ(directory.small.indexOf(QStringLiteral(".TXT")), 1);
    EXPECT_EQ(directory.small.count(), 1);
}

// During an undo the recorded name is used literally: no map, no marker cut and no folders. The
// item can move from "2003/Jan" back to the top folder. No journal, createdDirs or refill entry is
// written, yet the order snapshot still follows.
TEST_F(RenameTest, UndoRestoresTheRecordedNameExactly) {
    // Linux names may hold every character that the map and the marker would change.
    const QString original = "we<\\>ird:na?me\\*|\"x\".txt";
    dir_.mkdir("2003");
    dir_.mkdir("2003/Jan");
    dir_.write("2003/Jan/plain.txt", "P");
    dir_.write("moved", "M");
    ctx_.fileMode = filelists::Source::FreeSelect;
    state_.undoInProgress = true;
    state_.orderSnapshot = {folder_ + "moved"};

    ASSERT_TRUE(runs::renameFile(ctx_, "2003/Jan/plain.txt", original, folder_));
    ASSERT_TRUE(runs::renameFile(ctx_, "moved", "a<\\>b", folder_));

    EXPECT_EQ(treeOf(dir_.path()),
              (std::map<std::string, std::string>{{"2003", "<dir>"},
                                                  {"2003/Jan", "<dir>"},
                                                  {original.toStdString(), "P"},
                                                  {"a<\\>b", "M"}}));
    EXPECT_EQ(report_.lines.first(), "File Renamed: 2003/Jan/plain.txt --> " + original);
    EXPECT_EQ(state_.filesRenamedCount, 2);
    EXPECT_TRUE(state_.undoFiles.isEmpty());
    EXPECT_TRUE(state_.createdDirs.isEmpty());
    EXPECT_TRUE(state_.dragDropRefillFiles.isEmpty());
    EXPECT_EQ(state_.orderSnapshot, QStringList{folder_ + "a<\\>b"});
}

// An undo that meets an existing name also refuses, with the usual collision warning and count.
TEST_F(RenameTest, UndoCollisionIsAWarningToo) {
    dir_.write("a", "new owner");
    dir_.write("b", "renamed");
    state_.undoInProgress = true;
    const auto before = treeOf(dir_.path());
    EXPECT_FALSE(runs::renameFile(ctx_, "b", "a", folder_));
    EXPECT_EQ(treeOf(dir_.path()), before);
    EXPECT_EQ(report_.lines,
              QStringList{"WARNING: Couldn't rename file <b> as <a> Filename already exists..."});
    EXPECT_EQ(state_.warningCount, 1);
}

// A new name past the file system's limit (a tag or list text of megabytes) is refused before
// the disk is asked, and its lines show the start of the piece that is too long and its length
// in bytes, never the whole text.
TEST_F(RenameTest, ANamePastTheLimitIsRefusedWithShortLines) {
    // The limit is counted in bytes: 255 'x' pass. 128 copies of U+00E9 take two bytes each, which
    // gives 256. The megabyte name is 1048576 + 4 bytes, which gives 1048580. A refused piece is
    // shown as its first 40 characters, an ellipsis and its byte count.
    const QString ellipsis(QChar(0x2026));
    const QString megabyte = QString(1 << 20, QLatin1Char('T')) + ".mp3";
    const struct {
        const char* what;
        QString newName;
        QString shown;  // what the warning line shows of it; empty: it is renamed
    } cases[] = {
        {"the limit itself", QString(255, QLatin1Char('x')), QString()},
        {"one byte more", QString(256, QLatin1Char('x')),
         QString(40, QLatin1Char('x')) + ellipsis + "(256 bytes)"},
        {"two-byte characters", QString(128, QChar(0xE9)),
         QString(40, QChar(0xE9)) + ellipsis + "(256 bytes)"},
        {"a megabyte", megabyte, QString(40, QLatin1Char('T')) + ellipsis + "(1048580 bytes)"},
        {"a megabyte sub-folder", megabyte + "<\\>b.txt",
         QString(40, QLatin1Char('T')) + ellipsis + "(1048580 bytes)/b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        dir.write("a.txt", "A");
        const QString folder = QString::fromStdString(dir.path()) + "/";
        runs::RunState state;
        RecordingReport report;
        runs::RunContext ctx{.state = state, .report = report};
        // The log keeps growing across the cases, so this records its size before the rename.
        const auto logged = logLines().size();
        // The preview shows the name only where the run gives it.
        EXPECT_EQ(runs::previewText(c.newName, "a.txt").isEmpty(), !c.shown.isEmpty());
        const bool renamed = runs::renameFile(ctx, "a.txt", c.newName, folder);
        ASSERT_EQ(report.lines.size(), 1);
        const QString line = report.lines.first();
        // Both the report line and the log line stay short, even for a megabyte name.
        EXPECT_LT(line.size(), 400);
        ASSERT_EQ(logLines().size(), logged + 1);
        EXPECT_LT(logLines().last().size(), 400 + folder.size() * 2);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(renamed) << line.toStdString();
            continue;
        }
        EXPECT_FALSE(renamed);
        // The byte count is taken back out of the shown text: "(256 bytes)" becomes "256 bytes)"
        // after the "(", then "256" before the first space.
        EXPECT_EQ(line, "WARNING: Couldn't rename file <a.txt> as <" + c.shown + "> Skipping... (" +
                            (c.newName.contains("<\\>") ? "a sub-folder in " : "") +
                            "the new name of \"" + folder + "a.txt\" is " +
                            c.shown.section('(', 1).section(' ', 0, 0) +
                            " bytes long; a name or sub-folder may hold at most 255)")
            << line.toStdString();
        EXPECT_EQ(treeOf(dir.path()), (std::map<std::string, std::string>{{"a.txt", "A"}}));
    }
}

// "a:b.txt" maps to "a-b.txt", which equals the old name, so the file and its content stay as they
// were.
TEST_F(RenameTest, ANameEqualOnlyAfterTheMapKeepsFileAndContent) {
    dir_.write("a-b.txt", "A");
    runs::renameFile(ctx_, "a-b.txt", "a:b.txt", folder_);
    EXPECT_EQ(treeOf(dir_.path()), (std::map<std::string, std::string>{{"a-b.txt", "A"}}));
}

// The steps chain renames, collide, pass through a created level, and try refused ".." levels,
// some of them on items already moved. The only demand is that contentsOf reads the same before
// and after, and that at least one step warned.
TEST_F(RenameTest, ManyRenamesKeepEveryContent) {
    // A mix of moves, chains, collisions and refusals: no content may disappear.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        dir_.write(name, std::string("content of ") + name);
    }
    dir_.mkdir("f");
    dir_.write("f/g", "content of g");
    const auto before = contentsOf(dir_.path());
    const struct {
        const char* oldName;
        const char* newName;
        bool dir;
    } steps[] = {
        {"a", "b", false},           {"b", "x<\\>b", false},  {"c", "b", false},
        {"d", "f", false},           {"e", "f<\\>g", false},  {"f", "x", true},
        {"f", "y<\\>..<\\>f", true}, {"e", "..<\\>e", false}, {"e", "f<\\>e", false},
        {"c", "x<\\>b", false},
    };
    for (const auto& step : steps) {
        if (step.dir) {
            runs::renameDir(ctx_, step.oldName, step.newName, folder_);
        } else {
            runs::renameFile(ctx_, step.oldName, step.newName, folder_);
        }
    }
    EXPECT_EQ(contentsOf(dir_.path()), before);
    EXPECT_GT(state_.warningCount, 0);
}

}  // namespace

namespace {

// The rename by hand gives the run's name, the run's refusals and the run's warning lines,
// for files and folders alike, and touches nothing else.
TEST_F(RenameTest, ARenameByHandFollowsTheRunsRules) {
    dir_.write("a.txt", "A");
    dir_.write("taken.txt", "T");
    fs::create_directory(disk("d"));
    // The common tail of the warnings for ".", "..", and empty names.
    const QString invalid = " Skipping... (a name or sub-folder may not be empty, \".\" or \"..\")";
    const struct {
        const char* oldName;
        const char* typed;
        const char* newName;
        bool renamed;
        QString warning;
    } cases[] = {
        {"a.txt", "a.txt", "a.txt", false, ""},
        {"a.txt", "..", "..", false, "WARNING: Couldn't rename file <a.txt> as <..>" + invalid},
        {"d", ".", ".", false, "WARNING: Couldn't rename dir <d> as <.>" + invalid},
        {"a.txt", "x\ty", "x\ty", false,
         "WARNING: Couldn't rename file <a.txt> as <x\ty> Skipping... (a name or sub-folder may "
         "not hold a control character such as a line break)"},
        {"a.txt", "taken.txt", "taken.txt", false,
         "WARNING: Couldn't rename file <a.txt> as <taken.txt> Filename already exists..."},
        {"d", "taken.txt", "taken.txt", false,
         "WARNING: Couldn't rename dir <d> as <taken.txt> Filename already exists..."},
        {"gone.txt", "b.txt", "b.txt", false,
         "WARNING: Couldn't rename file <gone.txt> as <b.txt> Skipping... ("},
        // A typed separator or marker never moves the item.
        {"a.txt", "x/y<\\>z", "x-y[-]z", true, ""},
        {"d", "e", "e", true, ""},
    };
    for (const auto& c : cases) {
        const runs::HandRename result = runs::renameByHand(folder_, c.oldName, c.typed);
        EXPECT_EQ(result.newName, c.newName) << c.typed;
        EXPECT_EQ(result.renamed, c.renamed) << c.typed;
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(result.warning.isEmpty()) << c.typed << " " << result.warning.toStdString();
        } else {
            // Compared by prefix, because the missing-source warning goes on with a reason.
            EXPECT_TRUE(result.warning.startsWith(c.warning))
                << c.typed << " " << result.warning.toStdString();
        }
    }
    EXPECT_EQ(testsupport::readAll(disk("x-y[-]z")), "A");
    EXPECT_EQ(testsupport::readAll(disk("taken.txt")), "T");
    EXPECT_TRUE(fs::is_directory(disk("e")));
    EXPECT_FALSE(onDisk("x"));
    EXPECT_TRUE(report_.lines.isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
}

}  // namespace
