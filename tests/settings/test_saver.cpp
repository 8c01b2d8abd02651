// Saving the settings: every key the loader reads is written, and a save followed by a load
// gives every value back, texts the INI format treats specially included.
#include <gtest/gtest.h>

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "settings/keys/keys.h"
#include "settings/keys/loader.h"
#include "settings/keys/saver.h"
#include "settings/store/store.h"
#include "tests/support/tempdir.h"

namespace {

using settings::ProgramSettings;

// Stands in for the main window on both sides: the loader sets its inputs, the saver reads
// them. Names it does not hold are unknown to it.
class FakeWindow : public settings::ControlSink, public settings::ControlSource {
public:
    // Every setter stores what the loader sends under the control's name, and the getters read the
    // same maps. A name never stored, or removed later by a test, reads back as nullopt, which the
    // saver treats as a control it cannot read.
    QMap<QString, int> checks;
    QMap<QString, QString> texts;
    QMap<QString, QDate> dates;
    QMap<QString, QTime> times;
    // Option names are appended in the order they were selected, never replaced. chosenOption
    // scans from the end, so a name a test appends after the loader's selections outranks them.
    QStringList chosen;  // chosen option buttons
    // modeTabPosition returns this field as it stands, so the tab position is never unknown, even
    // before the loader selects one.
    int tab = 1;

    // Each setter accepts any name and returns true, so every control the loader touches becomes
    // known to the window and readable by the saver.
    bool setCheck(const QString& name, int value) override {
        checks[name] = value;
        return true;
    }
    bool setText(const QString& name, const QString& text) override {
        texts[name] = text;
        return true;
    }
    bool selectOption(const QString& name) override {
        chosen << name;
        return true;
    }
    bool selectModeTab(int position) override {
        tab = position;
        return true;
    }
    bool setDate(const QString& name, const QDate& date) override {
        dates[name] = date;
        return true;
    }
    bool setTime(const QString& name, const QTime& time) override {
        times[name] = time;
        return true;
    }
    // Enabling and captions are not part of the saved state, so these two calls are dropped.
    void setEnabled(const QString&, bool) override {}
    void setCaption(const QString&, const QString&) override {}

    std::optional<int> checkValue(const QString& name) const override {
        return checks.contains(name) ? std::optional(checks.value(name)) : std::nullopt;
    }
    std::optional<QString> textValue(const QString& name) const override {
        return texts.contains(name) ? std::optional(texts.value(name)) : std::nullopt;
    }
    // Worked case: with chosen = [optReplaceSingle, optReplaceBatch] and buttons
    // {optReplaceSingle, optReplaceBatch}, the scan starts at i = 1, finds optReplaceBatch at
    // index 1 of buttons and returns 1. Chosen names that are not among the buttons are skipped.
    // When none of the buttons was ever chosen, the result is nullopt.
    std::optional<int> chosenOption(const QStringList& buttons) const override {
        // The button chosen last among them, as option buttons behave.
        for (qsizetype i = chosen.size() - 1; i >= 0; --i) {
            if (const qsizetype index = buttons.indexOf(chosen.at(i)); index >= 0) {
                return static_cast<int>(index);
            }
        }
        return std::nullopt;
    }
    std::optional<int> modeTabPosition() const override { return tab; }
    std::optional<QDate> dateValue(const QString& name) const override {
        return dates.contains(name) ? std::optional(dates.value(name)) : std::nullopt;
    }
    std::optional<QTime> timeValue(const QString& name) const override {
        return times.contains(name) ? std::optional(times.value(name)) : std::nullopt;
    }
    // Only dtDate and dtTime report a check box. For every other name it is unknown.
    std::optional<bool> showsCheckBox(const QString& name) const override {
        return name == QLatin1String("dtDate") || name == QLatin1String("dtTime")
                   ? std::optional(true)
                   : std::nullopt;
    }
};

// A program folder for the lists and the error log, pointed at by QUENZA_PROGRAM_DIR.
class SaverTest : public testing::Test {
protected:
    // The previous value is kept so TearDown can write it back. An unset variable is kept as an
    // empty text.
    void SetUp() override {
        const char* old = std::getenv("QUENZA_PROGRAM_DIR");
        saved_ = old ? old : "";
        // The variable points at the program temp folder, so the lists and errors.txt of every
        // load and save land there and not in a shared folder.
        setenv("QUENZA_PROGRAM_DIR", program.path().c_str(), 1);
    }
    void TearDown() override { setenv("QUENZA_PROGRAM_DIR", saved_.c_str(), 1); }

    // The INI file lies in a folder apart from the program folder, so the settings file and the
    // lists can be checked, or broken, separately.
    QString iniPath() const { return QString::fromStdString(dir.file("settings.ini")); }
    QString programFolder() const { return QString::fromStdString(program.path()) + "/"; }
    std::string errors() const { return testsupport::readAll(program.file("errors.txt")); }

    // A fresh store is opened on each call, so a load sees only what earlier saves put on disk.
    // The screen size, date and time are fixed, so the defaults are the same on every run.
    settings::LoadedState load(FakeWindow& window) const {
        const settings::SettingsStore store(iniPath());
        settings::LoadInput input;
        input.screenTwips = QSize(19200, 14400);
        input.today = QDate(2020, 1, 1);
        input.now = QTime(1, 2, 3);
        input.programFolder = programFolder();
        return settings::loadSettings(store, window, input);
    }

    // shown, when given, receives the last flag the saver passes to the callback. A null pointer
    // ignores it.
    void save(const FakeWindow& window, const ProgramSettings& values, const QString& startPath,
              const QStringList& history, engine::TextLists lists, bool* shown = nullptr) const {
        settings::SettingsStore store(iniPath());
        settings::SaveInput input{
            values, startPath, history, lists, programFolder(), [shown](bool show) {
                if (shown) {
                    *shown = show;
                }
            }};
        settings::saveSettings(store, window, input);
    }

    testsupport::TempDir dir;
    testsupport::TempDir program;
    std::string saved_;
};

// Texts that an INI file treats specially, each of which must come back as it was.
const QStringList kHardTexts = {
    "a;b",        "a,b",        "a, b",        "\"quoted\"", "x=y",
    "#hash",      "  blanks  ", "line\nbreak", "tab\there",  "back\\slash",
    "@Invalid()", "[section]",  "%percent",    "ünï ©ödé 😀", "",
};

// Loads the defaults, changes every value, saves, then loads again into a fresh window.
TEST_F(SaverTest, EveryValueReadsBackAsItWasSaved) {
    // Load the defaults, change every value, save, and load again into a fresh window.
    FakeWindow first;
    settings::LoadedState loaded = load(first);
    ProgramSettings values = loaded.settings;
    int n = 0;
    // Keys of four characters starting with chk (chkR, chkH, chkS, chkA) take three states, so
    // they cycle through 0, 1, 2 using the shared counter n. Other checks are flipped between 0
    // and 1. Worked case: the first such key gets 0, the next 1, then 2, then 0.
    for (auto it = first.checks.begin(); it != first.checks.end(); ++it) {
        const bool grey = it.key().size() == 4 && it.key().startsWith("chk");  // chkR .. chkA
        *it = grey ? (n++ % 3) : 1 - *it;
    }
    // n carries on from the checks loop, so the texts start at an offset into kHardTexts and wrap
    // every 15 entries. Appending the key makes each value unique even where the hard text is the
    // empty one.
    for (auto it = first.texts.begin(); it != first.texts.end(); ++it) {
        if (it.key() != QLatin1String("txtPath")) {
            *it = kHardTexts.at(n++ % kHardTexts.size()) + it.key();
        }
    }
    // Both values are far from the 2020-01-01 and 01:02:03 given to load, so a default cannot pass
    // for a saved value.
    first.dates["dtDate"] = QDate(1999, 12, 31);
    first.times["dtTime"] = QTime(23, 59, 58);
    // These come after the loader's selections, so in each group the second button is the one
    // chosenOption reports.
    first.chosen << "optReplaceBatch"
                 << "Case1_6"
                 << "Case2_5"
                 << "optAttrib_Date"
                 << "optAddEnding"
                 << "optCropEnding"
                 << "optCrop"
                 << "chkFormatTab_Detect"
                 << "chkEnumTab_Normalize";
    first.tab = 7;
    // Values at the edges of their ranges: a negative position, 32767 and the largest 32-bit int.
    values.Main_Top = -300;
    values.Main_Left = 32767;
    values.Main_Width = 12000;
    values.Main_Maximized = 2;
    values.Execute_Height = 4321;
    values.frmSettings_Left = 99;
    values.enableRenameAllIfNoneSelected = false;
    values.totNumberOfFilesRenamedNew = 2147483647;
    values.showAllColumns = 1;
    values.shellShowQuenza = 0;
    values.uncheckSubsdirsAtStartup = 0;  // else the next start clears chkSub
    values.thumbsWidth = 128;
    values.dirColWidth = {1, 2, 3, 4, 5, 6, 7, 8};
    values.dragColWidth = {11, 12, 13, 14, 15, 16, 17, 18};
    values.mpegFakeBitrate = 64000;
    // Leading and trailing spaces, a semicolon, a comma and an equals sign, all of which the INI
    // text must carry unchanged.
    values.dragDropAddPath = " /a path;with, odd=chars ";
    values.tabStripFilemode = 2;
    const QString start = "/start; folder, \"x\"/";
    const QStringList history = {"/one/", "/two; 2/", " /three /"};
    engine::TextLists lists;
    lists.exceptionsList = {"IBM", "McDonald"};
    lists.batchReplaceList = {{"a", "b", 1, 0, 3, 7}};
    // Starts as true, so the check below shows that the callback was called with false.
    bool shown = true;
    save(first, values, start, history, lists, &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(errors(), "");

    // A new window, so every value it ends up with came from the file and not from the first
    // window.
    FakeWindow second;
    settings::LoadedState again = load(second);
    EXPECT_EQ(errors(), "");
    // A check missing from the second window reads as -1, which none of the saved values (0, 1 or
    // 2) equals, so a dropped key fails here.
    for (auto it = first.checks.cbegin(); it != first.checks.cend(); ++it) {
        EXPECT_EQ(second.checks.value(it.key(), -1), it.value()) << it.key().toStdString();
    }
    QMap<QString, QString> expectedTexts = first.texts;
    expectedTexts.remove("txtPath");  // the start folder goes to the command line instead
    QMap<QString, QString> gotTexts = second.texts;
    gotTexts.remove("txtPath");
    EXPECT_EQ(gotTexts, expectedTexts);
    EXPECT_EQ(second.dates, first.dates);
    EXPECT_EQ(second.times, first.times);
    EXPECT_EQ(second.tab, 7);
    // The second window holds only the loader's selections, so matching the first window's picks
    // shows the saved choice came back.
    for (const QStringList& group : {QStringList{"optReplaceSingle", "optReplaceBatch"},
                                     {"Case1_4", "Case1_6"},
                                     {"Case2_2", "Case2_5"},
                                     {"optAttrib_Attributes", "optAttrib_Date"},
                                     {"optAdd", "optCrop"},
                                     {"chkFormatTab_Format", "chkFormatTab_Detect"},
                                     {"chkEnumTab_Enum", "chkEnumTab_Normalize"}}) {
        EXPECT_EQ(second.chosenOption(group), first.chosenOption(group))
            << group.join(",").toStdString();
    }
    const ProgramSettings& got = again.settings;
    EXPECT_EQ(got.Main_Top, -300);
    EXPECT_EQ(got.Main_Left, 32767);
    EXPECT_EQ(got.Main_Width, 12000);
    EXPECT_EQ(got.Main_Maximized, 2);
    EXPECT_EQ(got.Execute_Height, 4321);
    EXPECT_EQ(got.frmSettings_Left, 99);
    EXPECT_FALSE(got.enableRenameAllIfNoneSelected);
    EXPECT_EQ(got.totNumberOfFilesRenamedNew, 2147483647);
    EXPECT_EQ(got.showAllColumns, 1);
    EXPECT_EQ(got.shellShowQuenza, 0);
    EXPECT_EQ(got.thumbsWidth, 128);
    EXPECT_EQ(got.dirColWidth, values.dirColWidth);
    EXPECT_EQ(got.dragColWidth, values.dragColWidth);
    EXPECT_EQ(got.mpegFakeBitrate, 64000);
    EXPECT_EQ(got.dragDropAddPath, values.dragDropAddPath);
    EXPECT_EQ(got.tabStripFilemode, 2);
    EXPECT_EQ(again.lists.exceptionsList, lists.exceptionsList);
    EXPECT_EQ(again.lists.batchReplaceList, lists.batchReplaceList);
    // The history: the saved folders first, the rest of its room empty.
    ASSERT_EQ(got.pathHistory.size(), values.pathHistory.size());
    EXPECT_EQ(got.pathHistory.mid(0, 3), history);
    EXPECT_EQ(got.pathHistory.at(3), "");
    // The start folder is stored as given.
    const settings::SettingsStore store(iniPath());
    EXPECT_EQ(store.read("txtPath"), start);
}

// Two extra column widths are put in the file first, so the test can tell whether a save with the
// columns hidden touches them.
TEST_F(SaverTest, ExtraColumnsAreWrittenOnlyWhenShown) {
    {
        settings::SettingsStore store(iniPath());
        store.write("dirColWidth5", "777");
        store.write("dragColWidth8", "888");
        // Synced before the store closes, so the keys are on disk when load opens its own store.
        ASSERT_TRUE(store.sync());
    }
    FakeWindow window;
    ProgramSettings values = load(window).settings;
    values.showAllColumns = 0;
    values.dirColWidth = {10, 20, 30, 40, 50, 60, 70, 80};
    values.dragColWidth = values.dirColWidth;
    // An empty start folder, history and lists: only the column keys matter here.
    save(window, values, "", {}, {});
    const settings::SettingsStore store(iniPath());
    // With showAllColumns at 0, dirColWidth3 is written, dirColWidth5 and dragColWidth8 keep the
    // text stored before, and dragColWidth4 is not written at all.
    EXPECT_EQ(store.read("dirColWidth3"), "30");
    EXPECT_EQ(store.read("dirColWidth5"), "777");
    EXPECT_EQ(store.read("dragColWidth8"), "888");
    EXPECT_EQ(store.read("dragColWidth4"), std::nullopt);
}

// The order of a save is fixed: the file-manager entries come between the first two stretches,
// a failure of the last stretch is never reported, and every key is written exactly once.
TEST(SaveOrderTest, EveryKeyIsWrittenOnceInItsFixedPlace) {
    // Names the keys of one stretch in save order. A null entry shows as "(none)", so it breaks
    // every comparison below.
    const auto names = [](settings::SaveStretch stretch) {
        QStringList found;
        for (const settings::KeyDef* key : settings::keysSavedIn(stretch)) {
            found << (key ? key->name : QStringLiteral("(none)"));
        }
        return found;
    };
    // clang-format off
    const QStringList first = {
        "Main_Top", "Main_Left", "Main_Height", "Main_Width", "Main_Maximized", "txtPath",
        "txtPattern", "usePatternForFiles", "usePatternForDirs", "Execute_Top", "Execute_Left",
        "Execute_Width", "Execute_Height", "frmexecute_maximized", "frmSettings_Top",
        "frmSettings_Left", "chkShowTreeview", "chkOnlyRenameSelected",
        "enableRenameAllIfNoneSelected", "chkRealtimePreview", "txtMp3Format",
        "chkMp3AddExtension", "chkMp3OnlyFilledTags", "chkMp3OnlyMp3Files", "chkMp3UseID3v2",
        "chkFiles", "chkDirs", "chkSimulation", "chkSub", "tabStrip", "chkProcessFilename",
        "chkProcessFileExt", "showAllColumns", "txtFind", "txtReplace", "chkCaseSensitive",
        "txtReplaceCount", "txtReplaceStart", "optReplace", "Case1", "Case2", "chkR", "chkH",
        "chkS", "chkA", "chkDateCreated", "chkDateAccessed", "chkDateModified", "dtDateChk",
        "dtTimeChk", "dtDate", "dtTime", "chkDateDate", "chkDateTime", "optAttrib", "optAddCrop",
        "optAddBegEnd", "optCropBegEnd", "txtAdd", "txtCropNumber", "txtAddPos", "txtCropPos",
        "totNumberOfFilesRenamedNew", "totNumberOfDirsRenamedNew", "processHidden",
        "processSystem", "processWriteProtected", "showFullPath", "alwaysShowDirs",
        "shellShowQuenza", "shellShowAuto", "startupInLastDir", "uncheckSubsdirsAtStartup",
        "hideSystemFolders", "useSysIcons", "enableTreeview"};
    const QStringList second = {
        "lwShowGuidelines", "lwFullRowSelect", "cacheIcons", "alwaysKeepOrder", "thumbsBorder",
        "thumbsAspect", "thumbsWidth", "thumbsHeight", "chkFormatTab", "txtFormat",
        "txtFormatParts", "chkFormatAllMustBeAvailable", "chkFileDetect_TryMp3",
        "chkFileDetect_TryText", "chkFileDetect_KeepExt", "chkEnumTab", "txtNormalize",
        "txtEnumFormat", "txtEnumZeros", "txtEnumStart", "txtEnumStep", "chkEnumAutoZeros",
        "chkEnumResetBetweenDirs", "chkSpaceBeginning", "chkSpaceEnd", "chkSpaceShrink",
        "getHtmlTitle_ReadSize", "dirColWidth1", "dirColWidth2", "dirColWidth3", "dirColWidth4",
        "dirColWidth5", "dirColWidth6", "dirColWidth7", "dirColWidth8", "dragColWidth1",
        "dragColWidth2", "dragColWidth3", "dragColWidth4", "dragColWidth5", "dragColWidth6",
        "dragColWidth7", "dragColWidth8", "mpegBytesToRead", "mpegFakeBitrate",
        "dragDropAddPath", "tabStripFilemode"};
    // clang-format on
    const QStringList last = {"pathHistorySize", "pathHistory", "exceptionsEnabled"};
    // The keys of the fixed order keep it within their stretch; a key added later may stand
    // anywhere in a stretch.
    const QStringList fixed = first + second + last;
    // Drops keys outside the fixed order but keeps the order of the rest. A newly added key
    // therefore does not fail the check, while a fixed key moving out of place or into another
    // stretch does.
    const auto fixedOnes = [&](settings::SaveStretch stretch) {
        QStringList found = names(stretch);
        found.removeIf([&](const QString& name) { return !fixed.contains(name); });
        return found;
    };
    EXPECT_EQ(fixedOnes(settings::SaveStretch::First), first);
    EXPECT_EQ(fixedOnes(settings::SaveStretch::Second), second);
    EXPECT_EQ(fixedOnes(settings::SaveStretch::Last), last);

    // Every row once, at a place of its own.
    QStringList saved = names(settings::SaveStretch::First) + names(settings::SaveStretch::Second) +
                        names(settings::SaveStretch::Last);
    // Sorting both lists compares them as multisets. A key never saved, saved twice, or saved in
    // two stretches makes the lists differ.
    QStringList table;
    for (const settings::KeyDef& key : settings::settingsKeys()) {
        table << key.name;
    }
    table.sort();
    saved.sort();
    EXPECT_EQ(saved, table);
    // Positions must rise strictly within each stretch, so two keys given the same place are
    // caught, even when their order happens to come out right.
    for (const auto stretch : {settings::SaveStretch::First, settings::SaveStretch::Second,
                               settings::SaveStretch::Last}) {
        const QList<const settings::KeyDef*> keys = settings::keysSavedIn(stretch);
        for (qsizetype i = 1; i < keys.size(); ++i) {
            EXPECT_LT(keys[i - 1]->saved.position, keys[i]->saved.position)
                << keys[i - 1]->name.toStdString() << " and " << keys[i]->name.toStdString()
                << " share a place";
        }
    }
}

TEST_F(SaverTest, TheHistoryFillsItsRoomAndNoMore) {
    FakeWindow window;
    ProgramSettings values = load(window).settings;
    ASSERT_EQ(values.pathHistory.size(), 33);  // room for 32, and the spare empty text
    // Five folders go to pathHistory0 through pathHistory4. The rest of the room, through
    // pathHistory31, is written empty, and the spare place 32 is never written. That makes 32 keys
    // out of a size of 33.
    save(window, values, "", {"/1/", "/2/", "/3/", "/4/", "/5/"}, {});
    const settings::SettingsStore store(iniPath());
    EXPECT_EQ(store.read("pathHistory4"), "/5/");
    EXPECT_EQ(store.read("pathHistory5"), "");
    EXPECT_EQ(store.read("pathHistory31"), "");
    EXPECT_EQ(store.read("pathHistory32"), std::nullopt);

    // A history of only the spare text leaves no room, so the saver writes no entry for "/x/".
    values.pathHistory = {QString()};  // no room
    settings::SettingsStore(iniPath()).remove("pathHistory0");
    save(window, values, "", {"/x/"}, {});
    // The key still reads the first save's "/1/", not "/x/".
    EXPECT_EQ(settings::SettingsStore(iniPath()).read("pathHistory0"), "/1/");
}

// txtFind and chkR are taken out of the window, so the saver cannot read either of them.
// txtReplace is changed to show that the rest is still written.
TEST_F(SaverTest, AnUnreadableValueKeepsItsOldTextAndIsReportedOnce) {
    FakeWindow window;
    const ProgramSettings values = load(window).settings;
    {
        settings::SettingsStore store(iniPath());
        store.write("txtFind", "old find");
        ASSERT_TRUE(store.sync());
    }
    window.texts.remove("txtFind");
    window.checks.remove("chkR");
    window.texts["txtReplace"] = "new replace";
    save(window, values, "", {}, {});
    const settings::SettingsStore store(iniPath());
    // The unreadable text keeps the value already in the file instead of being cleared.
    EXPECT_EQ(store.read("txtFind"), "old find");
    EXPECT_EQ(store.read("txtReplace"), "new replace");
    const std::string log = errors();
    EXPECT_NE(log.find("Error 380 (Invalid property value) Error saving settings!"),
              std::string::npos)
        << log;
    // A second search starts one past the first hit. npos there means only one such line, although
    // two controls were missing.
    EXPECT_EQ(log.find("Error saving settings!", log.find("Error saving settings!") + 1),
              std::string::npos);
}

// A folder where the INI file should be makes the store unwritable. The lists still go to the
// program folder.
TEST_F(SaverTest, AStoreThatCannotBeWrittenIsReportedAndTheListsStillSaved) {
    FakeWindow window;
    const ProgramSettings values = load(window).settings;
    std::filesystem::create_directory(dir.file("settings.ini"));  // a folder in its place
    engine::TextLists lists;
    lists.exceptionsList = {"Word"};
    save(window, values, "", {}, lists);
    EXPECT_NE(errors().find("Error 75 (Path/File access error"), std::string::npos) << errors();
    EXPECT_EQ(testsupport::readAll(program.file("exceptions.txt")), "Word\r\n");
}

// Two programs closing on one settings file, each with what it counted since its start: both
// counts arrive.
TEST_F(SaverTest, TotalsOfTwoProgramsOnOneFileAddUp) {
    // The file starts at 100 files and 10 folders. SavedTotals{100, 10} in each save gives the
    // totals read at start.
    dir.write("settings.ini",
              "[General]\ntotNumberOfFilesRenamedNew=100\ntotNumberOfDirsRenamedNew=10\n");
    FakeWindow window;
    const ProgramSettings atStart = load(window).settings;
    ProgramSettings first = atStart;
    first.totNumberOfFilesRenamedNew += 10000;
    first.totNumberOfDirsRenamedNew += 1;
    ProgramSettings second = atStart;
    second.totNumberOfFilesRenamedNew += 5000;
    // Traced: the first save holds 10100 and 11, and the file becomes 10100 and 11. The second
    // holds 5100 and 10, adds its 5000 and 0 to what the file now has, and gives 15100 and 11, as
    // checked below.
    for (const ProgramSettings* values : {&first, &second}) {
        settings::SettingsStore store(iniPath());
        engine::TextLists lists;
        const settings::SaveInput input{
            *values, "", {}, lists, programFolder(), [](bool) {}, settings::SavedTotals{100, 10}};
        ASSERT_TRUE(settings::saveSettings(store, window, input).ok());
    }
    const settings::SettingsStore reread(iniPath());
    EXPECT_EQ(reread.read("totNumberOfFilesRenamedNew"), QString("15100"));
    EXPECT_EQ(reread.read("totNumberOfDirsRenamedNew"), QString("11"));
}

// A list the start could not read stands empty in memory; written back, it would replace the
// user's file with nothing. Each way of not being read, for each of the two written lists: the
// refused file stays byte for byte, the other list is still written, and each save says so once.
TEST_F(SaverTest, AListThatWasNotReadIsLeftAsItIsByEverySave) {
    // 5 << 20 is 5,242,880 bytes. The replace list grows by 22-byte lines until it passes that
    // size.
    const std::string bigException(5 << 20, 'x');  // one 5 MiB line of valid text
    std::string bigReplace;
    while (bigReplace.size() <= (5u << 20)) {
        bigReplace += "find/replace/0/0/0/0\r\n";
    }
    // One way a list file can fail to be read at start, and what the check afterwards needs.
    struct Refusal {
        const char* label;
        // Puts something that cannot be read where the list `name` lies; false when this
        // system cannot make it (the case is then skipped).
        std::function<bool(const testsupport::TempDir&, const std::string& name)> make;
        bool keepsBytes;  // a regular file whose bytes must stay
    };
    const Refusal refusals[] = {
        {"larger than any list",
         [&](const testsupport::TempDir& folder, const std::string& name) {
             folder.write(name, name == "replace.txt" ? bigReplace : bigException);
             return true;
         },
         true},
        {"UTF-16 text, as an editor saves \"Unicode\"",
         [](const testsupport::TempDir& folder, const std::string& name) {
             // The explicit length of 12 keeps the embedded zero bytes, which a plain C-string
             // constructor would cut off at the first zero.
             folder.write(name, std::string("\xFF\xFEI\0B\0M\0\r\0\n\0", 12));
             return true;
         },
         true},
        {"unreadable",
         [](const testsupport::TempDir& folder, const std::string& name) {
             // A regular file whose first page is never mapped: reading fails even for root.
             std::error_code ec;
             // The case counts only if the link was made and reading through it really gives
             // nothing on this system. Otherwise it is skipped.
             std::filesystem::create_symlink("/proc/self/mem", folder.file(name), ec);
             return !ec && testsupport::readAll(folder.file(name)).empty();
         },
         false},
        {"a folder",
         [](const testsupport::TempDir& folder, const std::string& name) {
             folder.mkdir(name);
             return true;
         },
         false},
        {"a FIFO",
         [](const testsupport::TempDir& folder, const std::string& name) {
             // A failed mkfifo skips the case.
             return ::mkfifo(folder.file(name).c_str(), 0600) == 0;
         },
         false},
    };
    // Each of the five refusals is tried on each of the two lists, ten cases in all, with the
    // loop's own cleanup between them.
    for (const Refusal& refusal : refusals) {
        for (const std::string name : {"exceptions.txt", "replace.txt"}) {
            SCOPED_TRACE(std::string(refusal.label) + ": " + name);
            // remove_all because an earlier case may have left a folder there, and remove on
            // errors.txt so each case's log starts empty.
            std::filesystem::remove_all(program.file("exceptions.txt"));
            std::filesystem::remove_all(program.file("replace.txt"));
            std::filesystem::remove(program.file("errors.txt"));
            const bool refusedExceptions = name == "exceptions.txt";
            const std::string other = refusedExceptions ? "replace.txt" : "exceptions.txt";
            if (!refusal.make(program, name)) {
                continue;
            }
            // Bytes are kept only for the regular-file refusals. The others are checked by file
            // type further down.
            const std::string before =
                refusal.keepsBytes ? testsupport::readAll(program.file(name)) : std::string();
            // The readable list gets old content, which the save must replace.
            program.write(other, refusedExceptions ? "old/x/0/0/0/0\r\n" : "Old\r\n");

            FakeWindow window;
            settings::LoadedState loaded = load(window);
            // The loader marks exactly the refused list as unread, so the saver knows not to write
            // it.
            EXPECT_EQ(loaded.lists.exceptionsUnread, refusedExceptions);
            EXPECT_EQ(loaded.lists.batchReplaceUnread, !refusedExceptions);
            // The list that was read is changed, as the settings dialog would: it is written.
            if (refusedExceptions) {
                loaded.lists.batchReplaceList = {{"new", "y", 0, 0, 0, 0}};
            } else {
                loaded.lists.exceptionsList = {"New"};
            }
            // The log is cleared after the load, so only lines written by the two saves are
            // counted.
            std::filesystem::remove(program.file("errors.txt"));
            // Two saves show that the refused file also survives repeated saves, and that each
            // save reports it.
            save(window, loaded.settings, "", {}, loaded.lists);
            save(window, loaded.settings, "", {}, loaded.lists);

            EXPECT_EQ(testsupport::readAll(program.file(other)),
                      refusedExceptions ? "new/y/0/0/0/0\r\n" : "New\r\n");
            // symlink_status looks at the link itself, not at what it points to, so the unreadable
            // case can be told apart from a replaced file.
            const std::filesystem::file_status status =
                std::filesystem::symlink_status(program.file(name));
            if (refusal.keepsBytes) {
                EXPECT_TRUE(testsupport::readAll(program.file(name)) == before)
                    << "the refused list was rewritten";
            } else if (std::string(refusal.label) == "a folder") {
                EXPECT_TRUE(std::filesystem::is_directory(status));
            } else if (std::string(refusal.label) == "a FIFO") {
                EXPECT_TRUE(std::filesystem::is_fifo(status));
            } else {
                EXPECT_TRUE(std::filesystem::is_symlink(status));
            }
            // One line per save names the list left alone, and nothing failed.
            const std::string log = errors();
            // Leaving a list alone is not a failure, so no "Error saving settings lists!" line may
            // appear.
            EXPECT_EQ(log.find("Error saving settings lists!"), std::string::npos) << log;
            std::size_t lines = 0;
            // Counts the places where the refused file's name appears. One line for each of the
            // two saves gives 2.
            for (std::size_t at = log.find(name); at != std::string::npos;
                 at = log.find(name, at + 1)) {
                ++lines;
            }
            EXPECT_EQ(lines, 2u) << log;
        }
    }
}

}  // namespace
