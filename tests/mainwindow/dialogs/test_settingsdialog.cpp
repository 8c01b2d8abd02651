// The settings dialog: what it loads, the tab and place it remembers, the size boxes, what
// "Ok" applies to the settings and the saved store, Enter as Ok, and that every other way of
// closing changes nothing.
#include <gtest/gtest.h>

#include "tests/mainwindow/dialogs/settingsdialogtest.h"

namespace settingsdialogtests {
namespace {

// ---- Opening ----

TEST_F(SettingsDialogTest, LoadsEveryInputFromTheSettingsAndOpensCentred) {
    // A stored Top of 0 together with a Left of 500 still opens the dialog centred, as the
    // position check further down expects. "False" is read as an unticked box.
    const auto window = open({{"processHidden", "1"},
                              {"processWriteProtected", "0"},
                              {"showFullPath", "1"},
                              {"lwShowGuidelines", "1"},
                              {"useSysIcons", "0"},
                              {"thumbsWidth", "96"},
                              {"thumbsHeight", "48"},
                              {"enableRenameAllIfNoneSelected", "False"},
                              {"frmSettings_Top", "0"},
                              {"frmSettings_Left", "500"}});
    // Empty entries are not shown.
    window->lists().exceptionsList = {QString(), "IBM", QString(), "McDonald"};
    withDialog(*window, [&](FrmSettings& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quenza Renamer Settings"));
        // The dialog has a fixed size: its minimum and maximum are the same.
        EXPECT_EQ(dialog.size(), QSize(331, 342));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_EQ(dialog.tabStrip()->currentKey(), QStringLiteral("general"));
        EXPECT_EQ(dialog.focusWidget(), dialog.control<QPushButton>(QStringLiteral("cmdOK")));
        // kBoxSettings pairs each box with a member of the settings, and each box must show that
        // member's value.
        for (const BoxSetting& row : kBoxSettings) {
            EXPECT_EQ(vbValue(box(dialog, row.box)), window->settings().*row.setting) << row.box;
        }
        EXPECT_EQ(vbValue(box(dialog, "chkHidden")), 1);
        EXPECT_EQ(vbValue(box(dialog, "chkWriteProtected")), 0);
        EXPECT_EQ(vbValue(box(dialog, "chkRenameAllIfNoneSelected")), 0);
        EXPECT_EQ(sizeBox(dialog, "txtThumbWidth")->text(), QStringLiteral("96"));
        EXPECT_EQ(sizeBox(dialog, "txtThumbHeight")->text(), QStringLiteral("48"));
        // Without system icons the thumbnail inputs wait; their labels stay readable.
        for (const char* name :
             {"chkCache", "txtThumbWidth", "txtThumbHeight", "chkThumbAspect", "chkThumbBorder"}) {
            EXPECT_FALSE(dialog.control<QWidget>(QString::fromUtf8(name))->isEnabled()) << name;
        }
        EXPECT_TRUE(dialog.control<QLabel>(QStringLiteral("Label2"))->isEnabled());
        // Ticking system icons enables the thumbnail controls at once, before Ok is pressed.
        toggle(dialog, "chkUseSysIcons");
        EXPECT_TRUE(sizeBox(dialog, "txtThumbWidth")->isEnabled());
        EXPECT_TRUE(box(dialog, "chkCache")->isEnabled());

        const auto* exceptions = dialog.control<QListWidget>(QStringLiteral("lstExceptions"));
        // Two of the four entries are empty, so only two rows appear, in their original order.
        ASSERT_EQ(exceptions->count(), 2);
        EXPECT_EQ(exceptions->item(0)->text(), QStringLiteral("IBM"));
        EXPECT_EQ(exceptions->item(1)->text(), QStringLiteral("McDonald"));

        const QRect screen = window->screen()->geometry();
        const QSize outer = dialog.frameGeometry().size();
        // The centre is worked out from the outer frame, with integer halves. For example, a
        // 1920-wide screen and a 343-wide frame give 960 − 171 = 789 on x.
        EXPECT_EQ(dialog.pos(),
                  screen.topLeft() + QPoint(screen.width() / 2 - outer.width() / 2,
                                            screen.height() / 2 - outer.height() / 2));
        // Rejecting keeps this test from applying anything.
        dialog.reject();
    });
}

TEST_F(SettingsDialogTest, EachTabShowsItsOwnFrames) {
    const auto window = open();
    // The frames each tab must show, listed in tab order, so the array position is also the tab
    // index.
    const std::pair<const char*, QStringList> tabs[] = {
        {"general", {"frmShell", "frmSecurity", "frmStartup", "frmGeneralMisc"}},
        {"interface", {"frmMisc", "frmTreeview", "frmListview"}},
        {"interface2", {"frmThumbs", "frmSysIcons"}},
        {"listing", {"frmPattern", "frmInclude"}},
        {"exceptions", {"frmExceptions"}},
        {"batchreplace", {"frmBatchReplace"}},
    };
    withDialog(*window, [&](FrmSettings& dialog) {
        ASSERT_EQ(dialog.tabStrip()->count(), 6);
        EXPECT_EQ(dialog.tabStrip()->tabText(2), QStringLiteral("Icons && Thumbnails"));
        // Walking from the last tab to the first means each selectTab is a real change, including
        // the first one away from the default "general" tab.
        for (int index = 5; index >= 0; --index) {
            const auto& [key, frames] = tabs[index];
            dialog.selectTab(QString::fromUtf8(key));
            EXPECT_EQ(dialog.tabStrip()->currentIndex(), index);
            // Every group box in the dialog is checked: it must be visible exactly when the
            // current tab lists it.
            for (const QGroupBox* frame : dialog.findChildren<QGroupBox*>()) {
                EXPECT_EQ(frame->isVisibleTo(&dialog), frames.contains(frame->objectName()))
                    << key << " " << frame->objectName().toStdString();
            }
        }
        dialog.reject();
    });
}

TEST_F(SettingsDialogTest, MoveUpAndDownLookEnabledUnderAPaleTheme) {
    // The pale theme is kept alive for the whole test, so the dialog's icons are built under it.
    const testsupport::PaleIconTheme theme;
    const auto window = open();
    withDialog(*window, [&](FrmSettings& dialog) {
        for (const char* name : {"cmdBatchReplaceUp", "cmdBatchReplaceDown"}) {
            SCOPED_TRACE(name);
            const QIcon icon = dialog.control<QPushButton>(name)->icon();
            // Under a pale theme, the normal icon must still reach 160 on the ink measure, and its
            // disabled form must score lower, so the two states stay distinguishable.
            EXPECT_GE(testsupport::ink(icon, QIcon::Normal), 160);
            EXPECT_LT(testsupport::ink(icon, QIcon::Disabled),
                      testsupport::ink(icon, QIcon::Normal));
        }
        dialog.reject();
    });
}

TEST_F(SettingsDialogTest, EveryWayOfClosingRemembersTabAndPlace) {
    const auto window = open();
    using Closer = std::function<void(FrmSettings&)>;
    // Ok is included as well: every way of closing stores the tab and the position.
    const std::pair<const char*, Closer> closers[] = {
        {"Cancel", [](FrmSettings& d) { d.control<QPushButton>("cmdCancel")->click(); }},
        {"Escape", [](FrmSettings& d) { key(&d, Qt::Key_Escape); }},
        {"close box", [](FrmSettings& d) { d.close(); }},
        {"Ok", [](FrmSettings& d) { pressOk(d); }},
    };
    int tab = 0;
    for (const auto& [way, close] : closers) {
        // Each round moves to a new tab and a new spot, 10 pixels further each time: tab 0 at
        // (100,60), then tab 3 at (130,90).
        const QPoint place(100 + 10 * tab, 60 + 10 * tab);
        withDialog(*window, [&, &close = close](FrmSettings& dialog) {
            dialog.tabStrip()->setCurrentIndex(tab);
            dialog.move(place);
            close(dialog);
        });
        // The tab is stored one-based, and the position is stored at 15 per pixel. Tab 2 at
        // (120,80) stores 3, with Top 1200 and Left 1800.
        EXPECT_EQ(window->state().settingsTabIndex, tab + 1) << way;
        EXPECT_EQ(window->settings().frmSettings_Top, place.y() * 15) << way;
        EXPECT_EQ(window->settings().frmSettings_Left, place.x() * 15) << way;
        // Reopening must restore the same tab and the same position.
        withDialog(*window, [&](FrmSettings& dialog) {
            EXPECT_EQ(dialog.tabStrip()->currentIndex(), tab) << way;
            EXPECT_EQ(dialog.pos(), place) << way;
            dialog.reject();
        });
        ++tab;
    }
    // The edit buttons of the Case and Replace tabs open on their list, whatever was kept.
    withDialog(
        *window,
        [](FrmSettings& dialog) {
            EXPECT_EQ(dialog.tabStrip()->currentKey(), QStringLiteral("exceptions"));
            dialog.reject();
        },
        window->ui().cmdExceptionsEdit);
    withDialog(
        *window,
        [](FrmSettings& dialog) {
            EXPECT_EQ(dialog.tabStrip()->currentKey(), QStringLiteral("batchreplace"));
            dialog.reject();
        },
        window->ui().cmdReplaceEdit);
    // Rejecting still stores the tab the button opened: batchreplace, index 5, is stored as 6.
    EXPECT_EQ(window->state().settingsTabIndex, 6);

    // A place beyond what 16-bit twips hold is not kept: the next opening is centred again.
    withDialog(*window, [](FrmSettings& dialog) {
        // A Left of 2200 × 15 = 33000 is more than 32767. Both values are dropped to 0, even Top,
        // whose 600 would fit.
        dialog.move(2200, 40);
        dialog.reject();
    });
    EXPECT_EQ(window->settings().frmSettings_Top, 0);
    EXPECT_EQ(window->settings().frmSettings_Left, 0);
}

// ---- Cancel ----

TEST_F(SettingsDialogTest, CancelEscapeAndTheCloseBoxChangeNothing) {
    // An exceptions file with one entry is written before the window opens, so the lists compared
    // below are not trivially empty.
    sandbox.program().write("exceptions.txt", "IBM\r\n");
    using Closer = std::function<void(FrmSettings&)>;
    const std::pair<const char*, Closer> closers[] = {
        {"Cancel", [](FrmSettings& d) { d.control<QPushButton>("cmdCancel")->click(); }},
        {"Escape", [](FrmSettings& d) { key(&d, Qt::Key_Escape); }},
        {"close box", [](FrmSettings& d) { d.close(); }},
    };
    const auto window = open();
    // Copies taken before any dialog opens. Every round must leave the settings and the lists
    // exactly equal to them.
    const ProgramSettings before = window->settings();
    const engine::TextLists listsBefore = window->lists();
    for (const auto& [way, close] : closers) {
        // A new file appears in each round, and only a folder re-read would list it, which the row
        // check catches.
        dir.write("later.txt");
        withDialog(*window, [&, &close = close](FrmSettings& dialog) {
            // Every box is toggled, Enable Treeview included, which is why the tree-view box must
            // still be hidden afterwards.
            for (const BoxSetting& row : kBoxSettings) {
                toggle(dialog, row.box);
            }
            sizeBox(dialog, "txtThumbWidth")->setText(QStringLiteral("128"));
            dialog.control<QListWidget>(QStringLiteral("lstExceptions"))->addItem("Extra");
            dialog.batchReplaceEditor().load({{"x", "y", 0, 0, 0, 0}});
            close(dialog);
        });
        // The settings must be unchanged, and no box may have been written to the store at all.
        for (const BoxSetting& row : kBoxSettings) {
            EXPECT_EQ(window->settings().*row.setting, before.*row.setting) << way << row.box;
            EXPECT_FALSE(stored(row.key).has_value()) << way << row.key;
        }
        EXPECT_EQ(window->settings().thumbsWidth, before.thumbsWidth) << way;
        EXPECT_EQ(window->lists().exceptionsList, listsBefore.exceptionsList) << way;
        EXPECT_EQ(window->lists().batchReplaceList, listsBefore.batchReplaceList) << way;
        EXPECT_EQ(window->ui().lwDirectory->columnCount(), 3) << way;
        EXPECT_FALSE(rows(*window).contains(QStringLiteral("later.txt"))) << way;
        EXPECT_FALSE(window->ui().chkShowTreeview->isVisible()) << way;
        // Closing without Ok must not write the replace list file.
        EXPECT_FALSE(QFile::exists(platform::programFolder() + "replace.txt")) << way;
    }
}

// ---- Ok ----

TEST_F(SettingsDialogTest, OkStoresEveryInputAndSavesIt) {
    // pathHistorySize is left alone by the lambda, so it must come back as 7 after Ok.
    const auto window = open({{"pathHistorySize", "7"}});
    const ProgramSettings before = window->settings();
    applyInDialog(*window, [](FrmSettings& dialog) {
        for (const BoxSetting& row : kBoxSettings) {
            toggle(dialog, row.box);
        }
        toggle(dialog, "chkRenameAllIfNoneSelected");
        sizeBox(dialog, "txtThumbWidth")->setText(QStringLiteral("96"));
        sizeBox(dialog, "txtThumbHeight")->setText(QStringLiteral("80"));
    });
    const ProgramSettings& after = window->settings();
    for (const BoxSetting& row : kBoxSettings) {
        // Every box flips: a stored 1 becomes 0, and anything else becomes 1. The store holds the
        // new value as a decimal string.
        EXPECT_EQ(after.*row.setting, before.*row.setting == 1 ? 0 : 1) << row.box;
        EXPECT_EQ(stored(row.key), QString::number(after.*row.setting)) << row.key;
    }
    EXPECT_FALSE(after.enableRenameAllIfNoneSelected);
    // This one setting is stored as the text "False", not as a number.
    EXPECT_EQ(stored("enableRenameAllIfNoneSelected"), QStringLiteral("False"));
    EXPECT_EQ(after.thumbsWidth, 96);
    EXPECT_EQ(after.thumbsHeight, 80);
    EXPECT_EQ(stored("thumbsWidth"), QStringLiteral("96"));
    EXPECT_EQ(stored("thumbsHeight"), QStringLiteral("80"));
    EXPECT_EQ(after.pathHistorySize, 7);
    // Ok must not leave the program marked as busy.
    EXPECT_FALSE(platform::isBusy());
}

TEST_F(SettingsDialogTest, OnlyListingInputsReadTheFolderAgain) {
    struct Case {
        const char* input;  // a box to toggle, or the width box
        bool rereads;
    };
    // The empty input presses Ok with no change at all. The rest toggle one box, or set the width
    // to 96.
    const Case cases[] = {
        {"", false},
        {"chkShowPath", false},
        {"chkLwShowGuidelines", false},
        {"chkLwFullRowSelect", false},
        {"chkCache", false},
        {"chkRenameAllIfNoneSelected", false},
        {"chkStartupInLastDir", false},
        {"chkUncheckSubsdirsAtStartup", false},
        {"chkShellShowQuenza", false},
        {"chkHidden", true},
        {"chkSystem", true},
        {"chkWriteProtected", true},
        {"chkPatternFile", true},
        {"chkPatternDir", true},
        {"chkAlwaysShowDirs", true},
        {"chkHideSystemFolders", true},
        {"chkUseSysIcons", true},
        {"chkEnableTreeview", true},
        {"chkShowAllColumns", true},
        {"chkThumbAspect", true},
        {"chkThumbBorder", true},
        {"txtThumbWidth", true},
    };
    for (const Case& c : cases) {
        // Each case gets its own file name, for example "new-chkHidden.txt", or "new-none.txt" for
        // the empty input.
        const std::string name = std::string("new-") + (c.input[0] ? c.input : "none") + ".txt";
        // A fresh window per case, so an earlier case's re-read cannot make a later file visible.
        const auto window = open();
        dir.write(name);  // seen only by a new read
        applyInDialog(*window, [&](FrmSettings& dialog) {
            if (QLatin1String(c.input) == QLatin1String("txtThumbWidth")) {
                sizeBox(dialog, c.input)->setText(QStringLiteral("96"));
            } else if (c.input[0] != '\0') {
                toggle(dialog, c.input);
            }
        });
        EXPECT_EQ(rows(*window).contains(QString::fromStdString(name)), c.rereads) << c.input;
        // Only the no-change case also checks what gets saved.
        if (c.input[0] == '\0') {
            // Even without a change every setting is saved again; the lists, which nobody
            // changed, are not written.
            EXPECT_EQ(stored("processHidden"), QStringLiteral("0"));
            EXPECT_FALSE(QFile::exists(platform::programFolder() + "exceptions.txt"));
            EXPECT_FALSE(QFile::exists(platform::programFolder() + "replace.txt"));
        }
    }
}

TEST_F(SettingsDialogTest, ANewThumbnailSizeRebuildsTheImageListsOfBothSources) {
    struct Case {
        const char* change;
        bool rebuilt;
    };
    // The size last: what the first case saves is where the second starts.
    for (const Case& c : {Case{"aspect", false}, Case{"size", true}}) {
        const auto window = open();
        // An 8×8 probe placed in the Free Select large list. A rebuild of that list drops it.
        const QPixmap probe(8, 8);
        ASSERT_TRUE(window->sourceImages(filelists::Source::FreeSelect)
                        .large.add(QStringLiteral("probe"), probe)
                        .ok());
        applyInDialog(*window, [&](FrmSettings& dialog) {
            // The size case sets the width to 96, and the other case toggles keep-aspect.
            if (qstrcmp(c.change, "size") == 0) {
                sizeBox(dialog, "txtThumbWidth")->setText(QStringLiteral("96"));
            } else {
                toggle(dialog, "chkThumbAspect");
            }
        });
        EXPECT_EQ(window->sourceImages(filelists::Source::FreeSelect)
                      .large.contains(QStringLiteral("probe")),
                  !c.rebuilt)
            << c.change;
        // The lists start at 64×64. A width of 96 with the height left alone gives 96×64 on both
        // sources, and keep-aspect alone leaves them at 64.
        const QSize expected = c.rebuilt ? QSize(96, 64) : QSize(64, 64);
        EXPECT_EQ(window->sourceImages(filelists::Source::Directory).large.imageSize(), expected)
            << c.change;
        EXPECT_EQ(window->sourceImages(filelists::Source::FreeSelect).large.imageSize(), expected)
            << c.change;
    }
}

// The Free Select list is not read again for a new thumbnail size: its rows take their pictures
// from the rebuilt lists again, rather than point at entries that are gone (no picture) or at
// the entries later lookups append (another entry's picture). With its Thumbnails box ticked,
// the thumbnails are made again at the new size.
TEST_F(SettingsDialogTest, ANewThumbnailSizeKeepsThePicturesOfTheFreeSelectRows) {
    dir.mkdir("sub");
    dir.write("notes.doc");
    // A 100×50 picture, so its thumbnail size differs from the box it is drawn into.
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir.file("red.png")), "PNG"));
    const auto window = open();
    filelists::SourceImages& images = window->sourceImages(filelists::Source::FreeSelect);
    const ListView* list = window->ui().lwDragDrop;
    // Four rows: a text file, a folder, a document and a picture.
    for (const char* name : {"a.txt", "sub", "notes.doc", "red.png"}) {
        ASSERT_TRUE(window->freeSelect().dragDropAdd(folder() + QString::fromLatin1(name)));
    }
    // The keys of the small and the large picture of each of the first rows.
    const auto picturesOf = [&](int rows) {
        QStringList keys;
        for (int row = 0; row < rows; ++row) {
            keys << images.small.key(list->row(row).smallImage) + u' ' +
                        images.large.key(list->row(row).largeImage);
        }
        return keys.join(u',').toStdString();
    };
    const std::string before = picturesOf(4);
    const std::string notPictures = picturesOf(3);  // the rows before red.png
    // The text file's pictures are keyed by its upper-case extension, for both sizes.
    ASSERT_EQ(picturesOf(1), ".TXT .TXT");

    applyInDialog(*window, [](FrmSettings& dialog) {
        sizeBox(dialog, "txtThumbWidth")->setText(QStringLiteral("96"));
    });
    // A width of 96 with the default height of 64.
    ASSERT_EQ(images.large.imageSize(), QSize(96, 64));
    EXPECT_EQ(picturesOf(4), before);
    // A row added after the rebuild makes a new lookup that appends entries. The earlier rows must
    // still point at their own keys.
    dir.write("a.txt.bak");
    ASSERT_TRUE(window->freeSelect().dragDropAdd(folder() + QStringLiteral("a.txt.bak")));
    EXPECT_EQ(picturesOf(4), before);

    // Shown as thumbnails: made again, at the new size.
    window->sourceSwitch().selectFileSourceTab(QStringLiteral("dragdrop"));
    // Ticking Thumbnails on the Free Select tab makes the pictures, and the red.png row then uses
    // its full path as its large key.
    window->ui().chkThumbnailsFreeSelect->click();
    ASSERT_TRUE(images.thumbsComplete);
    const QString picture = folder() + QStringLiteral("red.png");
    ASSERT_EQ(images.large.key(list->row(3).largeImage), picture);
    applyInDialog(*window, [](FrmSettings& dialog) {
        sizeBox(dialog, "txtThumbWidth")->setText(QStringLiteral("128"));
    });
    EXPECT_TRUE(images.thumbsComplete);
    EXPECT_EQ(images.large.key(list->row(3).largeImage), picture);
    // After the change to 128 the thumbnail is made again, and its picture fills the new 128×64
    // box.
    EXPECT_EQ(images.large.pixmap(list->row(3).largeImage).size(), QSize(128, 64));
    // The rows that are not pictures keep exactly the keys they had before.
    EXPECT_EQ(picturesOf(3), notPictures);
}

// ---- The size boxes ----

TEST_F(SettingsDialogTest, SizeBoxesTakeDigitsAndAreRepairedOnLeaving) {
    const auto window = open();
    // Repairs on leaving the box: empty becomes 64, values below 16 rise to 16, values above 256
    // fall to 256, and an in-range "016" keeps its text.
    const std::pair<const char*, const char*> repairs[] = {
        {"", "64"}, {"5", "16"}, {"0", "16"}, {"300", "256"}, {"256", "256"}, {"016", "016"},
    };
    withDialog(*window, [&](FrmSettings& dialog) {
        dialog.selectTab(QStringLiteral("interface2"));
        for (const char* name : {"txtThumbWidth", "txtThumbHeight"}) {
            QLineEdit* input = sizeBox(dialog, name);
            for (const auto& [typed, repaired] : repairs) {
                input->setText(QString::fromUtf8(typed));
                // The focus-out event is sent straight to the box, so the repair runs without
                // moving the focus anywhere.
                QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(input, &leave);
                EXPECT_EQ(input->text(), QString::fromUtf8(repaired)) << name << " " << typed;
            }
            input->clear();
            // A letter and a minus sign are refused, so only the digit 7 gets in.
            key(input, Qt::Key_A, QStringLiteral("a"));
            key(input, Qt::Key_Minus, QStringLiteral("-"));
            key(input, Qt::Key_7, QStringLiteral("7"));
            EXPECT_EQ(input->text(), QStringLiteral("7")) << name;
        }
        dialog.reject();
    });
}

TEST_F(SettingsDialogTest, EnterInASizeBoxTakesTheRepairedNumber) {
    // Enter presses "Ok" while the box still has the focus, so its repair on leaving has not
    // run; a text that no typing gives (pasted elsewhere) must not fail "Ok" either.
    const std::pair<const char*, int> cases[] = {
        {"", 64}, {"5", 16}, {"999", 256}, {"abc", 16}, {"120", 120},
    };
    // A fresh window per case. "abc" becomes 16 and "999" becomes 256, and the Free Select list is
    // rebuilt to the repaired width.
    for (const auto& [text, expected] : cases) {
        const auto window = open();
        withDialog(*window, [&, text = text](FrmSettings& dialog) {
            dialog.selectTab(QStringLiteral("interface2"));
            QLineEdit* width = sizeBox(dialog, "txtThumbWidth");
            width->setFocus();
            width->setText(QString::fromUtf8(text));
            // Return is pressed while the box still has the focus, so Ok has to repair the text by
            // itself.
            key(width, Qt::Key_Return, QStringLiteral("\r"));
        });
        EXPECT_EQ(window->settings().thumbsWidth, expected) << text;
        EXPECT_EQ(window->sourceImages(filelists::Source::FreeSelect).large.imageSize().width(),
                  expected)
            << text;
    }
}

TEST_F(SettingsDialogTest, EnterFromEveryControlPressesOk) {
    // Keys as the window delivers them: to the control with the focus, then up its frames.
    const char* const controls[] = {"txtThumbWidth", "txtThumbHeight", "chkThumbAspect",
                                    "chkCache"};
    for (const char* name : controls) {
        // Both the main Return key and the keypad Enter are tried, the latter with the keypad
        // modifier.
        for (const int enter : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            const auto window = open();
            bool closedByOk = false;
            withDialog(*window, [&](FrmSettings& dialog) {
                dialog.selectTab(QStringLiteral("interface2"));
                auto* control = dialog.control<QWidget>(QString::fromUtf8(name));
                control->setFocus(Qt::TabFocusReason);
                if (auto* box = qobject_cast<QLineEdit*>(control)) {
                    // Each text box is given "5", which the repair lifts to 16.
                    box->setText(QStringLiteral("5"));
                }
                // Only the accepted signal marks the close as Ok. Any other way of closing leaves
                // the flag false.
                QObject::connect(&dialog, &QDialog::accepted, [&] { closedByOk = true; });
                const Qt::KeyboardModifiers modifiers =
                    enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
                QKeyEvent press(QEvent::KeyPress, enter, modifiers, QStringLiteral("\r"));
                // The key is sent to the dialog's window, so it goes to the control with the focus
                // before reaching the dialog.
                QApplication::sendEvent(dialog.windowHandle(), &press);
            });
            EXPECT_TRUE(closedByOk) << name << " " << enter;
            if (QLatin1String(name).startsWith(QLatin1String("txt"))) {
                // The box's repair ran first, as inside "Ok".
                const ProgramSettings& s = window->settings();
                // The box that got the "5" must have stored the repaired 16.
                EXPECT_EQ(name == QLatin1String("txtThumbWidth") ? s.thumbsWidth : s.thumbsHeight,
                          16)
                    << name;
            }
        }
    }
}

}  // namespace
}  // namespace settingsdialogtests
