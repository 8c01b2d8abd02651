// The preview pass over a list's rows: what each row shows, what is counted, when the pass
// yields, how a newer request overtakes it, how a failure ends it, and a pass in slices that
// shows the rows in view first.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/log.h"
#include "filelists/pictures/imagelist.h"
#include "filelists/views/rowtext.h"
#include "platform/widgets/listview/listview.h"
#include "runs/naming/executors.h"
#include "runs/naming/preview.h"
#include "tests/support/tempdir.h"

namespace {

using filelists::kColumnPreview;
using platform::ListView;
using runs::PreviewJob;

// A list with the columns the program's lists have: name, preview, folder.
class PreviewTest : public testing::Test {
protected:
    void SetUp() override {
        list.addColumn("Name", "name", 100);
        list.addColumn("Preview", "preview", 100);
        list.addColumn("Path", "path", 100);
    }

    void addRows(const QStringList& names, const QString& folder = "/d/") {
        for (const QString& name : names) {
            list.addRow(QStringList{name, QString(), folder});
        }
    }
    // Every row's preview cell is set to a stale text, so a test sees which rows a pass wrote.
    void markStale(const QString& text = "old") {
        for (int row = 0; row < list.rowCount(); ++row) {
            list.setText(row, kColumnPreview, text);
        }
    }
    QStringList column() const {
        QStringList texts;
        for (int row = 0; row < list.rowCount(); ++row) {
            texts << list.text(row, kColumnPreview);
        }
        return texts;
    }

    // A job on `list` with Rename! enabled, nothing selected-only, and a namer that gives
    // `rename(name)`.
    PreviewJob job(std::function<QString(const QString&)> rename) {
        PreviewJob j;
        j.list = &list;
        j.shared = {&pending, &token, &changeCount};
        j.renameEnabled = [this] { return enabled; };
        j.onlySelectedInForce = [this] { return onlySelected; };
        if (rename) {
            j.newName = [rename](const QString&, const QString& name) { return rename(name); };
        }
        j.yield = [] {};
        j.modeCaption = [] { return QStringLiteral("Find && Replace"); };
        j.transformStep = [] { return 8; };
        return j;
    }

public:
    ListView list;
    bool pending = false;
    int token = -1;
    int changeCount = -5;
    bool enabled = true;
    bool onlySelected = false;
};

QString upperName(const QString& name) {
    return name.toUpper();
}

TEST_F(PreviewTest, RowsShowTheNewNameAndStayEmptyWhereTheNameIsKept) {
    addRows({"a.txt", "B.TXT", "c.TXT", "x.txt"});
    markStale();
    // Upper case changes a.txt and c.TXT (a change of case only counts), keeps B.TXT; the
    // namer's empty result for x.txt keeps it too.
    runs::generatePreview(
        job([](const QString& name) { return name == "x.txt" ? QString() : name.toUpper(); }));
    EXPECT_EQ(column(), (QStringList{"A.TXT", "", "C.TXT", ""}));
    EXPECT_EQ(changeCount, 2);
    EXPECT_GE(token, 0);
    EXPECT_LT(token, 10000);
}

TEST_F(PreviewTest, NamesGoThroughTheRunsMapAndSubfolderMarkers) {
    const struct {
        const char* newName;
        const char* shown;
    } cases[] = {
        {"2003<\\>Jan<\\>a.txt", "2003/Jan/a.txt"},  // the marker is where a folder is made
        {"a/b\\c.txt", "a-b-c.txt"},                 // any other slash is no folder
        {"what?.txt", "what.txt"},
        {"say \"hi\".txt", "say ''hi''.txt"},
        {"<x>:|*.txt", "[x]---.txt"},
        {"sub<\\><\\>a.txt", "sub/a.txt"},  // an empty level is dropped, as the run does
        {"..<\\>a.txt", ""},                // a run refuses to leave the folder: nothing shown
        {"?", ""},                          // nothing left of the name
        {"keep.txt", ""},                   // the mapped name is the old one
    };
    for (const auto& c : cases) {
        list.clear();
        addRows({"keep.txt"});
        markStale();
        const QString newName = QString::fromUtf8(c.newName);
        runs::generatePreview(job([newName](const QString&) { return newName; }));
        EXPECT_EQ(list.text(0, kColumnPreview), QString::fromUtf8(c.shown)) << c.newName;
        EXPECT_EQ(changeCount, QString::fromUtf8(c.shown).isEmpty() ? 0 : 1) << c.newName;
    }
}

// A run leaves a name the mode gives back unchanged as it is, so the preview may not show it
// through the map: Linux allows the characters the map replaces.
TEST_F(PreviewTest, ANameTheModeKeepsShowsNothingThoughTheMapWouldChangeIt) {
    addRows({"<b>.txt", "what?", "a:b|c", "say \"hi\"", "<x>.txt"});
    markStale();
    runs::generatePreview(
        job([](const QString& name) { return name == "<x>.txt" ? QString("<y>.txt") : name; }));
    EXPECT_EQ(column(), (QStringList{"", "", "", "", "[y].txt"}));
    EXPECT_EQ(changeCount, 1);
}

TEST_F(PreviewTest, NoNamesWhileRenameIsDisabledOrTheTabGivesNone) {
    addRows({"a", "b", "c"});
    // Disabled "Rename!": every cell is emptied and nothing counted; the namer is not asked.
    markStale();
    enabled = false;
    int asked = 0;
    runs::generatePreview(job([&asked](const QString& name) {
        ++asked;
        return name.toUpper();
    }));
    EXPECT_EQ(column(), (QStringList{"", "", ""}));
    EXPECT_EQ(changeCount, 0);
    EXPECT_EQ(asked, 0);

    // A tab without names (the attribute tab): the same.
    enabled = true;
    markStale();
    runs::generatePreview(job(nullptr));
    EXPECT_EQ(column(), (QStringList{"", "", ""}));
    EXPECT_EQ(changeCount, 0);
}

TEST_F(PreviewTest, UnselectedAndGhostRowsGetNoPreview) {
    addRows({"a", "b", "c", "d"});
    list.setRowImages(3, filelists::kDefaultGhostDir, filelists::kDefaultGhostDir);
    list.selectRow(1);
    list.selectRow(3);

    markStale();
    runs::generatePreview(job(upperName));
    EXPECT_EQ(column(), (QStringList{"A", "B", "C", "D"}));  // ghost rows only when asked

    onlySelected = true;
    PreviewJob j = job(upperName);
    j.skipGhostRows = true;
    markStale();
    runs::generatePreview(j);
    EXPECT_EQ(column(), (QStringList{"", "B", "", ""}));
    EXPECT_EQ(changeCount, 1);
}

TEST_F(PreviewTest, SelectionChangedWhileYieldingIsSeen) {
    addRows({"a", "b", "c", "d"});
    list.selectRow(0);
    onlySelected = true;
    PreviewJob j = job(upperName);
    j.doEventsEvery = 1;
    j.yield = [this] {
        // After the first row the user selects row 2 and deselects row 0.
        if (!list.isRowSelected(2)) {
            list.selectRow(2);
            list.selectRow(0, false);
        }
    };
    runs::generatePreview(j);
    EXPECT_EQ(column(), (QStringList{"A", "", "C", ""}));
}

TEST_F(PreviewTest, YieldsOnceEveryFewRows) {
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("n%1").arg(i);
    }
    addRows(names);
    std::vector<int> writtenAtYield;
    PreviewJob j = job(upperName);
    j.yield = [&] { writtenAtYield.push_back(changeCount); };
    runs::generatePreview(j);
    EXPECT_EQ(writtenAtYield, (std::vector<int>{5, 10}));
}

TEST_F(PreviewTest, AnotherRequestWhileYieldingStopsThePass) {
    const struct {
        const char* what;
        std::function<void(PreviewTest&)> request;
    } requests[] = {
        {"a newer pass marked pending", [](PreviewTest& t) { t.pending = true; }},
        {"an operation cancelled it", [](PreviewTest& t) { t.token = -1; }},
    };
    for (const auto& r : requests) {
        list.clear();
        addRows({"a", "b", "c", "d", "e", "f", "g", "h"});
        markStale();
        pending = false;
        PreviewJob j = job(upperName);
        j.doEventsEvery = 3;
        bool once = false;
        j.yield = [&] {
            if (!once) {
                once = true;
                r.request(*this);
            }
        };
        runs::generatePreview(j);
        // Rows after the stop keep what an earlier pass wrote.
        EXPECT_EQ(column().mid(0, 4), (QStringList{"A", "B", "C", "old"})) << r.what;
        EXPECT_EQ(changeCount, 3) << r.what;
    }
}

TEST_F(PreviewTest, RowsRemovedWhileYieldingEndThePass) {
    addRows({"a", "b", "c", "d", "e"});
    PreviewJob j = job(upperName);
    j.doEventsEvery = 2;
    j.yield = [this] { list.clear(); };  // without the cancel that normally comes with it
    runs::generatePreview(j);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(changeCount, 2);
}

TEST_F(PreviewTest, NewestPassWinsOverOneSuspendedInItsYield) {
    addRows({"a", "b", "c", "d", "e", "f", "g"});
    markStale();
    // The outer pass (upper case) yields after row 2; there the options change and the timer
    // starts a complete newer pass (suffix), which yields too. The outer pass must write no
    // further row when it resumes, and the count is the newer pass's.
    bool nested = false;
    PreviewJob outer = job(upperName);
    outer.doEventsEvery = 2;
    outer.yield = [&] {
        if (nested) {
            return;
        }
        nested = true;
        pending = true;   // optionsChanged marks a newer pass
        pending = false;  // the tick clears it and starts the pass
        PreviewJob inner = job([](const QString& name) { return name + "_new"; });
        inner.doEventsEvery = 2;
        runs::generatePreview(inner);
    };
    runs::generatePreview(outer);
    EXPECT_EQ(column(),
              (QStringList{"a_new", "b_new", "c_new", "d_new", "e_new", "f_new", "g_new"}));
    EXPECT_EQ(changeCount, 7);
}

TEST_F(PreviewTest, TheExecutorsNamesAreShown) {
    // The preview asks the executors' own computation: Replace single and batch, with the
    // name or the extension as scope.
    addRows({"photo.jpg", "jpg.photo", "notes"});
    runs::NamingOptions options;
    options.options.replace.find = "o";
    options.options.replace.replace = "0";
    options.batchReplaceList = {{"p", "P", 1, 0, 0, 0}, {"h", "HH", 1, 0, 0, 0}};
    const struct {
        runs::NamingMode mode;
        bool name;
        bool extension;
        QStringList shown;
    } cases[] = {
        {runs::NamingMode::Replace, true, true, {"ph0t0.jpg", "jpg.ph0t0", "n0tes"}},
        {runs::NamingMode::Replace, true, false, {"ph0t0.jpg", "", "n0tes"}},
        {runs::NamingMode::Replace, false, true, {"", "jpg.ph0t0", ""}},
        {runs::NamingMode::BatchReplace, true, true, {"PHHoto.jPg", "jPg.PHHoto", ""}},
        {runs::NamingMode::BatchReplace, false, true, {"photo.jPg", "jpg.PHHoto", ""}},
        {runs::NamingMode::None, true, true, {"", "", ""}},
    };
    for (const auto& c : cases) {
        options.options.scope = {c.name, c.extension};
        PreviewJob j = job(nullptr);
        j.newName = [&](const QString& folder, const QString& name) {
            return runs::newNameFor(c.mode, options, folder, name);
        };
        markStale();
        runs::generatePreview(j);
        EXPECT_EQ(column(), c.shown) << static_cast<int>(c.mode) << c.name << c.extension;
    }
}

TEST_F(PreviewTest, APassInSlicesShowsTheRowsInViewFirstNumberedAsInDisplayOrder) {
    // Rows in two folders, named by a running number as the Enum mode names them.
    for (int i = 0; i < 10; ++i) {
        addRows({QStringLiteral("n%1").arg(i)}, i < 5 ? "/a/" : "/b/");
    }
    const struct {
        const char* what;
        bool restartPerFolder;
        std::vector<int> selected;  // only these rows take part when not empty
        runs::RowRange inView;
    } cases[] = {
        {"one count", false, {}, {6, 8}},
        {"a count per folder", true, {}, {3, 6}},
        {"only selected rows", false, {1, 4, 7, 8}, {7, 9}},
        {"the view at the top", true, {}, {0, 2}},
        {"the view past the end", false, {}, {8, 40}},
    };
    for (const auto& c : cases) {
        list.clearSelection();
        for (const int row : c.selected) {
            list.selectRow(row);
        }
        onlySelected = !c.selected.empty();
        const auto numbered = [&](PreviewJob j) {
            auto counter = std::make_shared<runs::EnumCounter>();
            const bool restart = c.restartPerFolder;
            j.newName = [counter, restart](const QString& folder, const QString& name) {
                return QString::number(counter->next(folder, restart)) + "_" + name;
            };
            j.restartNumbering = [counter] { *counter = runs::EnumCounter(); };
            j.numberRow = [counter, restart](const QString& folder) {
                counter->next(folder, restart);
            };
            return j;
        };
        // The whole pass in display order is the reference.
        markStale();
        runs::generatePreview(numbered(job(nullptr)));
        const QStringList whole = column();
        const int wholeCount = changeCount;

        markStale();
        runs::PreviewPass pass(numbered(job(nullptr)));
        ASSERT_EQ(pass.start(c.inView), runs::PreviewPass::State::Running) << c.what;
        for (int row = 0; row < list.rowCount(); ++row) {
            EXPECT_EQ(list.text(row, kColumnPreview),
                      c.inView.contains(row) ? whole[row] : QStringLiteral("old"))
                << c.what << " row " << row;
        }
        EXPECT_EQ(changeCount, 0) << c.what;  // counted only in display order
        pass.runSlice(1, 0);
        EXPECT_EQ(column().first(), whole.first()) << c.what;
        EXPECT_EQ(pass.runToEnd(), runs::PreviewPass::State::Finished) << c.what;
        EXPECT_EQ(column(), whole) << c.what;
        EXPECT_EQ(changeCount, wholeCount) << c.what;
    }
}

TEST_F(PreviewTest, ASliceEndsAfterItsRowsAndTimeAndAStopEndsThePass) {
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        names << QStringLiteral("n%1").arg(i);
    }
    addRows(names);
    markStale();
    runs::PreviewPass pass(job(upperName));
    pass.start();
    EXPECT_EQ(pass.runSlice(4, 0), runs::PreviewPass::State::Running);
    EXPECT_EQ(changeCount, 4);
    EXPECT_EQ(column().mid(3, 2), (QStringList{"N3", "old"}));
    // The event loop ran: a newer request ends the pass before its next row.
    pending = true;
    EXPECT_EQ(pass.runSlice(4, 0), runs::PreviewPass::State::Stopped);
    EXPECT_EQ(changeCount, 4);
    EXPECT_EQ(column()[4], QStringLiteral("old"));

    // A long budget takes the rest in one slice; rows past the end finish the pass.
    pending = false;
    runs::PreviewPass whole(job(upperName));
    whole.start();
    EXPECT_EQ(whole.runSlice(1, 60000), runs::PreviewPass::State::Finished);
    EXPECT_EQ(changeCount, 30);
}

TEST_F(PreviewTest, RowsInViewAreTheRowsTheShownViewShows) {
    for (int i = 0; i < 200; ++i) {
        addRows({QStringLiteral("n%1").arg(i)});
    }
    EXPECT_LT(runs::rowsInView(list).first, 0);  // hidden: none
    list.resize(300, 200);
    list.show();
    QTreeView* view = list.reportView();
    view->scrollTo(list.model()->index(120, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const runs::RowRange rows = runs::rowsInView(list);
    EXPECT_EQ(rows.first, 120);
    EXPECT_EQ(rows.last, view->indexAt(QPoint(1, view->viewport()->height() - 1)).row());
    EXPECT_GT(rows.last, rows.first);
    EXPECT_LT(rows.last, 140);

    list.clear();
    EXPECT_LT(runs::rowsInView(list).first, 0);  // empty: none
}

class PreviewFailureTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        const char* old = std::getenv("QUENZA_PROGRAM_DIR");
        saved_ = old ? old : "";
        setenv("QUENZA_PROGRAM_DIR", folder_.path().c_str(), 1);
        engine::setErrorsLogged(false);
    }
    void TearDown() override { setenv("QUENZA_PROGRAM_DIR", saved_.c_str(), 1); }

    QString errors() const {
        return QString::fromStdString(testsupport::readAll(folder_.file("errors.txt")));
    }

    testsupport::TempDir folder_;
    std::string saved_;
};

TEST_F(PreviewFailureTest, AFailingTransformEndsThePassWithOneLoggedLine) {
    QStringList names;
    for (int i = 1; i <= 9; ++i) {
        names << QStringLiteral("r%1").arg(i);
    }
    addRows(names);
    markStale();
    runs::generatePreview(job([](const QString& name) -> QString {
        if (name == "r7") {
            throw std::runtime_error("broken transform");
        }
        return name.toUpper();
    }));
    // A run stops at r7 too: from it on no row keeps the name an earlier pass showed.
    EXPECT_EQ(column(), (QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "", "", ""}));
    EXPECT_EQ(changeCount, 6);
    EXPECT_TRUE(engine::errorsLogged());
    const QString log = errors();
    EXPECT_EQ(log.count("generatePreview"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("(broken transform) generatePreview: ERR=8 TAB=Find && Replace"))
        << log.toStdString();
}

TEST_F(PreviewFailureTest, ATagLibraryFailureIsLoggedWithItsOwnNumber) {
    addRows({"a.mp3", "b.mp3"});
    markStale();
    runs::generatePreview(job(
        [](const QString&) -> QString { throw engine::TransformFailure(engine::kObjectNotSet); }));
    EXPECT_EQ(column(), (QStringList{"", ""}));
    EXPECT_TRUE(errors().contains(
        "Error 91 (Object variable or With block variable not set) generatePreview: ERR=8"))
        << errors().toStdString();
}

}  // namespace

namespace {

// A pass that makes the rows in view first and fails: in view (the rows above it were not
// reached), or in the walk after the rows in view were made. No row from the failing one on,
// nor one the pass never reached, keeps an earlier pass's name: a run stops at that item.
TEST_F(PreviewFailureTest, NoRowKeepsAnEarlierNameAfterAFailure) {
    const struct {
        const char* what;
        const char* failing;
        runs::RowRange inView;
        QStringList column;
    } cases[] = {
        {"in view", "r5", {3, 6}, {"", "", "", "R4", "", "", "", ""}},
        {"after the rows in view", "r7", {3, 4}, {"R1", "R2", "R3", "R4", "R5", "R6", "", ""}},
        {"before the rows in view", "r2", {3, 4}, {"R1", "", "", "", "", "", "", ""}},
    };
    addRows({"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"});
    for (const auto& c : cases) {
        markStale();
        const QString failing = QString::fromUtf8(c.failing);
        runs::PreviewPass pass(job([failing](const QString& name) -> QString {
            if (name == failing) {
                throw engine::TransformFailure(engine::kObjectNotSet);
            }
            return name.toUpper();
        }));
        if (pass.start(c.inView) == runs::PreviewPass::State::Running) {
            pass.runToEnd();
        }
        EXPECT_EQ(pass.state(), runs::PreviewPass::State::Stopped) << c.what;
        EXPECT_EQ(column(), c.column) << c.what;
    }
}

}  // namespace
