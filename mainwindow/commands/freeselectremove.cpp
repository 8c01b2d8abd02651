// Taking entries out of the Free Select list: the selected ones, or all of them.
#include "mainwindow/commands/freeselect.h"

#include <QHash>

#include <utility>

#include "filelists/pictures/imagelist.h"
#include "mainwindow/commands/freeselectdetail.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/modes/modepanels.h"
#include "mainwindow/sources/sourceswitch.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "settings/programsettings.h"

namespace mainwindow {

using detail::rowPath;

namespace {

// Which selected rows go, with the work-list entries they take, and which stay.
struct Removal {
    QHash<QString, int> takeFiles;
    QHash<QString, int> takeDirs;
    QList<int> removed;
    QList<int> kept;
};

// Each selected row takes the first work-list entry equal to its path, files before folders;
// a row whose path is in neither list stays, still selected.
Removal planRemoval(const platform::ListView* list, const QStringList& listFiles,
                    const QStringList& listDirs) {
    QHash<QString, int> fileCounts;
    QHash<QString, int> dirCounts;
    const QList<int> selected = list->selectedRows();
    if (!selected.isEmpty()) {
        for (const QString& path : listFiles) {
            ++fileCounts[path];
        }
        for (const QString& path : listDirs) {
            ++dirCounts[path];
        }
    }
    Removal removal;
    for (const int row : selected) {
        const QString path = rowPath(list, row);
        if (fileCounts.value(path) > 0) {
            --fileCounts[path];
            ++removal.takeFiles[path];
            removal.removed.append(row);
        } else if (dirCounts.value(path) > 0) {
            --dirCounts[path];
            ++removal.takeDirs[path];
            removal.removed.append(row);
        } else {
            removal.kept.append(row);
        }
    }
    return removal;
}

// Takes out of `entries` as many of each text as `take` counts, the first ones first.
void takeEntries(QStringList& entries, QHash<QString, int>& take) {
    if (take.isEmpty()) {
        return;
    }
    QStringList left;
    left.reserve(entries.size());
    for (QString& entry : entries) {
        auto found = take.find(entry);
        if (found != take.end() && found.value() > 0) {
            --found.value();
        } else {
            left.append(std::move(entry));
        }
    }
    entries = std::move(left);
}

// A few rows go one by one; many at once are taken out in one rebuild of the rows, as
// removing rows singly moves the rest of the list each time. Either way the kept rows stay
// selected, the current row stays current when it stays, and the list keeps the direction of
// its next sort: the rebuild is no new filling of the list.
void removeRows(platform::ListView* list, const QList<int>& removed, const QList<int>& kept) {
    constexpr qsizetype kSingleRemovals = 32;
    if (removed.size() <= kSingleRemovals) {
        for (auto row = removed.crbegin(); row != removed.crend(); ++row) {
            list->removeRow(*row);
        }
        return;
    }
    QList<platform::ListRow> rows;
    rows.reserve(list->rowCount() - removed.size());
    QList<int> keptAt;
    const int current = list->currentRow();
    int currentAt = -1;
    auto gone = removed.cbegin();
    auto stays = kept.cbegin();
    for (int row = 0; row < list->rowCount(); ++row) {
        if (gone != removed.cend() && *gone == row) {
            ++gone;
            continue;
        }
        if (stays != kept.cend() && *stays == row) {
            keptAt.append(static_cast<int>(rows.size()));
            ++stays;
        }
        if (row == current) {
            currentAt = static_cast<int>(rows.size());
        }
        rows.append(list->row(row));
    }
    const Qt::SortOrder order = list->sortOrder();
    list->clear();
    list->setSortOrder(order);
    list->addRows(std::move(rows));
    for (const int row : std::as_const(keptAt)) {
        list->selectRow(row);
    }
    list->setCurrentRow(currentAt);
}

}  // namespace

void FreeSelect::mnuDragdropRemoveClick() {
    state_.stopPreview();
    platform::ListView* list = ui_.lwDragDrop;
    Removal removal =
        planRemoval(list, state_.files(Source::FreeSelect), state_.dirs(Source::FreeSelect));
    // What a removed entry was when added goes with it (each path is listed once): a folder
    // that is no longer listed is none of the folders added, and the refill after a run must
    // not take a folder it finds at a listed name for one of them.
    for (const QHash<QString, int>* taken : {&removal.takeFiles, &removal.takeDirs}) {
        for (auto path = taken->keyBegin(); path != taken->keyEnd(); ++path) {
            state_.freeSelectIds.remove(*path);
        }
    }
    takeEntries(state_.files(Source::FreeSelect), removal.takeFiles);
    takeEntries(state_.dirs(Source::FreeSelect), removal.takeDirs);
    removeRows(list, removal.removed, removal.kept);
    if (list->rowCount() == 0) {
        enterPlaceholder();
    } else {
        list->setFocus();
    }
    modes_.optionsChanged();
    source_.updateSelectedCount(0);
}

void FreeSelect::mnuDragdropClearClick() {
    state_.stopPreview();
    platform::ListView* list = ui_.lwDragDrop;
    {
        const platform::BusyScope busy(&window_);
        status_.setText(QStringLiteral("main"), QStringLiteral("Clearing..."));
        list->clear();
        state_.dirs(Source::FreeSelect).clear();
        state_.files(Source::FreeSelect).clear();
        state_.freeSelectIds.clear();
        modes_.optionsChanged();
        if (settings_.cacheIcons == 0) {
            filelists::initSysIconsFreeSel(images_, filelists::largeImageSize(settings_), list);
        }
    }
    enterPlaceholder();
    source_.updateSelectedCount(0);
}

}  // namespace mainwindow
