// The preview column of the main window and the preview timer's tick: the new names the
// options give, the empty cells where a name is kept or nothing may be renamed, the newest
// request winning over a pass that is still running, the rows in view first and the rest in
// slices, a run and the count that wait for the whole column, and the order of the tick's
// duties.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/commands/listcommands.h"
#include "mainwindow/commands/runcontroller.h"
#include "mainwindow/modes/modepanels.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::FrmMain;
using platform::ListView;
using testsupport::TempDir;
using testsupport::WindowTest;

constexpr int kReplace = 0, kAttrib = 4;
// More rows than the test window shows at once.
constexpr int kManyRows = 120;

class PreviewWindowTest : public WindowTest {
protected:
    // Opens the folder with these files on the Replace tab, single replace.
    void open(const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            dir.write(file);
        }
        window = start({QStringLiteral("/p"), QString::fromStdString(dir.path()) + "/"});
        window->state().mp3LibraryMissing = false;
        window->control<QTabBar>(QStringLiteral("TabStrip"))->setCurrentIndex(kReplace);
        window->selectOption(QStringLiteral("optReplaceSingle"));
        ASSERT_EQ(list()->rowCount(), static_cast<int>(files.size()));
    }
    ListView* list() const { return window->control<ListView>(QStringLiteral("lwDirectory")); }
    void set(const char* box, const QString& text) const {
        window->control<QLineEdit>(QString::fromUtf8(box))->setText(text);
    }
    void check(const char* box, int value) const {
        window->setCheck(QString::fromUtf8(box), value);
    }
    // Name -> preview cell, so that the expectations do not depend on the row order.
    QHash<QString, QString> previews() const {
        QHash<QString, QString> cells;
        for (int row = 0; row < list()->rowCount(); ++row) {
            cells.insert(list()->text(row, 0), list()->text(row, 1));
        }
        return cells;
    }
    QString panel() const { return window->panelText(QStringLiteral("preview")); }
    // The timer's tick, once the validation has marked a preview.
    void tick() const {
        EXPECT_TRUE(window->state().previewPending);
        window->modePanels().tmrPreviewTimer();
    }
    // Files f1000.txt on, more than the view shows, with a whole preview of "f" -> "g"; then
    // slices of five rows.
    void openManyWithPreview() {
        std::vector<std::string> files;
        for (int i = 0; i < kManyRows; ++i) {
            files.push_back(std::string("f") + std::to_string(1000 + i) + ".txt");
        }
        open(files);
        set("txtFind", "f");
        set("txtReplace", "g");
        tick();
        settle();
        smallSlices();
    }
    // Lets the slices of a pass under way run until it ends.
    void settle() const {
        for (int turn = 0; turn < 100000 && window->modePanels().previewRunning(); ++turn) {
            QApplication::processEvents();
        }
        ASSERT_FALSE(window->modePanels().previewRunning());
    }
    // Slices of five rows, whatever the time, so that a pass over many rows takes many.
    void smallSlices() const {
        window->state().previewSliceRows = 5;
        window->state().previewSliceMs = 0;
    }
    // The preview timer waits, so that only the test ticks.
    void holdTimer() const { window->control<QTimer>(QStringLiteral("tmrPreview"))->stop(); }

    TempDir dir;
    std::unique_ptr<FrmMain> window;
};

TEST_F(PreviewWindowTest, ReplaceShowsTheNewNamesInTheChosenScope) {
    // The batch list of the program folder: "i" -> "I", then "t" -> "T", case-sensitive.
    sandbox.program().write("replace.txt", "i/I/1/0/0/0\r\nt/T/1/0/0/0\r\n");
    open({"holiday.jpg", "jpg list.txt", "readme"});
    set("txtFind", "jpg");
    set("txtReplace", "png");

    using Cells = QHash<QString, QString>;
    const struct {
        const char* what;
        bool batch;
        int name;
        int extension;
        Cells cells;
        const char* count;
    } cases[] = {
        {"single, whole name", false, 1, 1,
         Cells{{"holiday.jpg", "holiday.png"}, {"jpg list.txt", "png list.txt"}, {"readme", ""}},
         "2 items to rename..."},
        {"single, name only", false, 1, 0,
         Cells{{"holiday.jpg", ""}, {"jpg list.txt", "png list.txt"}, {"readme", ""}},
         "1 item to rename..."},
        {"single, extension only", false, 0, 1,
         Cells{{"holiday.jpg", "holiday.png"}, {"jpg list.txt", ""}, {"readme", ""}},
         "1 item to rename..."},
        {"batch, whole name", true, 1, 1,
         Cells{{"holiday.jpg", "holIday.jpg"}, {"jpg list.txt", "jpg lIsT.TxT"}, {"readme", ""}},
         "2 items to rename..."},
        {"batch, extension only", true, 0, 1,
         Cells{{"holiday.jpg", ""}, {"jpg list.txt", "jpg list.TxT"}, {"readme", ""}},
         "1 item to rename..."},
    };
    for (const auto& c : cases) {
        window->selectOption(c.batch ? QStringLiteral("optReplaceBatch")
                                     : QStringLiteral("optReplaceSingle"));
        // One box stays ticked whatever the order: tick first, then clear.
        check("chkProcessFilename", 1);
        check("chkProcessFileExt", 1);
        check("chkProcessFilename", c.name);
        check("chkProcessFileExt", c.extension);
        window->modePanels().optionsChanged();
        tick();
        EXPECT_EQ(previews(), c.cells) << c.what;
        EXPECT_EQ(panel(), QString::fromUtf8(c.count)) << c.what;
        EXPECT_FALSE(window->state().previewPending) << c.what;
    }
}

TEST_F(PreviewWindowTest, NothingShowsWhileRenameIsDisabledOrOnTheAttributeTab) {
    open({"a.txt", "b.txt"});
    set("txtFind", "txt");
    set("txtReplace", "doc");
    tick();
    ASSERT_EQ(previews().value("a.txt"), QStringLiteral("a.doc"));

    set("txtFind", QString());  // blocks Rename!
    ASSERT_FALSE(window->control<QPushButton>(QStringLiteral("cmdExecute"))->isEnabled());
    tick();
    EXPECT_EQ(previews(), (QHash<QString, QString>{{"a.txt", ""}, {"b.txt", ""}}));
    EXPECT_EQ(panel(), QStringLiteral("0 items to rename..."));

    set("txtFind", "txt");
    tick();
    ASSERT_EQ(previews().value("b.txt"), QStringLiteral("b.doc"));
    window->control<QTabBar>(QStringLiteral("TabStrip"))->setCurrentIndex(kAttrib);
    window->setCheck(QStringLiteral("chkA"), 1);  // a valid attribute run
    ASSERT_TRUE(window->control<QPushButton>(QStringLiteral("cmdExecute"))->isEnabled());
    tick();
    EXPECT_EQ(previews(), (QHash<QString, QString>{{"a.txt", ""}, {"b.txt", ""}}));
    EXPECT_EQ(panel(), QStringLiteral("No Preview Available..."));
}

TEST_F(PreviewWindowTest, TheNewestRequestWins) {
    // More rows than the view shows, and slices of five rows, so a pass spans many slices.
    std::vector<std::string> files;
    for (int i = 1; i <= kManyRows; ++i) {
        // Built from a std::string: GCC 12 at -O3 warns falsely (-Wrestrict) on literal + string.
        files.push_back(std::string("f") + std::to_string(1000 + i) + ".txt");
    }
    open(files);
    smallSlices();
    set("txtFind", "f");
    set("txtReplace", "A");
    const auto allStartWith = [this](const QString& prefix) {
        for (const QString& cell : previews()) {
            if (!cell.startsWith(prefix)) {
                return false;
            }
        }
        return true;
    };

    // An option changes while the pass is under way: the pass stops, leaving the rows after
    // that point as they were, and the next tick shows the new options everywhere.
    tick();
    ASSERT_TRUE(window->modePanels().previewRunning());
    set("txtReplace", "B");
    holdTimer();
    settle();
    const QHash<QString, QString> stopped = previews();
    const auto firstPass = std::count_if(stopped.cbegin(), stopped.cend(),
                                         [](const QString& cell) { return cell.startsWith("A"); });
    EXPECT_GE(firstPass, 5);
    EXPECT_LT(firstPass, kManyRows);
    EXPECT_EQ(panel(), QStringLiteral("Generating Preview..."));  // no count of a part
    tick();
    settle();
    EXPECT_TRUE(allStartWith("B"));
    EXPECT_EQ(panel(), QStringLiteral("%1 items to rename...").arg(kManyRows));

    // The timer's tick arrives between two slices and starts a newer pass; the older one
    // must write no row afterwards.
    set("txtReplace", "D");
    tick();
    set("txtReplace", "C");
    tick();
    settle();
    EXPECT_TRUE(allStartWith("C"));
    EXPECT_EQ(panel(), QStringLiteral("%1 items to rename...").arg(kManyRows));
}

TEST_F(PreviewWindowTest, RowsInViewAreRightAtOnceAndTheCountWaitsForTheWhole) {
    openManyWithPreview();
    // A screenful from the middle of the list.
    QTreeView* view = list()->reportView();
    view->scrollTo(list()->model()->index(kManyRows / 2, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const int first = view->indexAt(QPoint(1, 1)).row();
    const int last = view->indexAt(QPoint(1, view->viewport()->height() - 2)).row();
    ASSERT_EQ(first, kManyRows / 2);
    ASSERT_GT(last, first);

    set("txtReplace", "h");
    tick();
    ASSERT_TRUE(window->modePanels().previewRunning());
    for (int row = first; row <= last; ++row) {
        EXPECT_EQ(list()->text(row, 1), "h" + list()->text(row, 0).mid(1)) << row;
    }
    EXPECT_EQ(list()->text(kManyRows - 1, 1).left(1), QStringLiteral("g"));  // still to come
    EXPECT_EQ(panel(), QStringLiteral("Generating Preview..."));

    settle();
    for (const QString& cell : previews()) {
        EXPECT_TRUE(cell.startsWith("h")) << cell.toStdString();
    }
    EXPECT_EQ(panel(), QStringLiteral("%1 items to rename...").arg(kManyRows));
    EXPECT_EQ(window->state().previewChangeCount, kManyRows);
}

TEST_F(PreviewWindowTest, CommandsThatReadTheColumnWaitForTheWholePass) {
    openManyWithPreview();
    // Only f1000 to f1099 change now; the rows past the view still show the older names.
    set("txtFind", "f10");
    tick();
    ASSERT_TRUE(window->modePanels().previewRunning());
    window->control<QAction>(QStringLiteral("mnuSelNoPreview"))->trigger();
    EXPECT_FALSE(window->modePanels().previewRunning());
    const QList<int> selected = list()->selectedRows();
    EXPECT_EQ(selected.size(), kManyRows - 100);
    EXPECT_EQ(selected.value(0), 100);
    EXPECT_EQ(panel(), QStringLiteral("100 items to rename..."));
}

// Rows moved while a pass is under way (a drag moves a row a place at a time; a header click
// sorts them) may come from the part still to do into the part done: they show the new
// options' name too, not an older pass's. Without Instant Preview a pass is made for a click
// on empty space, and a sort meanwhile does not end it either.
TEST_F(PreviewWindowTest, RowsMovedDuringAPassAreShownAnew) {
    openManyWithPreview();
    const auto expectWholePass = [this](const QString& letter) {
        settle();
        if (window->state().previewPending) {
            tick();
            settle();
        }
        for (int row = 0; row < kManyRows; ++row) {
            EXPECT_EQ(list()->text(row, 1), letter + list()->text(row, 0).mid(1)) << row;
        }
        EXPECT_EQ(panel(), QStringLiteral("%1 items to rename...").arg(kManyRows));
    };

    set("txtReplace", "h");
    tick();
    ASSERT_TRUE(window->modePanels().previewRunning());
    ASSERT_EQ(list()->text(kManyRows - 1, 1).left(1), QStringLiteral("g"));  // still to come
    for (int position = kManyRows; position > 1; --position) {
        window->listCommands().swapListItems(position - 1, position);
    }
    ASSERT_EQ(list()->text(0, 0), QStringLiteral("f%1.txt").arg(1000 + kManyRows - 1));
    expectWholePass(QStringLiteral("h"));

    check("chkPreview", 0);
    set("txtReplace", "k");
    holdTimer();
    window->state().previewPending = true;
    tick();
    ASSERT_TRUE(window->modePanels().previewRunning());
    window->listCommands().columnClick(list(), 0);
    expectWholePass(QStringLiteral("k"));
}

// Notes the preview column and count at the moment the run window opens, before any rename.
class RunWindowWatch : public QObject {
public:
    explicit RunWindowWatch(std::function<void()> seen) : seen_(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    ~RunWindowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<runs::RunWindow*>(object)) {
            seen_();
        }
        return false;
    }

private:
    std::function<void()> seen_;
};

TEST_F(PreviewWindowTest, RenameActsOnlyOnAWholePreview) {
    openManyWithPreview();

    // Rename! comes while a newer pass is still under way (after a change and a tick), or
    // while it is only due (after a change, before the tick).
    for (const bool ticked : {true, false}) {
        const QString letter = ticked ? QStringLiteral("h") : QStringLiteral("k");
        set("txtReplace", letter);
        if (ticked) {
            tick();
            ASSERT_TRUE(window->modePanels().previewRunning());
        }
        QStringList shown;
        QString count;
        bool seen = false;
        const RunWindowWatch watch([&] {
            if (!seen) {
                seen = true;
                for (int row = 0; row < list()->rowCount(); ++row) {
                    shown << list()->text(row, 1);
                }
                count = panel();
            }
        });
        window->runController().cmdExecuteClick();
        ASSERT_TRUE(seen) << ticked;
        EXPECT_EQ(shown.size(), kManyRows);
        for (const QString& cell : shown) {
            EXPECT_TRUE(cell.startsWith(letter)) << ticked << " " << cell.toStdString();
        }
        EXPECT_EQ(count, QStringLiteral("%1 items to rename...").arg(kManyRows)) << ticked;
        EXPECT_EQ(static_cast<int>(QDir(QString::fromStdString(dir.path()))
                                       .entryList({letter + "*.txt"}, QDir::Files)
                                       .size()),
                  kManyRows)
            << ticked;
        // The next round renames the renamed files.
        set("txtFind", letter);
        tick();
        settle();
    }
}

TEST_F(PreviewWindowTest, TickRunsItsDutiesInOrder) {
    open({"a.txt", "b.txt", "c.txt"});
    set("txtFind", "txt");
    set("txtReplace", "doc");
    check("chkOnlyRenameSelected", 1);
    ASSERT_FALSE(window->state().onlySelectedInForce);  // nothing selected renames all

    // A label edit, a mouse selection of row 1 and a preview wait for the same tick. The
    // recount comes first, so the preview already honours the new selection.
    list()->selectRow(1);
    auto& state = window->state();
    state.labelEditPending = true;
    state.selectionRecountPending = true;
    state.previewPending = true;
    window->modePanels().tmrPreviewTimer();

    EXPECT_FALSE(state.labelEditPending);
    // An editor is open on the selected row's label.
    EXPECT_TRUE(
        qobject_cast<QLineEdit*>(list()->reportView()->indexWidget(list()->model()->index(1, 0))));
    EXPECT_FALSE(state.selectionRecountPending);
    EXPECT_EQ(state.selectedCount, 1);
    EXPECT_TRUE(state.onlySelectedInForce);
    EXPECT_EQ(previews(),
              (QHash<QString, QString>{{"a.txt", ""}, {"b.txt", "b.doc"}, {"c.txt", ""}}));
    EXPECT_EQ(panel(), QStringLiteral("1 item to rename..."));
    EXPECT_FALSE(state.previewPending);
}

TEST_F(PreviewWindowTest, OnlyRenameSelectedGoingOutOfForceShowsEveryRowAgain) {
    open({"a.txt", "b.txt", "c.txt"});
    set("txtFind", "txt");
    set("txtReplace", "doc");
    check("chkOnlyRenameSelected", 1);
    auto& state = window->state();
    const auto recount = [&] {
        state.previewPending = false;
        state.selectionRecountPending = true;
        window->modePanels().tmrPreviewTimer();
    };
    list()->selectRow(1);
    recount();
    ASSERT_TRUE(state.onlySelectedInForce);
    ASSERT_EQ(previews(),
              (QHash<QString, QString>{{"a.txt", ""}, {"b.txt", "b.doc"}, {"c.txt", ""}}));

    // The one selected row is deselected (a Ctrl+click): with no row selected every row is
    // renamed, so the column and the count must say so, not keep the one row.
    list()->selectRow(1, false);
    recount();
    EXPECT_FALSE(state.onlySelectedInForce);
    EXPECT_EQ(previews(), (QHash<QString, QString>{
                              {"a.txt", "a.doc"}, {"b.txt", "b.doc"}, {"c.txt", "c.doc"}}));
    EXPECT_EQ(panel(), QStringLiteral("3 items to rename..."));
    EXPECT_TRUE(window->control<QPushButton>(QStringLiteral("cmdExecute"))->isEnabled());
}

TEST_F(PreviewWindowTest, TickKeepsTheNormalWindowPosition) {
    open({"a.txt"});
    window->move(210, 120);
    QApplication::processEvents();
    window->modePanels().tmrPreviewTimer();
    EXPECT_EQ(window->settings().Main_Left, window->x() * 15);
    EXPECT_EQ(window->settings().Main_Top, window->y() * 15);

    const qint16 left = window->settings().Main_Left;
    const qint16 top = window->settings().Main_Top;
    // Maximized, the window stands elsewhere; the tick leaves the normal position alone.
    // (Moving a maximized window would make the platform restore it first.)
    window->setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    ASSERT_NE(window->x() * 15, left);
    window->modePanels().tmrPreviewTimer();
    EXPECT_EQ(window->settings().Main_Left, left);
    EXPECT_EQ(window->settings().Main_Top, top);
}

TEST_F(PreviewWindowTest, InstantPreviewBox) {
    open({"a.txt"});
    set("txtFind", "a");
    set("txtReplace", "z");
    tick();
    ASSERT_EQ(panel(), QStringLiteral("1 item to rename..."));

    // Unticked: only the count goes; the cells stay and changes mark no preview.
    check("chkPreview", 0);
    EXPECT_EQ(panel(), QString());
    EXPECT_EQ(previews().value("a.txt"), QStringLiteral("z.txt"));
    window->state().previewPending = false;
    set("txtReplace", "y");
    EXPECT_FALSE(window->state().previewPending);

    // Ticked again: a preview is due at once, even without another change.
    check("chkPreview", 1);
    tick();
    EXPECT_EQ(previews().value("a.txt"), QStringLiteral("y.txt"));
}

}  // namespace
