// Steps of a run that fail or are refused: the item stays as it was, nothing made for the step
// is left behind, and the warning line says which item (by its whole path) and why.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <unistd.h>

#include <functional>
#include <string>

#include "engine/log.h"
#include "platform/text/nativepath.h"
#include "runs/naming/preview.h"
#include "runs/naming/rename.h"
#include "tests/runs/driverharness.h"
#include "tests/runs/runtestsupport.h"

namespace {

using testsupport::DriverHarness;
using testsupport::joined;
using testsupport::TempDir;

class FailedStepTest : public ::testing::Test {
protected:
    void SetUp() override { engine::setErrorsLogged(false); }
    QStringList logLines() const { return program.logLines(); }

    testsupport::ProgramFolder program;
    TempDir dir;
    DriverHarness h;
};

// In a recursive run the reason in brackets names the file by its whole path, so that the line
// tells which folder it lies in; a folder name that is not UTF-8 keeps its bytes in log.txt, as
// the path in front of the reason does.
TEST_F(FailedStepTest, TheReasonOfAFailedStepNamesTheWholePath) {
    const std::string folderName = "sub caf\xe9";
    const struct {
        const char* name;
        const char* entry;  // inside the sub-folder
        std::function<void(DriverHarness&)> setUp;
        const char* reasonStart;
        std::string newEntry;  // a rename's new name, named in the reason too
    } cases[] = {
        {"a created date", "DE - .gif",
         [](DriverHarness& h) { testsupport::dateRun(h.inputs, true); },
         "Linux cannot set a file's creation time (", ""},
        {"a link's attributes", "link",
         [](DriverHarness& h) {
             h.inputs.attributeRun = true;
             h.inputs.attrib.chkA = 1;
         },
         "Linux cannot change the attributes of a symbolic link (", ""},
        {"a name too long", "DE - .gif",
         [](DriverHarness& h) {
             testsupport::replaceNames(h.inputs, QStringLiteral("DE"),
                                       QString(300, QLatin1Char('x')));
         },
         "the new name of ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tree;
        DriverHarness run;
        testsupport::ProgramFolder logs;
        tree.mkdir(folderName);
        testsupport::writeFile(tree, folderName + "/DE - .gif", "gif", 1);
        ASSERT_EQ(::symlink("DE - .gif", tree.file(folderName + "/link").c_str()), 0);
        run.recursive = true;
        run.loadFolder(tree.path());
        c.setUp(run);
        run.run();

        std::string reason =
            std::string(c.reasonStart) + "\"" + tree.file(folderName + "/" + c.entry) + "\"";
        if (!c.newEntry.empty()) {
            reason += " to \"" + tree.file(folderName + "/" + c.newEntry) + "\"";
        }
        const QStringList warned =
            run.lines().filter(QString::fromUtf8(c.reasonStart)).filter(QStringLiteral("WARNING"));
        ASSERT_FALSE(warned.isEmpty()) << joined(run.lines());
        EXPECT_TRUE(warned.first().contains(platform::fromNativePath(reason)))
            << warned.first().toStdString();
        // log.txt holds the folder's own bytes, in the line's path and in its reason alike.
        EXPECT_NE(testsupport::readAll(logs.dir().file("log.txt")).find(reason), std::string::npos)
            << testsupport::readAll(logs.dir().file("log.txt"));
    }
}

// A new name that gains a control character is refused as a whole, whichever piece holds it,
// and the preview shows what the run does: no new name. Those the old name had may stay.
TEST(ControlCharacterTest, ANameGainingOneIsRefusedByTheRunAndThePreviewAlike) {
    const struct {
        const char* newName;
        const char* oldName;
        bool refused;
    } cases[] = {
        {"piman\r\njzig.mp3", "piman - jzig.mp3", true},
        {"a\nb", "a b", true},
        {"tab\there", "", true},
        {"del\x7f.txt", "del.txt", true},
        {"\x01", "x", true},
        {"sub\r<\\>a.txt", "a.txt", true},  // in a sub-folder level
        {"sub<\\>a\x1f.txt", "a.txt", true},
        {"plain name.txt", "", false},
        {"caf\xc3\xa9 \xc2\x85.txt", "", false},  // U+0085 is no character below a space
        // Kept from the old name: the same characters, as often or less.
        {"TAB\tNAME.TXT", "tab\tname.txt", false},
        {"tab\t.txt", "tab\t .txt", false},
        {"cr\rx.txt", "cr\rx\r.txt", false},
        {"a\tb<\\>c.txt", "a\tb c.txt", false},  // moved into a level, still one tab
        {"del\x7f"
         "2.txt",
         "del\x7f.txt", false},
        // One more of it, or another one, is gained all the same.
        {"t\t\tname.txt", "t\tname.txt", true},
        {"tab\nname.txt", "tab\tname.txt", true},
        {"tab\tname\r.txt", "tab\tname.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        const QString newName = QString::fromUtf8(c.newName);
        const QString oldName = QString::fromUtf8(c.oldName);
        const runs::TargetName parsed = runs::parseNewName(newName, oldName);
        EXPECT_EQ(parsed.controlCharacter, c.refused);
        EXPECT_EQ(parsed.valid, !c.refused);
        EXPECT_EQ(runs::previewText(newName, oldName).isEmpty(), c.refused);
    }
}

// Two repeated text frames or a replace give a name with CR LF in it: the file keeps its name,
// and log.txt says which file and why.
TEST_F(FailedStepTest, ANewNameWithALineBreakLeavesTheItemAndLogsWhy) {
    testsupport::writeFile(dir, "piman - jzig.mp3", "song", 1);
    testsupport::writeFile(dir, "other.txt", "other", 2);
    h.loadFolder(dir.path());
    const testsupport::Tree before = testsupport::snapshotTree(dir.path());
    testsupport::replaceNames(h.inputs, QStringLiteral(" - "), QStringLiteral("\r\n"));
    h.run();

    EXPECT_EQ(testsupport::snapshotTree(dir.path()), before);
    const QString line = QStringLiteral("WARNING: Couldn't rename file <") + h.folder +
                         QStringLiteral("piman - jzig.mp3> as <") + h.folder +
                         QStringLiteral(
                             "piman\r\njzig.mp3> Skipping... (a name or sub-folder may "
                             "not hold a control character such as a line break)");
    EXPECT_TRUE(logLines().contains(engine::oneLine(line))) << joined(logLines());
    EXPECT_EQ(h.state.warningCount, 1);
    EXPECT_EQ(h.state.filesRenamedCount, 0);
    EXPECT_FALSE(h.undoEnabled);
}

// A rename that cannot be made takes back the sub-folders made for it: only those, never a
// folder that was there before, and the run ends with its warning and no Undo to offer.
TEST_F(FailedStepTest, ARefusedMoveLeavesNoFolderMadeForIt) {
    const std::string tooLong(300, 'x');
    const struct {
        const char* name;
        bool dirs;
        const char* pattern;  // Format pattern
    } cases[] = {
        // The folder "sub" would go into itself: sub/sub is made for it, then the move fails.
        {"a folder into itself", true, "sub<\\>sub<\\><NAME>"},
        // "made" is new, "sub" was there; the name inside is longer than a name can be.
        {"a name too long", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DriverHarness h;
        dir.mkdir("sub");
        testsupport::writeFile(dir, "sub/inside.txt", "inside", 1);
        testsupport::writeFile(dir, "a.txt", "a", 2);
        h.inputs.dirsTicked = c.dirs;
        h.loadFolder(dir.path());
        if (c.pattern != nullptr) {
            h.inputs.mode = runs::NamingMode::Format;
            h.inputs.naming.options.format.pattern = QString::fromUtf8(c.pattern);
            h.inputs.naming.options.scope = {false, true};
            h.inputs.filesTicked = false;
        } else {
            testsupport::replaceNames(
                h.inputs, QStringLiteral("a"),
                QStringLiteral("sub<\\>made<\\>") + QString::fromStdString(tooLong));
        }
        const testsupport::Tree before = testsupport::snapshotTree(dir.path());
        h.run();

        EXPECT_EQ(testsupport::snapshotTree(dir.path()), before)
            << testsupport::describe(testsupport::snapshotTree(dir.path()));
        EXPECT_TRUE(h.state.createdDirs.isEmpty()) << joined(h.state.createdDirs);
        EXPECT_TRUE(h.lines().filter(QStringLiteral("Created directory")).isEmpty())
            << joined(h.lines());
        EXPECT_EQ(h.state.warningCount, 1) << joined(h.lines());
        EXPECT_FALSE(h.undoEnabled);
    }
}

// The steps of the same run that succeeded keep their Undo, and it gives the tree back whole.
TEST_F(FailedStepTest, TheStepsThatSucceededAroundARefusedOneCanBeUndone) {
    dir.mkdir("sub");
    testsupport::writeFile(dir, "a.txt", "a", 1);
    h.inputs.dirsTicked = true;
    h.loadFolder(dir.path());
    h.inputs.mode = runs::NamingMode::Format;
    h.inputs.naming.options.format.pattern = QStringLiteral("sub<\\>sub<\\><NAME>.<EXT>");
    h.inputs.naming.options.scope = {true, true};
    const testsupport::Tree before = testsupport::snapshotTree(dir.path());
    h.run();
    ASSERT_EQ(testsupport::readAll(dir.file("sub/sub/a.txt")), "a") << joined(h.lines());
    EXPECT_EQ(h.state.warningCount, 1) << joined(h.lines());
    EXPECT_TRUE(h.undoEnabled);

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(testsupport::snapshotTree(dir.path()), before) << joined(h.lines());
    EXPECT_EQ(h.state.warningCount, 0) << joined(h.lines());
}

}  // namespace
