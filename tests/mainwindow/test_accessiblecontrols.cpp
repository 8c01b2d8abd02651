// Controls as assistive technology reports them: named by their labels with their values, the
// About box's links, a disabled Ok that says what is missing, and Tab into a group of options.
#include <gtest/gtest.h>

#include "tests/mainwindow/accessibilitytest.h"

namespace accessibilitytests {
namespace {

// Gives the accessible interface of a widget, or null for a null widget, so a control name that
// finds nothing fails the ASSERT_NE below instead of being passed on to queryAccessibleInterface.
QAccessibleInterface* described(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

TEST_F(AccessibilityTest, ControlsAreNamedByTheirLabelsAndKeepTheirValues) {
    TempDir folder;
    folder.write("file1.txt");
    const QString path = QString::fromStdString(folder.path()) + u'/';
    // The window opens on a folder holding file1.txt. The stored path ends in a slash, and the
    // path box's accessible value is later expected to be exactly this string.
    sandbox.store({{"txtPath", path}});
    const auto window = start();
    const struct {
        const char* control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"cmbEnumFormat", QAccessible::ComboBox, "Format:"},
        {"cmbAddMp3Tag", QAccessible::ComboBox, "Pattern:"},
        {"cmbFormat", QAccessible::ComboBox, "Format Filename"},
        {"cmbFormatParts", QAccessible::ComboBox, "Define Parts:"},
        {"txtPath", QAccessible::ComboBox, "Working directory"},
        {"TabStrip", QAccessible::PageTabList, "Modes"},
        {"TabStripFilemode", QAccessible::PageTabList, "File source"},
        {"Frame1", QAccessible::Grouping, "Single Replace"},
        {"Frame8", QAccessible::Grouping, "Include and Process"},
        {"Label23", QAccessible::StaticText, "Zero Padding: Digits"},
    };
    // Each row looks its control up by object name, then checks the role and the accessible name.
    // The row's control name goes into every failure message, so a failing row can be told from
    // the others.
    for (const auto& c : cases) {
        QAccessibleInterface* node =
            described(window->control<QWidget>(QString::fromUtf8(c.control)));
        // An ASSERT inside the loop ends the whole test at the first control that has no
        // interface; the remaining rows go unchecked.
        ASSERT_NE(node, nullptr) << c.control;
        EXPECT_EQ(node->role(), c.role) << c.control;
        EXPECT_EQ(node->text(QAccessible::Name).toStdString(), c.name) << c.control;
    }
    // What the eye reads stays as it was: the captions keep their blanks for the drawing.
    EXPECT_EQ(window->control<QGroupBox>(QStringLiteral("Frame1"))->title(),
              QStringLiteral("     Single Replace"));
    // A drop-down's text is its value.
    for (const char* picker : {"cmbEnumFormat", "cmbAddMp3Tag", "cmbFormat", "cmbFormatParts"}) {
        auto* box = window->control<QComboBox>(QString::fromUtf8(picker));
        ASSERT_FALSE(box->currentText().isEmpty()) << picker;
        // The accessible value is compared with the current text after simplified(), so runs of
        // blanks inside an entry are collapsed before the comparison.
        EXPECT_EQ(described(box)->text(QAccessible::Value), box->currentText().simplified())
            << picker;
    }
    EXPECT_EQ(described(window->ui().txtPath)->text(QAccessible::Value), path);
    // The lists are named after the tab they stand on, whichever view shows them.
    for (const auto view :
         {platform::ListView::View::Report, platform::ListView::View::LargeIcon}) {
        // The walk is built again after each setView because the list's accessible node changes
        // with the view: Report appears as a Tree and LargeIcon as a List. On failure every node
        // of the walk is printed.
        window->ui().lwDirectory->setView(view);
        const ScreenReaderWalk walk(window.get());
        const QAccessible::Role role =
            view == platform::ListView::View::Report ? QAccessible::Tree : QAccessible::List;
        EXPECT_NE(walk.find(role, QStringLiteral("Directory")), nullptr)
            << walk.nodes().join(u'\n').toStdString();
    }
    // The loop leaves the list in LargeIcon view; this puts it back in Report view.
    window->ui().lwDirectory->setView(platform::ListView::View::Report);

    // A position picker in PositionAndLength mode is opened on one file. Its file box is named by
    // the prompt and holds that file as its value, and the box's line edit must carry the same
    // name as the box.
    mainwindow::GetPositionDialog assist(mainwindow::PickMode::PositionAndLength,
                                         {QStringLiteral("file1.txt")}, 0, {}, window.get());
    QAccessibleInterface* box = described(assist.files());
    EXPECT_EQ(box->text(QAccessible::Name),
              QStringLiteral("Select text to set position and length:"));
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("file1.txt"));
    EXPECT_EQ(described(assist.files()->lineEdit())->text(QAccessible::Name),
              box->text(QAccessible::Name));

    mainwindow::FilesBrowser files(window.get(), QStringLiteral("Add Files"), path);
    QAccessibleInterface* types = described(files.fileTypes());
    EXPECT_EQ(types->text(QAccessible::Name), QStringLiteral("Files of type"));
    EXPECT_EQ(types->text(QAccessible::Value), QStringLiteral("All Files"));

    // The accessible name has no leading blank, while the window title keeps one blank in front.
    mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 0, 0);
    EXPECT_EQ(described(&about)->text(QAccessible::Name), QStringLiteral("About Quenza Renamer"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral(" About Quenza Renamer"));

    runs::RunState state;
    settings::ProgramSettings settings;
    // A run window made from a fresh state and fresh settings, with no run behind it, must still
    // report itself as a Window named Log.
    runs::RunWindow log(state, settings);
    EXPECT_EQ(described(&log)->role(), QAccessible::Window);
    EXPECT_EQ(described(&log)->text(QAccessible::Name), QStringLiteral("Log"));
}

TEST_F(AccessibilityTest, TheAboutBoxLinksAreLinksThatAPressFollows) {
    QStringList opened;
    // The opener is swapped for a lambda that records each link, so a press adds the address to
    // the list instead of opening anything. It is reset only after the About box is gone, because
    // the lambda holds `opened` by reference.
    platform::setDocumentOpener([&opened](const QString& link) { opened << link; });
    {
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 0, 0);
        about.show();
        for (QLabel* link : {about.webLink(), about.mailLink()}) {
            QAccessibleInterface* node = described(link);
            EXPECT_EQ(node->role(), QAccessible::Link);
            EXPECT_EQ(node->text(QAccessible::Name), link->text());
            ASSERT_NE(node->actionInterface(), nullptr);
            // The press goes through the accessibility action interface, the same path a screen
            // reader uses.
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        EXPECT_TRUE(about.isVisible());
        // The other texts stay texts.
        EXPECT_EQ(described(about.totals())->role(), QAccessible::StaticText);
    }
    platform::setDocumentOpener({});
    // The web address must come before the mail address, in the order the loop pressed them, and
    // each appears once, so each press opened exactly one document.
    EXPECT_EQ(opened, QStringList({mainwindow::AboutBox::webAddress(),
                                   mainwindow::AboutBox::mailAddress()}));
}

TEST_F(AccessibilityTest, ADisabledOkSaysWhatIsMissing) {
    // The dialog starts with no find text, so Ok starts disabled, and its tooltip names the
    // missing text.
    mainwindow::BatchReplaceItemDialog item(0, {});
    auto* find = item.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* ok = item.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(find, nullptr);
    ASSERT_NE(ok, nullptr);
    // The rows run in order, each typing over the one before. The last row goes back to empty
    // after "abc" had enabled Ok, which checks that the disable and its tip return. A '/' in the
    // text and a leading '#' both give the not-storable reason.
    const struct {
        const char* find;
        bool offered;
        QString tip;
    } cases[] = {
        {"", false, mainwindow::batchItemNeedsFindText()},
        {"a/b", false, mainwindow::batchItemNotStorableText()},
        {"#a", false, mainwindow::batchItemNotStorableText()},
        {"abc", true, QString()},
        {"", false, mainwindow::batchItemNeedsFindText()},
    };
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ok->toolTip(), mainwindow::batchItemNeedsFindText());
    for (const auto& c : cases) {
        find->setText(QString::fromUtf8(c.find));
        EXPECT_EQ(ok->isEnabled(), c.offered) << c.find;
        EXPECT_EQ(ok->toolTip(), c.tip) << c.find;
    }
    EXPECT_TRUE(mainwindow::batchItemNeedsFindText().contains(QStringLiteral("Look for...")));
}

// Presses Tab (or Shift+Tab) where the focus is and gives the control it went to.
QWidget* pressTab(bool forward = true) {
    // Without a focused widget the failure is recorded and null is returned.
    QWidget* from = QApplication::focusWidget();
    EXPECT_NE(from, nullptr);
    if (!from) {
        return nullptr;
    }
    QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    // The key goes straight to the focused widget. processEvents lets the focus move finish before
    // focusWidget is read.
    QApplication::sendEvent(from, &press);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

TEST_F(AccessibilityTest, TabIntoAGroupOfOptionsLandsOnTheChosenOne) {
    // A stored tabStrip of 2 opens on the Case tab, which the next ASSERT confirms. The two clicks
    // choose an option in each of the two groups.
    sandbox.store({{"tabStrip", "2"}});
    const auto window = start();
    window->activateWindow();
    QApplication::processEvents();
    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    ASSERT_EQ(modes->currentKey(), QStringLiteral("Case"));
    window->control<QRadioButton>(QStringLiteral("Case1_3"))->click();
    window->control<QRadioButton>(QStringLiteral("Case2_2"))->click();

    // Into the name's group, on to the extension's, and back.
    modes->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), modes);
    // Tab from the strip lands on the chosen option of each group, Case1_3 and then Case2_2, not
    // on the first option of the group. Shift+Tab returns to Case1_3.
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("Case1_3"));
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("Case2_2"));
    EXPECT_EQ(pressTab(false)->objectName(), QStringLiteral("Case1_3"));
    // The arrow keys still move the choice inside the group, and Tab then stops at the new one.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down moves both the focus and the check from Case1_3 to Case1_4. After the focus is put back
    // on the strip, Tab stops at Case1_4.
    QApplication::sendEvent(QApplication::focusWidget(), &down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Case1_4"));
    EXPECT_TRUE(window->control<QRadioButton>(QStringLiteral("Case1_4"))->isChecked());
    modes->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("Case1_4"));

    // Two options on frame captions, the first frame's controls between them. A box of Single
    // Replace chooses Single Replace: Tab passes Batch Replace, Shift+Tab stops at the choice.
    modes->setCurrentIndex(0);
    // From txtReplaceCount inside the first frame, with Single Replace chosen, Tab skips
    // optReplaceBatch and goes to cmdReplaceAdd. From txtFind, Shift+Tab stops at
    // optReplaceSingle.
    window->ui().txtReplaceCount->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(window->ui().optReplaceSingle->isChecked());
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("cmdReplaceAdd"));
    window->ui().txtFind->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(pressTab(false)->objectName(), QStringLiteral("optReplaceSingle"));
}

}  // namespace
}  // namespace accessibilitytests
