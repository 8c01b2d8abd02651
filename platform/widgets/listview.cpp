/*
 * A list widget with two views over one table model: a QTreeView for the report view with column
 * headers, and a QListView for the small and large icon views, stacked so that only the active one
 * shows. Both share ListViewModel and one QItemSelectionModel, so rows, selection and the current
 * row carry over when setView switches. The model holds the columns, where a column of width 0 is
 * hidden and views see columns only up to the last shown one. It also holds the rows with their
 * texts, image indices, icons and tags. ListView keeps column widths in the model, pushes them to
 * the report header and stretches one fill column over the rest of the viewport. It also turns
 * model and view signals into row numbers, and handles label editing, drop highlighting and row
 * drags.
 */
#include "platform/widgets/listview.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Draws what the views need beyond Qt's own rows: the drop highlight (drawn as a selected row)
// and, in the report view, grid lines and a highlight that stays on the first column unless
// full-row selection is on.
class RowDelegate : public QStyledItemDelegate {
public:
    // owner_ supplies the state that decides how a cell is drawn (drop highlight, full-row select,
    // grid lines, placeholder rows); report_ turns on the report view's extra drawing.
    RowDelegate(const ListView* owner, bool report, QObject* parent)
        : QStyledItemDelegate(parent), owner_(owner), report_(report) {}

    // Works on a copy of the option. The order matters: the drop highlight is added first, then
    // the report's later columns lose the selected state unless full-row select is on, and last a
    // placeholder row loses selection, focus and hover whatever came before. Grid lines go on
    // after the cell, along its right and bottom edges, so they stay on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        if (index.row() == owner_->dropHighlightRow()) {
            opt.state |= QStyle::State_Selected;
        }
        if (report_ && !owner_->fullRowSelect() && index.column() > 0) {
            opt.state &= ~QStyle::State_Selected;
        }
        // The bound check keeps rows.at in range for an index past the model's rows.
        if (index.row() < owner_->rowCount() && owner_->model()->rows.at(index.row()).placeholder) {
            opt.state &=
                ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (report_ && owner_->gridLines()) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Midlight));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only a QLineEdit editor (the usual one for text) gets the frame and filled background;
        // any other editor is returned as the base delegate made it.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The in-place editor of a label shows where it is, over the row's own highlight.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setFrame(true);
            line->setAutoFillBackground(true);
        }
        return editor;
    }

private:
    const ListView* owner_;
    bool report_;
};

// The two views tell the list when an editor opens on a label, however it was asked for, once
// the editor holds its text; and whether one is open.
template <class View>
class LabelView : public View {
public:
    // View is QTreeView or QListView; owner is the view's parent widget as well as the list that
    // is told.
    explicit LabelView(ListView* owner) : View(owner), owner_(owner) {}

    bool editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    // Compares the index widget before and after the base edit. Only a newly opened editor is
    // signalled, so a request the base refuses, or one on a row whose editor is already open,
    // stays silent.
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
              QEvent* event) override {
        const QWidget* before = this->indexWidget(index);
        const bool result = View::edit(index, trigger, event);
        QWidget* editor = this->indexWidget(index);
        if (result && editor && editor != before) {
            emit owner_->labelEditStarted(index.row(), editor);
        }
        return result;
    }

private:
    ListView* owner_;
};

using ReportView = LabelView<QTreeView>;
using IconView = LabelView<QListView>;

// Names one list of one running program in the data of its row drags.
QByteArray dragToken(const ListView* list) {
    // Process id, a colon and the list's address in decimal: two lists in one process differ by
    // address, and two running copies differ by process id. Example: pid 4120 and a list at
    // address 21920 give "4120:21920".
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(list));
}

}  // namespace

// ---- ListViewModel ----

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

// A flat table: a valid parent has no children, so the tree view never shows rows under rows.
int ListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

// Hidden columns after the last shown one are not part of the table the views see; hidden ones
// before it are, and the report hides them.
int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownColumnCount();
}

// Scans back from `among` (every column when negative) for the last column with a positive width
// and returns its position plus one. Example: widths 80, 0, 120, 0 give 3; with among = 2 they
// give 1; all zero give 0.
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
    // Rows past the end give nothing, and a column beyond a row's texts gives an empty string.
    if (!index.isValid() || index.row() >= rows.size()) {
        return {};
    }
    const ListRow& row = rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const QString text =
                index.column() < row.texts.size() ? row.texts.at(index.column()) : QString();
            // Only DisplayRole goes through shownText, so the editor starts from the stored text
            // and a label is stored as it was typed.
            return role == Qt::DisplayRole && shownText ? shownText(text) : text;
        }
        case Qt::DecorationRole: {
            if (index.column() != 0) {
                return {};
            }
            // The index into the active image list wins. A negative or out-of-range index falls
            // back to the row's own icon, and a null icon gives no decoration.
            const int image = largeIconView ? row.largeImage : row.smallImage;
            const QList<QIcon>& images = largeIconView ? largeImages : smallImages;
            if (image >= 0 && image < images.size()) {
                return images.at(image);
            }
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

// labelEditor may refuse the edit (false keeps the old label) or change `text` through its
// reference before it is stored. setText stores it and tells the views, then labelEdited carries
// the final text.
bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 ||
        index.row() >= rows.size()) {
        return false;
    }
    QString text = value.toString();
    if (labelEditor && !labelEditor(index.row(), text)) {
        return false;
    }
    setText(index.row(), 0, text);
    emit labelEdited(index.row(), text);
    return true;
}

void ListViewModel::appendColumn(const ListColumn& column) {
    const int shown = shownColumnCount();
    // A hidden column is only stored: it comes after the last shown one, so the views see no
    // change.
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
    // Each row loses its text at that position too, so text indices keep following the columns.
    const auto dropTexts = [this, column] {
        columns.removeAt(column);
        for (ListRow& row : rows) {
            if (column < row.texts.size()) {
                row.texts.removeAt(column);
            }
        }
    };
    const int shown = shownColumnCount();
    // A column the views do not see goes without any notification.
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
    // A change that keeps the shown count only updates the stored width; ListView sizes the report
    // header itself.
    if (after == before) {
        return;
    }
    // The old width goes back so that the begin call sees the model as it was; the new width is
    // set between begin and end. Example: widths 80, 40, 0 with column 1 set to 0 go from 2 shown
    // to 1 and remove view column 1; column 2 set to 30 instead goes from 2 to 3.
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
    // Into an empty model the whole list is moved rather than appended element by element.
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
    // The drop highlight follows its row: cleared when that row goes, moved up one when an earlier
    // row goes.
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
    // A reset rather than a removal, and the drop highlight goes with the rows; the columns stay.
    beginResetModel();
    rows.clear();
    dropHighlight = -1;
    endResetModel();
}

void ListViewModel::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= rows.size() || column < 0) {
        return;
    }
    QStringList& texts = rows[row].texts;
    // Pads the row's texts with empty strings up to `column`, so any non-negative column can be
    // set, even one not added yet; only a column the views see sends dataChanged.
    while (texts.size() <= column) {
        texts.append(QString());
    }
    texts[column] = text;
    if (column < columnCount()) {
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    }
}

void ListViewModel::refreshAll() {
    // For changes to what every cell shows (image lists, shown text, view) with the same rows;
    // with no roles named, views read every role again.
    if (!rows.isEmpty() && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void ListViewModel::swapRows(int first, int second) {
    if (first < 0 || second < 0 || first >= rows.size() || second >= rows.size() ||
        first == second) {
        return;
    }
    // Texts, image indices and icon are swapped. Tag, placeholder and the drop highlight stay with
    // their positions.
    ListRow& a = rows[first];
    ListRow& b = rows[second];
    std::swap(a.texts, b.texts);
    std::swap(a.smallImage, b.smallImage);
    std::swap(a.largeImage, b.largeImage);
    std::swap(a.icon, b.icon);
    const int lastColumn = std::max(columnCount() - 1, 0);
    for (const int row : {first, second}) {
        emit dataChanged(index(row, 0), index(row, lastColumn));
    }
}

void ListViewModel::sortRows(int column, Qt::SortOrder order) {
    const int count = rowCount();
    // No column, or fewer than two rows, leaves the order as it is.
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
        // A row with no text in the column sorts as an empty string.
        keys[static_cast<size_t>(row)] =
            column < texts.size() ? texts.at(column).toCaseFolded() : QString();
    }
    std::vector<int> byKey(static_cast<size_t>(count));
    std::iota(byKey.begin(), byKey.end(), 0);
    // stable_sort keeps rows with equal keys in their present order. A descending sort flips the
    // comparison rather than reversing the result, so equal rows keep their order there too.
    std::stable_sort(byKey.begin(), byKey.end(), [&](int left, int right) {
        const QString& a = keys[static_cast<size_t>(left)];
        const QString& b = keys[static_cast<size_t>(right)];
        const int compared = collator.compare(a, b);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });

    // Between these two signals the rows are rebuilt in key order and every persistent index
    // (selection, current row, open editor) is moved to its row's new place. Example: keys b, a, c
    // ascending give byKey 1, 0, 2 and newPosition 1, 0, 2.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(static_cast<size_t>(count));
    QList<ListRow> sorted;
    sorted.reserve(count);
    for (int position = 0; position < count; ++position) {
        const int oldRow = byKey[static_cast<size_t>(position)];
        newPosition[static_cast<size_t>(oldRow)] = position;
        sorted.append(std::move(rows[oldRow]));
    }
    rows = std::move(sorted);
    // The highlighted row has moved, so the drop highlight is cleared.
    dropHighlight = -1;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(old.isValid() && old.row() < count
                         ? index(newPosition[static_cast<size_t>(old.row())], old.column())
                         : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- ListView ----

ListView::ListView(QWidget* parent)
    : QWidget(parent),
      model_(new ListViewModel(this)),
      selection_(new QItemSelectionModel(model_, this)),
      report_(new ReportView(this)),
      icons_(new IconView(this)),
      stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);

    report_->setModel(model_);
    // One selection model for both views is what lets setView switch without losing the selection.
    report_->setSelectionModel(selection_);
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setItemDelegate(new RowDelegate(this, true, report_));
    // fitColumns stretches the fill column itself, so the header's own stretching stays off.
    report_->header()->setStretchLastSection(false);
    // The header viewport is watched for mouse presses, so that only a drag by the user stores a
    // width; the report viewport is watched for resizes, to refit the fill column.
    report_->header()->viewport()->installEventFilter(this);
    report_->viewport()->installEventFilter(this);
    report_->header()->setSectionsMovable(false);
    report_->header()->setSectionsClickable(true);

    icons_->setModel(model_);
    icons_->setSelectionModel(selection_);
    // The icon views show the first column only.
    icons_->setModelColumn(0);
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setSelectionBehavior(QAbstractItemView::SelectRows);
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setUniformItemSizes(true);
    // Lays out 200 items at a time, so a long list does not hold up the event loop while it is
    // placed.
    icons_->setLayoutMode(QListView::Batched);
    icons_->setBatchSize(200);
    icons_->setWordWrap(true);
    icons_->setItemDelegate(new RowDelegate(this, false, icons_));

    stack_->addWidget(report_);
    stack_->addWidget(icons_);
    stack_->setCurrentWidget(report_);
    setFocusProxy(report_);

    connect(selection_, &QItemSelectionModel::selectionChanged, this, &ListView::selectionChanged);
    connect(selection_, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(report_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit rowActivated(index.row()); });
    connect(icons_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit rowActivated(index.row()); });
    connect(model_, &ListViewModel::labelEdited, this, &ListView::labelEdited);
    connect(report_->header(), &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    connect(report_->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // fitting_ marks widths set by showColumnWidth, and headerPressed_ limits this to
                // a mouse drag on the header; any other resize is not stored.
                if (fitting_ || !headerPressed_ || column < 0 || column >= columnCount()) {
                    return;
                }
                // Sized by hand: that width is the column's own (and saved). The filling
                // column gives or takes what another column's drag changes; its own drag is
                // left as the user draws it until the list's size changes. A section dragged
                // to nothing keeps its last width rather than leave the report while it is
                // being dragged.
                if (width > 0) {
                    model_->setColumnWidth(column, width);
                }
                if (column != fillColumn()) {
                    fitColumns();
                }
            });
    // Applies the edit triggers of the starting label-edit mode.
    applyEditTriggers();
}

ListView::~ListView() {
    // An editor still open commits its text as its view goes; the list is no longer there to
    // take it.
    disconnect(model_, nullptr, this, nullptr);
}

void ListView::setListName(const QString& name) {
    // The list and both views carry the name, so whichever view shows is named.
    for (QWidget* named : {static_cast<QWidget*>(this), static_cast<QWidget*>(report_),
                           static_cast<QWidget*>(icons_)}) {
        named->setAccessibleName(name);
    }
}

// Only records header presses and refits after viewport resizes; the event always goes on.
bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == report_->header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            headerPressed_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            headerPressed_ = false;
        }
    } else if (watched == report_->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

// The shown column whose key is fillKey_, else the last shown one, or -1 when every column is
// hidden or there are none. Example: keys name, size, date with date hidden and no fill key give
// 1.
int ListView::fillColumn() const {
    int last = -1;
    for (int column = 0; column < columnCount(); ++column) {
        if (isColumnHidden(column)) {
            continue;
        }
        if (!fillKey_.isEmpty() && model_->columns.at(column).key == fillKey_) {
            return column;
        }
        last = column;
    }
    return last;
}

void ListView::showColumnWidth(int column, int width) {
    if (report_->columnWidth(column) != width) {
        // fitting_ stays set during the change so that the sectionResized handler ignores it;
        // std::exchange restores the earlier value, so a nested call leaves it set. Equal widths
        // are skipped and send no resize.
        const bool wasFitting = std::exchange(fitting_, true);
        report_->setColumnWidth(column, width);
        fitting_ = wasFitting;
    }
}

// The fill column gets its stored width plus what the list has grown past fillFrom_, or the room
// the other shown columns leave in the viewport, whichever is larger. Example: viewport 500, other
// columns 80 and 120, fill stored at 150, fillFrom_ 0: max(150, 300) = 300. With fillFrom_ 400 and
// the list 460 wide: max(210, 300) = 300.
void ListView::fitColumns() {
    const int fill = fillColumn();
    if (fill < 0) {
        return;
    }
    int others = 0;
    for (int column = 0; column < columnCount(); ++column) {
        if (column == fill || isColumnHidden(column)) {
            continue;
        }
        // A column that filled before keeps its own width again.
        others += model_->columns.at(column).width;
        showColumnWidth(column, model_->columns.at(column).width);
    }
    // Never narrower than its own width: a list too narrow for its columns scrolls.
    const int gained = fillFrom_ > 0 ? std::max(0, width() - fillFrom_) : 0;
    showColumnWidth(fill, std::max(model_->columns.at(fill).width + gained,
                                   report_->viewport()->width() - others));
}

int ListView::addColumn(const QString& text, const QString& key, int width) {
    const int before = model_->columnCount();
    // A negative width is stored as 0, which hides the column.
    model_->appendColumn({text, key, std::max(width, 0)});
    // The index among all columns, hidden ones included.
    const int column = columnCount() - 1;
    sizeReportColumns(column, before);
    fitColumns();
    return column;
}

// Hides the report's columns of width 0 and sizes only the changed column and any that entered the
// views at or after firstNew; the others keep the widths the report already has.
void ListView::sizeReportColumns(int changed, int firstNew) {
    for (int column = 0; column < model_->columnCount(); ++column) {
        const int own = model_->columns.at(column).width;
        report_->setColumnHidden(column, own == 0);
        if (own > 0 && (column == changed || column >= firstNew)) {
            showColumnWidth(column, own);
        }
    }
}

bool ListView::removeColumn(const QString& key) {
    // The first column with that key; false when none has it.
    const int column = columnIndex(key);
    if (column < 0) {
        return false;
    }
    model_->removeColumnAt(column);
    fitColumns();
    return true;
}

int ListView::columnCount() const {
    return static_cast<int>(model_->columns.size());
}

QString ListView::columnText(int column) const {
    return column >= 0 && column < columnCount() ? model_->columns.at(column).text : QString();
}

QString ListView::columnKey(int column) const {
    return column >= 0 && column < columnCount() ? model_->columns.at(column).key : QString();
}

int ListView::columnIndex(const QString& key) const {
    for (int column = 0; column < columnCount(); ++column) {
        if (model_->columns.at(column).key == key) {
            return column;
        }
    }
    return -1;
}

int ListView::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? model_->columns.at(column).width : 0;
}

void ListView::setColumnWidth(int column, int width) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // A negative width becomes 0 and hides the column.
    width = std::max(width, 0);
    const int before = model_->columnCount();
    model_->setColumnWidth(column, width);
    sizeReportColumns(column, before);
    fitColumns();
}

void ListView::setFillColumn(const QString& key) {
    fillKey_ = key;
    fitColumns();
}

void ListView::setFillFrom(int width) {
    // Refits only when the value changes; 0 or less adds no growth.
    if (fillFrom_ != width) {
        fillFrom_ = width;
        fitColumns();
    }
}

bool ListView::isColumnHidden(int column) const {
    return column >= 0 && column < columnCount() && model_->columns.at(column).width == 0;
}

int ListView::rowCount() const {
    return static_cast<int>(model_->rows.size());
}

int ListView::addRow(const ListRow& row) {
    model_->appendRows({row});
    // The new row is always the last one.
    return rowCount() - 1;
}

int ListView::addRow(const QStringList& texts) {
    ListRow row;
    row.texts = texts;
    return addRow(row);
}

void ListView::addRows(const QList<ListRow>& rows) {
    model_->appendRows(rows);
}

void ListView::addRows(QList<ListRow>&& rows) {
    model_->appendRows(std::move(rows));
}

void ListView::removeRow(int row) {
    model_->removeRowAt(row);
}

void ListView::clear() {
    model_->clearRows();
    // The sort order goes back to ascending as well.
    sortOrder_ = Qt::AscendingOrder;
}

QString ListView::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) {
        return {};
    }
    const QStringList& texts = model_->rows.at(row).texts;
    return column < texts.size() ? texts.at(column) : QString();
}

void ListView::setText(int row, int column, const QString& text) {
    model_->setText(row, column, text);
}

const ListRow& ListView::row(int row) const {
    // No bound check: `row` must be in range.
    return model_->rows.at(row);
}

void ListView::swapRows(int first, int second) {
    model_->swapRows(first, second);
}

QVariant ListView::rowTag(int row) const {
    return row >= 0 && row < rowCount() ? model_->rows.at(row).tag : QVariant();
}

void ListView::setRowTag(int row, const QVariant& tag) {
    if (row >= 0 && row < rowCount()) {
        model_->rows[row].tag = tag;
    }
}

// Indices into the small and large image lists; a negative one falls back to the row's icon.
void ListView::setRowImages(int row, int smallImage, int largeImage) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    model_->rows[row].smallImage = smallImage;
    model_->rows[row].largeImage = largeImage;
    const QModelIndex changed = model_->index(row, 0);
    // Only the decoration is signalled, so the views redraw the icon and leave the texts alone.
    emit model_->dataChanged(changed, changed, {Qt::DecorationRole});
}

void ListView::setRowIcon(int row, const QIcon& icon) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    model_->rows[row].icon = icon;
    const QModelIndex changed = model_->index(row, 0);
    emit model_->dataChanged(changed, changed, {Qt::DecorationRole});
}

void ListView::setSmallImages(const QList<QIcon>& images) {
    model_->smallImages = images;
    // Every row redraws with the image at its index in the new list.
    model_->refreshAll();
}

void ListView::setLargeImages(const QList<QIcon>& images) {
    model_->largeImages = images;
    model_->refreshAll();
}

void ListView::setLargeIconSize(const QSize& size) {
    largeIconSize_ = size;
    // Applied at once only in the large icon view; setView applies it on switching there.
    if (view_ == View::LargeIcon) {
        icons_->setIconSize(size);
    }
}

QList<int> ListView::selectedRows() const {
    QList<int> result;
    // Rows from every selection range, sorted and without repeats, since overlapping ranges can
    // name a row more than once.
    for (const QItemSelectionRange& range : selection_->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            result.append(row);
        }
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

bool ListView::isRowSelected(int row) const {
    return row >= 0 && row < rowCount() && selection_->isSelected(model_->index(row, 0));
}

void ListView::selectRow(int row, bool selected) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    selection_->select(model_->index(row, 0),
                       (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
}

void ListView::clearSelection() {
    selection_->clearSelection();
}

void ListView::selectAll() {
    if (rowCount() == 0) {
        return;
    }
    // One change for the whole range, not one per row.
    selection_->select(QItemSelection(model_->index(0, 0), model_->index(rowCount() - 1, 0)),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int ListView::currentRow() const {
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The current row, else the first selected one, else -1.
int ListView::actingRow() const {
    const int current = currentRow();
    if (current >= 0 && current < rowCount()) {
        return current;
    }
    const QList<int> selected = selectedRows();
    return selected.isEmpty() ? -1 : selected.first();
}

void ListView::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) {
        // NoUpdate moves the current row without touching the selection; a row out of range clears
        // the current row.
        selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selection_->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

int ListView::rowAt(const QPoint& position, const QWidget* from) const {
    const auto* view = static_cast<const QAbstractItemView*>(activeView());
    // `position` is in the coordinates of `from` (the list's when null); it goes through global
    // coordinates to the active view's viewport.
    const QPoint global = (from ? from : static_cast<const QWidget*>(this))->mapToGlobal(position);
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(global));
    return index.isValid() ? index.row() : -1;
}

void ListView::sortByColumn(int column) {
    model_->sortRows(column, sortOrder_);
}

int ListView::dropHighlightRow() const {
    return model_->dropHighlight;
}

void ListView::setDropHighlightRow(int row) {
    // A row out of range means no highlight; nothing repaints unless the row changes.
    if (row < 0 || row >= rowCount()) {
        row = -1;
    }
    if (row == model_->dropHighlight) {
        return;
    }
    model_->dropHighlight = row;
    activeView()->update();
    // The viewport holds the rows, so it is the one that must repaint.
    static_cast<QAbstractItemView*>(activeView())->viewport()->update();
}

QString ListView::rowDragMimeType() {
    return QStringLiteral("application/x-quenza-list-rows");
}

QMimeData* ListView::createRowDragData() const {
    auto* data = new QMimeData;
    // The drag owns the data once it is set on it.
    data->setData(rowDragMimeType(), dragToken(this));
    return data;
}

bool ListView::isOwnRowDrag(const QMimeData* data) const {
    // Only data carrying this list's own token in this process counts.
    return data && data->hasFormat(rowDragMimeType()) &&
           data->data(rowDragMimeType()) == dragToken(this);
}

void ListView::startRowDrag(int row) {
    // The drag picture is the row's first-column decoration at 32 by 32 when it has one. exec
    // blocks until the drop ends and offers only a move.
    auto* drag = new QDrag(this);
    drag->setMimeData(createRowDragData());
    const QVariant picture = model_->data(model_->index(row, 0), Qt::DecorationRole);
    if (picture.canConvert<QIcon>()) {
        const QPixmap pixmap = picture.value<QIcon>().pixmap(QSize(32, 32));
        if (!pixmap.isNull()) {
            drag->setPixmap(pixmap);
        }
    }
    drag->exec(Qt::MoveAction);
}

void ListView::setView(View view) {
    view_ = view;
    // Set before refreshAll, so data() hands out large images for the large icon view.
    model_->largeIconView = view == View::LargeIcon;
    switch (view) {
        case View::Report:
            stack_->setCurrentWidget(report_);
            setFocusProxy(report_);
            break;
        case View::SmallIcon:
            // The report view keeps its own settings; the icon view is set up again for each icon
            // mode.
            icons_->setViewMode(QListView::ListMode);
            icons_->setFlow(QListView::LeftToRight);
            icons_->setWrapping(true);
            icons_->setIconSize(QSize(16, 16));
            stack_->setCurrentWidget(icons_);
            setFocusProxy(icons_);
            break;
        case View::LargeIcon:
            icons_->setViewMode(QListView::IconMode);
            icons_->setMovement(QListView::Static);
            icons_->setIconSize(largeIconSize_);
            stack_->setCurrentWidget(icons_);
            setFocusProxy(icons_);
            break;
    }
    model_->refreshAll();
}

void ListView::setFullRowSelect(bool on) {
    fullRowSelect_ = on;
    report_->viewport()->update();
}

void ListView::setGridLines(bool on) {
    gridLines_ = on;
    report_->viewport()->update();
}

void ListView::setLabelEdit(LabelEdit mode) {
    labelEdit_ = mode;
    applyEditTriggers();
}

void ListView::setLabelEditor(std::function<bool(int row, QString& text)> editor) {
    // Consulted in setData each time an edited label comes back.
    model_->labelEditor = std::move(editor);
}

void ListView::setShownText(std::function<QString(const QString&)> shown) {
    model_->shownText = std::move(shown);
    model_->refreshAll();
}

// Makes the row current in the active view and asks for an editor whatever the edit triggers are,
// so this works when clicks do not start editing; LabelView::edit then signals labelEditStarted.
void ListView::startLabelEdit(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    auto* view = qobject_cast<QAbstractItemView*>(activeView());
    view->setCurrentIndex(index);
    view->edit(index);
}

bool ListView::isEditing() const {
    return view_ == View::Report ? static_cast<const ReportView*>(report_)->editing()
                                 : static_cast<const IconView*>(icons_)->editing();
}

QWidget* ListView::activeView() const {
    // Both icon views are icons_.
    return view_ == View::Report ? static_cast<QWidget*>(report_) : icons_;
}

void ListView::applyEditTriggers() {
    // Automatic: a click on an already selected row, or the platform's edit key, opens the editor;
    // any other mode leaves only startLabelEdit.
    const QAbstractItemView::EditTriggers triggers =
        labelEdit_ == LabelEdit::Automatic
            ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
            : QAbstractItemView::NoEditTriggers;
    report_->setEditTriggers(triggers);
    icons_->setEditTriggers(triggers);
}

}  // namespace platform
