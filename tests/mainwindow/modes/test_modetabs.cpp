// The mode tabs, the file-source tabs and the validation frame once the window is ready.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include "platform/widgets/listview/listview.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using mainwindow::vbValue;
using platform::ListView;
using testsupport::WindowTest;

// Indices of the mode strip's tabs, in the order the strip holds them. selectTab relies on
// kReplace being 0 and kCase being 1.
constexpr int kReplace = 0, kCase = 1, kEnum = 2, kSpace = 3, kAttrib = 4, kAddCrop = 5, kMp3 = 6,
              kFormat = 7;

// Starts a fresh window for each test and finds its controls by object name, so no state carries
// from one test to the next.
class ModeTabTest : public WindowTest {
protected:
    // Clears mp3LibraryMissing so that moving to kMp3 shows no message box. The warning test sets
    // the flag again itself.
    void SetUp() override {
        window = start();
        // The tests below choose the tab themselves; a missing tag library would warn once.
        window->state().mp3LibraryMissing = false;
    }

    QCheckBox* box(const char* name) const {
        return window->control<QCheckBox>(QString::fromUtf8(name));
    }
    // The mode strip; sources() below is the strip that picks between the Directory source (index
    // 0) and FreeSelect (index 1).
    QTabBar* modes() const { return window->control<QTabBar>(QStringLiteral("TabStrip")); }
    QTabBar* sources() const {
        return window->control<QTabBar>(QStringLiteral("TabStripFilemode"));
    }
    // Selects a tab so that its handler runs, even when it is already the selected one.
    void selectTab(int index) const {
        // Moves to a different tab first, so the second call is a real change that emits the
        // strip's signal and runs the handler. For kReplace (0) the detour is kCase (1); for any
        // other index it is kReplace (0). Without it, re-selecting the current tab would change
        // nothing.
        modes()->setCurrentIndex(index == kReplace ? kCase : kReplace);
        modes()->setCurrentIndex(index);
    }
    // Object name of the page the modeFrames stack shows, which tells which frame a tab brought
    // up.
    QString shownFrame() const {
        return window->control<QStackedWidget>(QStringLiteral("modeFrames"))
            ->currentWidget()
            ->objectName();
    }
    // True when the focus widget is the named control or lies inside it. Walking up the parents
    // counts a focused inner widget of a composite control as focus on the control.
    bool focused(const char* name) const {
        const QWidget* target = window->control<QWidget>(QString::fromUtf8(name));
        for (const QWidget* w = window->focusWidget(); w; w = w->parentWidget()) {
            if (w == target) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<FrmMain> window;
};

// Table-driven: each row picks an option, then a tab, and checks the frame, the dirsAllowed flag,
// both name-scope boxes and where the focus ended.
TEST_F(ModeTabTest, EachTabShowsItsFrameAndSetsItsFlags) {
    const struct {
        int tab;
        const char* option;  // chosen before the tab is selected; null for none
        const char* frame;
        bool dirsAllowed;
        bool processBoxes;
        const char* focus;  // null: the focus stays where it is
    } cases[] = {
        {kReplace, "optReplaceSingle", "frmFindReplace", true, true, "txtFind"},
        {kReplace, "optReplaceBatch", "frmFindReplace", true, true, nullptr},
        {kCase, nullptr, "frmConvertCase", true, false, nullptr},
        {kEnum, "chkEnumTab_Enum", "frmEnum", true, false, "txtEnumFormat"},
        {kEnum, "chkEnumTab_Normalize", "frmEnum", true, true, "txtNormalize"},
        {kSpace, nullptr, "frmMisc", true, false, nullptr},
        {kAttrib, "optAttrib_Attributes", "frmSetAttributes", true, false, "chkR"},
        {kAttrib, "optAttrib_Date", "frmSetAttributes", false, false, "chkR"},
        {kAddCrop, "optAdd", "frmAddCrop", true, true, "txtAdd"},
        {kAddCrop, "optCrop", "frmAddCrop", true, true, "txtCropNumber"},
        {kMp3, nullptr, "frmMp3Tag", false, false, "txtMp3Format"},
        {kFormat, "chkFormatTab_Format", "frmFormat", true, true, "txtFormat"},
        {kFormat, "chkFormatTab_Detect", "frmFormat", false, false, "chkFileDetect_KeepExt"},
    };
    // Every row starts from chkDirs ticked and the focus in txtPath, so each row's effect on both
    // can be told from the start state. For example, the kMp3 row expects dirsAllowed false,
    // chkDirs disabled and 0, and the focus in txtMp3Format.
    for (const auto& c : cases) {
        // Several rows share a frame, so the trace names the option too.
        SCOPED_TRACE(std::string(c.frame) + " " + (c.option ? c.option : ""));
        window->setCheck(QStringLiteral("chkDirs"), 1);
        window->control<QWidget>(QStringLiteral("txtPath"))->setFocus();
        if (c.option) {
            // Stops the test if the option name is not found, rather than checking a tab with the
            // wrong option chosen.
            ASSERT_TRUE(window->selectOption(QString::fromUtf8(c.option)));
        }
        selectTab(c.tab);

        EXPECT_EQ(shownFrame(), QString::fromUtf8(c.frame));
        EXPECT_EQ(window->state().dirsAllowed, c.dirsAllowed);
        EXPECT_EQ(box("chkDirs")->isEnabled(), c.dirsAllowed);
        // Directories not allowed in the Directory source: files only.
        EXPECT_EQ(vbValue(box("chkDirs")), c.dirsAllowed ? 1 : 0);
        // The files box stays ticked in every row, whatever the tab decides about directories.
        EXPECT_EQ(vbValue(box("chkFiles")), 1);
        EXPECT_EQ(box("chkProcessFilename")->isEnabled(), c.processBoxes);
        EXPECT_EQ(box("chkProcessFileExt")->isEnabled(), c.processBoxes);
        // A null focus means the focus stays in txtPath, where the loop put it.
        EXPECT_TRUE(focused(c.focus ? c.focus : "txtPath"));
    }
}

// Starts from the opposite of files-only (files unticked, directories ticked), so the Mp3 tab is
// seen flipping both boxes and disabling the directories box.
TEST_F(ModeTabTest, Mp3TabInTheDirectorySourceForcesFilesOnly) {
    window->setCheck(QStringLiteral("chkFiles"), 0);
    window->setCheck(QStringLiteral("chkDirs"), 1);
    modes()->setCurrentIndex(kMp3);
    EXPECT_EQ(vbValue(box("chkFiles")), 1);
    EXPECT_EQ(vbValue(box("chkDirs")), 0);
    EXPECT_FALSE(box("chkDirs")->isEnabled());
    EXPECT_FALSE(box("chkProcessFilename")->isEnabled());
    EXPECT_FALSE(box("chkProcessFileExt")->isEnabled());
    EXPECT_FALSE(window->state().dirsAllowed);
}

// In FreeSelect chkDirs is disabled but keeps its tick. Returning to the Directory source is what
// clears it.
TEST_F(ModeTabTest, FreeSelectSourceKeepsTheDirectoriesBox) {
    // Index 1 of the source strip is FreeSelect, as the assertion confirms.
    sources()->setCurrentIndex(1);
    ASSERT_EQ(window->state().fileMode, filelists::Source::FreeSelect);

    // Choosing detection takes files only in either source; the box is set again after it.
    window->selectOption(QStringLiteral("chkFormatTab_Detect"));
    EXPECT_EQ(vbValue(box("chkDirs")), 0);
    window->setCheck(QStringLiteral("chkDirs"), 1);
    // Format with Detect chosen: dirsAllowed goes false and the box is disabled, yet the tick set
    // just before stays, because this is FreeSelect.
    modes()->setCurrentIndex(kFormat);
    EXPECT_FALSE(window->state().dirsAllowed);
    EXPECT_FALSE(box("chkDirs")->isEnabled());
    EXPECT_EQ(vbValue(box("chkDirs")), 1);

    // Mp3 sets the files box in either source; the directories box keeps its value here.
    window->setCheck(QStringLiteral("chkFiles"), 0);
    // Mp3 re-ticks chkFiles (unticked just before) but leaves chkDirs ticked while the source is
    // FreeSelect.
    modes()->setCurrentIndex(kMp3);
    EXPECT_EQ(vbValue(box("chkFiles")), 1);
    EXPECT_EQ(vbValue(box("chkDirs")), 1);
    EXPECT_FALSE(box("chkDirs")->isEnabled());

    // Back in the Directory source the box follows the tab's verdict, and a box the user cannot
    // change is not left ticked.
    sources()->setCurrentIndex(0);
    EXPECT_FALSE(box("chkDirs")->isEnabled());
    EXPECT_EQ(vbValue(box("chkDirs")), 0);
    EXPECT_EQ(vbValue(box("chkFiles")), 1);
    // The Case tab allows directories, so the box becomes enabled again. Its value is not checked
    // here.
    modes()->setCurrentIndex(kCase);
    EXPECT_TRUE(box("chkDirs")->isEnabled());
}

// Overrides SetUp's cleared flag. The first visit to Mp3 shows exactly one critical OK message and
// clears the flag, which keeps later visits silent.
TEST_F(ModeTabTest, Mp3WarningShowsOnceWhenTheTagLibraryIsMissing) {
    window->state().mp3LibraryMissing = true;
    modes()->setCurrentIndex(kMp3);
    // ASSERT so that first() below never runs on an empty list.
    ASSERT_EQ(messages.shown.size(), 1);
    const testsupport::ShownMessage& shown = messages.shown.first();
    EXPECT_EQ(shown.text,
              QStringLiteral("The Mp3 library failed to initialize! You will not be able\n"
                             "to use any Mp3 featues. You can probably solve this\n"
                             "problem by re-installing Quenza Renamer!"));
    EXPECT_EQ(shown.title, QStringLiteral("Quenza Renamer"));
    EXPECT_EQ(shown.icon, platform::MessageIcon::Critical);
    EXPECT_EQ(shown.buttons, platform::MessageButtons::Ok);
    // The handler clearing this flag is what limits the warning to one showing.
    EXPECT_FALSE(window->state().mp3LibraryMissing);
    EXPECT_EQ(shownFrame(), QStringLiteral("frmMp3Tag"));

    // Leaving and coming back re-runs the Mp3 handler; the count must still be 1.
    modes()->setCurrentIndex(kCase);
    modes()->setCurrentIndex(kMp3);
    EXPECT_EQ(messages.shown.size(), 1);
}

// A press and release inside the Frame13 group box chooses optAttrib_Date. The test starts from
// optAttrib_Attributes checked so that the switch is visible.
TEST_F(ModeTabTest, FrameClicksChooseTheFramesOption) {
    modes()->setCurrentIndex(kAttrib);
    ASSERT_TRUE(window->control<QRadioButton>(QStringLiteral("optAttrib_Attributes"))->isChecked());
    auto* frame = window->control<QGroupBox>(QStringLiteral("Frame13"));
    // A point 5 pixels in from the frame's lower right corner, inside its area. A 200 by 100 frame
    // gives (195, 95).
    const QPointF inside(frame->width() - 5, frame->height() - 5);
    // The press carries the left button as held. The release carries NoButton, since none is held
    // after it, as a real click delivers.
    QMouseEvent press(QEvent::MouseButtonPress, inside, frame->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, frame->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the check below needs no event processing.
    QApplication::sendEvent(frame, &press);
    QApplication::sendEvent(frame, &release);
    EXPECT_TRUE(window->control<QRadioButton>(QStringLiteral("optAttrib_Date"))->isChecked());
}

// FreeSelect shows the drag-drop list and its buttons, hides the folder row, disables the
// directory inputs and paints txtPattern with the button face. Going back to the Directory source
// reverses each of these.
TEST_F(ModeTabTest, FileSourceTabsShowTheirControls) {
    sources()->setCurrentIndex(1);
    // The key of the selected source tab.
    EXPECT_EQ(window->fileModeTabKey(), QStringLiteral("dragdrop"));
    EXPECT_EQ(window->state().fileMode, filelists::Source::FreeSelect);
    for (const char* shown : {"lwDragDrop", "cmdDragDropAdd", "cmdDragDropDel", "cmdDragDropClear",
                              "chkThumbnailsFreeSelect"}) {
        EXPECT_TRUE(window->control<QWidget>(QString::fromUtf8(shown))->isVisible()) << shown;
    }
    // The folder row belongs to the Directory source: hidden, not only greyed.
    for (const char* hidden :
         {"lwDirectory", "TreeView", "cmdRefresh", "cmdParentDir", "cmdShowDirReq",
          "chkShowTreeview", "chkThumbnails", "txtPath", "txtPattern"}) {
        EXPECT_FALSE(window->control<QWidget>(QString::fromUtf8(hidden))->isVisible()) << hidden;
    }
    // The focus moves into the drag-drop list, the only input FreeSelect shows.
    EXPECT_TRUE(focused("lwDragDrop"));
    for (const char* disabled : {"txtPath", "txtPattern", "chkFiles", "chkDirs", "chkSub"}) {
        EXPECT_FALSE(window->control<QWidget>(QString::fromUtf8(disabled))->isEnabled())
            << disabled;
    }
    // Colours come from the application palette, so the expected values follow whatever style the
    // run uses. The disabled pattern box takes the button face as its base.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor base = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(
        window->control<QWidget>(QStringLiteral("txtPattern"))->palette().color(QPalette::Base),
        face);

    sources()->setCurrentIndex(0);
    EXPECT_EQ(window->state().fileMode, filelists::Source::Directory);
    for (const char* shown : {"lwDirectory", "cmdRefresh", "cmdParentDir", "cmdShowDirReq",
                              "chkThumbnails", "txtPath", "txtPattern"}) {
        EXPECT_TRUE(window->control<QWidget>(QString::fromUtf8(shown))->isVisible()) << shown;
    }
    // Back in the Directory source the focus is in the path box, where the next folder goes.
    EXPECT_TRUE(focused("txtPath"));
    EXPECT_FALSE(window->control<QWidget>(QStringLiteral("lwDragDrop"))->isVisible());
    EXPECT_FALSE(window->control<QWidget>(QStringLiteral("chkShowTreeview"))->isVisible());
    for (const char* enabled : {"txtPath", "txtPattern", "chkFiles", "chkDirs", "chkSub"}) {
        EXPECT_TRUE(window->control<QWidget>(QString::fromUtf8(enabled))->isEnabled()) << enabled;
    }
    // The path box gets the palette's normal base back.
    EXPECT_EQ(window->control<QWidget>(QStringLiteral("txtPath"))->palette().color(QPalette::Base),
              base);
}

// Adds a focus move to SetUp so the path box has committed before any test fills the work lists.
class ValidationTest : public ModeTabTest {
protected:
    void SetUp() override {
        ModeTabTest::SetUp();
        // The path box commits (reads its folder) when it loses the focus; these tests put
        // entries into the work lists by hand, so the box commits its empty path first.
        window->control<QWidget>(QStringLiteral("lwDirectory"))->setFocus();
        // Handles the focus-out now, so the path box's commit runs before the test writes lstFiles
        // and lstDirs, not after.
        QApplication::processEvents();
    }
    // The state of cmdExecute is the verdict of each validation pass.
    bool renameEnabled() const {
        return window->control<QPushButton>(QStringLiteral("cmdExecute"))->isEnabled();
    }
};

// Index 0 of lstFiles and lstDirs holds the Directory source's lists. The counts follow the ticked
// boxes: with chkDirs unticked the panel reads "3 Files, 0 Directories" although lstDirs[0] holds
// 2.
TEST_F(ValidationTest, DirectorySourceCountsTheTickedKinds) {
    auto& state = window->state();
    state.lstFiles[0] = QStringList{"/d/a", "/d/b", "/d/c"};
    state.lstDirs[0] = QStringList{"/d/x/", "/d/y/"};
    // With the only-selected box off, the number of selected rows plays no part in the verdict.
    window->setCheck(QStringLiteral("chkOnlyRenameSelected"), 0);

    // The lists were written directly, so the test runs validation by hand. The setCheck calls
    // below trigger it themselves.
    window->modePanels().optionsChanged();
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("3 Files, 0 Directories"));
    EXPECT_TRUE(renameEnabled());

    window->setCheck(QStringLiteral("chkDirs"), 1);
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("3 Files, 2 Directories"));
    EXPECT_TRUE(renameEnabled());

    window->setCheck(QStringLiteral("chkFiles"), 0);
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("0 Files, 2 Directories"));
    EXPECT_TRUE(renameEnabled());

    // Directories ticked but with nothing to rename.
    window->state().lstDirs[0].clear();
    // Clearing a list directly triggers nothing, so validation is run again.
    window->modePanels().optionsChanged();
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("0 Files, 0 Directories"));
    EXPECT_FALSE(renameEnabled());

    // A ticked but disabled box does not qualify.
    window->setCheck(QStringLiteral("chkFiles"), 1);
    window->setCheck(QStringLiteral("chkDirs"), 0);
    // The files box stays ticked but is disabled; with chkDirs off, nothing qualifies.
    box("chkFiles")->setEnabled(false);
    window->modePanels().optionsChanged();
    EXPECT_FALSE(renameEnabled());
}

// FreeSelect counts lstFiles[1] and lstDirs[1] whatever the boxes say, so one directory gives "0
// Files, 1 Directories" and enables renaming.
TEST_F(ValidationTest, FreeSelectCountsBothListsWithoutTheBoxes) {
    window->setCheck(QStringLiteral("chkOnlyRenameSelected"), 0);
    sources()->setCurrentIndex(1);
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("0 Files, 0 Directories"));
    EXPECT_FALSE(renameEnabled());
    window->state().lstDirs[1] = QStringList{"/d/x/"};
    window->modePanels().optionsChanged();
    EXPECT_EQ(window->panelText(QStringLiteral("main")), QStringLiteral("0 Files, 1 Directories"));
    EXPECT_TRUE(renameEnabled());
}

// With only-selected in force and nothing selected, every tab refuses except Attrib, whose own
// rule passes once an attribute box is set. One selected item unblocks the other tabs.
TEST_F(ValidationTest, OnlySelectedInForceBlocksEveryTabButAttrib) {
    window->state().lstFiles[0] = QStringList{"/d/a", "/d/b"};
    window->state().onlySelectedInForce = true;
    window->state().selectedCount = 0;
    window->modePanels().optionsChanged();
    EXPECT_FALSE(renameEnabled());
    // An attribute to change, so that the attribute tab's own rule lets it pass.
    window->setCheck(QStringLiteral("chkA"), 1);
    modes()->setCurrentIndex(kAttrib);
    EXPECT_TRUE(renameEnabled());
    window->state().selectedCount = 1;
    // Selecting a tab runs validation again with the new selectedCount.
    modes()->setCurrentIndex(kCase);
    EXPECT_TRUE(renameEnabled());
}

// Every validation pass restarts tmrPreview. Only a pass with chkPreview ticked marks a preview as
// pending.
TEST_F(ValidationTest, EveryPassRestartsTheTimerAndMarksAPreviewWhenInstant) {
    auto* timer = window->control<QTimer>(QStringLiteral("tmrPreview"));
    // Cleared first, so a true seen afterwards can only come from a pass in this test.
    window->state().previewPending = false;
    window->setCheck(QStringLiteral("chkPreview"), 0);
    EXPECT_FALSE(window->state().previewPending);
    EXPECT_TRUE(timer->isActive());
    window->setCheck(QStringLiteral("chkPreview"), 1);
    EXPECT_TRUE(window->state().previewPending);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(ValidationTest, SelectionCountShowsInItsPanel) {
    // Rows go into the list view directly, not into lstFiles, so the panel text is shown to depend
    // on both.
    auto* directory = window->control<ListView>(QStringLiteral("lwDirectory"));
    directory->clear();
    for (const char* name : {"a", "b", "c"}) {
        directory->addRow({QString::fromLatin1(name)});
    }
    // Reads the selection of lwDirectory for source 0 and writes the "selected" panel. The panel
    // stays empty while the work list is empty, even with rows present.
    window->sourceSwitch().updateSelectedCount(0);
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QString());  // lists are empty

    window->state().lstFiles[0] = QStringList{"/d/a", "/d/b", "/d/c"};
    window->sourceSwitch().updateSelectedCount(0);
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("0 items selected..."));
    // "Only Rename Selected" is ticked, and by default nothing selected renames everything.
    EXPECT_FALSE(window->state().onlySelectedInForce);

    // One selected row gives the singular "1 item" and puts only-selected in force. Renaming stays
    // enabled because the selection is not empty.
    directory->selectRow(1);
    window->sourceSwitch().updateSelectedCount(0);
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("1 item selected..."));
    EXPECT_EQ(window->state().selectedCount, 1);
    EXPECT_TRUE(window->state().onlySelectedInForce);
    EXPECT_TRUE(renameEnabled());

    // The expected "2 items" shows that selectRow adds to the selection rather than replacing it.
    directory->selectRow(2);
    window->sourceSwitch().updateSelectedCount(0);
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("2 items selected..."));
}

}  // namespace
