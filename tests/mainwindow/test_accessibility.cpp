// The window as assistive technology and test robots see it: the rules read a control's own
// enabled setting, not the disabled state a run window puts on the whole window; the tabs are
// reported where they are drawn; inputs are named after their labels.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMetaEnum>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <iostream>

#include "mainwindow/controls/controltable.h"
#include "mainwindow/dialogs/about.h"
#include "mainwindow/dialogs/batchreplaceitem.h"
#include "mainwindow/dialogs/filesdialog.h"
#include "mainwindow/dialogs/folderdialog.h"
#include "mainwindow/dialogs/getposition.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "mainwindow/widgets/tabstrip.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/widgets/dialogs/documents.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "runs/runstate.h"
#include "settings/programsettings.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using testsupport::TempDir;
using testsupport::WindowTest;

class AccessibilityTest : public WindowTest {};

QStringList previewColumn(const platform::ListView* list) {
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row) {
        cells.append(list->text(row, 1));
    }
    return cells;
}

TEST_F(AccessibilityTest, AnOpenRunWindowLeavesRenameAndThePreviewAsTheyWere) {
    TempDir folder;
    for (const char* name : {"file1.txt", "file2.txt", "keep.txt"}) {
        folder.write(name, name);
    }
    sandbox.store({{"txtPath", QString::fromStdString(folder.path()) + "/"},
                   {"tabStrip", "1"},
                   {"optReplace", "0"},
                   {"txtFind", "file"},
                   {"txtReplace", "item"},
                   {"chkOnlyRenameSelected", "1"},
                   {"chkSimulation", "1"}});
    const auto window = start();
    platform::ListView* list = window->ui().lwDirectory;
    ASSERT_EQ(list->rowCount(), 3);
    list->selectAll();
    window->sourceSwitch().updateSelectedCount(0);
    window->modePanels().optionsChanged();
    window->modePanels().tmrPreviewTimer();
    const QStringList before = previewColumn(list);
    ASSERT_EQ(before.count(QString()), 1) << before.join("|").toStdString();
    ASSERT_TRUE(window->ui().cmdExecute->isEnabled());

    window->ui().cmdExecute->click();
    ASSERT_NE(window->runWindow(), nullptr);
    ASSERT_TRUE(window->runWindow()->isVisible());
    ASSERT_FALSE(window->isEnabled());  // the run window holds the main window meanwhile
    // Whatever validates behind the run window sees Rename! and the include boxes as set.
    window->modePanels().optionsChanged();
    window->modePanels().tmrPreviewTimer();
    EXPECT_TRUE(mainwindow::enabledSetting(window->ui().cmdExecute));
    EXPECT_EQ(previewColumn(list), before);
    EXPECT_EQ(window->panelText(QStringLiteral("preview")), QStringLiteral("2 items to rename..."));
}

TEST_F(AccessibilityTest, TabsAreReportedWhereTheyAreDrawn) {
    const auto window = start();
    auto* strip = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    ASSERT_NE(strip, nullptr);
    ASSERT_GE(strip->rowCount(), 2);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), strip->count());
    for (int i = 0; i < strip->count(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        const QRect drawn(strip->mapToGlobal(strip->tabArea(i).topLeft()),
                          strip->tabArea(i).size());
        EXPECT_EQ(tab->rect(), drawn) << i;
        EXPECT_EQ(tab->text(QAccessible::Name), mainwindow::labelCaption(strip->tabText(i)));
        EXPECT_EQ(list->childAt(drawn.center().x(), drawn.center().y()), tab) << i;
        EXPECT_EQ(list->indexOfChild(tab), i);
    }
    // Pressing the reported tab selects that tab.
    QAccessibleInterface* enumTab = nullptr;
    for (int i = 0; i < strip->count(); ++i) {
        if (strip->tabKey(i) == QLatin1String("Enum")) {
            enumTab = list->child(i);
        }
    }
    ASSERT_NE(enumTab, nullptr);
    enumTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->modeTabKey(), QStringLiteral("Enum"));
    EXPECT_TRUE(enumTab->state().selected);
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(widget);
    return described ? described->text(QAccessible::Name) : QStringLiteral("(none)");
}

TEST_F(AccessibilityTest, InputsAreNamedAfterTheirLabels) {
    const auto window = load();
    const struct {
        const char* input;
        const char* name;
    } cases[] = {
        {"txtFind", "Look for..."},    {"txtReplace", "... and replace with:"},
        {"txtReplaceStart", "Start:"}, {"txtReplaceCount", "Count:"},
        {"txtMp3Format", "Pattern:"},
    };
    for (const auto& c : cases) {
        auto* box = window->control<QWidget>(QString::fromUtf8(c.input));
        ASSERT_NE(box, nullptr) << c.input;
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(described->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.input;
    }
    // Icon-only buttons are named after their tooltips; where several share a tooltip the name
    // says which boxes each serves.
    const struct {
        const char* button;
        const char* name;
    } buttons[] = {
        {"cmdReplaceEdit", "Edit batch replace list..."},
        {"cmdReplaceGetString", "Open visual assist window for Look for..."},
        {"cmdReplaceGetPosition", "Open visual assist window for Start and Count..."},
        {"cmdAddGetPosition", "Open visual assist window for Add..."},
        {"cmdCropGetPosition", "Open visual assist window for Crop..."},
    };
    for (const auto& b : buttons) {
        auto* button = window->control<QWidget>(QString::fromUtf8(b.button));
        ASSERT_NE(button, nullptr) << b.button;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                  QString::fromUtf8(b.name))
            << b.button;
    }
    // The tooltip a person sees stays the shared one.
    for (const char* assist : {"cmdReplaceGetString", "cmdReplaceGetPosition", "cmdAddGetPosition",
                               "cmdCropGetPosition"}) {
        EXPECT_EQ(window->control<QWidget>(QString::fromUtf8(assist))->toolTip(),
                  QStringLiteral("Open visual assist window..."))
            << assist;
    }
    // No two icon-only buttons are known under one name: a screen reader's list of buttons
    // would offer two the same, with nothing to tell them apart.
    QHash<QString, QString> named;
    for (const mainwindow::ControlDef& def : mainwindow::controlTable()) {
        if (def.kind != mainwindow::Kind::PictureButton) {
            continue;
        }
        auto* button = window->control<QWidget>(QString::fromUtf8(def.name));
        ASSERT_NE(button, nullptr) << def.name;
        const QString name = accessibleName(button);
        EXPECT_FALSE(named.contains(name))
            << def.name << " and " << named.value(name).toStdString() << ": " << name.toStdString();
        named.insert(name, QString::fromUtf8(def.name));
    }
}

// Every input a person can reach in `root` carries a name as it reads on the screen: not
// empty, no padding blanks, no mnemonic mark ("&&" reads as one "&").
void expectEveryInputNamed(QWidget* root, const char* where) {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A drop-down list is named after its label (see the walk below); the text box of an
        // editable one is named as the box itself.
        const QWidget* owner = widget->parentWidget();
        const bool input =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            (qobject_cast<QLineEdit*>(widget) && !qobject_cast<const QAbstractSpinBox*>(owner));
        const QString control =
            qobject_cast<const QComboBox*>(owner) ? owner->objectName() : widget->objectName();
        if (!input || control.isEmpty() || control.startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const std::string name = accessibleName(widget).toStdString();
        const std::string shown =
            mainwindow::labelCaption(accessibleName(widget).replace(u'&', QStringLiteral("&&")))
                .trimmed()
                .toStdString();
        EXPECT_FALSE(name.empty()) << where << " " << control.toStdString();
        EXPECT_EQ(name, shown) << where << " " << control.toStdString();
    }
}

TEST_F(AccessibilityTest, EveryControlIsNamedAfterWhatASightedUserReads) {
    TempDir folder;
    folder.write("a.txt");
    const auto window = start({QStringLiteral("/p"), QString::fromStdString(folder.path())});
    const struct {
        const char* control;
        const char* name;
    } cases[] = {
        {"chkEnumTab_Enum", "Sequential Renaming"},
        {"chkEnumTab_Normalize", "Normalize Numbers"},
        {"optReplaceSingle", "Single Replace"},
        {"txtEnumZeros", "Zero Padding: Digits"},
        {"txtNormalize", "Zero Padding: Digits"},
        {"txtPath", "Working directory"},
        {"txtPattern", "Pattern Mask"},
        {"chkFiles", "Files"},
    };
    for (const auto& c : cases) {
        auto* control = window->control<QWidget>(QString::fromUtf8(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        if (auto* editable = qobject_cast<QComboBox*>(control)) {
            control = editable->lineEdit();
        }
        EXPECT_EQ(accessibleName(control).toStdString(), c.name) << c.control;
    }
    expectEveryInputNamed(window.get(), "main window");

    mainwindow::FrmSettings settings(window->settingsDialogParts());
    EXPECT_EQ(accessibleName(settings.control<QWidget>(QStringLiteral("txtThumbWidth"))),
              QStringLiteral("Width:"));
    EXPECT_EQ(accessibleName(settings.control<QWidget>(QStringLiteral("txtThumbHeight"))),
              QStringLiteral("Height:"));
    auto* strip = settings.findChild<mainwindow::TabStrip*>();
    ASSERT_NE(strip, nullptr);
    QStringList tabs;
    for (int i = 0; i < strip->count(); ++i) {
        tabs.append(
            QAccessible::queryAccessibleInterface(strip)->child(i)->text(QAccessible::Name));
    }
    EXPECT_TRUE(tabs.contains(QStringLiteral("Icons & Thumbnails")))
        << tabs.join('|').toStdString();
    expectEveryInputNamed(&settings, "settings");

    mainwindow::BatchReplaceItemDialog item(0, {});
    expectEveryInputNamed(&item, "batch item");
    mainwindow::GetPositionDialog position(mainwindow::PickMode::PositionAndLength,
                                           {QStringLiteral("a.txt")}, 0, {});
    expectEveryInputNamed(&position, "position");
}

TEST_F(AccessibilityTest, TheModeTabsKeepTheirAmpersand) {
    const auto window = load();
    auto* strip = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        names.append(list->child(i)->text(QAccessible::Name));
    }
    for (const char* name : {"Find & Replace", "Attributes & Date", "Add & Crop"}) {
        EXPECT_TRUE(names.contains(QString::fromUtf8(name)))
            << name << " in " << names.join('|').toStdString();
    }
}

TEST_F(AccessibilityTest, AnAttributeBoxLeftAsItIsReportsMixed) {
    const auto window = load();
    QCheckBox* box = window->ui().chkR;
    const struct {
        int value;
        bool checked;
        bool mixed;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        mainwindow::setVbValue(box, c.value);
        const QAccessible::State state = QAccessible::queryAccessibleInterface(box)->state();
        EXPECT_TRUE(state.checkable) << c.value;
        EXPECT_EQ(bool(state.checked), c.checked) << c.value;
        EXPECT_EQ(bool(state.checkStateMixed), c.mixed) << c.value;
    }
}

// ---- What a screen reader meets ----

// Walks a window's accessibility tree as a screen reader does (the window's interface, then
// child(i) of every node, whichever widget holds what) and notes every node a person would
// find wrong:
// - a node without a name, but for an area that only holds controls (Client), a text that is
//   its own content (StaticText, empty or not) and the entries of a list, which hold what
//   the list holds;
// - a name with blanks around it or a run of blanks in it;
// - two interactive controls of one role and one name inside the same named group (the
//   nearest named node above them);
// - a node a person cannot see: hidden, of no size or outside its window. The exceptions are
//   a list's rows and cells that Qt marks invisible and its column headers outside the
//   window: those scrolled out of the list's view, which the list holds and a screen reader
//   reaches by scrolling;
// - a child whose parent or place among its siblings the tree reports otherwise.
class ScreenReaderWalk {
public:
    explicit ScreenReaderWalk(QWidget* window) {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        if (!root) {
            faults_.append(QStringLiteral("the window has no interface"));
            return;
        }
        window_ = root->rect();
        if (root->role() != QAccessible::Window && root->role() != QAccessible::Dialog) {
            faults_.append(QStringLiteral("the window reads as ") + roleName(root->role()));
        }
        visit(root, label(root), QStringLiteral("0"), QStringLiteral("0"));
        for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
            if (it.value().size() > 1) {
                faults_.append(it.value().join(QStringLiteral(" and ")) +
                               QStringLiteral(": one role, one name, one group"));
            }
        }
    }

    const QStringList& faults() const { return faults_; }
    // Every "path: role" the walk met, to look a node up in a failure message.
    const QStringList& nodes() const { return nodes_; }
    // The first node of `role` named `name`, or null.
    QAccessibleInterface* find(QAccessible::Role role, const QString& name) const {
        for (QAccessibleInterface* node : met_) {
            if (node->role() == role && node->text(QAccessible::Name) == name) {
                return node;
            }
        }
        return nullptr;
    }

private:
    static QString roleName(QAccessible::Role role) {
        return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
    }
    static QString label(QAccessibleInterface* node) {
        const QString name = node->text(QAccessible::Name);
        QString shown = name.isEmpty() ? QStringLiteral("(") + roleName(node->role()) + u')'
                                       : u'"' + name + u'"';
        if (node->object() && !node->object()->objectName().isEmpty()) {
            shown += u'[' + node->object()->objectName() + u']';
        }
        return shown;
    }
    static bool isItem(QAccessibleInterface* node) {
        const QAccessibleInterface* holder = node->parent();
        return node->object() == nullptr && holder &&
               (holder->role() == QAccessible::List || holder->role() == QAccessible::Tree ||
                holder->role() == QAccessible::Table);
    }
    static bool isInteractive(QAccessible::Role role) {
        switch (role) {
            case QAccessible::PushButton:
            case QAccessible::CheckBox:
            case QAccessible::RadioButton:
            case QAccessible::ComboBox:
            case QAccessible::EditableText:
            case QAccessible::SpinBox:
            case QAccessible::Slider:
            case QAccessible::PageTab:
            case QAccessible::Link:
            case QAccessible::List:
            case QAccessible::Tree:
            case QAccessible::Table:
            case QAccessible::ButtonMenu:
            case QAccessible::ButtonDropDown:
            case QAccessible::MenuItem:
                return true;
            default:
                return false;
        }
    }

    void fault(const QString& where, const char* what) {
        faults_.append(where + QStringLiteral(": ") + QString::fromUtf8(what));
    }

    void visit(QAccessibleInterface* node, const QString& where, const QString& id,
               const QString& group) {
        met_.append(node);
        nodes_.append(where + QStringLiteral(": ") + roleName(node->role()));
        const QString name = node->text(QAccessible::Name);
        const QAccessible::Role role = node->role();
        const bool item = isItem(node);
        const QAccessible::State state = node->state();

        if (!item || !state.invisible) {
            if (state.invisible) {
                fault(where, "announced although hidden");
            }
            if (const auto* widget = qobject_cast<const QWidget*>(node->object());
                widget && !widget->isVisible()) {
                fault(where, "a hidden widget in the tree");
            }
            // Qt places a column header where it would stand unscrolled and never marks it out
            // of view: one scrolled away sideways is the table's content, as its cells are.
            const QRect place = node->rect();
            if (place.isEmpty()) {
                fault(where, "announced with no size");
            } else if (!place.intersects(window_) && role != QAccessible::ColumnHeader) {
                fault(where, "announced outside its window");
            }
        }
        if (!item) {
            if (name.isEmpty() && role != QAccessible::Client && role != QAccessible::StaticText) {
                fault(where, "no name");
            }
            if (name != name.trimmed() || name.contains(QStringLiteral("  "))) {
                fault(where, "a name padded with blanks");
            }
            if (isInteractive(role) && !name.isEmpty()) {
                controls_[group + u'|' + QString::number(role) + u'|' + name].append(where);
            }
        }

        const QString inner = name.isEmpty() || item ? group : id;
        const int count = node->childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = node->child(i);
            const QString at = where + QStringLiteral(" > ");
            if (!child) {
                fault(at + QString::number(i), "a child that is not there");
                continue;
            }
            if (child->parent() != node) {
                fault(at + label(child), "reports another parent");
            }
            if (node->indexOfChild(child) != i) {
                fault(at + label(child), "reports another place among its siblings");
            }
            visit(child, at + label(child), id + u'/' + QString::number(i), inner);
        }
    }

    QRect window_;
    QStringList faults_;
    QStringList nodes_;
    QList<QAccessibleInterface*> met_;
    QMap<QString, QStringList> controls_;
};

// A window reads as it is seen: the walk finds nothing to note.
void expectReadsAsSeen(QWidget* window, const std::string& what) {
    QApplication::processEvents();
    const ScreenReaderWalk walk(window);
    EXPECT_TRUE(walk.faults().isEmpty())
        << what << ":\n  " << walk.faults().join(QStringLiteral("\n  ")).toStdString();
}

TEST_F(AccessibilityTest, EveryWindowReadsAsItIsSeen) {
    TempDir folder;
    for (const char* name : {"file1.txt", "file2.txt"}) {
        folder.write(name, name);
    }
    folder.mkdir("sub");
    const QString path = QString::fromStdString(folder.path());
    // The detail columns bring the column that only holds a sort key; the tree is offered.
    sandbox.store({{"txtPath", path + u'/'},
                   {"showAllColumns", "1"},
                   {"enableTreeview", "1"},
                   {"chkSimulation", "1"},
                   {"optReplace", "0"},
                   {"txtFind", "file"},
                   {"txtReplace", "item"}});
    const auto window = start();

    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        expectReadsAsSeen(window.get(), "the main window on tab " + modes->tabKey(i).toStdString());
    }
    modes->setCurrentIndex(0);
    mainwindow::setVbValue(window->ui().chkShowTreeview, 1);
    expectReadsAsSeen(window.get(), "the main window with the tree");
    mainwindow::setVbValue(window->ui().chkShowTreeview, 0);
    window->ui().TabStripFilemode->setCurrentIndex(1);
    expectReadsAsSeen(window.get(), "the main window on Free Select");
    window->ui().TabStripFilemode->setCurrentIndex(0);

    {
        runs::RunState state;
        settings::ProgramSettings settings;
        runs::RunWindow log(state, settings);
        log.open();
        log.showRunning();
        log.addLine(QStringLiteral("a line"));
        log.processEvents();
        expectReadsAsSeen(&log, "the run window while it runs");
        log.showUndoRunning();
        expectReadsAsSeen(&log, "the run window while it undoes");
        log.showFinished(true);
        expectReadsAsSeen(&log, "the run window at the end");
    }

    {
        mainwindow::FrmSettings settings(window->settingsDialogParts());
        settings.show();
        for (const char* tab :
             {"general", "interface", "interface2", "listing", "exceptions", "batchreplace"}) {
            settings.selectTab(QString::fromUtf8(tab));
            expectReadsAsSeen(&settings, std::string("the settings on ") + tab);
        }
        settings.hide();
    }

    for (const int mode : {0, -1}) {
        mainwindow::BatchReplaceItemDialog item(
            mode,
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QString(),
             QStringLiteral("1"), QStringLiteral("2")},
            window.get());
        item.show();
        expectReadsAsSeen(&item, mode == 0 ? "Add Batch Replace Item" : "Edit Batch Replace Item");
    }

    for (const auto mode : {mainwindow::PickMode::PositionAndLength, mainwindow::PickMode::Text}) {
        mainwindow::GetPositionDialog assist(mode, {QStringLiteral("file1.txt")}, 0, {},
                                             window.get());
        assist.show();
        expectReadsAsSeen(&assist, "Visual Assist");
    }

    {
        mainwindow::FilesBrowser files(window.get(), QStringLiteral("Add Files"), path);
        files.show();
        expectReadsAsSeen(&files, "Add Files");
    }
    {
        mainwindow::FolderBrowser folders(window.get(), QStringLiteral("Choose Working Directory:"),
                                          path);
        folders.show();
        expectReadsAsSeen(&folders, "Browse for Folder");
    }
    {
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 3, 1,
                                   window.get());
        about.show();
        expectReadsAsSeen(&about, "About");
    }
}

// What a screen reader still misses across windows, menus and open lists, counted: drop-downs
// that give no value, entries in the tree that a person cannot see (hidden, of no size; not
// a list's rows scrolled out of view), and names with blanks around them or runs of blanks.
struct Misses {
    int dropDowns = 0;
    int hidden = 0;
    int padded = 0;
    QStringList where;

    void walk(QAccessibleInterface* node, const QString& path) {
        const QString name = node->text(QAccessible::Name);
        const QAccessible::Role role = node->role();
        const QAccessible::State state = node->state();
        const QAccessibleInterface* holder = node->parent();
        const bool row =
            node->object() == nullptr && holder &&
            (holder->role() == QAccessible::List || holder->role() == QAccessible::Tree ||
             holder->role() == QAccessible::Table);
        QString at = path + u'"' + name + u'"';
        if (node->object() && !node->object()->objectName().isEmpty()) {
            at += u'[' + node->object()->objectName() + u']';
        }
        if (role == QAccessible::ComboBox) {
            // Read as the accessibility bridge reads it: the value, and the entry chosen
            // among the entries it offers.
            QAccessibleValueInterface* value = node->valueInterface();
            const QString current = value ? value->currentValue().toString() : QString();
            if (current.isEmpty() || current != node->text(QAccessible::Value)) {
                ++dropDowns;
                where.append(at + QStringLiteral(": a drop-down without a value"));
            } else if (!state.editable && chosenEntry(node) != current) {
                ++dropDowns;
                where.append(at + QStringLiteral(": a drop-down whose entries miss its value"));
            }
        }
        if (!row && (state.invisible || node->rect().isEmpty())) {
            ++hidden;
            where.append(at + QStringLiteral(": hidden"));
        }
        if (name != name.trimmed() || name.contains(QStringLiteral("  "))) {
            ++padded;
            where.append(at + QStringLiteral(": runs of blanks"));
        }
        // A submenu is walked while it is open.
        if (role == QAccessible::MenuItem) {
            return;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i)) {
                walk(child, at + QStringLiteral(" > "));
            }
        }
    }
    // The name of the selected entry among a drop-down's children, or of its list's.
    static QString chosenEntry(QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child) {
                continue;
            }
            if (child->role() == QAccessible::ListItem && child->state().selected) {
                return child->text(QAccessible::Name);
            }
            if (child->role() == QAccessible::List) {
                if (QString chosen = chosenEntry(child); !chosen.isEmpty()) {
                    return chosen;
                }
            }
        }
        return {};
    }
    void walkWindow(QWidget* window, const QString& what) {
        QApplication::processEvents();
        walk(QAccessible::queryAccessibleInterface(window), what + QStringLiteral(": "));
    }
    void walkMenu(QMenu* menu) {
        menu->popup(QPoint(40, 40));
        QApplication::processEvents();
        walk(QAccessible::queryAccessibleInterface(menu), menu->objectName() + u':');
        menu->hide();
        QApplication::processEvents();
    }
    void walkOpen(QComboBox* box, const QString& what) {
        box->showPopup();
        QApplication::processEvents();
        walk(QAccessible::queryAccessibleInterface(box), what + QStringLiteral(" open: "));
        box->hidePopup();
        QApplication::processEvents();
    }
};

TEST_F(AccessibilityTest, AWalkOfEveryWindowFindsNothingAScreenReaderMisses) {
    TempDir folder;
    for (const char* name : {"file1.txt", "file2.txt"}) {
        folder.write(name, name);
    }
    folder.mkdir("sub");
    const QString path = QString::fromStdString(folder.path());
    sandbox.store({{"txtPath", path + u'/'},
                   {"showAllColumns", "1"},
                   {"enableTreeview", "1"},
                   {"chkSimulation", "1"}});
    const auto window = start();
    Misses misses;

    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        misses.walkWindow(window.get(), modes->tabKey(i));
    }
    modes->setCurrentIndex(0);
    mainwindow::setVbValue(window->ui().chkShowTreeview, 1);
    misses.walkWindow(window.get(), QStringLiteral("tree"));
    mainwindow::setVbValue(window->ui().chkShowTreeview, 0);
    window->ui().TabStripFilemode->setCurrentIndex(1);
    misses.walkWindow(window.get(), QStringLiteral("Free Select"));
    window->ui().TabStripFilemode->setCurrentIndex(0);
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        misses.walkMenu(menu);
    }
    // Each token picker open, on its tab.
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        QApplication::processEvents();
        for (const char* picker :
             {"cmbEnumFormat", "cmbAddMp3Tag", "cmbFormat", "cmbFormatParts"}) {
            auto* box = window->control<QComboBox>(QString::fromUtf8(picker));
            if (box->isVisible()) {
                misses.walkOpen(box, QString::fromUtf8(picker));
            }
        }
    }
    modes->setCurrentIndex(0);
    {
        runs::RunState state;
        settings::ProgramSettings settings;
        runs::RunWindow log(state, settings);
        log.open();
        log.addLine(QStringLiteral("a line"));
        log.showFinished(true);
        misses.walkWindow(&log, QStringLiteral("run window"));
    }
    {
        mainwindow::FrmSettings settings(window->settingsDialogParts());
        settings.show();
        for (const char* tab :
             {"general", "interface", "interface2", "listing", "exceptions", "batchreplace"}) {
            settings.selectTab(QString::fromUtf8(tab));
            misses.walkWindow(&settings, QString::fromUtf8(tab));
        }
    }
    {
        mainwindow::BatchReplaceItemDialog item(0, {}, window.get());
        item.show();
        misses.walkWindow(&item, QStringLiteral("batch item"));
        mainwindow::GetPositionDialog assist(mainwindow::PickMode::PositionAndLength,
                                             {QStringLiteral("file1.txt")}, 0, {}, window.get());
        assist.show();
        misses.walkWindow(&assist, QStringLiteral("assist"));
    }
    {
        mainwindow::FilesBrowser files(window.get(), QStringLiteral("Add Files"), path);
        files.show();
        misses.walkWindow(&files, QStringLiteral("Add Files"));
        misses.walkOpen(files.fileTypes(), QStringLiteral("Files of type"));
        mainwindow::FolderBrowser folders(window.get(), QStringLiteral("Choose Working Directory:"),
                                          path);
        folders.show();
        misses.walkWindow(&folders, QStringLiteral("Browse for Folder"));
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 3, 1,
                                   window.get());
        about.show();
        misses.walkWindow(&about, QStringLiteral("About"));
    }
    {
        // Qt's own dialog, as the run window's Save Log shows it.
        const std::unique_ptr<QFileDialog> save = runs::newSaveFileDialog(
            nullptr, QString::fromLatin1(runs::kSaveLogTitle), path + u'/',
            QString::fromLatin1(runs::kSaveLogFilter), QStringLiteral("txt"));
        save->setOption(QFileDialog::DontUseNativeDialog);
        save->show();
        misses.walkWindow(save.get(), QStringLiteral("Save Log"));
        QStringList names;
        for (QComboBox* box : save->findChildren<QComboBox*>()) {
            names.append(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name));
        }
        EXPECT_TRUE(names.contains(QStringLiteral("Look in:"))) << names.join(u'|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("Files of type:")))
            << names.join(u'|').toStdString();
    }

    std::cout << "drop-downs without a value: " << misses.dropDowns
              << ", hidden items in the tree: " << misses.hidden
              << ", names with runs of blanks: " << misses.padded << '\n';
    EXPECT_EQ(misses.dropDowns + misses.hidden + misses.padded, 0)
        << misses.where.join(u'\n').toStdString();
}

QAccessibleInterface* described(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

TEST_F(AccessibilityTest, ControlsAreNamedByTheirLabelsAndKeepTheirValues) {
    TempDir folder;
    folder.write("file1.txt");
    const QString path = QString::fromStdString(folder.path()) + u'/';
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
    for (const auto& c : cases) {
        QAccessibleInterface* node =
            described(window->control<QWidget>(QString::fromUtf8(c.control)));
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
        EXPECT_EQ(described(box)->text(QAccessible::Value), box->currentText().simplified())
            << picker;
    }
    EXPECT_EQ(described(window->ui().txtPath)->text(QAccessible::Value), path);
    // The lists are named after the tab they stand on, whichever view shows them.
    for (const auto view :
         {platform::ListView::View::Report, platform::ListView::View::LargeIcon}) {
        window->ui().lwDirectory->setView(view);
        const ScreenReaderWalk walk(window.get());
        const QAccessible::Role role =
            view == platform::ListView::View::Report ? QAccessible::Tree : QAccessible::List;
        EXPECT_NE(walk.find(role, QStringLiteral("Directory")), nullptr)
            << walk.nodes().join(u'\n').toStdString();
    }
    window->ui().lwDirectory->setView(platform::ListView::View::Report);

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

    mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 0, 0);
    EXPECT_EQ(described(&about)->text(QAccessible::Name), QStringLiteral("About Quenza Renamer"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral(" About Quenza Renamer"));

    runs::RunState state;
    settings::ProgramSettings settings;
    runs::RunWindow log(state, settings);
    EXPECT_EQ(described(&log)->role(), QAccessible::Window);
    EXPECT_EQ(described(&log)->text(QAccessible::Name), QStringLiteral("Log"));
}

TEST_F(AccessibilityTest, TheAboutBoxLinksAreLinksThatAPressFollows) {
    QStringList opened;
    platform::setDocumentOpener([&opened](const QString& link) { opened << link; });
    {
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 0, 0);
        about.show();
        for (QLabel* link : {about.webLink(), about.mailLink()}) {
            QAccessibleInterface* node = described(link);
            EXPECT_EQ(node->role(), QAccessible::Link);
            EXPECT_EQ(node->text(QAccessible::Name), link->text());
            ASSERT_NE(node->actionInterface(), nullptr);
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        EXPECT_TRUE(about.isVisible());
        // The other texts stay texts.
        EXPECT_EQ(described(about.totals())->role(), QAccessible::StaticText);
    }
    platform::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList({mainwindow::AboutBox::webAddress(),
                                   mainwindow::AboutBox::mailAddress()}));
}

TEST_F(AccessibilityTest, ADisabledOkSaysWhatIsMissing) {
    mainwindow::BatchReplaceItemDialog item(0, {});
    auto* find = item.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* ok = item.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(find, nullptr);
    ASSERT_NE(ok, nullptr);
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
    QWidget* from = QApplication::focusWidget();
    EXPECT_NE(from, nullptr);
    if (!from) {
        return nullptr;
    }
    QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(from, &press);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

TEST_F(AccessibilityTest, TabIntoAGroupOfOptionsLandsOnTheChosenOne) {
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
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("Case1_3"));
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("Case2_2"));
    EXPECT_EQ(pressTab(false)->objectName(), QStringLiteral("Case1_3"));
    // The arrow keys still move the choice inside the group, and Tab then stops at the new one.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Case1_4"));
    EXPECT_TRUE(window->control<QRadioButton>(QStringLiteral("Case1_4"))->isChecked());
    modes->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("Case1_4"));

    // Two options on frame captions, the first frame's controls between them. A box of Single
    // Replace chooses Single Replace: Tab passes Batch Replace, Shift+Tab stops at the choice.
    modes->setCurrentIndex(0);
    window->ui().txtReplaceCount->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(window->ui().optReplaceSingle->isChecked());
    EXPECT_EQ(pressTab()->objectName(), QStringLiteral("cmdReplaceAdd"));
    window->ui().txtFind->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(pressTab(false)->objectName(), QStringLiteral("optReplaceSingle"));
}

}  // namespace
