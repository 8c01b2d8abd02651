// The preview column against the run, through the window, in every mode that renames: a folder
// of awkward names (bytes that are no UTF-8, a line break, a leading dot, a trailing dot and
// space, a name of 255 bytes, two names that become one, a change of case alone, a name that
// would become empty, "%", "*", "?" and "\", links and a FIFO), a whole preview, then Rename!,
// and once more on the rows the run left. Every row must end on disk with exactly the bytes
// its preview showed, a row the preview left empty keeps its name, and the count the window
// showed is the count the run renamed. Two rows shown with one name are the exception the
// preview does not foresee: the run gives the name to one and refuses the other.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/commands/freeselect.h"
#include "mainwindow/commands/listcommands.h"
#include "mainwindow/modes/modetable.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/mp3files.h"
#include "tests/mainwindow/regsvr.h"
#include "tests/mainwindow/windowsandbox.h"
#include "tests/support/shownbytes.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WindowTest;

const std::string kLongName = std::string(251, 'a') + ".txt";  // 255 bytes, the limit

// Relative paths below the folder, bytes as on disk; folders end with "/".
std::set<std::string> entries(const std::string& root) {
    std::set<std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = entry.path().string().substr(root.size() + 1);
        all.insert(fs::is_directory(entry.symlink_status()) ? relative + "/" : relative);
    }
    return all;
}

std::string shown(const std::set<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += "  " + testsupport::shownBytes(path) + "\n";
    }
    return text;
}

// The inputs most rows of the table share: every "a" becomes "b".
std::vector<std::string> aToB() {
    return {"optReplaceSingle", "txtFind=a", "txtReplace=b"};
}

// One row of the table: the mode tab, its inputs and the shared options.
//   inputs: "txtName=text" sets a text, "chkName:1" a box, "optName" chooses an option,
//   "@Tab" shows a mode tab, "!" makes a whole preview.
//   stored: keys written before the start (the Files, Directories and Sub-folders boxes,
//   "Only Rename Selected", settings of the settings dialog).
//   select: with it, the rows whose name holds this text are selected.
struct Case {
    const char* what;
    const char* tab;
    std::vector<std::string> inputs;
    std::vector<std::pair<const char*, QString>> stored = {};
    const char* select = nullptr;
    // Clicks on the name column's header before the preview (a sort).
    int headerClicks = 0;
    // No row changes (every new name is refused).
    bool renamesNothing = false;
    // The entries are added to Free Select, each file and folder, and renamed there.
    bool freeSelect = false;
    // The tag library is not registered: the window starts without it.
    bool noTagLibrary = false;
};

class PreviewMatchesRunTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Case exceptions and a batch list in the program folder.
        sandbox.program().write("exceptions.txt", "DUP\r\n");
        sandbox.program().write("replace.txt", "a/A/1/0/0/0\r\n%/ pct/1/0/0/0\r\n");
    }

    void fill() {
        for (const std::string& name :
             {std::string("caf\xe9 a.txt"), std::string("new\nline a.txt"), std::string(".dot a"),
              std::string("trail a. "), kLongName, std::string("Dup a.txt"),
              std::string("dup A.txt"), std::string("Case Only.TXT"), std::string("a"),
              std::string("100% a.txt"), std::string("star*a.txt"), std::string("what?a.txt"),
              std::string("back\\a.txt"), std::string("  lead  two a .txt")}) {
            dir->write(name, name);
        }
        dir->write("song.mp3", testsupport::id3v23({{"TPE1", "AC/DC"}, {"TIT2", "Back*In?Black"}}) +
                                   testsupport::mpegFrames());
        dir->mkdir("album.mp3");
        // Entries that are no regular file: a FIFO, and links to a file, to nothing and to a
        // folder (each renamed as the entry it is, never followed).
        ASSERT_EQ(::mkfifo((dir->path() + "/pipe a.mp3").c_str(), 0644), 0);
        ASSERT_EQ(::symlink("song.mp3", (dir->path() + "/link a.mp3").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (dir->path() + "/dangling a.txt").c_str()), 0);
        ASSERT_EQ(::symlink("sub a", (dir->path() + "/dirlink a").c_str()), 0);
        dir->mkdir("sub a");
        dir->write("sub a/inner a.txt", "inner");
    }

    void apply(const std::string& input) const {
        if (input == "!") {
            wholePreview();
        } else if (input.front() == '@') {
            ASSERT_TRUE(window->selectModeTab(
                mainwindow::modeTabPosition(QString::fromStdString(input.substr(1)))));
        } else if (const auto eq = input.find('='); eq != std::string::npos) {
            ASSERT_TRUE(window->setText(QString::fromStdString(input.substr(0, eq)),
                                        QString::fromStdString(input.substr(eq + 1))))
                << input;
        } else if (const auto colon = input.find(':'); colon != std::string::npos) {
            ASSERT_TRUE(window->setCheck(QString::fromStdString(input.substr(0, colon)),
                                         std::stoi(input.substr(colon + 1))))
                << input;
        } else {
            ASSERT_TRUE(window->selectOption(QString::fromStdString(input))) << input;
        }
    }

    // Ticks and lets the slices run until the column is whole for the current inputs.
    void wholePreview() const {
        auto& panels = window->modePanels();
        for (int turn = 0; turn < 100000; ++turn) {
            if (panels.previewRunning()) {
                QApplication::processEvents();
            } else if (window->state().previewPending) {
                panels.tmrPreviewTimer();
            } else {
                return;
            }
        }
        FAIL() << "the preview never ended";
    }

    // Writes the shared options, starts the window on a fresh folder and makes a whole preview
    // of the case's inputs.
    void startCase(const Case& c) {
        dir.emplace();
        fill();
        std::vector<std::pair<const char*, QString>> stored = {
            {"txtPath", platform::fromNativePath(dir->path() + "/")},
            {"chkFiles", "1"},
            {"chkDirs", "0"},
            {"chkSub", "0"},
            {"uncheckSubsdirsAtStartup", "0"},
            {"processHidden", "1"},
            {"chkOnlyRenameSelected", "0"},
            {"chkSimulation", "0"},
            {"chkThumbnails", "0"},
            {"exceptionsEnabled", "0"},
            {"alwaysShowDirs", "0"},
            {"txtPattern", "*.*"}};
        stored.insert(stored.end(), c.stored.begin(), c.stored.end());
        for (const auto& [key, value] : stored) {
            sandbox.store({{key, value}});
        }
        ASSERT_EQ(testsupport::regsvr(c.noTagLibrary
                                          ? std::vector<std::string>{"/u", QUENZA_TEST_ORVANE_MP3}
                                          : std::vector<std::string>{QUENZA_TEST_ORVANE_MP3}),
                  0);
        window = start();
        window->state().mp3LibraryMissing = false;
        if (c.freeSelect) {
            window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
            // A dangling link names nothing and is not added.
            for (const std::string& entry : entries(dir->path())) {
                const std::string path = dir->path() + "/" + entry;
                window->freeSelect().dragDropAdd(platform::fromNativePath(
                    entry.back() == '/' ? path.substr(0, path.size() - 1) : path));
            }
        }
        ASSERT_TRUE(window->selectModeTab(mainwindow::modeTabPosition(QString::fromUtf8(c.tab))));
        for (const std::string& input : c.inputs) {
            apply(input);
        }
        if (c.select) {
            for (int row = 0; row < list()->rowCount(); ++row) {
                if (list()->text(row, 0).contains(QString::fromUtf8(c.select))) {
                    list()->selectRow(row, true);
                }
            }
            window->state().selectionRecountPending = true;
            window->modePanels().tmrPreviewTimer();
        }
        for (int click = 0; click < c.headerClicks; ++click) {
            window->listCommands().columnClick(list(), 0);
        }
        window->modePanels().optionsChanged();
        wholePreview();
    }

    // Runs after a whole preview and compares what the run did with what the column showed;
    // the number of rows the column showed a new name for.
    int previewThenRun(bool previewFails = false) {
        const std::set<std::string> before = entries(dir->path());
        Renames renames = shownRenames(before);
        const int previewed = static_cast<int>(renames.size());
        // A pass that failed gives no count.
        EXPECT_EQ(window->panelText(QStringLiteral("preview")),
                  previewFails     ? QString()
                  : previewed == 1 ? QStringLiteral("1 item to rename...")
                                   : QStringLiteral("%1 items to rename...").arg(previewed));
        if (!window->ui().cmdExecute->isEnabled()) {
            ADD_FAILURE() << "Rename! is disabled";
            return previewed;
        }

        window->ui().cmdExecute->click();
        QStringList lines;
        if (runs::RunWindow* runWindow = window->runWindow()) {
            lines = runWindow->lines();
            runWindow->close();
        }
        QApplication::processEvents();
        const std::string said = lines.join('\n').toStdString();
        const std::set<std::string> after = entries(dir->path());

        // A name shown for more than one row, or that an entry staying where it is holds: the
        // run gives it to one row at most and refuses the others, which keep their names
        // (nothing is ever replaced). The preview shows each row the name its mode gives it,
        // without looking at the other rows or the disk.
        std::map<std::string, std::vector<std::string>> byTarget;
        for (const auto& [old, name] : renames) {
            byTarget[folderOf(old) + name].push_back(old);
        }
        int refused = 0;
        for (const auto& [target, rows] : byTarget) {
            const bool held = before.count(target) != 0 && renames.count(target) == 0;
            if (rows.size() < 2 && !held) {
                continue;
            }
            std::size_t kept = 0;
            for (const std::string& old : rows) {
                if (after.count(old) != 0) {
                    renames.erase(old);
                    ++kept;
                }
            }
            EXPECT_GE(kept, held ? rows.size() : rows.size() - 1)
                << testsupport::shownBytes(target);
            refused += static_cast<int>(kept);
        }
        EXPECT_EQ(lines.filter(QStringLiteral("Filename already exists...")).size(), refused)
            << said;

        EXPECT_EQ(shown(after), shown(expectedEntries(before, renames))) << said;
        const auto& run = window->runState();
        EXPECT_EQ(run.filesRenamedCount + run.dirsRenamedCount, previewed - refused) << said;
        return previewed;
    }

    // Old relative path -> the new name in its folder, as the column shows it in bytes (a
    // folder's both end with "/").
    using Renames = std::map<std::string, std::string>;
    Renames shownRenames(const std::set<std::string>& before) const {
        const std::string root = dir->path() + "/";
        Renames renames;
        for (int row = 0; row < list()->rowCount(); ++row) {
            const QString preview = list()->text(row, 1);
            if (preview.isEmpty()) {
                continue;
            }
            const std::string old = platform::nativePath(list()->text(row, 2)).substr(root.size()) +
                                    platform::nativePath(list()->text(row, 0));
            const std::string slash = before.count(old + "/") != 0 ? "/" : "";
            renames[old + slash] = platform::nativePath(preview) + slash;
        }
        return renames;
    }

    static std::string folderOf(const std::string& path) {
        const std::size_t cut = path.rfind('/', path.size() - 2);
        return cut == std::string::npos ? "" : path.substr(0, cut + 1);
    }

    // The entries after the renames: a renamed folder takes what lies in it, and a sub-folder
    // marker makes its folders.
    static std::set<std::string> expectedEntries(const std::set<std::string>& before,
                                                 const Renames& renames) {
        std::function<std::string(const std::string&)> renamed = [&](const std::string& path) {
            const std::string folder = folderOf(path);
            const auto found = renames.find(path);
            return (folder.empty() ? "" : renamed(folder)) +
                   (found != renames.end() ? found->second : path.substr(folder.size()));
        };
        std::set<std::string> expected;
        for (const std::string& path : before) {
            const std::string now = renamed(path);
            for (std::size_t slash = now.find('/'); slash != std::string::npos;
                 slash = now.find('/', slash + 1)) {
                expected.insert(now.substr(0, slash + 1));
            }
            expected.insert(now);
        }
        return expected;
    }

    platform::ListView* list() const {
        return window->state().fileMode == filelists::Source::FreeSelect ? window->ui().lwDragDrop
                                                                         : window->ui().lwDirectory;
    }

    std::optional<TempDir> dir;
    std::unique_ptr<mainwindow::FrmMain> window;
};

TEST_F(PreviewMatchesRunTest, EveryRowEndsAsItsPreviewShowed) {
    using Stored = std::vector<std::pair<const char*, QString>>;
    const Stored dirsAndSub = {{"chkDirs", "1"}, {"chkSub", "1"}};
    const Stored dirsOnly = {{"chkFiles", "0"}, {"chkDirs", "1"}};
    const Stored onlySelected = {{"chkOnlyRenameSelected", "1"}};
    const std::vector<Case> cases = {
        {"replace", "Replace", aToB()},
        {"replace, files, folders and sub-folders", "Replace", aToB(), dirsAndSub},
        {"replace, folders only", "Replace", aToB(), dirsOnly},
        {"replace, the boxes changed in the window",
         "Replace",
         {"chkSub:1", "chkDirs:1", "chkFiles:0", "optReplaceSingle", "txtFind=a", "txtReplace=b"}},
        {"replace, the boxes changed back in the window",
         "Replace",
         {"chkFiles:0", "chkFiles:1", "chkDirs:0", "chkSub:0", "optReplaceSingle", "txtFind=a",
          "txtReplace=b"},
         dirsAndSub},
        {"replace, only selected", "Replace", aToB(), onlySelected, "%"},
        {"replace, hidden entries and a pattern leave entries out",
         "Replace",
         aToB(),
         {{"processHidden", "0"}, {"txtPattern", "*.txt"}, {"chkDirs", "1"}}},
        {"replace by nothing", "Replace", {"optReplaceSingle", "txtFind=a", "txtReplace="}},
        {"replace, name only",
         "Replace",
         {"optReplaceSingle", "txtFind=t", "txtReplace=T", "chkCaseSensitive:1",
          "chkProcessFileExt:0"}},
        {"replace, extension only",
         "Replace",
         {"optReplaceSingle", "txtFind=t", "txtReplace=T", "chkCaseSensitive:1",
          "chkProcessFilename:0"}},
        {"replace, longer names", "Replace", {"optReplaceSingle", "txtFind=a", "txtReplace=aa"}},
        {"replace by characters a name cannot hold",
         "Replace",
         {"optReplaceSingle", "txtFind=a", "txtReplace=*?\\/"}},
        {"replace by the sub-folder marker",
         "Replace",
         {"optReplaceSingle", "txtFind= a", "txtReplace=<\\>x"},
         dirsAndSub},
        {"replace the dot", "Replace", {"optReplaceSingle", "txtFind=.", "txtReplace="}},
        {"batch replace", "Replace", {"optReplaceBatch"}, dirsAndSub},
        {"case: lower name, upper extension", "Case", {"Case1_2", "Case2_1"}, dirsAndSub},
        {"case: upper, with exceptions",
         "Case",
         {"Case1_1", "Case2_0"},
         {{"exceptionsEnabled", "1"}}},
        {"add at the beginning",
         "AddCrop",
         {"optAdd", "optAddBeginning", "txtAdd=%*", "txtAddPos=0"},
         dirsAndSub},
        {"add at the end", "AddCrop", {"optAdd", "optAddEnding", "txtAdd= .", "txtAddPos=0"}},
        {"crop the first three",
         "AddCrop",
         {"optCrop", "optCropBeginning", "txtCropNumber=3", "txtCropPos=0"}},
        {.what = "crop everything",
         .tab = "AddCrop",
         .inputs = {"optCrop", "optCropBeginning", "txtCropNumber=300", "txtCropPos=0"},
         .renamesNothing = true},
        {"numbers",
         "Enum",
         {"chkEnumTab_Enum", "txtEnumFormat=<ENUM>_<FULLNAME>", "chkEnumAutoZeros:0",
          "txtEnumZeros=3", "txtEnumStart=1", "txtEnumStep=1"},
         dirsAndSub},
        {"numbers alone, only selected",
         "Enum",
         {"chkEnumTab_Enum", "txtEnumFormat=<ENUM>", "chkEnumAutoZeros:1", "txtEnumStart=9",
          "txtEnumStep=1"},
         onlySelected,
         "a"},
        {"numbers, the list sorted by name",
         "Enum",
         {"chkEnumTab_Enum", "txtEnumFormat=<ENUM> <FULLNAME>", "chkEnumAutoZeros:1",
          "txtEnumStart=1", "txtEnumStep=1"},
         dirsAndSub,
         nullptr,
         2},
        {.what = "mp3 tags, the tag library missing, after a replace",
         .tab = "Mp3",
         .inputs = {"@Replace", "optReplaceSingle", "txtFind=a", "txtReplace=b", "!", "@Mp3",
                    "txtMp3Format=<ARTIST> - <TITLE>", "chkMp3OnlyMp3Files:1"},
         .renamesNothing = true,
         .noTagLibrary = true},
        {.what = "free select, replace", .tab = "Replace", .inputs = aToB(), .freeSelect = true},
        {.what = "free select, replace by the sub-folder marker, only selected",
         .tab = "Replace",
         .inputs = {"optReplaceSingle", "txtFind= a", "txtReplace=<\\>x"},
         .stored = onlySelected,
         .select = "a",
         .freeSelect = true},
        {.what = "free select, numbers",
         .tab = "Enum",
         .inputs = {"chkEnumTab_Enum", "txtEnumFormat=<ENUM>_<FULLNAME>", "chkEnumAutoZeros:1",
                    "chkEnumResetBetweenDirs:1", "txtEnumStart=1", "txtEnumStep=1"},
         .headerClicks = 1,
         .freeSelect = true},
        {.what = "free select, mp3 tags",
         .tab = "Mp3",
         .inputs = {"txtMp3Format=<ARTIST> - <TITLE>", "chkMp3OnlyMp3Files:0"},
         .freeSelect = true},
        {.what = "free select, type detection",
         .tab = "Format",
         .inputs = {"chkFormatTab_Detect", "chkFileDetect_TryMp3:1", "chkFileDetect_TryText:1"},
         .freeSelect = true},
        {.what = "free select, mp3 tags, the tag library missing, after a replace",
         .tab = "Mp3",
         .inputs = {"@Replace", "optReplaceSingle", "txtFind=a", "txtReplace=b", "!", "@Mp3",
                    "txtMp3Format=<ARTIST> - <TITLE>", "chkMp3OnlyMp3Files:0"},
         .renamesNothing = true,
         .freeSelect = true,
         .noTagLibrary = true},
        {.what = "free select, format",
         .tab = "Format",
         .inputs = {"chkFormatTab_Format", "txtFormat=<NAME> (<SIZE>).<EXT>"},
         .freeSelect = true},
        {"numbers again in each folder, folders shown but not renamed",
         "Enum",
         {"chkEnumTab_Enum", "txtEnumFormat=<ENUM>_<FULLNAME>", "chkEnumAutoZeros:1",
          "chkEnumResetBetweenDirs:1", "txtEnumStart=1", "txtEnumStep=1"},
         {{"alwaysShowDirs", "1"}, {"chkSub", "1"}}},
        {"number padding", "Enum", {"chkEnumTab_Normalize", "txtNormalize=4"}},
        {"format", "Format", {"chkFormatTab_Format", "txtFormat=<NAME> (<SIZE>).<EXT>"}},
        {"format, folders",
         "Format",
         {"chkFormatTab_Format", "txtFormat=<NAME>%.<EXT>"},
         dirsAndSub},
        {"format, folder counts and sub-folders",
         "Format",
         {"chkFormatTab_Format", "chkFormatAllMustBeAvailable:0",
          "txtFormat=<DIRFILES> <SDIRFILES> <DIRDIRS><\\><PARENT><\\><FULLNAME>"},
         dirsAndSub},
        {"format, dates and sizes of files and folders",
         "Format",
         {"chkFormatTab_Format", "chkFormatAllMustBeAvailable:0",
          "txtFormat=<DATE> <TIME> <DIRSIZE> <FLETTER><\\><NAME>.<EXT>"},
         dirsAndSub},
        {"space", "misc", {"chkSpaceBeginning:1", "chkSpaceEnd:1", "chkSpaceShrink:1"}},
        {"mp3 tags", "Mp3", {"txtMp3Format=<ARTIST> - <TITLE>", "chkMp3OnlyMp3Files:1"}},
        {"mp3 tags, folders ticked, any extension",
         "Mp3",
         {"txtMp3Format=<ARTIST> - <TITLE>", "chkMp3OnlyMp3Files:0"},
         dirsAndSub},
        {"type detection, folders ticked",
         "Format",
         {"chkFormatTab_Detect", "chkFileDetect_TryMp3:1", "chkFileDetect_TryText:1"},
         dirsAndSub},
        {"replace, folders shown but not renamed", "Replace", aToB(), {{"alwaysShowDirs", "1"}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startCase(c);
        const int first = previewThenRun(c.noTagLibrary);
        EXPECT_EQ(first > 0, !c.renamesNothing);
        // Once more with the same options, on the rows as the run left them.
        window->modePanels().optionsChanged();
        wholePreview();
        SCOPED_TRACE("the second run");
        previewThenRun(c.noTagLibrary);
        window.reset();
    }
}

}  // namespace
