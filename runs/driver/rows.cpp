/*
 * Works on a list's rows by their full path, the folder column followed by the name column, so
 * that rows can be found again after the list was rebuilt or its items renamed. A snapshot keeps
 * every row's path in display order and the paths of the selected rows. restoreRowOrder and
 * reselectRows later match those paths against the rows as they now stand. carryRenames rewrites
 * another source's work list and rows with the renames that the journal helpers extract from the
 * run state. Each call builds its hashes once, and of equal paths the first row wins.
 */
#include "runs/driver/rows.h"

#include <QHash>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>
#include <utility>

#include "filelists/views/rowtext.h"
#include "platform/widgets/listview/listview.h"
#include "runs/runstate.h"

namespace runs {

// ---- Rows ----

QString rowPath(const platform::ListView& list, int row) {
    return list.text(row, filelists::kColumnFolder) + list.text(row, filelists::kColumnName);
}

RowSnapshot takeRowSnapshot(const platform::ListView& list, bool withOrder) {
    RowSnapshot snapshot;
    if (withOrder) {
        const int count = list.rowCount();
        snapshot.order.reserve(count);
        for (int row = 0; row < count; ++row) {
            snapshot.order.append(rowPath(list, row));
        }
    }
    const QList<int> selected = list.selectedRows();
    snapshot.selected.reserve(selected.size());
    for (const int row : selected) {
        // When the order was taken, a selected row's path is reused from it rather than read from
        // the list a second time.
        snapshot.selected.append(withOrder ? snapshot.order.at(row) : rowPath(list, row));
    }
    return snapshot;
}

bool restoreRowOrder(platform::ListView& list, const QStringList& order) {
    const int count = list.rowCount();
    QStringList paths;
    paths.reserve(count);
    QHash<QString, int> positionOf;
    positionOf.reserve(count);
    for (int row = 0; row < count; ++row) {
        paths.append(rowPath(list, row));
    }
    // Of equal paths, the first row is the one a search from the top finds.
    for (int row = count - 1; row >= 0; --row) {
        positionOf.insert(paths.at(row), row);
    }
    // rowAt[p] is the original row now standing at position p. The exchanges are done on this
    // array only, and the model is rebuilt once at the end.
    QList<int> rowAt(count);
    std::iota(rowAt.begin(), rowAt.end(), 0);
    const qsizetype limit = std::min<qsizetype>(order.size(), count);
    bool moved = false;
    for (qsizetype p = 0; p < limit; ++p) {
        const auto found = positionOf.constFind(order.at(p));
        if (found == positionOf.constEnd()) {
            continue;
        }
        const int k = found.value();
        const int position = static_cast<int>(p);
        if (k == position) {
            continue;
        }
        // Example: rows a, b and order b, a. At p = 0, b is found at k = 1 and the two swap, so
        // positionOf becomes b→0 and a→1. At p = 1, a is already in place.
        const QString& movedIn = paths.at(rowAt.at(k));
        const QString& movedOut = paths.at(rowAt.at(position));
        std::swap(rowAt[position], rowAt[k]);
        // With duplicate paths, positionOf holds only one row per path. The displaced path is
        // therefore moved to k only when its entry pointed at the position just given away.
        if (positionOf.value(movedOut) == position) {
            positionOf[movedOut] = k;
        }
        positionOf[movedIn] = position;
        moved = true;
    }
    // Nothing moved, so the list is left as it is, and false tells the caller not to mark the
    // order as changed.
    if (!moved) {
        return false;
    }
    // The rows are copied before clear() empties the model, then added back in the new order.
    const QList<platform::ListRow> rows = list.model()->rows;
    QList<platform::ListRow> reordered;
    reordered.reserve(count);
    for (const int row : std::as_const(rowAt)) {
        reordered.append(rows.at(row));
    }
    list.clear();
    list.addRows(std::move(reordered));
    return true;
}

void reselectRows(platform::ListView& list, const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    QItemSelection selection;
    const int count = list.rowCount();
    // The max keeps the range within column 0 for a list that reports no columns.
    const int lastColumn = std::max(list.columnCount() - 1, 0);
    int first = -1;
    // close ends the stretch of wanted rows that began at first, just before end. Example: wanted
    // rows 1, 2 and 4 of five give the ranges 1–2 and 4–4, each spanning every column.
    auto close = [&](int end) {
        if (first >= 0) {
            selection.select(list.model()->index(first, 0),
                             list.model()->index(end - 1, lastColumn));
            first = -1;
        }
    };
    for (int row = 0; row < count; ++row) {
        if (wanted.contains(rowPath(list, row))) {
            if (first < 0) {
                first = row;
            }
        } else {
            close(row);
        }
    }
    // A stretch that reaches the last row is closed here.
    close(count);
    if (!selection.isEmpty()) {
        list.selectionModel()->select(selection,
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// ---- The other source ----

void carryRenames(QStringList& entries, platform::ListView* rows,
                  const QList<CarriedRename>& renames) {
    if (renames.isEmpty() || entries.isEmpty()) {
        return;
    }
    QHash<QString, QList<int>> byFrom;
    byFrom.reserve(renames.size());
    for (int i = 0; i < renames.size(); ++i) {
        // Indices are appended in rising order, so each list is sorted, as the lower_bound below
        // needs.
        byFrom[renames.at(i).from].append(i);  // ascending journal order
    }
    // Rows by their path before any of them changes; the first of equal paths wins.
    QHash<QString, int> rowOf;
    if (rows) {
        const int count = rows->rowCount();
        rowOf.reserve(count);
        for (int row = count - 1; row >= 0; --row) {
            rowOf.insert(rowPath(*rows, row), row);
        }
    }
    for (QString& entry : entries) {
        // next keeps a chain moving forward through the journal: only renames after the one just
        // applied are tried. So a -> b followed by b -> a ends after two steps. Example: a -> b, b
        // -> c with no row for a turns entry a into c.
        int next = 0;
        for (;;) {
            const auto found = byFrom.constFind(entry);
            if (found == byFrom.constEnd()) {
                break;
            }
            const QList<int>& candidates = found.value();
            const auto at = std::lower_bound(candidates.cbegin(), candidates.cend(), next);
            if (at == candidates.cend()) {
                break;
            }
            const CarriedRename& rename = renames.at(*at);
            entry = rename.to;
            // The row is looked up by the rename's from, a path from before any row changed, so
            // rows already rewritten by earlier entries do not affect the lookup.
            const int row = rowOf.value(rename.from, -1);
            if (row >= 0) {
                // Name and folder both follow, so that a row moved into (or back out of) a
                // sub-folder still names the item its work-list entry names.
                const filelists::PathParts parts = filelists::splitPath(rename.to);
                rows->setText(row, filelists::kColumnName, parts.name);
                rows->setText(row, filelists::kColumnFolder, parts.folder);
                break;
            }
            next = *at + 1;
        }
    }
}

namespace {

template <class Record>
QList<CarriedRename> journalRenames(const QList<Record>& records, qsizetype used, bool backward) {
    QList<CarriedRename> renames;
    renames.reserve(used);
    // The undo makes the renames back last first: an entry that follows a chain (b -> c, then
    // a -> b) follows them in that order, or c would become b and then a.
    for (qsizetype n = 0; n < used; ++n) {
        // Only the first `used` records belong to the last run. When going backward they are read
        // from index used - 1 down to 0.
        const Record& record = records.at(backward ? used - 1 - n : n);
        if (record.newName.isEmpty()) {
            continue;  // an attribute or date record
        }
        // A rename never changes the folder, so both paths share the record's folder.
        const QString oldPath = record.folder + record.oldName;
        const QString newPath = record.folder + record.newName;
        renames.append(backward ? CarriedRename{newPath, oldPath}
                                : CarriedRename{oldPath, newPath});
    }
    return renames;
}

}  // namespace

QList<CarriedRename> journalFileRenames(const RunState& state, bool backward) {
    return journalRenames(state.undoFiles, state.fileRecordCount(), backward);
}

QList<CarriedRename> journalDirRenames(const RunState& state, bool backward) {
    return journalRenames(state.undoDirs, state.dirRecordCount(), backward);
}

}  // namespace runs
