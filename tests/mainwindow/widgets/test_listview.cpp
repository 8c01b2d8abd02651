/*
 * Exercises platform::ListView, a list widget with a report view and an icon view that show one
 * model and share one selection. Columns are found by key or index; a width of 0 hides a column,
 * and hidden columns after the last shown one leave the views' model while their texts stay in the
 * list. Rows carry texts, a tag and image indices, and are added, removed, swapped, sorted and
 * dragged through the widget, with the selection, current row and drop highlight following them.
 * The sizing tests drive the header as a user would and compare the drawn widths with the stored
 * ones.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include "platform/widgets/listview/listview.h"

namespace {

using platform::ListRow;
using platform::ListView;

// Most tests build on these three columns, so indices 0, 1 and 2 are Name, Preview and Path,
// stored at 120, 80 and 60.
ListView& withColumns(ListView& list) {
    list.addColumn(QStringLiteral("Name"), QStringLiteral("filename"), 120);
    list.addColumn(QStringLiteral("Preview"), QStringLiteral("preview"), 80);
    list.addColumn(QStringLiteral("Path"), QStringLiteral("path"), 60);
    return list;
}

TEST(ListViewColumns, KeysWidthsAndHiddenColumns) {
    ListView list;
    withColumns(list);
    // addColumn answers the new column's index: three columns came before it, so it is 3.
    EXPECT_EQ(list.addColumn(QStringLiteral("Size in Bytes"), QStringLiteral("sizeb"), 0), 3);

    EXPECT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.columnIndex(QStringLiteral("preview")), 1);
    // An unknown key gives -1, not an exception or 0.
    EXPECT_EQ(list.columnIndex(QStringLiteral("nothing")), -1);
    EXPECT_EQ(list.columnText(2), QStringLiteral("Path"));
    EXPECT_EQ(list.columnWidth(0), 120);
    // For a shown column, the stored width and the report view's drawn width agree.
    EXPECT_EQ(list.reportView()->columnWidth(0), 120);
    // A width of 0 keeps the column (and its texts) but never shows it.
    EXPECT_TRUE(list.isColumnHidden(3));
    EXPECT_EQ(list.columnWidth(3), 0);

    // Any width above 0 shows the column again, and setting 0 hides it.
    list.setColumnWidth(3, 40);
    EXPECT_FALSE(list.isColumnHidden(3));
    list.setColumnWidth(1, 0);
    EXPECT_TRUE(list.isColumnHidden(1));
    EXPECT_EQ(list.columnWidth(1), 0);
}

// Hidden columns after the last shown one only hold texts (a sort key): the views do not hold
// them, so a screen reader meets no column that nobody sees. A column between shown ones
// stays in the views, hidden.
TEST(ListViewColumns, HiddenColumnsAtTheEndAreNoColumnsOfTheViews) {
    ListView list;
    withColumns(list);
    list.addColumn(QStringLiteral("Size in Bytes"), QStringLiteral("sizeb"), 0);
    list.addColumn(QStringLiteral("Key"), QStringLiteral("key"), 0);
    list.addRow({QStringLiteral("a.txt")});
    list.setText(0, 4, QStringLiteral("0042"));
    const auto headers = [&list] {
        // Header names are read through the accessibility interface of the report view, so they
        // are the columns a screen reader meets, joined with '|'.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list.reportView());
        QStringList names;
        for (int i = 0; i < table->childCount(); ++i) {
            if (table->child(i)->role() == QAccessible::ColumnHeader) {
                names.append(table->child(i)->text(QAccessible::Name));
            }
        }
        return names.join(u'|');
    };
    // One letter per column of the model the views show, 'h' for hidden and 's' for shown; a
    // column that left the model has no letter.
    const auto hidden = [&list] {
        QString flags;
        for (int column = 0; column < list.model()->columnCount(); ++column) {
            flags += list.reportView()->isColumnHidden(column) ? u'h' : u's';
        }
        return flags;
    };
    EXPECT_EQ(headers(), QStringLiteral("Name|Preview|Path"));
    // The list still counts five columns and keeps the text of column 4, although the model shows
    // only three.
    EXPECT_EQ(list.columnCount(), 5);
    EXPECT_EQ(list.text(0, 4), QStringLiteral("0042"));

    const struct {
        const char* step;
        std::function<void()> act;
        const char* headers;
        const char* report;
    } steps[] = {
        {"the last key shown", [&] { list.setColumnWidth(4, 30); },
         "Name|Preview|Path|Size in Bytes|Key", "ssshs"},
        {"hidden again", [&] { list.setColumnWidth(4, 0); }, "Name|Preview|Path", "sss"},
        {"the last shown one hidden", [&] { list.setColumnWidth(2, 0); }, "Name|Preview", "ss"},
        {"a shown column after the hidden ones",
         [&] { list.addColumn(QStringLiteral("Type"), QStringLiteral("type"), 50); },
         "Name|Preview|Path|Size in Bytes|Key|Type", "sshhhs"},
        {"the last shown one removed", [&] { list.removeColumn(QStringLiteral("type")); },
         "Name|Preview", "ss"},
        {"a middle one removed", [&] { list.removeColumn(QStringLiteral("filename")); }, "Preview",
         "s"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(headers().toStdString(), step.headers) << step.step;
        EXPECT_EQ(hidden().toStdString(), step.report) << step.step;
    }
    // The texts of the columns out of the views stay, and their widths come back.
    EXPECT_EQ(list.columnKey(3), QStringLiteral("key"));
    EXPECT_EQ(list.text(0, 3), QStringLiteral("0042"));
    // Path, index 1 now, was hidden in the views since the third step; a width brings it back,
    // drawn at 70.
    list.setColumnWidth(1, 70);
    EXPECT_EQ(list.reportView()->columnWidth(1), 70);
    EXPECT_TRUE(list.isColumnHidden(2));
    EXPECT_FALSE(list.isColumnHidden(1));
}

TEST(ListViewRows, TextsTagsAndRemoval) {
    ListView list;
    withColumns(list);
    ListRow row;
    // Missing columns read as empty strings rather than failing.
    row.texts = {QStringLiteral("a.txt")};  // the other columns are missing
    row.tag = 42;
    EXPECT_EQ(list.addRow(row), 0);
    EXPECT_EQ(list.addRow({QStringLiteral("b.txt"), QStringLiteral("B.txt")}), 1);

    EXPECT_EQ(list.text(0, 2), QString());
    list.setText(0, 2, QStringLiteral("/tmp/"));
    EXPECT_EQ(list.text(0, 2), QStringLiteral("/tmp/"));
    EXPECT_EQ(list.model()->data(list.model()->index(0, 2), Qt::DisplayRole).toString(),
              QStringLiteral("/tmp/"));
    EXPECT_EQ(list.rowTag(0).toInt(), 42);
    EXPECT_EQ(list.text(1, 1), QStringLiteral("B.txt"));
    // A row out of range also reads as an empty string.
    EXPECT_EQ(list.text(7, 0), QString());

    // Removal moves the later rows up, so "b.txt" becomes row 0.
    list.removeRow(0);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.text(0), QStringLiteral("b.txt"));
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST(ListViewRows, ThirtyThousandRowsArriveInOneInsertion) {
    ListView list;
    withColumns(list);
    QList<ListRow> rows;
    for (int i = 0; i < 30000; ++i) {
        ListRow row;
        row.texts = {QStringLiteral("file%1.txt").arg(i), QString(), QStringLiteral("/data/")};
        rows.append(row);
    }
    int insertions = 0;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    // The whole batch arrives through one rowsInserted, not one per row.
    list.addRows(rows);

    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(list.rowCount(), 30000);
    EXPECT_EQ(list.text(29999), QStringLiteral("file29999.txt"));
    list.selectRow(29999);
    EXPECT_EQ(list.selectedRows(), QList<int>{29999});
}

TEST(ListViewSelection, SharedByBothViews) {
    ListView list;
    withColumns(list);
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        list.addRow({QString::fromLatin1(name)});
    }
    int changes = 0;
    QObject::connect(&list, &ListView::selectionChanged, [&] { ++changes; });
    // selectRow adds to the selection without clearing it, and selectedRows answers in ascending
    // order, each call emitting selectionChanged once.
    list.selectRow(5);
    list.selectRow(2);
    EXPECT_EQ(list.selectedRows(), (QList<int>{2, 5}));
    EXPECT_EQ(changes, 2);

    // The icon view becomes active and shows the same selected rows, as both views work on one
    // selection.
    list.setView(ListView::View::LargeIcon);
    EXPECT_EQ(list.activeView(), list.iconView());
    EXPECT_EQ(list.selectedRows(), (QList<int>{2, 5}));
    EXPECT_TRUE(list.iconView()->selectionModel()->isSelected(list.model()->index(2, 0)));

    // A second argument of false removes just that row from the selection.
    list.selectRow(2, false);
    EXPECT_EQ(list.selectedRows(), QList<int>{5});
    EXPECT_TRUE(list.isRowSelected(5));
    EXPECT_FALSE(list.isRowSelected(2));
    list.clearSelection();
    EXPECT_TRUE(list.selectedRows().isEmpty());

    list.setCurrentRow(3);
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_TRUE(list.selectedRows().isEmpty());  // the current row is not selected by that
}

TEST(ListViewLooks, ViewsImagesAndFlags) {
    ListView list;
    withColumns(list);
    const QIcon smallIcon(QPixmap(16, 16));
    const QIcon largeIcon(QPixmap(48, 48));
    // Images are chosen by index into these lists; index 0 of the large list is a null icon, so
    // the row takes large index 1.
    list.setSmallImages({smallIcon});
    list.setLargeImages({QIcon(), largeIcon});
    list.setLargeIconSize(QSize(48, 48));
    list.addRow({QStringLiteral("x")});
    list.setRowImages(0, 0, 1);
    const QModelIndex first = list.model()->index(0, 0);

    EXPECT_EQ(list.activeView(), list.reportView());
    // The report view draws the small image of the row.
    EXPECT_EQ(list.model()->data(first, Qt::DecorationRole).value<QIcon>().cacheKey(),
              smallIcon.cacheKey());

    // Small icons use the icon view in list mode at 16x16; large icons use icon mode at the size
    // set above.
    list.setView(ListView::View::SmallIcon);
    EXPECT_EQ(list.iconView()->viewMode(), QListView::ListMode);
    EXPECT_EQ(list.iconView()->iconSize(), QSize(16, 16));

    list.setView(ListView::View::LargeIcon);
    EXPECT_EQ(list.iconView()->viewMode(), QListView::IconMode);
    EXPECT_EQ(list.iconView()->iconSize(), QSize(48, 48));
    // In the large view, the same model cell answers with the large image instead.
    EXPECT_EQ(list.model()->data(first, Qt::DecorationRole).value<QIcon>().cacheKey(),
              largeIcon.cacheKey());

    list.setFullRowSelect(true);
    list.setGridLines(true);
    EXPECT_TRUE(list.fullRowSelect());
    EXPECT_TRUE(list.gridLines());

    // The font is the list's, and its views show it.
    QFont bold = list.font();
    bold.setBold(true);
    list.setFont(bold);
    EXPECT_TRUE(list.font().bold());
    EXPECT_TRUE(list.reportView()->font().bold());
    EXPECT_TRUE(list.iconView()->font().bold());
}

TEST(ListViewLabels, ManualEditingAndTheEditorsVerdict) {
    ListView list;
    withColumns(list);
    list.addRow({QStringLiteral("old.txt")});
    const QModelIndex label = list.model()->index(0, 0);

    // Manual turns off every edit trigger of the views, so an editor opens only when asked for;
    // Automatic turns them back on.
    list.setLabelEdit(ListView::LabelEdit::Manual);
    EXPECT_EQ(list.reportView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    list.setLabelEdit(ListView::LabelEdit::Automatic);
    EXPECT_NE(list.reportView()->editTriggers(), QAbstractItemView::NoEditTriggers);

    QStringList edited;
    QObject::connect(&list, &ListView::labelEdited, [&](int row, const QString& text) {
        edited.append(QString::number(row) + text);
    });
    // The editor may refuse a text by returning false, or change it in place before it is stored.
    list.setLabelEditor([](int, QString& text) {
        if (text.contains(QLatin1Char('/'))) {
            return false;
        }
        text = text.trimmed();
        return true;
    });
    // A refused text leaves the old label and emits no labelEdited.
    EXPECT_FALSE(list.model()->setData(label, QStringLiteral("a/b"), Qt::EditRole));
    EXPECT_EQ(list.text(0), QStringLiteral("old.txt"));
    EXPECT_TRUE(edited.isEmpty());

    // The stored and reported label is the trimmed text, and labelEdited carries the row before
    // it, "0new.txt".
    EXPECT_TRUE(list.model()->setData(label, QStringLiteral("  new.txt "), Qt::EditRole));
    EXPECT_EQ(list.text(0), QStringLiteral("new.txt"));
    EXPECT_EQ(edited, QStringList{QStringLiteral("0new.txt")});
    // Only the label (first column) can be edited.
    EXPECT_FALSE(list.model()->flags(list.model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST(ListViewRows, SwapMovesTextsAndPicturesButNotTags) {
    ListView list;
    withColumns(list);
    ListRow first;
    first.texts = {QStringLiteral("a"), QString(), QStringLiteral("/x/")};
    first.smallImage = 1;
    first.tag = 1;
    ListRow second;
    second.texts = {QStringLiteral("b")};
    second.largeImage = 2;
    second.tag = 2;
    list.addRow(first);
    list.addRow(second);
    list.selectRow(0);

    // Texts and image indices change places, while each tag stays with its position: row 0 still
    // has tag 1.
    list.swapRows(0, 1);
    EXPECT_EQ(list.row(0).texts, second.texts);
    EXPECT_EQ(list.row(1).texts, first.texts);
    EXPECT_EQ(list.row(0).largeImage, 2);
    EXPECT_EQ(list.row(1).smallImage, 1);
    EXPECT_EQ(list.rowTag(0).toInt(), 1);
    EXPECT_EQ(list.selectedRows(), QList<int>{0});  // the selection is the caller's
}

// Sorting orders the rows in place, so indices change and the selection and current row move with
// their row.
TEST(ListViewSorting, StableByOneColumnWithTheSelectionFollowingItsRow) {
    ListView list;
    withColumns(list);
    for (const char* name : {"b", "C", "a", "B"}) {
        list.addRow({QString::fromLatin1(name), QString(), QString::fromLatin1(name) + "/"});
    }
    list.selectRow(1);  // "C"
    list.setCurrentRow(1);
    EXPECT_EQ(list.sortOrder(), Qt::AscendingOrder);

    // With rows b, C, a, B, an ascending case-blind sort gives a, b, B, C: "C" goes from row 1 to
    // row 3.
    list.sortByColumn(0);
    // Letter case is ignored; "b" and "B" keep their order.
    EXPECT_EQ(list.text(0), QStringLiteral("a"));
    EXPECT_EQ(list.text(1), QStringLiteral("b"));
    EXPECT_EQ(list.text(2), QStringLiteral("B"));
    EXPECT_EQ(list.text(3), QStringLiteral("C"));
    EXPECT_EQ(list.selectedRows(), QList<int>{3});
    EXPECT_EQ(list.currentRow(), 3);

    list.setSortOrder(Qt::DescendingOrder);
    // Sorted on the path column "name/", descending: C/, b/, B/, a/.
    list.sortByColumn(2);
    EXPECT_EQ(list.text(0), QStringLiteral("C"));
    EXPECT_EQ(list.text(3), QStringLiteral("a"));
    // Rows added afterwards are appended, and a cleared list sorts ascending again.
    list.addRow({QStringLiteral("0")});
    EXPECT_EQ(list.text(4), QStringLiteral("0"));
    list.clear();
    EXPECT_EQ(list.sortOrder(), Qt::AscendingOrder);
}

// Each locale, including C, must give the same order, with ties of letter case kept in insertion
// order.
TEST(ListViewSorting, IgnoresLetterCaseInEveryLocale) {
    const struct {
        const char* what;
        QStringList texts;
        Qt::SortOrder order;
        QStringList sorted;
    } cases[] = {
        {"capitals among small letters",
         {"Zeta", "alpha", "Beta"},
         Qt::AscendingOrder,
         {"alpha", "Beta", "Zeta"}},
        {"case-only ties keep their order",
         {"b.TXT", "a", "B.txt", "b.txt"},
         Qt::AscendingOrder,
         {"a", "b.TXT", "B.txt", "b.txt"}},
        {"descending", {"b", "A", "c", "B"}, Qt::DescendingOrder, {"c", "b", "B", "A"}},
        {"beyond ASCII",
         {"\u00e9t\u00e9", "\u00c9T\u00c9 2", "\u00e9t\u00e9 1"},
         Qt::AscendingOrder,
         {"\u00e9t\u00e9", "\u00e9t\u00e9 1", "\u00c9T\u00c9 2"}},
    };
    // In every locale, the C locale included.
    const QLocale saved;
    // The list reads the default locale, so it is set before each list is made.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.what);
            ListView list;
            withColumns(list);
            for (const QString& text : c.texts) {
                list.addRow({text});
            }
            list.setSortOrder(c.order);
            list.sortByColumn(0);
            QStringList sorted;
            for (int row = 0; row < list.rowCount(); ++row) {
                sorted << list.text(row);
            }
            EXPECT_EQ(sorted, c.sorted);
        }
    }
    // A copy of the default taken before the loop, restored so later tests see the locale they
    // started with.
    QLocale::setDefault(saved);
}

TEST(ListViewDrags, RowDragsNameTheirListAndTheHighlightFollowsRows) {
    ListView list;
    ListView other;
    withColumns(list);
    for (const char* name : {"a", "b", "c"}) {
        list.addRow({QString::fromLatin1(name)});
    }
    // The drag data is owned by the caller, here through unique_ptr.
    std::unique_ptr<QMimeData> own(list.createRowDragData());
    std::unique_ptr<QMimeData> foreign(other.createRowDragData());
    QMimeData files;
    files.setData(QStringLiteral("text/uri-list"), "file:///tmp/a\r\n");
    // Only the list's own drag data counts: another list's, a list of files and null all give
    // false.
    EXPECT_TRUE(list.isOwnRowDrag(own.get()));
    EXPECT_FALSE(list.isOwnRowDrag(foreign.get()));
    EXPECT_FALSE(list.isOwnRowDrag(&files));
    EXPECT_FALSE(list.isOwnRowDrag(nullptr));

    list.setDropHighlightRow(2);
    EXPECT_EQ(list.dropHighlightRow(), 2);
    // The highlight follows its row: removing row 0 moves it from 2 to 1, removing that row itself
    // clears it to -1.
    list.removeRow(0);
    EXPECT_EQ(list.dropHighlightRow(), 1);
    list.removeRow(1);
    EXPECT_EQ(list.dropHighlightRow(), -1);
    // A row out of range is not taken; the highlight stays at -1.
    list.setDropHighlightRow(7);
    EXPECT_EQ(list.dropHighlightRow(), -1);
}

TEST(ListViewLabels, EveryOpenedEditorIsAnnouncedOnce) {
    ListView list;
    withColumns(list);
    list.addRow({QStringLiteral("photo.jpg")});
    list.show();
    QList<int> started;
    QObject::connect(&list, &ListView::labelEditStarted, [&](int row, QWidget* editor) {
        started.append(row);
        auto* line = qobject_cast<QLineEdit*>(editor);
        // An ASSERT inside the slot returns only from the slot, so the test goes on.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("photo.jpg"));
    });
    EXPECT_FALSE(list.isEditing());
    list.startLabelEdit(0);
    // Asking again while the editor is open emits no second labelEditStarted.
    list.startLabelEdit(0);  // already open: not a new editor
    EXPECT_EQ(started, QList<int>{0});
    EXPECT_TRUE(list.isEditing());
}

}  // namespace

namespace {

// Sizes a column as the user does: with the mouse down on the header.
void dragColumn(QTreeView* report, int column, int width) {
    // The press goes to the header's viewport at (5, 5), so the resize in between happens while
    // the mouse is down, as when a user drags a column edge.
    QWidget* header = report->header()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    // The section is resized in code between press and release; the release ends the drag at the
    // same spot.
    report->header()->resizeSection(column, width);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        header->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header, &release);
}

TEST(ListViewColumns, TheLastColumnTakesTheRoomLeft) {
    platform::ListView list;
    list.resize(800, 300);
    list.addColumn(QStringLiteral("Name"), QStringLiteral("name"), 150);
    list.addColumn(QStringLiteral("Preview"), QStringLiteral("preview"), 150);
    list.addColumn(QStringLiteral("Hidden"), QStringLiteral("hidden"), 0);
    list.show();
    QApplication::processEvents();
    auto* report = list.findChild<QTreeView*>();
    ASSERT_NE(report, nullptr);
    // The width the columns can fill; every expected drawn width is derived from it.
    const int room = report->viewport()->width();
    // Shown wide, stored as it was (what is saved).
    EXPECT_EQ(report->columnWidth(1), room - 150);
    EXPECT_EQ(list.columnWidth(1), 150);

    // A column added after it: the room passes on, the former last keeps its own width.
    list.addColumn(QStringLiteral("Size"), QStringLiteral("size"), 80);
    EXPECT_EQ(report->columnWidth(1), 150);
    EXPECT_EQ(report->columnWidth(3), room - 300);
    // Narrower than the columns: nothing is squeezed.
    list.resize(200, 300);
    QApplication::processEvents();
    EXPECT_EQ(report->columnWidth(3), 80);
    list.resize(800, 300);
    QApplication::processEvents();
    EXPECT_EQ(report->columnWidth(3), room - 300);

    // The user sizes a column with the mouse on the header: that width is kept (and saved),
    // and the last column still takes what is left, then what a wider list gains.
    dragColumn(report, 0, 200);
    EXPECT_EQ(list.columnWidth(0), 200);
    EXPECT_EQ(report->columnWidth(3), room - 350);
    list.resize(1000, 300);
    QApplication::processEvents();
    EXPECT_EQ(report->columnWidth(0), 200);
    // The list is now wider, so Size takes the new viewport width minus 350, while its stored
    // width stays 80.
    EXPECT_EQ(report->columnWidth(3), report->viewport()->width() - 350);
    EXPECT_EQ(list.columnWidth(3), 80);
}

TEST(ListViewColumns, TheFillColumnTakesWhatTheListGainsAndGivesItBack) {
    platform::ListView list;
    list.resize(600, 300);
    for (const char* key : {"name", "preview", "path"}) {
        list.addColumn(QString::fromLatin1(key), QString::fromLatin1(key), 150);
    }
    // A named fill column takes the room in place of the last shown one.
    list.setFillColumn(QStringLiteral("preview"));
    list.show();
    QApplication::processEvents();
    auto* report = list.findChild<QTreeView*>();
    ASSERT_NE(report, nullptr);
    const auto room = [&] { return report->viewport()->width(); };
    const auto shown = [&] {
        return std::vector<int>{report->columnWidth(0), report->columnWidth(1),
                                report->columnWidth(2)};
    };
    // Preview is drawn at room minus the other two 150s, Path stays at its own 150.
    EXPECT_EQ(shown(), (std::vector<int>{150, room() - 300, 150}));

    list.resize(1200, 300);
    QApplication::processEvents();
    EXPECT_EQ(shown(), (std::vector<int>{150, room() - 300, 150}));
    // Narrowed below the columns: the gain is given back, down to the column's own width.
    list.resize(300, 300);
    QApplication::processEvents();
    EXPECT_EQ(shown(), (std::vector<int>{150, 150, 150}));
    list.resize(1200, 300);
    QApplication::processEvents();

    // Another column's drag takes from the fill column or gives to it.
    dragColumn(report, 2, 250);
    EXPECT_EQ(shown(), (std::vector<int>{150, room() - 400, 250}));
    // A drag of the fill column itself is its new own width, drawn as the user leaves it.
    dragColumn(report, 1, 300);
    EXPECT_EQ(shown(), (std::vector<int>{150, 300, 250}));
    list.resize(1000, 300);
    QApplication::processEvents();
    EXPECT_EQ(shown(), (std::vector<int>{150, room() - 400, 250}));
    list.resize(300, 300);
    QApplication::processEvents();
    EXPECT_EQ(shown(), (std::vector<int>{150, 300, 250}));
    // Own widths, what is saved, never take the drawn room.
    EXPECT_EQ(list.columnWidth(0), 150);
    EXPECT_EQ(list.columnWidth(1), 300);
    EXPECT_EQ(list.columnWidth(2), 250);

    // Hidden, it passes the room to the last shown column.
    list.resize(1200, 300);
    list.setColumnWidth(1, 0);
    QApplication::processEvents();
    EXPECT_EQ(report->columnWidth(2), room() - 150);
}

}  // namespace

namespace {

// The grab before and after focus, current row and selection must be the same image, in both the
// small-icon and report views.
TEST(ListViewLooks, APlaceholderNeverLooksSelectedAndTheLabelEditorIsFramed) {
    for (const auto view :
         {platform::ListView::View::SmallIcon, platform::ListView::View::Report}) {
        platform::ListView list;
        list.resize(300, 120);
        list.addColumn(QStringLiteral("Name"), QStringLiteral("name"), 200);
        list.setView(view);
        platform::ListRow row;
        row.texts = QStringList{QStringLiteral("Drop files here...")};
        row.placeholder = true;
        list.addRow(row);
        list.show();
        QApplication::processEvents();
        const QImage plain = list.grab().toImage();
        list.setFocus();
        list.setCurrentRow(0);
        list.selectRow(0);
        QApplication::processEvents();
        EXPECT_EQ(list.grab().toImage(), plain);
    }

    platform::ListView list;
    list.addColumn(QStringLiteral("Name"), QStringLiteral("name"), 200);
    list.addRow(QStringList{QStringLiteral("a.txt")});
    // In Manual mode the edit triggers are off, yet startLabelEdit still opens an editor.
    list.setLabelEdit(platform::ListView::LabelEdit::Manual);
    QLineEdit* editor = nullptr;
    QObject::connect(&list, &platform::ListView::labelEditStarted,
                     [&](int, QWidget* opened) { editor = qobject_cast<QLineEdit*>(opened); });
    list.show();
    list.startLabelEdit(0);
    QApplication::processEvents();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFrame());
}

}  // namespace
