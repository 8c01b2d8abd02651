// The option panels through their real widgets: options chosen by the inputs that belong to
// them, boxes that enable and force each other, the attribute boxes' three states, the text
// boxes' rules for typed, pasted and dropped text, and the token pickers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <functional>

#include "mainwindow/modes/optionpanels.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using mainwindow::setVbValue;
using mainwindow::vbValue;
using testsupport::WindowTest;

// Activating the window matters because Qt delivers focus-in and focus-out events only to widgets
// in the active window, and many tests below depend on them.
class OptionPanelTest : public WindowTest {
protected:
    void SetUp() override {
        window = start();
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(window->isActiveWindow());
    }
    mainwindow::Controls& ui() { return window->ui(); }
    // Selects the tab whose key matches. An unknown key leaves the strip unchanged. Processing
    // events lets the handlers the switch queued finish first.
    void showTab(const char* key) {
        for (int i = 0; i < ui().TabStrip->count(); ++i) {
            if (ui().TabStrip->tabKey(i) == QLatin1String(key)) {
                ui().TabStrip->setCurrentIndex(i);
            }
        }
        QApplication::processEvents();
    }
    // Defaults to the Tab reason, which chooses no option. Pass MouseFocusReason to act like a
    // click.
    void focus(QWidget* widget, Qt::FocusReason reason = Qt::TabFocusReason) {
        widget->setFocus(reason);
        QApplication::processEvents();
    }
    // Sends one KeyPress per character, with key code 0 and the character as its text, so the
    // widget's input rules see each character as typed.
    void type(QWidget* widget, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }
    void key(QWidget* widget, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::processEvents();
    }
    // Goes through the system clipboard, replacing whatever it held.
    void paste(QLineEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        box->paste();
    }
    // Sends enter, move and drop, as a real drag does. The point near the right edge puts the drop
    // after short text.
    void drop(QLineEdit* box, const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPointF at(box->width() - 2, box->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    }

    std::unique_ptr<FrmMain> window;
};

// The states are 0 unticked, 1 ticked and 2 grayed. Each click steps 0, 1, 2 and back to 0, and
// also chooses optAttrib_Attributes.
TEST_F(OptionPanelTest, AttributeBoxesStepThroughThreeStates) {
    QCheckBox* box = ui().chkH;
    // Loaded grayed (its design value): no handler ran, so the first click unticks it.
    ASSERT_EQ(vbValue(box), 2);
    // The date option is chosen first, so the click is seen switching the option.
    ui().optAttrib_Date->setChecked(true);
    box->click();
    EXPECT_EQ(vbValue(box), 0);
    EXPECT_TRUE(ui().optAttrib_Attributes->isChecked());
    int shown[3];
    for (int& value : shown) {
        box->click();
        value = vbValue(box);
    }
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[1], 2);
    EXPECT_EQ(shown[2], 0);
    EXPECT_EQ(window->optionPanels().attributeSteps()[1], 0);

    // A box set to ticked by code (as the loader does) turns grayed at its next click.
    setVbValue(ui().chkA, 1);
    ui().chkA->click();
    EXPECT_EQ(vbValue(ui().chkA), 2);
}

// Each row pairs a box with its partner. Unticking never leaves both off, and where the pair has
// pickers, each picker follows its own box.
TEST_F(OptionPanelTest, PairsKeepOneBoxOn) {
    const struct {
        QCheckBox* box;
        QCheckBox* partner;
        QWidget* picker;  // enabled exactly while its box is ticked, where there is one
        QWidget* partnerPicker;
    } pairs[] = {
        {ui().chkDateDate, ui().chkDateTime, ui().dtDate, ui().dtTime},
        {ui().chkDateTime, ui().chkDateDate, ui().dtTime, ui().dtDate},
        {ui().chkProcessFilename, ui().chkProcessFileExt, nullptr, nullptr},
        {ui().chkProcessFileExt, ui().chkProcessFilename, nullptr, nullptr},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.box->objectName().toStdString());
        // Both boxes start ticked, so the first untick meets a partner that is on.
        setVbValue(pair.box, 1);
        setVbValue(pair.partner, 1);
        // With the partner on, unticking only unticks.
        setVbValue(pair.box, 0);
        EXPECT_EQ(vbValue(pair.partner), 1);
        if (pair.picker) {
            EXPECT_FALSE(pair.picker->isEnabled());
            // Changing a date box also chooses optAttrib_Date.
            EXPECT_TRUE(ui().optAttrib_Date->isChecked());
        }
        // With the partner off, unticking ticks the partner.
        setVbValue(pair.box, 1);
        setVbValue(pair.partner, 0);
        EXPECT_EQ(vbValue(pair.box), 1);
        setVbValue(pair.box, 0);
        EXPECT_EQ(vbValue(pair.partner), 1);
        if (pair.picker) {
            EXPECT_FALSE(pair.picker->isEnabled());
            EXPECT_TRUE(pair.partnerPicker->isEnabled());
        }
        // Both end ticked, so the window is left as each row expects to find it.
        setVbValue(pair.box, 1);
        setVbValue(pair.partner, 1);
    }
}

// Format's Detect and Attrib's Date take files only, disable chkDirs and the name-scope boxes, and
// clear dirsAllowed. Their partner options give these back.
TEST_F(OptionPanelTest, OptionsDecideFoldersAndNameScope) {
    showTab("Format");
    setVbValue(ui().chkDirs, 1);
    ui().chkFormatTab_Detect->setChecked(true);
    EXPECT_EQ(vbValue(ui().chkFiles), 1);
    EXPECT_EQ(vbValue(ui().chkDirs), 0);
    EXPECT_FALSE(ui().chkDirs->isEnabled());
    EXPECT_FALSE(ui().chkProcessFilename->isEnabled());
    EXPECT_FALSE(window->state().dirsAllowed);
    ui().chkFormatTab_Format->setChecked(true);
    EXPECT_TRUE(ui().chkDirs->isEnabled());
    EXPECT_TRUE(ui().chkProcessFileExt->isEnabled());
    EXPECT_TRUE(window->state().dirsAllowed);

    showTab("Attrib");
    ui().optAttrib_Date->setChecked(true);
    EXPECT_FALSE(ui().chkDirs->isEnabled());
    EXPECT_FALSE(window->state().dirsAllowed);
    ui().optAttrib_Attributes->setChecked(true);
    EXPECT_TRUE(ui().chkDirs->isEnabled());
    EXPECT_EQ(vbValue(ui().chkDirs), 0);  // enabled, not ticked

    // In Free Select the folders box stays disabled.
    ui().optAttrib_Date->setChecked(true);
    // Switches to FreeSelect while Date is chosen. Choosing Attributes then sets dirsAllowed, but
    // the source keeps chkDirs disabled.
    ui().TabStripFilemode->setCurrentIndex(1);
    QApplication::processEvents();
    ui().optAttrib_Attributes->setChecked(true);
    EXPECT_TRUE(window->state().dirsAllowed);
    EXPECT_FALSE(ui().chkDirs->isEnabled());

    showTab("Enum");
    ui().chkEnumTab_Enum->setChecked(true);
    EXPECT_FALSE(ui().chkProcessFilename->isEnabled());
    ui().chkEnumTab_Normalize->setChecked(true);
    EXPECT_TRUE(ui().chkProcessFilename->isEnabled());
}

// Using an input that belongs to an option chooses that option. The other option is checked first,
// so a pass cannot come from the previous row.
TEST_F(OptionPanelTest, InputsChooseTheirOption) {
    const struct {
        std::function<void()> use;
        QRadioButton* option;
        QRadioButton* other;
    } cases[] = {
        {[&] { ui().chkDateCreated->click(); }, ui().optAttrib_Date, ui().optAttrib_Attributes},
        {[&] { ui().dtDate->setDate(QDate(2000, 1, 1)); }, ui().optAttrib_Date,
         ui().optAttrib_Attributes},
        {[&] { ui().chkFileDetect_TryMp3->click(); }, ui().chkFormatTab_Detect,
         ui().chkFormatTab_Format},
        {[&] { ui().chkFormatAllMustBeAvailable->click(); }, ui().chkFormatTab_Format,
         ui().chkFormatTab_Detect},
        {[&] { ui().txtFormatParts->setText("<%1>"); }, ui().chkFormatTab_Format,
         ui().chkFormatTab_Detect},
        {[&] { ui().txtEnumFormat->setText("<ENUM>"); }, ui().chkEnumTab_Enum,
         ui().chkEnumTab_Normalize},
        {[&] { ui().cmdGetCurrentDate->click(); }, ui().optAttrib_Date, ui().optAttrib_Attributes},
    };
    for (const auto& c : cases) {
        c.other->setChecked(true);
        c.use();
        EXPECT_TRUE(c.option->isChecked()) << c.option->objectName().toStdString();
    }
    // The last row pressed cmdGetCurrentDate, which put today's date into dtDate.
    EXPECT_EQ(ui().dtDate->date(), QDate::currentDate());
}

// Focus by mouse chooses the input's option and focus by Tab does not. Typing into the input, or
// pressing it with Space, chooses it after a Tab.
TEST_F(OptionPanelTest, FocusChoosesTheOptionAndSelectsTheText) {
    const struct {
        const char* tab;
        QWidget* input;
        QRadioButton* option;
        QRadioButton* other;
    } cases[] = {
        {"AddCrop", ui().optCropEnding, ui().optCrop, ui().optAdd},
        {"AddCrop", ui().optAddBeginning, ui().optAdd, ui().optCrop},
        {"AddCrop", ui().txtCropPos, ui().optCrop, ui().optAdd},
        {"Enum", ui().chkEnumAutoZeros, ui().chkEnumTab_Enum, ui().chkEnumTab_Normalize},
        {"Enum", ui().txtNormalize, ui().chkEnumTab_Normalize, ui().chkEnumTab_Enum},
        {"Replace", ui().chkReplaceMode, ui().optReplaceSingle, ui().optReplaceBatch},
        {"Replace", ui().txtReplace, ui().optReplaceSingle, ui().optReplaceBatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input->objectName().toStdString());
        showTab(c.tab);
        c.other->setChecked(true);
        // Focusing cmdAbout first makes the next focus a real change, so the input gets a focus-in
        // event.
        focus(ui().cmdAbout);
        focus(c.input, Qt::MouseFocusReason);
        EXPECT_TRUE(c.option->isChecked());
        // Passing by with Tab chooses nothing; typing into the input, or pressing its button,
        // does.
        c.other->setChecked(true);
        focus(ui().cmdAbout);
        focus(c.input, Qt::TabFocusReason);
        EXPECT_TRUE(c.other->isChecked());
        if (qobject_cast<QLineEdit*>(c.input)) {
            type(c.input, QStringLiteral("1"));
        } else {
            // A button or box reacts to Space on its release, so both press and release are sent.
            key(c.input, Qt::Key_Space);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(c.input, &release);
        }
        EXPECT_TRUE(c.option->isChecked());
    }
    showTab("Enum");
    // A number box selects all its text on focus, so typing "7" over "123" leaves "7".
    ui().txtEnumStart->setText("123");
    focus(ui().txtEnumStart);
    EXPECT_EQ(ui().txtEnumStart->selectedText(), "123");
    type(ui().txtEnumStart, "7");
    EXPECT_EQ(ui().txtEnumStart->text(), "7");
    // The pattern box keeps its caret.
    ui().txtEnumFormat->setText("<ENUM>_x");
    ui().txtEnumFormat->setCursorPosition(3);
    focus(ui().txtEnumFormat);
    EXPECT_FALSE(ui().txtEnumFormat->hasSelectedText());
}

// A walk with Tab and Shift+Tab through each mode panel, as a screen-reader user takes it,
// leaves every chosen operation as it was, whichever of each pair is chosen.
TEST_F(OptionPanelTest, ATabWalkThroughEveryPanelChoosesNothing) {
    const QList<QRadioButton*> options = window->findChildren<QRadioButton*>();
    // Names of every radio button that is checked, in findChildren order, so before and after can
    // be compared as lists.
    const auto chosen = [&] {
        QStringList names;
        for (const QRadioButton* option : options) {
            if (option->isChecked()) {
                names.append(option->objectName());
            }
        }
        return names;
    };
    // The walk runs once with the first of each pair chosen and once with the second, so both
    // states of each option are exercised.
    const std::pair<QRadioButton*, QRadioButton*> pairs[] = {
        {ui().optAdd, ui().optCrop},
        {ui().chkEnumTab_Enum, ui().chkEnumTab_Normalize},
        {ui().optReplaceSingle, ui().optReplaceBatch},
        {ui().chkFormatTab_Format, ui().chkFormatTab_Detect},
        {ui().optAttrib_Attributes, ui().optAttrib_Date},
    };
    ui().txtAdd->setText(QStringLiteral("NEW_"));
    for (const bool firsts : {true, false}) {
        for (const auto& [first, second] : pairs) {
            (firsts ? first : second)->setChecked(true);
        }
        for (int tab = 0; tab < ui().TabStrip->count(); ++tab) {
            SCOPED_TRACE(ui().TabStrip->tabKey(tab).toStdString());
            ui().TabStrip->setCurrentIndex(tab);
            QApplication::processEvents();
            const QStringList before = chosen();
            // Each walk starts at the mode strip.
            focus(ui().TabStrip);
            for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
                // 60 presses of Tab, then 60 of Shift+Tab, each sent to whichever widget holds the
                // focus at the time.
                for (int step = 0; step < 60; ++step) {
                    QWidget* at = QApplication::focusWidget();
                    ASSERT_NE(at, nullptr);
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, modifiers);
                    QApplication::sendEvent(at, &press);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, modifiers);
                    // The press may have moved the focus, so the release goes to the new focus
                    // widget.
                    QApplication::sendEvent(QApplication::focusWidget(), &release);
                    QApplication::processEvents();
                }
            }
            EXPECT_EQ(chosen(), before);
        }
    }
}

// Focus put on a control in a hidden panel moves on: to cmdExecute when renaming is enabled,
// otherwise to cmdAbout.
TEST_F(OptionPanelTest, FocusOnAHiddenPanelMovesOn) {
    showTab("Replace");
    ui().txtFind->setText("x");
    QApplication::processEvents();
    // Records whether the Replace tab, with "x" to find, enables renaming, because the expected
    // target below depends on it.
    const bool renameEnabled = ui().cmdExecute->isEnabled();
    showTab("Enum");
    focus(ui().Case1_2);
    EXPECT_EQ(QApplication::focusWidget(), renameEnabled && ui().cmdExecute->isEnabled()
                                               ? static_cast<QWidget*>(ui().cmdExecute)
                                               : ui().cmdAbout);
    // Passing by with Tab chooses nothing there either.
    ui().optReplaceBatch->setChecked(true);
    // txtFind belongs to the Replace panel, hidden now. Focusing it chooses no option and does not
    // keep the focus there.
    focus(ui().txtFind);
    EXPECT_TRUE(ui().optReplaceBatch->isChecked());
    EXPECT_NE(QApplication::focusWidget(), ui().txtFind);
    showTab("Case");
    focus(ui().Case1_2);
    // On the Case tab, Case1_2 is visible and keeps the focus.
    EXPECT_EQ(QApplication::focusWidget(), ui().Case1_2);
}

// txtAddPos takes digits only, and at most three. The test goes through typing, pasting and
// dropping in turn.
TEST_F(OptionPanelTest, NumberBoxesTakeDigitsOnlyTypedPastedOrDropped) {
    showTab("AddCrop");
    QLineEdit* box = ui().txtAddPos;
    focus(box);
    box->clear();
    // Letters, the sign, the dot and the blank are dropped: "a-.1 2" gives "12".
    type(box, "a-.1 2");
    EXPECT_EQ(box->text(), "12");
    box->clear();
    paste(box, "-5");
    EXPECT_EQ(box->text(), "5");
    box->clear();
    drop(box, "x9y");
    EXPECT_EQ(box->text(), "9");
    // The blank or sign of a pasted number goes, not its last digit: as if it had been typed.
    for (const char* pasted : {" 100", "-100", "100 ", "1 0 0 9"}) {
        box->clear();
        paste(box, pasted);
        EXPECT_EQ(box->text(), "100") << pasted;
    }
    // A full box takes no more, whatever comes and wherever the caret stands.
    box->setText("12");
    paste(box, "345");
    EXPECT_EQ(box->text(), "123");
    box->setCursorPosition(0);
    type(box, "9");
    EXPECT_EQ(box->text(), "123");
    // setText is cut to three digits as well: "98765" becomes "987".
    box->setText("98765");
    EXPECT_EQ(box->text(), "987");
    // The other boxes take anything.
    ui().txtAdd->clear();
    paste(ui().txtAdd, "-5 a");
    EXPECT_EQ(ui().txtAdd->text(), "-5 a");
}

// Each number box is repaired when it loses the focus. For example, step "" or "000" gives 1,
// zeros "45" is held to 32, start "" gives 0, and crop number "00" gives 1.
TEST_F(OptionPanelTest, LeavingANumberBoxRepairsIt) {
    showTab("Enum");
    ui().chkEnumTab_Enum->setChecked(true);
    // Auto zeros is turned off so txtEnumZeros is enabled for its rows.
    setVbValue(ui().chkEnumAutoZeros, 0);
    const struct {
        const char* tab;
        QLineEdit* box;
        const char* text;
        const char* repaired;
    } cases[] = {
        {"Enum", ui().txtEnumStep, "", "1"},        {"Enum", ui().txtEnumStep, "000", "1"},
        {"Enum", ui().txtEnumZeros, "45", "32"},    {"Enum", ui().txtEnumZeros, "32", "32"},
        {"Enum", ui().txtEnumStart, "", "0"},       {"Enum", ui().txtNormalize, "", "0"},
        {"AddCrop", ui().txtCropNumber, "00", "1"}, {"AddCrop", ui().txtCropPos, "", "0"},
        {"Replace", ui().txtReplaceStart, "", "0"}, {"Replace", ui().txtReplaceCount, "7", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " '" + c.text + "'");
        showTab(c.tab);
        focus(c.box);
        // The text is set while the box holds the focus, so only the focus move below can repair
        // it.
        c.box->setText(c.text);
        // The transforms see the repaired value while the box still has the focus.
        focus(ui().cmdAbout);
        EXPECT_EQ(c.box->text(), c.repaired);
    }
    // A stored text beyond the bounds reaches no transform unrepaired.
    showTab("Enum");
    ui().txtEnumZeros->setText("45");
    // The snapshot applies the same bounds without any focus change: "45" reads as "32".
    EXPECT_EQ(window->modePanels().optionsSnapshot().enumeration.zeros, "32");
    // A sign never gets in, whoever writes the box.
    ui().txtReplaceStart->setText("-1");
    EXPECT_EQ(ui().txtReplaceStart->text(), "1");
    EXPECT_EQ(window->modePanels().optionsSnapshot().replace.start, 1);
}

// A focus-out caused by switching windows (ActiveWindowFocusReason) or by opening a popup
// (PopupFocusReason) leaves the empty text unrepaired; the user has not left the box.
TEST_F(OptionPanelTest, LeavingTheWindowIsNotLeavingTheBox) {
    showTab("Enum");
    focus(ui().txtEnumStep);
    ui().txtEnumStep->setText("");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(ui().txtEnumStep, &out);
    EXPECT_EQ(ui().txtEnumStep->text(), "");
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(ui().txtEnumStep, &popup);
    EXPECT_EQ(ui().txtEnumStep->text(), "");
}

// Ticking reset-per-folder unticks and disables auto zeros, which enables txtEnumZeros. Unticking
// reset re-enables auto zeros but does not tick it again.
TEST_F(OptionPanelTest, AutoZerosAndTheResetPerFolder) {
    showTab("Enum");
    setVbValue(ui().chkEnumResetBetweenDirs, 0);
    setVbValue(ui().chkEnumAutoZeros, 1);
    EXPECT_FALSE(ui().txtEnumZeros->isEnabled());
    setVbValue(ui().chkEnumResetBetweenDirs, 1);
    EXPECT_EQ(vbValue(ui().chkEnumAutoZeros), 0);
    EXPECT_FALSE(ui().chkEnumAutoZeros->isEnabled());
    EXPECT_TRUE(ui().txtEnumZeros->isEnabled());
    setVbValue(ui().chkEnumResetBetweenDirs, 0);
    EXPECT_TRUE(ui().chkEnumAutoZeros->isEnabled());
    EXPECT_EQ(vbValue(ui().chkEnumAutoZeros), 0);
}

// A folder holding one file, read into the Directory source, gives the Mp3 pattern something to
// rename.
TEST_F(OptionPanelTest, EnterInTheMp3PatternGoesToRename) {
    testsupport::TempDir folder;
    folder.write("a.mp3", "");
    ui().txtPath->setEditText(QString::fromStdString(folder.path()) + "/");
    // Calls the path box's commit directly, reading the folder into the lists.
    window->folderSource().txtPathLostFocus();
    showTab("Mp3");
    ui().txtMp3Format->setText("<ARTIST>");
    QApplication::processEvents();
    ASSERT_TRUE(ui().cmdExecute->isEnabled());
    focus(ui().txtMp3Format);
    key(ui().txtMp3Format, Qt::Key_Return);
    // The first Enter moves the focus to "Rename!" without starting a run.
    EXPECT_EQ(QApplication::focusWidget(), ui().cmdExecute);
    EXPECT_EQ(window->runWindow(), nullptr);
    // The second Enter presses "Rename!", as Space would.
    key(ui().cmdExecute, Qt::Key_Return);
    ASSERT_NE(window->runWindow(), nullptr);
    // Closing the run window must give the main window back its enabled state before the next
    // part.
    window->runWindow()->close();
    QApplication::processEvents();
    ASSERT_TRUE(window->isEnabled());
    ui().txtMp3Format->setText("no tokens");
    QApplication::processEvents();
    // A pattern with no tokens disables renaming, and then Enter leaves the focus in the pattern
    // box.
    ASSERT_FALSE(ui().cmdExecute->isEnabled());
    focus(ui().txtMp3Format);
    key(ui().txtMp3Format, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().txtMp3Format);
}

TEST_F(OptionPanelTest, TokenPickersInsertAtTheCaret) {
    // Sets the index, then emits activated by hand, because setCurrentIndex alone does not emit
    // activated and the insertion reacts to a user's choice.
    const auto pick = [](QComboBox* picker, const QString& entry) {
        const int index = picker->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        QApplication::processEvents();
    };
    showTab("Format");
    QLineEdit* box = ui().txtFormat;
    box->setText("AB");
    // With the caret at 1 in "AB", the three-character token goes between the letters and the
    // caret ends after it, at 1 + 3 = 4. The token is also copied to the clipboard.
    box->setCursorPosition(1);
    pick(ui().cmbFormat, "Move To SubDir <\\>");
    EXPECT_EQ(box->text(), "A<\\>B");
    EXPECT_EQ(box->cursorPosition(), 4);
    EXPECT_EQ(QApplication::clipboard()->text(), "<\\>");
    // The selected "A" is replaced by the token, giving "<SDIRDIRS><\>B".
    box->setSelection(0, 1);
    pick(ui().cmbFormat, "Number of Dirs. in Dir. & SubDirs  <SDIRDIRS>");
    EXPECT_EQ(box->text(), "<SDIRDIRS><\\>B");
    pick(ui().cmbFormat, "Random Number (0-9) <RND#>");
    EXPECT_TRUE(box->text().contains("<RND#>"));

    // A part marker chooses "Format Filename" through the box's change rule.
    ui().chkFormatTab_Detect->setChecked(true);
    ui().txtFormatParts->clear();
    pick(ui().cmbFormatParts, "Part 3 <%3>");
    EXPECT_EQ(ui().txtFormatParts->text(), "<%3>");
    EXPECT_TRUE(ui().chkFormatTab_Format->isChecked());

    showTab("Mp3");
    ui().txtMp3Format->clear();
    pick(ui().cmbAddMp3Tag, "Artist <ARTIST>");
    EXPECT_EQ(ui().txtMp3Format->text(), "<ARTIST>");

    // At the box's length limit a token goes in whole or not at all: never its first
    // characters, which would stand in every new name as literal text.
    showTab("Format");
    // Leaves room for three characters, fewer than the six of "<NAME>", so nothing goes in and the
    // length stays the same.
    const QString full = QString(box->maxLength() - 3, u'x');
    box->setText(full);
    pick(ui().cmbFormat, "Current Filename <NAME>");
    EXPECT_EQ(box->text().size(), full.size());
    EXPECT_EQ(box->text().right(4).toStdString(), "xxxx");
    // A selection makes room: the token takes its place.
    box->setSelection(0, 6);
    pick(ui().cmbFormat, "Current Filename <NAME>");
    EXPECT_EQ(box->text().size(), full.size());
    EXPECT_EQ(box->text().left(8).toStdString(), "<NAME>xx");
    EXPECT_EQ(box->text().right(4).toStdString(), "xxxx");
}

}  // namespace

namespace {

TEST_F(OptionPanelTest, TypingAWholeDateOrTimeOverTheSelectionGivesIt) {
    // Starts its own window, which shadows the fixture's window inside this test.
    const auto window = start();
    QDateEdit* date = window->ui().dtDate;
    QTimeEdit* time = window->ui().dtTime;
    // The expected text is built with the locale in each picker's own display format, so the test
    // holds in any locale.
    const QDate wanted(2020, 1, 15);
    const QTime wantedTime(10, 30, 0);
    const struct {
        QAbstractSpinBox* picker;
        QString typed;
    } cases[] = {
        {date, QLocale().toString(wanted, date->displayFormat())},
        {time, QLocale().toString(wantedTime, time->displayFormat())},
    };
    for (const auto& c : cases) {
        c.picker->setFocus();
        // Selecting everything makes the typed text replace every section.
        c.picker->selectAll();
        for (const QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            // Keys go to the focus widget, the inner line edit of the picker.
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        // Moving the focus away commits the typed text.
        window->ui().cmdAbout->setFocus();
        QApplication::processEvents();
    }
    EXPECT_EQ(date->date(), wanted) << date->text().toStdString();
    EXPECT_EQ(time->time(), wantedTime) << time->text().toStdString();
}

}  // namespace

namespace {

// A date that does not exist is refused where it is typed: the box goes back to the date it
// held, says why, and never clips the day to the month's last (nor lets a clipped day stand
// for what is typed after it).
TEST_F(OptionPanelTest, ADateThatDoesNotExistIsRefusedAndNeverBecomesAnother) {
    showTab("Attrib");
    QDateEdit* date = ui().dtDate;
    ASSERT_TRUE(date->isEnabled());
    // The box's format from the locale, and one that names the month.
    const QString formats[] = {date->displayFormat(), QStringLiteral("d MMM yyyy")};
    QString format;
    // The text of a date in the box's format, also for days QDate cannot hold.
    const auto text = [&](int year, int month, int day) {
        const QString shown = day < 10 || !format.contains(QLatin1String("dd"))
                                  ? QString::number(day)
                                  : QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
        // The 28th is in every month; then the day and the year as wanted.
        return QLocale()
            .toString(QDate(2024, month, 28), format)
            .replace(QStringLiteral("2024"), QStringLiteral("Y"))
            .replace(QStringLiteral("28"), shown)
            .replace(QStringLiteral("Y"), QString::number(year));
    };
    QList<QDate> dates;
    // Records every date the box takes, so even a clipped date that is passed through only briefly
    // is caught.
    QObject::connect(date, &QDateEdit::dateChanged, [&](QDate changed) { dates.append(changed); });
    const auto typeOver = [&](const QString& typed) {
        focus(date);
        date->selectAll();
        type(QApplication::focusWidget(), typed);
    };
    const struct {
        const char* what;
        QDate start;
        std::function<void()> keys;
        QDate kept;
        QDate clipped;        // what a box that clips the day would give
        const char* refused;  // the month the tooltip names, if any
    } cases[] = {
        {"29 February in a year without it", QDate(2021, 1, 15),
         [&] { typeOver(text(2021, 2, 29)); }, QDate(2021, 1, 15), QDate(2021, 2, 28),
         "February 2021"},
        {"the year typed after the day makes it real", QDate(2021, 2, 28),
         [&] { typeOver(text(2020, 2, 29)); }, QDate(2020, 2, 29), QDate(2020, 2, 28), nullptr},
        {"31 April", QDate(2020, 1, 31), [&] { typeOver(text(2020, 4, 31)); }, QDate(2020, 1, 31),
         QDate(2020, 4, 30), "April 2020"},
        {"a month typed after stepping through a shorter one", QDate(2020, 1, 31),
         [&] {
             focus(date);
             date->setSelectedSection(QDateTimeEdit::MonthSection);
             key(QApplication::focusWidget(), Qt::Key_Up);  // 29 February, by stepping
             date->setSelectedSection(QDateTimeEdit::MonthSection);
             // The month is typed as its short name when the format spells out the month,
             // otherwise as the number 4.
             type(QApplication::focusWidget(), format.contains(QLatin1String("MMM"))
                                                   ? QLocale().monthName(4, QLocale::ShortFormat)
                                                   : QStringLiteral("4"));
         },
         QDate(2020, 4, 29), QDate(2020, 4, 30), nullptr},
    };
    for (const QString& each : formats) {
        format = each;
        date->setDisplayFormat(format);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(format.toStdString());
            // The start date is set before the recording is cleared, so it is not counted among
            // the dates the keys produced.
            date->setDate(c.start);
            dates.clear();
            c.keys();
            focus(ui().cmdAbout);
            const auto iso = [](QDate day) { return day.toString(Qt::ISODate).toStdString(); };
            // The refused cases keep the start date. The other cases reach the typed date without
            // passing through the clipped one.
            EXPECT_EQ(iso(date->date()), iso(c.kept));
            EXPECT_EQ(date->text().toStdString(), QLocale().toString(c.kept, format).toStdString());
            EXPECT_FALSE(dates.contains(c.clipped));
            // A refusal leaves a tooltip that names the refused month and year and contains the
            // kept date in the box's format. The other cases leave no tooltip.
            if (c.refused) {
                EXPECT_TRUE(date->toolTip().startsWith(QString::fromUtf8(c.refused)))
                    << date->toolTip().toStdString();
                EXPECT_TRUE(date->toolTip().contains(QLocale().toString(c.kept, format)));
            } else {
                EXPECT_TRUE(date->toolTip().isEmpty()) << date->toolTip().toStdString();
            }
        }
    }
    // Restores the locale format before the final check on the tooltip.
    date->setDisplayFormat(formats[0]);
    // The next date that is set or typed takes the reason away.
    date->setDate(QDate(2021, 3, 1));
    EXPECT_TRUE(date->toolTip().isEmpty());
}

}  // namespace
