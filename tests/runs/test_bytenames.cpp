// Names that are not UTF-8 through the runs: a rename that changes another part of the name
// keeps the bytes it cannot decode, the undo gives back the exact names, and Save Log writes
// into the folder the dialog showed even when its name is not UTF-8.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <memory>
#include <set>
#include <string>

#include "platform/files/folderlist.h"
#include "platform/text/nativepath.h"
#include "runs/driver/runwindow.h"
#include "runs/naming/modes.h"
#include "runs/naming/rename.h"
#include "settings/programsettings.h"
#include "tests/runs/driverharness.h"
#include "tests/runs/runtestsupport.h"
#include "tests/support/fakemessages.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::TempDir;

// "caf" followed by the single byte 0xE9, which is not valid UTF-8 on its own. Qt's decoding turns
// it into U+FFFD, so it reads exactly like kReplacementName although the bytes on disk differ.
const std::string kLatin1Name = "caf\xE9";
// The same visible text, spelled with the real UTF-8 encoding of U+FFFD. Together with kLatin1Name
// it gives two names that look alike but must stay two distinct files.
const std::string kReplacementName = "caf\xEF\xBF\xBD";

// Paths handed to the run code are built here, through the platform conversion rather than
// dialogText. The tests expect them to reach the disk as the very same bytes.
QString codecPath(const std::string& bytes) {
    return platform::fromNativePath(bytes);
}

// The text Qt's own file dialogs give for a path: each byte that is not UTF-8 read as U+FFFD.
QString dialogText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Lists only the direct entries of folder, each as its raw native bytes. The set makes comparisons
// ignore directory order. directory_iterator throws if the folder does not exist.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(NameBytesRename, UpperCaseKeepsTheBytesItCannotDecode) {
    TempDir dir;
    testsupport::ProgramFolder program;
    dir.write(kLatin1Name + ".txt", "latin");
    dir.write(kReplacementName + ".txt", "replacement");
    dir.write("n\xFF\xFEw.txt", "invalid");

    runs::NamingOptions upper;
    // The expected names below show that this choice upper-cases the ASCII letters and leaves
    // every other byte as it is.
    upper.options.caseOptions = {1, 0, false};
    runs::RunState state;
    testsupport::RecordingReport report;
    runs::RunContext ctx{.state = state, .report = report};
    const QString folder = codecPath(dir.path() + "/");
    // namesIn builds the whole set before the loop starts, so a file renamed inside the loop is
    // never met a second time.
    for (const std::string& name : namesIn(dir.path())) {
        const QString oldName = codecPath(name);
        const QString newName = runs::newNameFor(runs::NamingMode::Case, upper, folder, oldName);
        EXPECT_TRUE(runs::renameFile(ctx, oldName, newName, folder)) << name;
    }
    // If the undecodable byte were lost, the 0xE9 name and the U+FFFD name would both turn into
    // one upper-case name and the two renames would clash. All three must come out distinct, with
    // their odd bytes intact.
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"CAF\xE9.txt", "CAF\xEF\xBF\xBD.txt", "N\xFF\xFEW.txt"}))
        << report.lines.join('\n').toStdString();
    // The contents pin down which old file became which new name, so a swap between the two
    // look-alike files is caught.
    EXPECT_EQ(testsupport::readAll(dir.file("CAF\xE9.txt")), "latin");
    EXPECT_EQ(testsupport::readAll(dir.file("CAF\xEF\xBF\xBD.txt")), "replacement");
    EXPECT_EQ(state.warningCount, 0);
}

TEST(NameBytesRename, ARunAndItsUndoKeepEveryByte) {
    TempDir dir;
    testsupport::DriverHarness h;
    testsupport::writeFile(dir, kLatin1Name + ".txt", "latin", 1);
    testsupport::writeFile(dir, kReplacementName + ".txt", "replacement", 2);
    // A folder whose name holds the byte too, with a selected file inside it, so the byte sits in
    // a folder level of a path and not only in the final name.
    dir.mkdir("old\xE9");
    testsupport::writeFile(dir, "old\xE9/inner\xE9.txt", "inner", 3);
    h.useFreeSelect({codecPath(dir.file(kLatin1Name + ".txt")),
                     codecPath(dir.file(kReplacementName + ".txt")),
                     codecPath(dir.file("old\xE9/inner\xE9.txt"))});
    // Only "a" is replaced: caf becomes cAf in both look-alike names. Neither old plus 0xE9 nor
    // inner plus 0xE9 contains an a, so the folder and the inner file keep their names.
    testsupport::replaceNames(h.inputs, QStringLiteral("a"), QStringLiteral("A"));
    // Taken before the run, so the undo has to restore this tree exactly, byte for byte.
    const testsupport::Tree before = testsupport::snapshotTree(dir.path());

    h.run();
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"cAf\xE9.txt", "cAf\xEF\xBF\xBD.txt", "old\xE9"}))
        << h.lines().join('\n').toStdString();
    EXPECT_EQ(namesIn(dir.file("old\xE9")), std::set<std::string>{"inner\xE9.txt"});
    // Read with readKeepingAccessTime rather than readAll, because the tree compared after the
    // undo was snapshotted before this read.
    EXPECT_EQ(testsupport::readKeepingAccessTime(dir.file("cAf\xE9.txt")), "latin");

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(testsupport::snapshotTree(dir.path()), before)
        << testsupport::describe(testsupport::snapshotTree(dir.path()));
}

TEST(NameBytesDialogPath, EachLevelIsTheEntryQtShowedOrStaysAsWritten) {
    TempDir dir;
    dir.mkdir("old\xE9");
    dir.mkdir("real\xEF\xBF\xBD");
    dir.mkdir("twin\xE9");
    dir.mkdir("twin\xE8");
    const std::string root = dir.path() + "/";
    // Existing levels resolve to their own bytes: the 0xE9 folder and the real U+FFFD folder. A
    // level that does not exist is written as the dialog text says. So gone plus 0xE9 comes back
    // with U+FFFD in place of its byte.
    const struct {
        std::string shown;  // the bytes whose dialog text is handed in
        std::string wanted;
    } cases[] = {
        {root + "plain/log.txt", root + "plain/log.txt"},
        {root + "old\xE9/log.txt", root + "old\xE9/log.txt"},
        {root + "old\xE9", root + "old\xE9"},
        {root + "real\xEF\xBF\xBD/log.txt", root + "real\xEF\xBF\xBD/log.txt"},
        // A new name typed with U+FFFD is written as typed.
        {root + "old\xE9/new\xEF\xBF\xBD.txt", root + "old\xE9/new\xEF\xBF\xBD.txt"},
        {root + "gone\xE9/log.txt", root + "gone\xEF\xBF\xBD/log.txt"},
    };
    for (const auto& c : cases) {
        const auto got = platform::pathFromQtFileName(dialogText(c.shown));
        // An ASSERT inside the loop ends the test at the first case that fails, so only that
        // case's reason is printed.
        ASSERT_TRUE(got.ok()) << got.reason();
        EXPECT_EQ(platform::nativePath(*got), c.wanted);
    }
    // twin plus 0xE9 and twin plus 0xE8 both decode to twin followed by U+FFFD. The text therefore
    // matches two folders, and the call must refuse rather than pick one of them.
    const auto twins = platform::pathFromQtFileName(dialogText(root + "twin\xE9/log.txt"));
    EXPECT_FALSE(twins.ok());
    EXPECT_NE(twins.reason().find("more than one name"), std::string::npos) << twins.reason();
}

// Installs itself as the run code's save-file service for as long as it lives and clears the
// registration when destroyed. Copying is deleted so that no second object can clear the
// registration early. Declared before the window, so the window is destroyed first.
class AnswerSaveDialog : public runs::SaveFileService {
public:
    AnswerSaveDialog() { runs::setSaveFileService(this); }
    ~AnswerSaveDialog() override { runs::setSaveFileService(nullptr); }
    AnswerSaveDialog(const AnswerSaveDialog&) = delete;
    AnswerSaveDialog& operator=(const AnswerSaveDialog&) = delete;

    // Records the start path the window offers and returns the canned answer; the other arguments
    // are ignored.
    QString chooseSaveFile(QWidget*, const QString&, const QString& start, const QString&,
                           const QString&) override {
        startPath = start;
        return answer;
    }
    QString answer;
    QString startPath;
};

TEST(NameBytesSaveLog, WritesIntoTheFolderTheDialogShowed) {
    TempDir dir;
    dir.mkdir("old\xE9");
    dir.mkdir("twin\xE9");
    dir.mkdir("twin\xE8");
    testsupport::FakeMessages messages;
    AnswerSaveDialog dialog;
    runs::RunState state;
    settings::ProgramSettings settings;
    const auto window = std::make_unique<runs::RunWindow>(state, settings);
    window->addLine(QStringLiteral("File Renamed: ") + codecPath(kLatin1Name) +
                    QStringLiteral(" --> cafe"));

    // The answer is the lossy dialog text, so saveLog has to map it back to the real 0xE9 folder.
    dialog.answer = dialogText(dir.file("old\xE9/log.txt"));
    EXPECT_TRUE(window->saveLog());
    EXPECT_EQ(testsupport::readAll(dir.file("old\xE9/log.txt")),
              "File Renamed: caf\xE9 --> cafe\r\n");
    EXPECT_TRUE(messages.shown.isEmpty());

    // Two folders that the dialog shows alike: nothing is written, and the box says why.
    dialog.answer = dialogText(dir.file("twin\xE9/log.txt"));
    EXPECT_FALSE(window->saveLog());
    // The second dialog opens at the path chosen the first time, in its dialog-text form.
    EXPECT_EQ(dialog.startPath, dialogText(dir.file("old\xE9/log.txt")));
    // The ambiguous answer writes into neither twin folder.
    EXPECT_TRUE(namesIn(dir.file("twin\xE9")).empty());
    EXPECT_TRUE(namesIn(dir.file("twin\xE8")).empty());
    // Exactly one message box appears, the error; the successful save showed none.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Error saving log file!\n\n")))
        << messages.shown[0].text.toStdString();
}

}  // namespace
