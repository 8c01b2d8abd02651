/*
 * Wires the context menus of the Directory list, the Free Select list and the folder tree, and
 * carries out the commands those menus own. The constructor sets the visibility of the table's
 * entries once, and connectHandlers must then run to bind every item. The two lists' twin items
 * are bound in one loop over a table of their actions. Popups are refused on empty views. The
 * selection and copy commands run under a focus keeper and busy scope, and those reading the
 * preview column first end a running preview pass so they see it complete.
 */
#include "mainwindow/commands/contextmenus.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTreeWidgetItem>

#include <vector>

#include "filelists/views/rowtext.h"
#include "mainwindow/commands/freeselect.h"
#include "mainwindow/commands/listcommands.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/modes/modepanels.h"
#include "mainwindow/sources/foldersource.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/focuskeeper.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"

namespace mainwindow {

namespace {

using platform::ListView;

// Copied lists end every line this way, the last one included, whatever the system.
constexpr char kLineEnd[] = "\r\n";

// Replaces the list's selection in one change: a row-by-row walk would cost a selection
// merge (and a signal) per row on lists of tens of thousands of rows.
void applySelection(ListView* list, const std::vector<char>& wanted) {
    // Each run of consecutive wanted rows becomes one range: wanted {1,1,0,1} gives rows 0–1 and
    // 3–3. ClearAndSelect drops the previous selection, so an all-zero vector leaves nothing
    // selected.
    QItemSelection selection;
    const int rows = static_cast<int>(wanted.size());
    for (int row = 0; row < rows;) {
        if (!wanted[row]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < rows && wanted[row]) {
            ++row;
        }
        // The inner loop stops one past the run, so row - 1 is the run's last wanted row.
        selection.select(list->model()->index(first, 0), list->model()->index(row - 1, 0));
    }
    list->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

ContextMenus::ContextMenus(QWidget& window, Controls& ui, const QHash<QString, QObject*>& controls,
                           ModePanels& modes, SourceSwitch& source, FolderSource& folders,
                           FreeSelect& freeSelect, ListCommands& listCommands)
    : window_(window),
      ui_(ui),
      controls_(controls),
      modes_(modes),
      source_(source),
      folders_(folders),
      freeSelect_(freeSelect),
      listCommands_(listCommands) {
    // The window builds every separator and submenu shown; the table also hides some of them.
    for (const MenuDef& def : menuTable()) {
        // Entries of depth 0 are left as the window built them.
        if (def.depth == 0) {
            continue;
        }
        // A name missing from the hash yields null, both casts then fail, and the entry is
        // skipped.
        QObject* object = controls_.value(QString::fromUtf8(def.name));
        if (auto* submenu = qobject_cast<QMenu*>(object)) {
            submenu->menuAction()->setVisible(def.visible);
        } else if (auto* action = qobject_cast<QAction*>(object)) {
            action->setVisible(def.visible);
        }
    }
}

// With window_ as the context object, the connection ends when the window is destroyed.
void ContextMenus::onItem(QAction* item, std::function<void()> handler) {
    QObject::connect(item, &QAction::triggered, &window_,
                     [handler = std::move(handler)] { handler(); });
}

void ContextMenus::connectHandlers() {
    ListView* directory = ui_.lwDirectory;
    ListView* dragDrop = ui_.lwDragDrop;

    // The twin items of the two lists, the Directory list's first.
    struct ListItems {
        ListView* list;
        QAction* open;
        QAction* rename;
        QAction* selAll;
        QAction* selNone;
        QAction* selInvert;
        QAction* selPreview;
        QAction* selNoPreview;
        QAction* listNames;
        QAction* listPreviews;
        QAction* copyName;
        QAction* copyPreview;
        QAction* copyPath;
    };
    // Both rows must list their actions in the member order of ListItems, since the loop binds
    // them by position.
    const ListItems twins[] = {
        {directory, ui_.mnuListviewOpen, ui_.mnuListviewRename, ui_.mnuSelAll, ui_.mnuSelNone,
         ui_.mnuSelInvert, ui_.mnuSelPreview, ui_.mnuSelNoPreview, ui_.mnuListFilenames,
         ui_.mnuListPreviews, ui_.mnuListviewCopy, ui_.mnuListviewCopyPreview,
         ui_.mnuListviewCopyPath},
        {dragDrop, ui_.mnuDragdropOpen, ui_.mnuDrapDropRename, ui_.mnuFsSelAll, ui_.mnuFsSelNone,
         ui_.mnuFsSelInvert, ui_.mnuFSSelPreview, ui_.mnuFSSelNoPreview, ui_.mnuFSListFilenames,
         ui_.mnuFSListPreviews, ui_.mnuDragdropCopy, ui_.mnuDragdropCopyPreview,
         ui_.mnuDragdropCopyPath},
    };
    for (const ListItems& twin : twins) {
        ListView* list = twin.list;
        // Each closure captures its own list pointer by value, so each twin item acts on the list
        // of its own menu.
        onItem(twin.open, [this, list] { listCommands_.openRow(list); });
        onItem(twin.rename, [this, list] { listCommands_.startManualRename(list); });
        onItem(twin.selAll, [this, list] { selectRows(list, SelectRule::All); });
        onItem(twin.selNone, [this, list] { selectRows(list, SelectRule::None); });
        onItem(twin.selInvert, [this, list] { selectRows(list, SelectRule::Invert); });
        onItem(twin.selPreview, [this, list] { selectRows(list, SelectRule::WithPreview); });
        onItem(twin.selNoPreview, [this, list] { selectRows(list, SelectRule::WithoutPreview); });
        // Without skipEmpty, every row gives a line, even one whose name cell is empty.
        onItem(twin.listNames, [this, list] { copyAll(list, filelists::kColumnName, false); });
        // The commands that read the preview column see it whole: a pass under way ends first.
        onItem(twin.listPreviews, [this, list] {
            finishRunningPreview();
            // With skipEmpty, rows without a preview give no line, so the copied lines are only
            // the previews that exist.
            copyAll(list, filelists::kColumnPreview, true);
        });
        // copyCell is static, so this closure needs no this.
        onItem(twin.copyName, [list] { copyCell(list, filelists::kColumnName); });
        onItem(twin.copyPreview, [this, list] {
            finishRunningPreview();
            copyCell(list, filelists::kColumnPreview);
        });
        onItem(twin.copyPath, [list] { copyCell(list, filelists::kColumnFolder); });
    }

    onItem(ui_.mnuListviewAdd, [this] { freeSelect_.mnuListviewAddClick(); });
    onItem(ui_.mnuListviewParentDir, [this] { folders_.cmdParentDirClick(); });
    onItem(ui_.mnuListviewRefresh, [this] { folders_.treeviewRefresh(); });
    onItem(ui_.mnuDragdropRemove, [this] { freeSelect_.mnuDragdropRemoveClick(); });
    onItem(ui_.mnuDragdropClear, [this] { freeSelect_.mnuDragdropClearClick(); });

    onItem(ui_.mnuTreeviewAdd, [this] { freeSelect_.mnuTreeviewAddClick(); });
    onItem(ui_.mnuTreeviewAddRecursive, [this] { freeSelect_.mnuTreeviewAddRecursiveClick(); });
    onItem(ui_.mnuTreeviewParentDir, [this] { folders_.cmdParentDirClick(); });
    onItem(ui_.mnuTreeviewRefresh, [this] { folders_.treeviewRefresh(); });
    onItem(ui_.mnuTreeviewCopy, [this] { copyTreeNode(); });
}

void ContextMenus::popupListview(QPoint globalPosition) {
    popupList(ui_.mnuPopupListview, ui_.lwDirectory, ui_.mnuListviewOpen, globalPosition);
}

void ContextMenus::popupDragdrop(QPoint globalPosition) {
    popupList(ui_.mnuPopupDragdrop, ui_.lwDragDrop, ui_.mnuDragdropOpen, globalPosition);
}

// Any list other than lwDirectory, null included, gets the Free Select menu.
void ContextMenus::popupFor(const ListView* list, QPoint globalPosition) {
    if (list == ui_.lwDirectory) {
        popupListview(globalPosition);
    } else {
        popupDragdrop(globalPosition);
    }
}

void ContextMenus::popupTreeview(QPoint globalPosition) {
    if (ui_.TreeView->topLevelItemCount() == 0) {
        return;
    }
    // The tree's menu has no default item.
    ui_.mnuPopupTreeview->setDefaultAction(nullptr);
    ui_.mnuPopupTreeview->popup(globalPosition);
}

void ContextMenus::popupList(QMenu* menu, const ListView* list, QAction* open,
                             QPoint globalPosition) {
    // A list without rows has nothing for the menu to act on.
    if (list->rowCount() == 0) {
        return;
    }
    // The Open item is the list menu's default action; popup returns at once without waiting for a
    // choice.
    menu->setDefaultAction(open);
    menu->popup(globalPosition);
}

void ContextMenus::finishRunningPreview() {
    if (modes_.previewRunning()) {
        modes_.finishPreview();
    }
}

void ContextMenus::selectRows(ListView* list, SelectRule rule) {
    // Only these two rules read the preview column, so only they end a pass first.
    if (rule == SelectRule::WithPreview || rule == SelectRule::WithoutPreview) {
        finishRunningPreview();
    }
    {
        // The inner block ends the focus keeper and busy scope before the count and options are
        // refreshed below.
        const FocusKeeper focus(&window_);
        const platform::BusyScope busy(&window_);
        const int rows = list->rowCount();
        std::vector<char> wanted(static_cast<size_t>(rows), 0);
        // For Invert, wanted starts as the current selection and the loop flips each entry:
        // selection {0,2} of 4 rows becomes {1,3}. The selectedRows indices are taken to lie
        // within 0..rows-1.
        if (rule == SelectRule::Invert) {
            for (const int row : list->selectedRows()) {
                wanted[static_cast<size_t>(row)] = 1;
            }
        }
        for (int row = 0; row < rows; ++row) {
            char& selected = wanted[static_cast<size_t>(row)];
            switch (rule) {
                case SelectRule::All:
                    selected = 1;
                    break;
                case SelectRule::None:
                    selected = 0;
                    break;
                case SelectRule::Invert:
                    selected = !selected;
                    break;
                case SelectRule::WithPreview:
                    // A row counts as having a preview when its preview cell's text is not empty.
                    selected = !list->text(row, filelists::kColumnPreview).isEmpty();
                    break;
                case SelectRule::WithoutPreview:
                    selected = list->text(row, filelists::kColumnPreview).isEmpty();
                    break;
            }
        }
        applySelection(list, wanted);
    }
    // The count and the options are refreshed once, after the whole selection change, not per row.
    source_.updateSelectedCount(0);
    modes_.optionsChanged();
}

// One line for each row, as the list shows it: a line break in a name (a Linux name may hold
// one) is written as the list draws it, so that no name reads as two. Copying a single value
// gives it as it is.
void ContextMenus::copyAll(const ListView* list, int column, bool skipEmpty) {
    const FocusKeeper focus(&window_);
    const platform::BusyScope busy(&window_);
    const QAbstractItemModel* rows = list->model();
    QString text;
    // The skip test reads the cell through list->text, while the line written is the model's
    // DisplayRole text. Example: rows "a", "", "c" with skipEmpty give "a\r\nc\r\n". An empty list
    // puts an empty string on the clipboard.
    for (int row = 0; row < list->rowCount(); ++row) {
        if (skipEmpty && list->text(row, column).isEmpty()) {
            continue;
        }
        text += rows->data(rows->index(row, column), Qt::DisplayRole).toString();
        text += QLatin1String(kLineEnd);
    }
    QApplication::clipboard()->setText(text);
}

void ContextMenus::copyCell(const ListView* list, int column) {
    // A negative acting row means no row to act on; the clipboard is then left as it was.
    const int row = list->actingRow();
    if (row < 0) {
        return;
    }
    QApplication::clipboard()->setText(list->text(row, column));
}

void ContextMenus::copyTreeNode() {
    const QTreeWidget* tree = ui_.TreeView;
    // The current item wins; otherwise the first selected item is used. With neither, nothing is
    // copied. Only column 0's text is taken.
    const QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        node = selected.isEmpty() ? nullptr : selected.first();
    }
    if (node) {
        QApplication::clipboard()->setText(node->text(0));
    }
}

}  // namespace mainwindow
