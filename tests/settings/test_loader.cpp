// Loading the settings as a whole: the defaults, the order of the steps, the window positions,
// what the command line and the lists bring, and a saved state read back.
#include <gtest/gtest.h>

#include "tests/settings/loadertest.h"

namespace loadertests {
namespace {

// Every program-wide value as name and text, so that two sets compare with a readable diff.
QStringList fieldsOf(const ProgramSettings& s) {
    // Builds one "name=value" text per field, so a failed comparison lists exactly which fields
    // differ instead of reporting two unequal structs.
    QStringList fields;
    // The generic lambda takes each field in its own type, and QString::arg picks the overload for
    // that type, so one helper serves every field.
    const auto add = [&fields](const char* name, auto value) {
        fields << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value);
    };
    add("Main_Height", s.Main_Height);
    add("Main_Width", s.Main_Width);
    add("Main_Top", s.Main_Top);
    add("Main_Left", s.Main_Left);
    add("Main_Maximized", s.Main_Maximized);
    add("Execute_Width", s.Execute_Width);
    add("Execute_Height", s.Execute_Height);
    add("Execute_Top", s.Execute_Top);
    add("Execute_Left", s.Execute_Left);
    add("frmexecute_maximized", s.frmexecute_maximized);
    add("frmSettings_Top", s.frmSettings_Top);
    add("frmSettings_Left", s.frmSettings_Left);
    add("enableRenameAllIfNoneSelected", s.enableRenameAllIfNoneSelected);
    add("startupInLastDir", s.startupInLastDir);
    add("tabStripFilemode", s.tabStripFilemode);
    add("totNumberOfFilesRenamedNew", s.totNumberOfFilesRenamedNew);
    add("totNumberOfDirsRenamedNew", s.totNumberOfDirsRenamedNew);
    add("processHidden", s.processHidden);
    add("processSystem", s.processSystem);
    add("processWriteProtected", s.processWriteProtected);
    add("showFullPath", s.showFullPath);
    add("alwaysShowDirs", s.alwaysShowDirs);
    add("shellShowQuenza", s.shellShowQuenza);
    add("shellShowAuto", s.shellShowAuto);
    add("usePatternForFiles", s.usePatternForFiles);
    add("usePatternForDirs", s.usePatternForDirs);
    add("uncheckSubsdirsAtStartup", s.uncheckSubsdirsAtStartup);
    add("hideSystemFolders", s.hideSystemFolders);
    add("useSysIcons", s.useSysIcons);
    add("enableTreeview", s.enableTreeview);
    add("showAllColumns", s.showAllColumns);
    add("lwShowGuidelines", s.lwShowGuidelines);
    add("lwFullRowSelect", s.lwFullRowSelect);
    add("cacheIcons", s.cacheIcons);
    add("alwaysKeepOrder", s.alwaysKeepOrder);
    add("thumbsBorder", s.thumbsBorder);
    add("thumbsAspect", s.thumbsAspect);
    add("thumbsWidth", s.thumbsWidth);
    add("thumbsHeight", s.thumbsHeight);
    add("getHtmlTitle_ReadSize", s.getHtmlTitle_ReadSize);
    // Both width arrays have eight entries, named 1 to 8 as the stored keys are; the controls test
    // shows that dirColWidth3 lands in index 2.
    for (int i = 0; i < 8; ++i) {
        fields << QStringLiteral("dirColWidth%1=%2").arg(i + 1).arg(s.dirColWidth[i]);
        fields << QStringLiteral("dragColWidth%1=%2").arg(i + 1).arg(s.dragColWidth[i]);
    }
    add("mpegBytesToRead", s.mpegBytesToRead);
    add("mpegFakeBitrate", s.mpegFakeBitrate);
    add("dragDropAddPath", s.dragDropAddPath);
    add("pathHistorySize", s.pathHistorySize);
    // The history is joined with bars so that its length and every entry show in one field; an
    // empty entry shows as nothing between two bars.
    add("pathHistory", s.pathHistory.join(u'|'));
    return fields;
}

// The values an empty store should give. The centred positions follow from a 19200 by 14400
// screen, which is also a case of the window test.
ProgramSettings expectedDefaults() {
    ProgramSettings s;
    s.Main_Height = 7920;
    s.Main_Width = 11000;
    s.Main_Top = 3240;   // (14400 - 7920) / 2
    s.Main_Left = 4100;  // (19200 - 11000) / 2
    s.Execute_Width = 5960;
    s.Execute_Height = 5000;
    s.Execute_Top = 4700;   // (14400 - 5000) / 2
    s.Execute_Left = 6620;  // (19200 - 5960) / 2
    s.enableRenameAllIfNoneSelected = true;
    s.startupInLastDir = 1;
    s.tabStripFilemode = 1;
    s.processWriteProtected = 1;
    s.shellShowQuenza = 1;
    s.shellShowAuto = 1;
    s.usePatternForFiles = 1;
    s.uncheckSubsdirsAtStartup = 1;
    s.hideSystemFolders = 1;
    s.useSysIcons = 1;
    s.thumbsBorder = 1;
    s.thumbsAspect = 1;
    s.thumbsWidth = 64;
    s.thumbsHeight = 64;
    s.getHtmlTitle_ReadSize = 2048;
    s.dirColWidth = {3030, 3020, 3030, 1000, 1800, 720, 600, 600};
    s.dragColWidth = {3030, 3020, 3030, 1000, 1800, 720, 600, 600};
    s.mpegBytesToRead = 8192;
    s.mpegFakeBitrate = 128000;
    s.pathHistorySize = 32;
    // The history holds pathHistorySize + 1 texts, so a size of 32 gives 33 empty ones.
    s.pathHistory = QStringList(33, QString());
    return s;
}

TEST_F(LoaderTest, EmptyStoreGivesEveryDefault) {
    const settings::LoadedState state = load();

    EXPECT_EQ(fieldsOf(state.settings), fieldsOf(expectedDefaults()));

    // Every box and text box the table writes gets its row's default; the path box's text is
    // a start folder candidate instead.
    QMap<QString, int> checks;
    QMap<QString, QString> texts;
    // The expected box values come from the key table itself. Only rows that target a control and
    // load into it count: Check01 and Check012 rows read their fallback text as a number, and Text
    // rows take it as it is.
    for (const settings::KeyDef& key : settings::settingsKeys()) {
        const auto* control = std::get_if<settings::Control>(&key.target);
        if (!control || key.load == settings::LoadRule::NotLoaded ||
            key.load == settings::LoadRule::StartFolder) {
            continue;
        }
        if (key.kind == KeyKind::Check01 || key.kind == KeyKind::Check012) {
            checks.insert(control->name, key.fallback.text.toInt());
        } else if (key.kind == KeyKind::Text) {
            texts.insert(control->name, key.fallback.text);
        }
    }
    // Both sides of the comparison below come from the table, so it would still pass with wrong
    // fallbacks; these two lines fix real values, and chkR's 2 is a three-state box that keeps its
    // grey default.
    EXPECT_EQ(sink_.checks.value("chkSpaceShrink", -1), 1);
    EXPECT_EQ(sink_.checks.value("chkR", -1), 2);
    EXPECT_EQ(sink_.checks, checks);

    EXPECT_EQ(sink_.texts, texts) << "txtPath is a start folder candidate, not a box value";

    // The option groups and the option-like tab boxes report each chosen member by name; the list
    // is compared in order, so the loading order matters too.
    EXPECT_EQ(sink_.chosenOptions,
              QStringList({"optReplaceSingle", "optAttrib_Attributes", "Case1_4", "Case2_2",
                           "optAddBeginning", "optCropBeginning", "optAdd", "chkFormatTab_Format",
                           "chkEnumTab_Enum"}));
    EXPECT_EQ(sink_.tabs, QList<int>{2});
    // With nothing stored, the date and time boxes take the fixture input's today and now.
    EXPECT_EQ(sink_.dates.value("dtDate"), input_.today);
    EXPECT_EQ(sink_.times.value("dtTime"), input_.now);
    // The pattern box is enabled because usePatternForFiles defaults to 1.
    EXPECT_EQ(sink_.enabled, (QMap<QString, bool>{{"txtPattern", true}}));
    EXPECT_EQ(sink_.captions,
              (QMap<QString, QString>{{"lblBatchReplace", "0 items in batch replace list..."}}));

    // First start without list files: the default filetypes.txt is written, the other lists
    // stay in their empty forms, and nothing is reported.
    EXPECT_FALSE(testsupport::readAll(program_.file("filetypes.txt")).empty());
    // The exceptions list loads as one empty text, and the codec and wave format lists as one
    // empty entry each, but the batch list is truly empty.
    EXPECT_EQ(state.lists.exceptionsList, QStringList{QString()});
    EXPECT_FALSE(state.lists.fileSignatures.isEmpty());
    EXPECT_EQ(state.lists.codecList, QList<engine::CodecEntry>{engine::CodecEntry{}});
    EXPECT_EQ(state.lists.waveFormatList,
              QList<engine::WaveFormatEntry>{engine::WaveFormatEntry{}});
    EXPECT_TRUE(state.lists.batchReplaceList.isEmpty());
    // With no arguments and no saved folder there is no start path.
    EXPECT_EQ(state.commandLine.startPath, "");
    EXPECT_EQ(errorMessages(), QStringList());
}

TEST_F(LoaderTest, StepsRunInLoadingOrder) {
    // chkSub is stored as 1 and the uncheck setting is on, so the box is written twice: to 1 with
    // the other boxes, then to 0 later, and both writes are looked up below.
    put("chkSub", "1");
    put("uncheckSubsdirsAtStartup", "1");
    load();
    // Finds where the sink recorded a call that matches the prefix, or -1 if none did.
    const auto at = [this](const char* prefix) { return sink_.indexOf(QString(prefix)); };
    const QList<qsizetype> order = {
        at("check chkShowTreeview="),
        at("check chkOnlyRenameSelected="),
        at("text txtPattern="),
        at("text txtMp3Format="),
        at("option optReplaceSingle"),
        at("check chkR="),
        at("date dtDate="),
        at("time dtTime="),
        at("option Case1_4"),
        at("option optAdd"),
        at("check chkFiles="),
        at("check chkSub=1"),
        at("tab 2"),
        at("check chkPreview="),
        at("text txtFormat="),
        at("option chkEnumTab_Enum"),
        at("enable txtPattern="),
        at("check chkExceptionsEnabled="),
        at("check chkSub=0"),
        at("check chkSpaceBeginning="),
        at("caption lblBatchReplace="),
    };
    // Each step must be found before its order is checked, because a missing step reads as -1 and
    // would look earlier than all the others.
    for (qsizetype i = 0; i < order.size(); ++i) {
        ASSERT_GE(order[i], 0) << "step " << i << " missing";
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << " out of order";
        }
    }
}

TEST_F(LoaderTest, WindowPositionsCentreOnTheScreenWithTheSizeJustLoaded) {
    // On a 19201 by 14403 screen the main top is (14403 - 7920) / 2 = 3241.5, which becomes 3242,
    // and the left is (19201 - 11000) / 2 = 4100.5, which becomes 4100. When the height is "x" it
    // loads as 0, so the top is 14400 / 2 = 7200.
    const struct {
        QSize screen;
        const char* mainHeight;  // nullptr: missing
        qint16 top;
        qint16 left;
        qint16 executeTop;
        qint16 executeLeft;
    } cases[] = {
        // Halves go to the even neighbour.
        {QSize(19201, 14403), nullptr, 3242, 4100, 4702, 6620},
        {QSize(19200, 14400), "7000", 3700, 4100, 4700, 6620},
        // A size that does not load leaves 0, and the window centres with that.
        {QSize(19200, 14400), "x", 7200, 4100, 4700, 6620},
        // A screen smaller than the window puts it above and left of the screen.
        {QSize(0, 0), nullptr, -3960, -5500, -2500, -2980},
        // A huge screen would overflow the 16-bit positions: they stop at the range's end.
        {QSize(200000, 100000), nullptr, 32767, 32767, 32767, 32767},
    };
    // Main_Height is removed and then stored only when the case gives one, so an earlier case's
    // height never carries over into the next.
    for (const auto& c : cases) {
        store_.remove("Main_Height");
        if (c.mainHeight) {
            put("Main_Height", c.mainHeight);
        }
        input_.screenTwips = c.screen;
        const ProgramSettings s = load().settings;
        const QString where = QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height());
        EXPECT_EQ(s.Main_Top, c.top) << where.toStdString();
        EXPECT_EQ(s.Main_Left, c.left) << where.toStdString();
        EXPECT_EQ(s.Execute_Top, c.executeTop) << where.toStdString();
        EXPECT_EQ(s.Execute_Left, c.executeLeft) << where.toStdString();
    }
    EXPECT_EQ(errorMessages(), QStringList()) << "geometry failures come before the arming";

    // A stored position wins over the centring.
    put("Main_Top", "-120");
    EXPECT_EQ(load().settings.Main_Top, -120);
}
TEST_F(LoaderTest, CommandLinePatternWinsOverTheStoredOne) {
    put("txtPattern", "*.txt");
    program_.write("song.mp3", "x");  // a folder opens only when it lists something
    // A folder followed by a wildcard splits into two parts: the start folder, which gets a
    // trailing slash, and the pattern, which replaces the stored *.txt in the box.
    input_.arguments = QStringList{QString::fromStdString(program_.path()) + "/*.mp3"};
    const settings::LoadedState state = load();
    EXPECT_EQ(state.commandLine.pattern, "*.mp3");
    EXPECT_EQ(sink_.texts.value("txtPattern"), "*.mp3");
    EXPECT_EQ(state.commandLine.startPath, QString::fromStdString(program_.path()) + "/");
}

TEST_F(LoaderTest, SavedFolderStartsOnlyWhenStartingInTheLastFolderIsOn) {
    testsupport::TempDir saved;
    // The file makes the saved folder list something, so it can open.
    saved.write("a.txt", "a");
    put("txtPath", QString::fromStdString(saved.path()));
    EXPECT_EQ(load().commandLine.startPath, QString::fromStdString(saved.path()) + "/");
    // startupInLastDir defaults to 1, so the saved txtPath is used until this setting is stored as
    // 0.
    put("startupInLastDir", "0");
    EXPECT_EQ(load().commandLine.startPath, "");
}

TEST_F(LoaderTest, ListsAreReadAndTheBatchCaptionCountsThem) {
    withFileTypes();
    // Six slash-separated fields make one item, so the caption takes its singular form.
    program_.write("replace.txt", "find/replace/0/0/0/0\r\n");
    program_.write("exceptions.txt", "McDonald\r\n");
    const settings::LoadedState state = load();
    EXPECT_EQ(sink_.captions.value("lblBatchReplace"), "1 item in batch replace list...");
    EXPECT_EQ(state.lists.batchReplaceList.size(), 1);
    EXPECT_EQ(state.lists.exceptionsList, QStringList{"McDonald"});
    // The one signature is the line written by withFileTypes, read as a number, a magic text and
    // an extension.
    EXPECT_EQ(state.lists.fileSignatures,
              (QList<engine::FileSignature>{{1, QStringLiteral("PK"), QStringLiteral("zip")}}));
}
TEST_F(LoaderTest, SavedStateComesBackThroughTheFile) {
    const QStringList folders = {"/music/Best of, Vol. 1/", QString::fromUtf8("/home/zoë/ä ö/")};
    {
        // The writer lives in its own scope and syncs before a second store opens the same file,
        // so the values must survive the file itself.
        settings::SettingsStore writer(iniPath());
        writer.write("Main_Height", "9000");
        writer.write("enableRenameAllIfNoneSelected", settings::booleanText(false));
        // Leading and trailing spaces, commas, quotes, backslashes and slashes must all come back
        // unchanged.
        writer.write("txtFind", " a, b ");
        writer.write("txtReplace", "\"x\"\\/");
        writer.write("txtMp3Format", "<ARTIST> - <TITLE>");
        // Some stored keys differ from the controls they set: tabStrip sets the tab,
        // chkRealtimePreview sets chkPreview and exceptionsEnabled sets chkExceptionsEnabled.
        writer.write("Case2", "5");
        writer.write("tabStrip", "7");
        writer.write("chkA", "2");
        writer.write("chkRealtimePreview", "0");
        writer.write("exceptionsEnabled", "1");
        writer.write("dtDate", settings::storedDateText(QDate(1987, 6, 5)));
        writer.write("dtTime", settings::storedTimeText(QTime(0, 0, 1)));
        // Two stored entries with size 2 load three texts, and the last one is empty.
        writer.write("pathHistorySize", "2");
        writer.write("pathHistory0", folders[0]);
        writer.write("pathHistory1", folders[1]);
        ASSERT_TRUE(writer.sync().ok());
    }
    const settings::SettingsStore reader(iniPath());
    // Calls the loader directly rather than through load(), so that it reads the file written
    // above, using the fixture's sink and input.
    const settings::LoadedState state = settings::loadSettings(reader, sink_, input_);
    EXPECT_EQ(state.settings.Main_Height, 9000);
    EXPECT_FALSE(state.settings.enableRenameAllIfNoneSelected);
    EXPECT_EQ(sink_.texts.value("txtFind"), " a, b ");
    EXPECT_EQ(sink_.texts.value("txtReplace"), "\"x\"\\/");
    EXPECT_EQ(sink_.texts.value("txtMp3Format"), "<ARTIST> - <TITLE>");
    EXPECT_EQ(sink_.chosenOf(groupOf("Case2")), "Case2_5");
    EXPECT_EQ(sink_.tabs, QList<int>{7});
    EXPECT_EQ(sink_.checks.value("chkA"), 2);
    EXPECT_EQ(sink_.checks.value("chkPreview"), 0);
    EXPECT_EQ(sink_.checks.value("chkExceptionsEnabled"), 1);
    EXPECT_EQ(sink_.dates.value("dtDate"), QDate(1987, 6, 5));
    EXPECT_EQ(sink_.times.value("dtTime"), QTime(0, 0, 1));
    EXPECT_EQ(state.settings.pathHistory, QStringList({folders[0], folders[1], ""}));
    EXPECT_EQ(errorMessages(), QStringList());
}

}  // namespace
}  // namespace loadertests
