/*
 * Keeps a list's rows and columns as one flat table that both list views read. Each row holds its
 * texts by column, its small and large image numbers and an icon; each column holds a header text
 * and a width. A column counts as shown only up to the last one with a positive width, so hidden
 * columns before that one still reach the views. Each method that changes what the views see wraps
 * the change in the matching begin/end or dataChanged notice, and a label typed in an editor
 * passes labelEditor before setText stores it.
 */
#include "platform/widgets/listview/listmodel.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace platform {

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownColumnCount();
}

// Walks back from the end to the last positive width, so widths 100, 0, 60, 0 give 3; a negative
// among looks at every column and a larger one is clamped to the column count.
int ListViewModel::shownColumnCount(qsizetype among) const {
    const qsizetype count = among < 0 ? columns.size() : std::min(among, columns.size());
    for (qsizetype column = count; column > 0; --column) {
        if (columns.at(column - 1).width > 0) {
            return static_cast<int>(column);
        }
    }
    return 0;
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows.size()) {
        return {};
    }
    const ListRow& row = rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const QString text =
                index.column() < row.texts.size() ? row.texts.at(index.column()) : QString();
            // Only the displayed text goes through shownText, so an editor opening on a label gets
            // the stored text.
            return role == Qt::DisplayRole && shownText ? shownText(text) : text;
        }
        case Qt::DecorationRole: {
            if (index.column() != 0) {
                return {};
            }
            // The image number picks from the large or small image list to match the icon size the
            // views show, and only column 0 carries one.
            const int image = largeIconView ? row.largeImage : row.smallImage;
            const QList<QIcon>& images = largeIconView ? largeImages : smallImages;
            if (image >= 0 && image < images.size()) {
                return images.at(image);
            }
            // A number outside its list, such as -1, falls back to the row's own icon, or to
            // nothing if that is null.
            return row.icon.isNull() ? QVariant() : QVariant(row.icon);
        }
        default:
            return {};
    }
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns.size()) {
        return columns.at(section).text;
    }
    return {};
}

// The label can always be edited; the views' edit triggers decide whether a click starts that
// or only startLabelEdit does.
Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 ||
        index.row() >= rows.size()) {
        return false;
    }
    QString text = value.toString();
    // labelEditor can refuse the new label, and then the row and the views keep the old one; no
    // labelEditor means every label is taken.
    if (labelEditor && !labelEditor(index.row(), text)) {
        return false;
    }
    setText(index.row(), 0, text);
    emit labelEdited(index.row(), text);
    return true;
}

void ListViewModel::appendColumn(const ListColumn& column) {
    // Widths 100, 0, 0 give shown 1, so appending a column of width 80 announces columns 1 to 3,
    // the two hidden ones with it.
    const int shown = shownColumnCount();
    // A column without width stays out of the views' range, so only the list changes.
    if (column.width <= 0) {
        columns.append(column);
        return;
    }
    // Hidden columns between the last shown one and this one come into the views with it.
    beginInsertColumns(QModelIndex(), shown, static_cast<int>(columns.size()));
    columns.append(column);
    endInsertColumns();
}

void ListViewModel::removeColumnAt(int column) {
    if (column < 0 || column >= columns.size()) {
        return;
    }
    const auto dropTexts = [this, column] {
        columns.removeAt(column);
        for (ListRow& row : rows) {
            if (column < row.texts.size()) {
                row.texts.removeAt(column);
            }
        }
    };
    const int shown = shownColumnCount();
    // A column past the last shown one was never in the views, so dropping it needs no notice.
    if (column >= shown) {
        dropTexts();
        return;
    }
    // Without the last shown column, the hidden ones before it leave the views too.
    const int first = column == shown - 1 ? shownColumnCount(column) : column;
    beginRemoveColumns(QModelIndex(), first, column);
    dropTexts();
    endRemoveColumns();
}

void ListViewModel::setColumnWidth(int column, int width) {
    if (column < 0 || column >= columns.size()) {
        return;
    }
    const int before = shownColumnCount();
    const int old = columns.at(column).width;
    columns[column].width = width;
    const int after = shownColumnCount();
    if (after == before) {
        return;
    }
    // The old width goes back until beginInsertColumns or beginRemoveColumns has run, because the
    // views must be told while the model still shows the old count. Widths 100, 0, 0 with column 2
    // set to 50 give 1 before and 3 after, so columns 1 to 2 are inserted.
    columns[column].width = old;
    if (after > before) {
        beginInsertColumns(QModelIndex(), before, after - 1);
        columns[column].width = width;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), after, before - 1);
        columns[column].width = width;
        endRemoveColumns();
    }
}

void ListViewModel::appendRows(const QList<ListRow>& newRows) {
    if (newRows.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(newRows.size()) - 1);
    rows.append(newRows);
    endInsertRows();
}

void ListViewModel::appendRows(QList<ListRow>&& newRows) {
    if (newRows.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(newRows.size()) - 1);
    // Into an empty list the new rows are moved whole rather than appended one by one.
    if (rows.isEmpty()) {
        rows = std::move(newRows);
    } else {
        rows.append(std::move(newRows));
    }
    endInsertRows();
}

void ListViewModel::removeRowAt(int row) {
    if (row < 0 || row >= rows.size()) {
        return;
    }
    // The drop highlight follows its row: it is cleared if its row goes, and moves up one if a row
    // above it goes.
    if (dropHighlight == row) {
        dropHighlight = -1;
    } else if (dropHighlight > row) {
        --dropHighlight;
    }
    beginRemoveRows(QModelIndex(), row, row);
    rows.removeAt(row);
    endRemoveRows();
}

void ListViewModel::clearRows() {
    beginResetModel();
    // Its room too: a list of tens of thousands of rows emptied before a run would otherwise
    // keep megabytes the run cannot use.
    rows = QList<ListRow>();
    dropHighlight = -1;
    endResetModel();
}

void ListViewModel::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= rows.size() || column < 0) {
        return;
    }
    QStringList& texts = rows[row].texts;
    // Missing texts are filled with empty strings, so a row may hold texts for columns it never
    // set.
    while (texts.size() <= column) {
        texts.append(QString());
    }
    texts[column] = text;
    // Texts of columns the views do not show are stored without a notice.
    if (column < columnCount()) {
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    }
}

void ListViewModel::refreshAll() {
    if (!rows.isEmpty() && columnCount() > 0) {
        // With no roles given, the views refetch every role of every shown cell.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void ListViewModel::swapRows(int first, int second) {
    if (first < 0 || second < 0 || first >= rows.size() || second >= rows.size() ||
        first == second) {
        return;
    }
    ListRow& a = rows[first];
    ListRow& b = rows[second];
    std::swap(a.texts, b.texts);
    std::swap(a.smallImage, b.smallImage);
    std::swap(a.largeImage, b.largeImage);
    std::swap(a.icon, b.icon);
    // The icon and image fields move with the texts, so both swapped rows are repainted across
    // every shown column.
    const int lastColumn = std::max(columnCount() - 1, 0);
    for (const int row : {first, second}) {
        emit dataChanged(index(row, 0), index(row, lastColumn));
    }
}

void ListViewModel::sortRows(int column, Qt::SortOrder order) {
    const int count = rowCount();
    if (column < 0 || count < 2) {
        return;
    }
    // By the user's language, ignoring letter case, as the desktop's file lists sort. The keys
    // are folded first, because a collator may heed case whatever it is told: Qt built without
    // ICU collates through the C library, which compares codes under the C and POSIX locales.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QString> keys(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        const QStringList& texts = rows.at(row).texts;
        keys[static_cast<size_t>(row)] =
            column < texts.size() ? texts.at(column).toCaseFolded() : QString();
    }
    std::vector<int> byKey(static_cast<size_t>(count));
    std::iota(byKey.begin(), byKey.end(), 0);
    // The sort orders row numbers and not the rows, and being stable it keeps equal keys in their
    // old order: keys b, a, b ascending give 1, 0, 2.
    std::stable_sort(byKey.begin(), byKey.end(), [&](int left, int right) {
        const QString& a = keys[static_cast<size_t>(left)];
        const QString& b = keys[static_cast<size_t>(right)];
        const int compared = collator.compare(a, b);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });

    // The views hear of the new order before the rows move and after the persistent indexes follow
    // them.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(static_cast<size_t>(count));
    QList<ListRow> sorted;
    sorted.reserve(count);
    for (int position = 0; position < count; ++position) {
        const int oldRow = byKey[static_cast<size_t>(position)];
        // newPosition is the inverse of byKey: old row 1 going to place 0 sets newPosition[1] to
        // 0.
        newPosition[static_cast<size_t>(oldRow)] = position;
        sorted.append(std::move(rows[oldRow]));
    }
    rows = std::move(sorted);
    // The highlighted row has moved, so the highlight is cleared rather than left on another row.
    dropHighlight = -1;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        // Each persistent index, such as a selection or current item, is moved to its row's new
        // place in the same column; one that is invalid or past the rows becomes invalid.
        after.append(old.isValid() && old.row() < count
                         ? index(newPosition[static_cast<size_t>(old.row())], old.column())
                         : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace platform
