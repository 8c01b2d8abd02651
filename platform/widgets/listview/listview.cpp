/*
 * Builds the list as a façade over one ListViewModel and one QItemSelectionModel that a report
 * view (a flat tree view with columns) and an icon view both share; a stacked layout shows one
 * view at a time. Most row and column calls write to the model and then raise dataChanged or
 * refreshAll so the views redraw. Column widths live in the model, and fitColumns pushes them to
 * the report, widening one fill column to take the room that is left. The fitting_ and
 * headerPressed_ flags let the list tell its own width changes apart from the user dragging a
 * header. Selection, current row, activation and label edits from either view leave through the
 * list's own signals.
 */
#include "platform/widgets/listview/listview.h"

#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QStackedLayout>
#include <QTreeView>

#include <algorithm>
#include <utility>

#include "platform/widgets/listview/labelviews.h"
#include "platform/widgets/listview/rowdelegate.h"

namespace platform {

namespace {

// Names one list of one running program in the data of its row drags.
QByteArray dragToken(const ListView* list) {
    // The process id tells programs apart and the object's address tells lists within one program
    // apart, so isOwnRowDrag only matches drags this very list started.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(list));
}

}  // namespace

// Members are initialized in their declared order, which matches this list, so the selection model
// is built on an existing model_. Both views report an editor that has just opened through
// labelEditStarted.
ListView::ListView(QWidget* parent)
    : QWidget(parent),
      model_(new ListViewModel(this)),
      selection_(new QItemSelectionModel(model_, this)),
      report_(new ReportView(
          this, [this](int row, QWidget* editor) { emit labelEditStarted(row, editor); })),
      icons_(new IconView(
          this, [this](int row, QWidget* editor) { emit labelEditStarted(row, editor); })),
      stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);

    report_->setModel(model_);
    report_->setSelectionModel(selection_);
    // The tree view is flattened into a table: no root decoration and no expanding. Uniform
    // heights let it skip measuring each of many rows.
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // true marks the report's delegate: only that one draws grid lines and limits the highlight to
    // the label cell.
    report_->setItemDelegate(new RowDelegate(model_, true, report_));
    // No stretching by the header: fitColumns sizes the fill column itself.
    report_->header()->setStretchLastSection(false);
    // Mouse presses on the header tell a user's drag apart from widths the list sets.
    report_->header()->viewport()->installEventFilter(this);
    // A resize of the report's area refits the fill column.
    report_->viewport()->installEventFilter(this);
    // Sections stay in model order, so a header index is always a model column.
    report_->header()->setSectionsMovable(false);
    report_->header()->setSectionsClickable(true);

    icons_->setModel(model_);
    icons_->setSelectionModel(selection_);
    // The icon view shows only the label column.
    icons_->setModelColumn(0);
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Items cannot be moved around by hand; row drags go through startRowDrag instead.
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setUniformItemSizes(true);
    // Batched layout places 200 items per pass, so a list of thousands of rows stays responsive
    // while it lays out.
    icons_->setLayoutMode(QListView::Batched);
    icons_->setBatchSize(200);
    icons_->setWordWrap(true);
    icons_->setItemDelegate(new RowDelegate(model_, false, icons_));

    stack_->addWidget(report_);
    stack_->addWidget(icons_);
    stack_->setCurrentWidget(report_);
    // Focusing the list focuses the view that is shown.
    setFocusProxy(report_);

    connect(selection_, &QItemSelectionModel::selectionChanged, this, &ListView::selectionChanged);
    connect(selection_, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // No current index is reported as -1.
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
                // Skips widths the list sets itself (fitting_), resizes made while no header
                // button is held (layout, model changes), and sections outside the columns.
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
                    // fitColumns puts every other column back to its own width and recomputes the
                    // fill column. With a 500 px area, A 100, B 150 and fill C 120, C shows
                    // max(120, 500 - 250) = 250; dragging A to 160 gives C max(120, 190) = 190.
                    fitColumns();
                }
            });
    // Sets the triggers for the default Automatic mode.
    applyEditTriggers();
}

ListView::~ListView() {
    // An editor still open commits its text as its view goes; the list is no longer there to
    // take it.
    disconnect(model_, nullptr, this, nullptr);
}

void ListView::setListName(const QString& name) {
    // The hidden view gets the name too, so it is already named when setView shows it.
    for (QWidget* named : {static_cast<QWidget*>(this), static_cast<QWidget*>(report_),
                           static_cast<QWidget*>(icons_)}) {
        named->setAccessibleName(name);
    }
}

bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == report_->header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            // A double click counts as a press, so a resize it causes is taken as the user's.
            headerPressed_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            headerPressed_ = false;
        }
    } else if (watched == report_->viewport() && event->type() == QEvent::Resize) {
        // The fill column takes or gives back what the area's width changed.
        fitColumns();
    }
    // Events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}

// Returns the first shown column whose key is fillKey_, else the last shown column, and -1 when
// every column is hidden. An empty fillKey_ matches nothing, so a column with an empty key is
// never picked by key.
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
        // fitting_ is raised so the sectionResized handler ignores this change; std::exchange
        // restores the previous value, so a nested call leaves the flag as the outer call set it.
        const bool wasFitting = std::exchange(fitting_, true);
        report_->setColumnWidth(column, width);
        fitting_ = wasFitting;
    }
}

void ListView::fitColumns() {
    const int fill = fillColumn();
    // With no shown column there is nothing to fill.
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
    // model_->columnCount counts only the columns up to the last one with a width, so the columns
    // from `before` on are the ones the report gains now, hidden trailing columns included once
    // this one has a width.
    const int before = model_->columnCount();
    // A negative width is clamped to 0, which adds the column hidden.
    model_->appendColumn({text, key, std::max(width, 0)});
    // The column is appended, so its index is the last one.
    const int column = columnCount() - 1;
    sizeReportColumns(column, before);
    fitColumns();
    return column;
}

// Only the changed column and the new ones get their own width pushed: the others already show
// theirs, or the fill width, which fitColumns sets right afterwards.
void ListView::sizeReportColumns(int changed, int firstNew) {
    for (int column = 0; column < model_->columnCount(); ++column) {
        const int own = model_->columns.at(column).width;
        // A width of 0 hides the report column; a column that gets a width shows again.
        report_->setColumnHidden(column, own == 0);
        if (own > 0 && (column == changed || column >= firstNew)) {
            showColumnWidth(column, own);
        }
    }
}

bool ListView::removeColumn(const QString& key) {
    const int column = columnIndex(key);
    if (column < 0) {
        return false;
    }
    model_->removeColumnAt(column);
    fitColumns();
    return true;
}

// Counts every column, hidden ones included, unlike the model's columnCount.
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
    width = std::max(width, 0);
    // Taken before the change, so columns that become shown because of it get their widths.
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
    // Refits only when the value really changes.
    if (fillFrom_ != width) {
        fillFrom_ = width;
        fitColumns();
    }
}

bool ListView::isColumnHidden(int column) const {
    // An index out of range counts as not hidden.
    return column >= 0 && column < columnCount() && model_->columns.at(column).width == 0;
}

int ListView::rowCount() const {
    return static_cast<int>(model_->rows.size());
}

int ListView::addRow(const ListRow& row) {
    model_->appendRows({row});
    // Rows are appended, so the new row is the last one.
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
    // A list filled afresh starts ascending again.
    sortOrder_ = Qt::AscendingOrder;
}

QString ListView::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) {
        return {};
    }
    const QStringList& texts = model_->rows.at(row).texts;
    // A row may hold fewer texts than there are columns; the missing cells read as empty.
    return column < texts.size() ? texts.at(column) : QString();
}

void ListView::setText(int row, int column, const QString& text) {
    model_->setText(row, column, text);
}

// The row must exist (0 <= row < rowCount()); it is not checked here.
const ListRow& ListView::row(int row) const {
    return model_->rows.at(row);
}

void ListView::swapRows(int first, int second) {
    model_->swapRows(first, second);
}

QVariant ListView::rowTag(int row) const {
    return row >= 0 && row < rowCount() ? model_->rows.at(row).tag.value() : QVariant();
}

void ListView::setRowTag(int row, const QVariant& tag) {
    if (row >= 0 && row < rowCount()) {
        // RowTag stores an invalid QVariant as no tag at all.
        model_->rows[row].tag = tag;
    }
}

void ListView::setRowImages(int row, int smallImage, int largeImage) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    model_->rows[row].smallImage = smallImage;
    model_->rows[row].largeImage = largeImage;
    const QModelIndex changed = model_->index(row, 0);
    // Only the label cell is announced, and only its picture role, so the views repaint the
    // picture without re-reading texts.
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
    // Any row may index into the new list, so every row is redrawn.
    model_->refreshAll();
}

void ListView::setLargeImages(const QList<QIcon>& images) {
    model_->largeImages = images;
    model_->refreshAll();
}

void ListView::setLargeIconSize(const QSize& size) {
    largeIconSize_ = size;
    // Outside the large view the size is only kept; setView applies it when that view is chosen.
    if (view_ == View::LargeIcon) {
        icons_->setIconSize(size);
    }
}

QList<int> ListView::selectedRows() const {
    QList<int> result;
    for (const QItemSelectionRange& range : selection_->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            result.append(row);
        }
    }
    // The same row can appear in several ranges; sorting and unique make each row appear once,
    // e.g. ranges 3–5 and 1–3 give 1, 2, 3, 4, 5.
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
    // The Rows flag widens the change to every column of the row.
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

int ListView::actingRow() const {
    const int current = currentRow();
    // A current index past the last row is passed over, and the first selected row is used
    // instead.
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
    // Mapping through global coordinates lets `from` be any widget inside the list, the list
    // itself by default.
    const QPoint global = (from ? from : static_cast<const QWidget*>(this))->mapToGlobal(position);
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(global));
    return index.isValid() ? index.row() : -1;
}

void ListView::sortByColumn(int column) {
    // Uses the stored direction as it is; the direction itself does not change here.
    model_->sortRows(column, sortOrder_);
}

int ListView::dropHighlightRow() const {
    return model_->dropHighlight;
}

void ListView::setDropHighlightRow(int row) {
    // Any out-of-range row clears the highlight.
    if (row < 0 || row >= rowCount()) {
        row = -1;
    }
    if (row == model_->dropHighlight) {
        return;
    }
    model_->dropHighlight = row;
    activeView()->update();
    // Cells are painted on the view's viewport, so it is updated as well as the view.
    static_cast<QAbstractItemView*>(activeView())->viewport()->update();
}

QString ListView::rowDragMimeType() {
    return QStringLiteral("application/x-quenza-list-rows");
}

QMimeData* ListView::createRowDragData() const {
    // A new object on each call; the caller hands it on, as startRowDrag does to QDrag.
    auto* data = new QMimeData;
    data->setData(rowDragMimeType(), dragToken(this));
    return data;
}

bool ListView::isOwnRowDrag(const QMimeData* data) const {
    // No data, another format or another list's token all count as not ours.
    return data && data->hasFormat(rowDragMimeType()) &&
           data->data(rowDragMimeType()) == dragToken(this);
}

void ListView::startRowDrag(int row) {
    auto* drag = new QDrag(this);
    drag->setMimeData(createRowDragData());
    // The picture comes from the model's label cell, so it is the one the current view shows.
    const QVariant picture = model_->data(model_->index(row, 0), Qt::DecorationRole);
    if (picture.canConvert<QIcon>()) {
        const QPixmap pixmap = picture.value<QIcon>().pixmap(QSize(32, 32));
        if (!pixmap.isNull()) {
            drag->setPixmap(pixmap);
        }
    }
    // Blocks until the drop or cancel, and offers a move only.
    drag->exec(Qt::MoveAction);
}

void ListView::setView(View view) {
    view_ = view;
    // Set before the refresh, so the model answers with the large pictures.
    model_->largeIconView = view == View::LargeIcon;
    switch (view) {
        case View::Report:
            stack_->setCurrentWidget(report_);
            setFocusProxy(report_);
            break;
        case View::SmallIcon:
            icons_->setViewMode(QListView::ListMode);
            // Small icons flow left to right in rows that wrap at the view's edge.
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
    // Every row's picture is re-read for the new view.
    model_->refreshAll();
}

void ListView::setFullRowSelect(bool on) {
    model_->fullRowSelect = on;
    // Only the report draws this, so only its area repaints.
    report_->viewport()->update();
}

void ListView::setGridLines(bool on) {
    model_->gridLines = on;
    report_->viewport()->update();
}

void ListView::setLabelEdit(LabelEdit mode) {
    labelEdit_ = mode;
    applyEditTriggers();
}

void ListView::setLabelEditor(std::function<bool(int row, QString& text)> editor) {
    model_->labelEditor = std::move(editor);
}

void ListView::setShownText(std::function<QString(const QString&)> shown) {
    model_->shownText = std::move(shown);
    // Every cell's text is drawn anew through the new function.
    model_->refreshAll();
}

void ListView::startLabelEdit(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    auto* view = qobject_cast<QAbstractItemView*>(activeView());
    // The row becomes current before editing. edit() opens the editor even under NoEditTriggers,
    // which is how Manual mode edits.
    view->setCurrentIndex(index);
    view->edit(index);
}

bool ListView::isEditing() const {
    return view_ == View::Report ? static_cast<const ReportView*>(report_)->editing()
                                 : static_cast<const IconView*>(icons_)->editing();
}

QWidget* ListView::activeView() const {
    return view_ == View::Report ? static_cast<QWidget*>(report_) : icons_;
}

// Automatic edits on a click on a selected row or on the edit key; Manual leaves both views with
// no triggers, so only startLabelEdit opens an editor.
void ListView::applyEditTriggers() {
    const QAbstractItemView::EditTriggers triggers =
        labelEdit_ == LabelEdit::Automatic
            ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
            : QAbstractItemView::NoEditTriggers;
    report_->setEditTriggers(triggers);
    icons_->setEditTriggers(triggers);
}

}  // namespace platform
