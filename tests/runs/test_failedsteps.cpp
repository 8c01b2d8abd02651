// Steps of a run that fail or are refused: the item stays as it was, nothing made for the step
// is left behind, and the warning line says which item (by its whole path) and why.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>

#include "engine/log.h"
#include "runs/preview.h"
#include "runs/rename.h"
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

// A new name holding a control character is refused as a whole, whichever piece holds it, and
// the preview shows what the run does: no new name.
TEST(ControlCharacterTest, ANameHoldingOneIsRefusedByTheRunAndThePreviewAlike) {
    const struct {
        const char* newName;
        bool refused;
    } cases[] = {
        {"piman\r\njzig.mp3", true},
        {"a\nb", true},
        {"tab\there", true},
        {"del\x7f.txt", true},
        {"\x01", true},
        {"sub\r<\\>a.txt", true},  // in a sub-folder level
        {"sub<\\>a\x1f.txt", true},
        {"plain name.txt", false},
        {"caf\xc3\xa9 \xc2\x85.txt", false},  // U+0085 is no character below a space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        const runs::TargetName parsed = runs::parseNewName(QString::fromUtf8(c.newName));
        EXPECT_EQ(parsed.controlCharacter, c.refused);
        EXPECT_EQ(parsed.valid, !c.refused);
        EXPECT_EQ(runs::previewText(QString::fromUtf8(c.newName)).isEmpty(), c.refused);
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

}  // namespace
