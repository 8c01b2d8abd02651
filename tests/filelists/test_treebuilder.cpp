/*
 * Tests how `buildTree` turns the read's work lists into a QTreeWidget, and how `updateTreeview`
 * runs the whole tree-then-list sequence. The `TreeBuilder` fixture builds a small folder (base/
 * with a/, a/b/, c/ and three files) and fills `dirs` and `files` with the absolute paths a read
 * would give. It calls `buildTree` with a callback that files each status text by panel.
 * `UpdateTreeview` wraps the same data in a `TreeviewJob` whose status panels and hooks are
 * recorders, so tests can check the order of calls, the panel texts and the busy and enabled
 * state. `UpdateTreeviewEscape` shows and activates the window and installs `EscapeWatch`, so an
 * Escape posted during the build cancels the sequence.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <iterator>

#include "engine/log.h"
#include "filelists/pictures/imagelist.h"
#include "filelists/pictures/sysicons.h"
#include "filelists/views/rowtext.h"
#include "filelists/views/treebuilder.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "tests/support/tempdir.h"

namespace {

using namespace filelists;

// `TempDir` hands back std::string paths; `fromStdString` reads them as UTF-8 to compare with the
// builder's QStrings.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Collects column 0 of the direct children only, in their order, so nesting is checked one level
// at a time.
QStringList texts(const QTreeWidgetItem* parent) {
    QStringList result;
    for (int i = 0; i < parent->childCount(); ++i) {
        result << parent->child(i)->text(0);
    }
    return result;
}

// The invisible root's children are the tree's top-level items.
QStringList topTexts(const QTreeWidget& tree) {
    return texts(tree.invisibleRootItem());
}

// `enableTreeview` is always set so the tree is built; every other field keeps its `ViewSwitches`
// default.
ViewSwitches switchesOf(bool dirs, bool files, bool subdirs, bool alwaysShowDirs = false) {
    ViewSwitches switches;
    switches.dirs = dirs;
    switches.files = files;
    switches.subdirs = subdirs;
    switches.alwaysShowDirs = alwaysShowDirs;
    switches.enableTreeview = true;
    return switches;
}

class TreeBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture lists are filled before any build, and the escape state is cleared so a
        // press left by an earlier test cannot cancel this test's build.
        initSysIcons(images, QSize(32, 32));
        platform::EscapeWatch::clear();
        // base/ holds a/ (with b/ and y.txt; b/ holds z.txt), c/ and x.txt.
        base = q(dir.path() + "/");
        dir.mkdir("a");
        dir.mkdir("a/b");
        dir.mkdir("c");
        dir.write("x.txt");
        dir.write("a/y.txt");
        dir.write("a/b/z.txt");
        // Folders are listed before the files inside them, as a read would list them. Three
        // folders, three files and "[..]" make the 7 nodes the first test expects.
        dirs = {base + "a", base + "a/b", base + "c"};
        files = {base + "x.txt", base + "a/y.txt", base + "a/b/z.txt"};
    }

    TreeBuildResult build(const ViewSwitches& switches, const QString& pathText) {
        IconOptions options;
        // Folders are drawn as ghosts only when they appear because of `alwaysShowDirs` and not
        // because directories were asked for. For example, `switchesOf(false, true, true, true)`
        // gives ghostDirs true.
        options.ghostDirs = switches.alwaysShowDirs && !switches.dirs;
        // Every status text goes to `mainTexts` when its panel is "main" and to `selectedTexts`
        // otherwise; tests read the first and last of each.
        return buildTree(
            tree, dirs, files, pathText, switches, images, options,
            [this](const QString& panel, const QString& text) {
                (panel == QStringLiteral("main") ? mainTexts : selectedTexts).append(text);
            });
    }

    testsupport::TempDir dir;
    QString base;
    QStringList dirs;
    QStringList files;
    SourceImages images;
    QTreeWidget tree;
    QStringList mainTexts;
    QStringList selectedTexts;
};

TEST_F(TreeBuilder, NodesHangUnderTheirFoldersKeyedByRelativePath) {
    const TreeBuildResult result = build(switchesOf(true, true, true), base);
    ASSERT_EQ(result.outcome, BuildOutcome::Complete) << result.reason.toStdString();
    // 7 = "[..]" + a, a/b, c + x.txt, a/y.txt, a/b/z.txt.
    EXPECT_EQ(result.nodes, 7);

    // Top level in insertion order: "[..]", directories, files.
    ASSERT_EQ(topTexts(tree), (QStringList{QStringLiteral("[..]"), QStringLiteral("a"),
                                           QStringLiteral("c"), QStringLiteral("x.txt")}));
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_TRUE(isRootNode(root));
    EXPECT_EQ(nodeKey(root), QStringLiteral("ROOT"));
    EXPECT_EQ(root->data(0, kNodeImageRole).toInt(), kDefaultGhostDir);
    EXPECT_EQ(nodeFullPath(root), QStringLiteral("[..]"));

    const QTreeWidgetItem* a = tree.topLevelItem(1);
    EXPECT_EQ(nodeKey(a), QStringLiteral("NODEa"));
    EXPECT_EQ(texts(a), (QStringList{QStringLiteral("b"), QStringLiteral("y.txt")}));
    const QTreeWidgetItem* b = a->child(0);
    EXPECT_EQ(nodeKey(b), QStringLiteral("NODEa/b"));
    ASSERT_EQ(b->childCount(), 1);
    const QTreeWidgetItem* z = b->child(0);
    EXPECT_EQ(nodeKey(z), QStringLiteral("NODEa/b/z.txt"));
    EXPECT_EQ(nodeFullPath(z), QStringLiteral("a/b/z.txt"));
    EXPECT_EQ(nodeKey(a->child(1)), QStringLiteral("NODEa/y.txt"));
    // A node's key is "NODE" followed by its path relative to base; "[..]" alone uses "ROOT".
    EXPECT_EQ(nodeKey(tree.topLevelItem(3)), QStringLiteral("NODEx.txt"));

    // Pictures: folders and files have theirs, shown from the small list.
    EXPECT_GT(a->data(0, kNodeImageRole).toInt(), 0);
    // A real folder's picture is neither missing nor the ghost folder's.
    EXPECT_NE(a->data(0, kNodeImageRole).toInt(), kDefaultGhostDir);
    EXPECT_FALSE(z->icon(0).isNull());
    // With children below the top level, the top level shows lines and buttons too.
    EXPECT_TRUE(tree.rootIsDecorated());
    // The structure pass reports first and the tree pass ends at 100%.
    EXPECT_EQ(mainTexts.first(), QStringLiteral("Building Tree Structure..."));
    EXPECT_EQ(mainTexts.last(), QStringLiteral("Building Treeview... 100%"));
}

TEST_F(TreeBuilder, WhichPassesRunAndWhenTheParentNodeIsShown) {
    const struct {
        const char* name;
        ViewSwitches switches;
        bool rootNode;
        int nodes;  // "[..]" included
    } cases[] = {
        {"dirs and files", switchesOf(true, true, true), true, 7},
        {"dirs only", switchesOf(true, false, false), true, 4},
        {"always show dirs", switchesOf(false, true, true, true), true, 7},
        // Subdirectories alone: the folder nodes are built for the files below them, but the
        // parent folder is not offered.
        {"subdirs and files", switchesOf(false, true, true), false, 6},
        {"files only", switchesOf(false, true, false), false, 1},
    };
    // The cases reuse the same tree and work lists; only the files-only case trims `files`, and it
    // runs last, so no earlier case sees the trimmed list.
    for (const auto& c : cases) {
        // Files only: the read did not descend, so only the top folder's file is listed.
        if (!c.switches.subdirs && !c.switches.listsDirs()) {
            files = {base + "x.txt"};
        }
        const TreeBuildResult result = build(c.switches, base);
        ASSERT_EQ(result.outcome, BuildOutcome::Complete) << c.name;
        EXPECT_EQ(result.nodes, c.nodes) << c.name;
        EXPECT_EQ(tree.topLevelItemCount() > 0 && isRootNode(tree.topLevelItem(0)), c.rootNode)
            << c.name;
    }
}

TEST_F(TreeBuilder, NoParentNodeAtTheRootFolder) {
    // The paths do not exist; the build completes anyway, so it works from the path text and not
    // from the disk.
    dirs = {QStringLiteral("/quenza-no-such-dir")};
    files = {QStringLiteral("/quenza-no-such-file.txt")};
    ASSERT_EQ(build(switchesOf(true, true, false), QStringLiteral("/")).outcome,
              BuildOutcome::Complete);
    EXPECT_EQ(topTexts(tree), (QStringList{QStringLiteral("quenza-no-such-dir"),
                                           QStringLiteral("quenza-no-such-file.txt")}));
    EXPECT_EQ(nodeKey(tree.topLevelItem(0)), QStringLiteral("NODEquenza-no-such-dir"));
    // No node has children here, so the top level is drawn without lines or buttons.
    EXPECT_FALSE(tree.rootIsDecorated());

    // One level down the parent folder is there to go up to.
    dirs = {QStringLiteral("/tmp/quenza-no-such-dir")};
    files.clear();
    ASSERT_EQ(build(switchesOf(true, true, false), QStringLiteral("/tmp/")).outcome,
              BuildOutcome::Complete);
    EXPECT_EQ(topTexts(tree),
              (QStringList{QStringLiteral("[..]"), QStringLiteral("quenza-no-such-dir")}));
}

TEST_F(TreeBuilder, EntryWithoutItsFolderNodeFailsTheBuild) {
    // The flag is reset so that `errorsLogged()` afterwards shows that this build logged its
    // failure.
    engine::setErrorsLogged(false);
    dirs = {base + "a"};  // a/b is missing, so z.txt has no folder node
    const TreeBuildResult result = build(switchesOf(true, true, true), base);
    EXPECT_EQ(result.outcome, BuildOutcome::Failed);
    EXPECT_EQ(result.lastPath, base + "a/b/z.txt");
    EXPECT_EQ(result.reason, QStringLiteral("the folder of the entry has no node"));
    // A failed build leaves no partial tree behind.
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(selectedTexts.last(), QStringLiteral("Error Building Treeview!"));
    EXPECT_TRUE(engine::errorsLogged());

    // So does an entry listed twice; the build stops at the first entry without a place.
    const struct {
        QStringList dirs;
        QStringList files;
        QString stopsAt;
        const char* reason;
    } cases[] = {
        {{base + "a"},
         {base + "x.txt", base + "a/y.txt", base + "x.txt"},
         base + "x.txt",
         "the tree holds this entry already"},
        {{base + "a", base + "a"}, {}, base + "a", "the tree holds this entry already"},
        {{base + "a"},
         {base + "a/b/z.txt", base + "a/b/z.txt"},
         base + "a/b/z.txt",
         "the folder of the entry has no node"},
    };
    // In the third case the first z.txt already fails for its missing folder, so its duplicate is
    // never reached.
    for (const auto& c : cases) {
        dirs = c.dirs;
        files = c.files;
        const TreeBuildResult again = build(switchesOf(true, true, true), base);
        EXPECT_EQ(again.outcome, BuildOutcome::Failed);
        EXPECT_EQ(again.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(again.lastPath, c.stopsAt);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
    }

    // So does an entry that does not lie below the working folder.
    files = {QStringLiteral("/elsewhere/x.txt")};
    dirs.clear();
    EXPECT_EQ(build(switchesOf(true, true, false), base).outcome, BuildOutcome::Failed);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// A name is bytes: it may hold a line break, a terminal's control character or a direction
// mark. The tree draws each node on one line with these as escapes, as the lists draw names,
// while the node's text (its path, its copy) stays the name itself.
TEST_F(TreeBuilder, NamesWithControlCharactersAndDirectionMarksShowWhole) {
    const struct {
        std::string name;
        const char* shown;
    } cases[] = {
        {"two\nlines.txt", "two\\nlines.txt"},
        {"crlf\r\n.txt", "crlf\\r\\n.txt"},
        {"ring\abell.txt", "ring\\x07bell.txt"},
        {"esc\x1b[31mred.txt", "esc\\x1b[31mred.txt"},
        {"csi\x9b"
         "2J.txt",
         "csi\\x9b2J.txt"},  // not UTF-8: an 8-bit terminal's CSI
        {"photo\u202Egpj.exe", "photo\\u202egpj.exe"},
        {"plain name.txt", "plain name.txt"},
    };
    dirs.clear();
    files.clear();
    for (const auto& c : cases) {
        // `write` returns the native path, and `fromNativePath` turns it into the QString a read
        // would list.
        files << platform::fromNativePath(dir.write(c.name));
    }
    ASSERT_EQ(build(switchesOf(false, true, false), base).outcome, BuildOutcome::Complete);
    // With files only there is no "[..]" and `buildTree` itself does not sort, so top-level node i
    // is `cases[i]`.
    ASSERT_EQ(tree.topLevelItemCount(), static_cast<int>(std::size(cases)));
    // The escapes are applied when the delegate turns the node's data into display text, not in
    // the item's text.
    const auto* delegate = dynamic_cast<const QStyledItemDelegate*>(tree.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tree.topLevelItem(i);
        const QString name = platform::fromNativePath(cases[i].name);
        SCOPED_TRACE(cases[i].shown);
        EXPECT_EQ(node->text(0), name);
        EXPECT_EQ(nodeFullPath(node), name);
        // The model index gives the same data the view paints.
        const QModelIndex index = tree.model()->index(i, 0);
        EXPECT_EQ(delegate->displayText(index.data(), QLocale()),
                  QString::fromUtf8(cases[i].shown));
    }
}

// The names are zero-padded to five digits, so index 32766 becomes d32766. 32767 folders plus
// 32767 files plus "[..]" make 65535 nodes, and the top level holds "[..]" and every folder, which
// is 32768 items.
TEST_F(TreeBuilder, TwoFullWorkLists) {
    dirs.clear();
    files.clear();
    for (int i = 0; i < 32767; ++i) {
        dirs << base + QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0'));
        files << base + QStringLiteral("d%1/f.txt").arg(i, 5, 10, QLatin1Char('0'));
    }
    const TreeBuildResult result = build(switchesOf(true, true, true), base);
    ASSERT_EQ(result.outcome, BuildOutcome::Complete) << result.reason.toStdString();
    EXPECT_EQ(result.nodes, 65535);
    EXPECT_EQ(tree.topLevelItemCount(), 32768);
    const QTreeWidgetItem* last = tree.topLevelItem(32767);
    EXPECT_EQ(nodeKey(last), QStringLiteral("NODEd32766"));
    ASSERT_EQ(last->childCount(), 1);
    EXPECT_EQ(nodeKey(last->child(0)), QStringLiteral("NODEd32766/f.txt"));
    EXPECT_EQ(mainTexts.last(), QStringLiteral("Building Treeview... 100%"));
}

// The top level is sorted when only files, only directories (with or without subdirectories) or
// nothing is listed. Mixed lists and `alwaysShowDirs` keep the insertion order.
TEST(TreeTopLevelSort, WhenTheTopLevelIsSorted) {
    const struct {
        bool dirs, files, subdirs, always, sorted;
    } cases[] = {
        {false, true, false, false, true},  // files only
        {true, false, false, false, true},  // directories only
        {true, false, true, false, true},   // directories with subdirectories
        {true, true, false, false, false},  // directories and files keep their order
        {false, true, true, false, false},  // subdirectories and files
        {false, true, false, true, false},  // alwaysShowDirs
        {false, false, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sortsTopLevel(switchesOf(c.dirs, c.files, c.subdirs, c.always)), c.sorted)
            << c.dirs << c.files << c.subdirs << c.always;
    }
}

// "C" after "b" shows the order ignores case, and the children of b stay z, y because only the top
// level is sorted.
TEST(TreeTopLevelSort, SortsTheTopLevelOnly) {
    QTreeWidget tree;
    auto* b = new QTreeWidgetItem(QStringList{QStringLiteral("b")});
    b->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("z")}));
    b->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("y")}));
    tree.addTopLevelItems({b, new QTreeWidgetItem(QStringList{QStringLiteral("C")}),
                           new QTreeWidgetItem(QStringList{QStringLiteral("a")})});
    sortTopLevel(tree);
    EXPECT_EQ(topTexts(tree),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
    EXPECT_EQ(texts(tree.topLevelItem(1)), (QStringList{QStringLiteral("z"), QStringLiteral("y")}));
}

// "[..]" stands for the folder above, not for an entry: it stays first, in every locale,
// whatever the names of the folders begin with.
TEST_F(TreeBuilder, TheParentFolderNodeStaysFirstWhenTheTopLevelIsSorted) {
    dirs.clear();
    files.clear();
    for (const char* name : {"zeta", "2024", "(old)", "!first", "_tmp", "Alpha", "#tag"}) {
        dirs << q(dir.mkdir(name));
    }
    // A default-constructed QLocale copies the current default, so it can be restored after the
    // loop.
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        ASSERT_EQ(build(switchesOf(true, false, false), base).outcome, BuildOutcome::Complete);
        ASSERT_TRUE(sortsTopLevel(switchesOf(true, false, false)));
        sortTopLevel(tree);
        const QStringList shown = topTexts(tree);
        // 8 = "[..]" + the seven folders.
        ASSERT_EQ(shown.size(), 8);
        EXPECT_EQ(shown.first(), QStringLiteral("[..]")) << shown.join(u' ').toStdString();
        EXPECT_TRUE(isRootNode(tree.topLevelItem(0)));
        // The folders in the list view's name order after it.
        QStringList names = shown.mid(1);
        QStringList expected;
        // `nameOrder` gives the indices of `names` in the list view's order; rebuilding `names` in
        // that order and finding it unchanged shows the tree sorted the same way.
        for (const qsizetype i : nameOrder(names)) {
            expected << names.at(i);
        }
        EXPECT_EQ(names, expected);
    }
    QLocale::setDefault(saved);
}

// updateTreeview with the main window's part played by a recorder.
class UpdateTreeview : public TreeBuilder {
protected:
    // The list gets the three columns the sequence fills, and the window is given a size.
    void SetUp() override {
        TreeBuilder::SetUp();
        addBaseColumns(list);
        window.resize(200, 100);
    }

    // Each column gets a title, a key and the number 100.
    static void addBaseColumns(platform::ListView& view) {
        view.addColumn(QStringLiteral("Name"), QStringLiteral("filename"), 100);
        view.addColumn(QStringLiteral("Preview"), QStringLiteral("preview"), 100);
        view.addColumn(QStringLiteral("Path"), QStringLiteral("path"), 100);
    }

    // The job points at fixture members, so it must not outlive the test. Each hook appends its
    // name to `calls`. The busy and disabled flags start true and are combined with `&&` at every
    // "main" text, so a single text written while idle or enabled leaves them false.
    TreeviewJob job(const ViewSwitches& switches) {
        TreeviewJob j;
        j.list = &list;
        j.tree = &tree;
        j.window = &window;
        j.dirs = &dirs;
        j.files = &files;
        j.pathText = base;
        j.switches = switches;
        j.windowReady = true;
        j.images = &images;
        j.status.text = [this](const QString& key) { return panels.value(key); };
        j.status.setText = [this](const QString& key, const QString& text) {
            panels[key] = text;
            if (key == QStringLiteral("main")) {
                mainTexts << text;
                busyWhileBuilding = busyWhileBuilding && platform::isBusy();
                disabledWhileBuilding = disabledWhileBuilding && !window.isEnabled();
            }
        };
        j.hooks.stopPreview = [this] { calls << QStringLiteral("stopPreview"); };
        j.hooks.clearWorkLists = [this] {
            calls << QStringLiteral("clearWorkLists");
            // Empties the fixture's own lists, which the job points at, so a test can see them
            // cleared.
            dirs.clear();
            files.clear();
        };
        j.hooks.listBuilt = [this] { calls << QStringLiteral("listBuilt"); };
        j.hooks.optionsChanged = [this] { calls << QStringLiteral("optionsChanged"); };
        j.hooks.updateSelectedCount = [this] {
            calls << QStringLiteral("updateSelectedCount");
            // Records whether the busy state was still on when the selection was recounted.
            recountWhileBusy = platform::isBusy();
        };
        return j;
    }

    platform::ListView list;
    QWidget window;
    QHash<QString, QString> panels;
    QStringList calls;
    bool busyWhileBuilding = true;
    bool disabledWhileBuilding = true;
    bool recountWhileBusy = true;
};

TEST_F(UpdateTreeview, BuildsTreeAndListThenCountsAndHandsTheWindowBack) {
    updateTreeview(job(switchesOf(true, true, true)));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stopPreview"), QStringLiteral("listBuilt"),
                                  QStringLiteral("optionsChanged"),
                                  QStringLiteral("updateSelectedCount")}));
    EXPECT_EQ(tree.topLevelItemCount(), 4);
    // 6 rows are the three folders and three files; "[..]" is a tree node only.
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_EQ(panels.value(QStringLiteral("main")), QStringLiteral("3 Files, 3 Directories"));
    EXPECT_TRUE(mainTexts.contains(QStringLiteral("Building Treeview... 100%")));
    EXPECT_TRUE(mainTexts.contains(QStringLiteral("Building Listview... 100%")));
    EXPECT_TRUE(busyWhileBuilding);
    EXPECT_TRUE(disabledWhileBuilding);
    // The recount runs after the busy state has ended.
    EXPECT_FALSE(recountWhileBusy);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(platform::isBusy());
    // Directories and files together keep the insertion order at the top level.
    EXPECT_EQ(topTexts(tree).first(), QStringLiteral("[..]"));
}

TEST_F(UpdateTreeview, GuardsBeforeAnythingIsBuilt) {
    // Empty path box: nothing at all.
    TreeviewJob empty = job(switchesOf(true, true, true));
    // With an empty path the sequence returns before any hook or status text.
    empty.pathText.clear();
    updateTreeview(empty);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(panels.isEmpty());

    // Nothing read: only the counts, even before the window is ready, and no hourglass.
    const QStringList noDirs;
    const QStringList noFiles;
    TreeviewJob nothing = job(switchesOf(true, true, true));
    // Local empty lists stand for a read that found nothing; they outlive the call that uses them.
    nothing.dirs = &noDirs;
    nothing.files = &noFiles;
    nothing.windowReady = false;
    updateTreeview(nothing);
    // With nothing read, only the counts are written, even though the window is not ready.
    EXPECT_EQ(panels.value(QStringLiteral("main")), QStringLiteral("0 Files, 0 Directories"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    // Something read but the window not ready yet: nothing.
    panels.clear();
    // Here both lists hold entries but the window is not ready, so nothing is done.
    TreeviewJob early = job(switchesOf(true, true, true));
    early.windowReady = false;
    updateTreeview(early);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(UpdateTreeview, CountsLeaveOutDirectoriesShownOnlyBySetting) {
    // Folders shown only through `alwaysShowDirs` are left out of the count but still get list
    // rows.
    updateTreeview(job(switchesOf(false, true, true, true)));
    EXPECT_EQ(panels.value(QStringLiteral("main")), QStringLiteral("3 Files, 0 Directories"));
    EXPECT_EQ(list.rowCount(), 6);  // the folders are listed all the same

    calls.clear();
    updateTreeview(job(switchesOf(true, false, false)));
    EXPECT_EQ(panels.value(QStringLiteral("main")), QStringLiteral("0 Files, 3 Directories"));
    // Directories alone: the top level is sorted, and "[..]" still leads it.
    EXPECT_EQ(topTexts(tree),
              (QStringList{QStringLiteral("[..]"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(UpdateTreeview, TreeIsLeftAloneWithoutTreeviewOrWithThumbnails) {
    // When thumbnails is false the tree view is off; when it is true the tree view is on but
    // thumbnails are shown. Either way the tree must not be rebuilt.
    for (const bool thumbnails : {false, true}) {
        ViewSwitches switches = switchesOf(false, true, false);
        switches.enableTreeview = thumbnails;
        switches.thumbnails = thumbnails;
        tree.clear();
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("zz")}));
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
        // A single file, so the list gets exactly one row.
        files = {base + "x.txt"};
        updateTreeview(job(switches));
        // The tree was not rebuilt, but its top level is still sorted (files only).
        EXPECT_EQ(topTexts(tree), (QStringList{QStringLiteral("kept"), QStringLiteral("zz")}))
            << thumbnails;
        EXPECT_EQ(list.rowCount(), 1) << thumbnails;
        if (thumbnails) {
            // The thumbnail path marks the thumbnails complete.
            EXPECT_TRUE(images.thumbsComplete);
        }
    }
}

TEST_F(UpdateTreeview, RunInProgressKeepsTheWindowDisabled) {
    // While a run is in progress the window stays disabled and `optionsChanged` is skipped, but
    // the count is still updated.
    window.setEnabled(false);  // as the run driver left it
    TreeviewJob running = job(switchesOf(true, true, true));
    running.operationRunning = true;
    updateTreeview(running);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_FALSE(calls.contains(QStringLiteral("optionsChanged")));
    EXPECT_TRUE(calls.contains(QStringLiteral("updateSelectedCount")));
    EXPECT_EQ(list.rowCount(), 6);
}

// An entry gone between the read and the build keeps its row (with blank details) and its
// error line; the rest is listed and the sequence completes.
TEST_F(UpdateTreeview, AVanishedEntryKeepsItsRowAndTheRestIsListed) {
    ViewSwitches switches = switchesOf(true, true, true);
    switches.showAllColumns = true;
    // The extra path is in the work list but was never written to the disk.
    files << base + "vanished.txt";
    engine::setErrorsLogged(false);
    updateTreeview(job(switches));
    EXPECT_FALSE(calls.contains(QStringLiteral("clearWorkLists")));
    EXPECT_TRUE(calls.contains(QStringLiteral("listBuilt")));
    EXPECT_EQ(calls.last(), QStringLiteral("updateSelectedCount"));
    // 7 rows = the six entries plus the vanished one; it is counted as a file too, which gives 4
    // files.
    EXPECT_EQ(list.rowCount(), 7);
    EXPECT_EQ(panels.value(QStringLiteral("main")), QStringLiteral("4 Files, 3 Directories"));
    EXPECT_NE(panels.value(QStringLiteral("selected")), QStringLiteral("Error Building Listview!"));
    EXPECT_TRUE(engine::errorsLogged());
    EXPECT_TRUE(window.isEnabled());
}

class UpdateTreeviewEscape : public UpdateTreeview {
protected:
    // The window is shown and activated, and events are processed so the activation takes effect
    // before the watch is installed.
    void SetUp() override {
        UpdateTreeview::SetUp();
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        platform::EscapeWatch::install(&window);
    }
    // Uninstalling keeps later tests from being watched.
    void TearDown() override { platform::EscapeWatch::uninstall(); }
};

TEST_F(UpdateTreeviewEscape, EscapeDuringTheTreeBuildStopsTheSequence) {
    // The test relies on the window being active; where the platform leaves it inactive, the test
    // is skipped.
    if (!window.isActiveWindow()) {
        GTEST_SKIP() << "this platform does not activate windows";
    }
    // A press from before the build is dropped; one during it cancels.
    QCoreApplication::postEvent(&window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // This first press is delivered before `updateTreeview` starts, so only the press posted
    // during the build is meant to cancel.
    QApplication::processEvents();
    // A row left by the read shows whether the list is rebuilt; it must still be the only row
    // after the cancel.
    list.addRow(QStringList{QStringLiteral("left by the read")});
    TreeviewJob j = job(switchesOf(true, true, true));
    // Wraps the recorder so that one Escape is posted when the structure pass starts, which lands
    // it inside the tree build.
    const auto setText = j.status.setText;
    bool pressed = false;
    j.status.setText = [&](const QString& key, const QString& text) {
        setText(key, text);
        if (!pressed && text == QStringLiteral("Building Tree Structure...")) {
            pressed = true;
            QCoreApplication::postEvent(
                &window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    };
    updateTreeview(j);
    // On cancel, only stopPreview, clearWorkLists and optionsChanged run; neither listBuilt nor
    // updateSelectedCount is reached.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stopPreview"), QStringLiteral("clearWorkLists"),
                                  QStringLiteral("optionsChanged")}));
    EXPECT_EQ(panels.value(QStringLiteral("selected")), QStringLiteral("User Cancelled!"));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(dirs.isEmpty());
    EXPECT_TRUE(files.isEmpty());
    // The list is not rebuilt and the counts are not written.
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_FALSE(mainTexts.contains(QStringLiteral("Building Listview...")));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(platform::isBusy());
}

}  // namespace
