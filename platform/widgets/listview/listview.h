// A list of rows with named columns that shows either as a report (one line per row, one
// column per text) or as icons, the way the program's file lists and the run window need it.
// Both views show the same model and share one selection, so switching the view keeps rows,
// order and selection. Holds no renaming logic. The list is a façade over its parts: the model
// (listmodel.h), the delegate that draws the rows (rowdelegate.h) and the two views
// (labelviews.h).
#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "platform/widgets/listview/listmodel.h"

class QItemSelectionModel;
class QListView;
class QMimeData;
class QStackedLayout;
class QTreeView;

namespace platform {

class ListView : public QWidget {
    Q_OBJECT
public:
    enum class View { Report, SmallIcon, LargeIcon };
    // Automatic: a click on the selected row's label starts editing; Manual: only
    // startLabelEdit does.
    enum class LabelEdit { Automatic, Manual };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // The name a screen reader gives the list: the view that is shown carries it, as it is
    // what takes the focus.
    void setListName(const QString& name);

    // Columns. Widths are pixels; a width of 0 hides the column (it still holds texts).
    // One shown column is drawn wider than its own width to take the room the others leave
    // (and gives it back as the list narrows); every column's own width is what columnWidth
    // reports and what a drag on the header sets.
    int addColumn(const QString& text, const QString& key, int width);
    // Removes the column with `key` and its cells; false when no column has the key.
    bool removeColumn(const QString& key);
    int columnCount() const;
    QString columnText(int column) const;
    QString columnKey(int column) const;
    int columnIndex(const QString& key) const;  // -1 when no column has the key
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    bool isColumnHidden(int column) const;
    // The column, by key, that takes the room left; none given, or hidden: the last shown one.
    void setFillColumn(const QString& key);
    // The list's width from which on every pixel it gains goes to the filling column, on top
    // of its own width, even while the columns are wider than the list; 0: none.
    void setFillFrom(int width);

    // Rows.
    int rowCount() const;
    int addRow(const ListRow& row);
    int addRow(const QStringList& texts);
    // Appends all rows in one model change: fast for tens of thousands of rows.
    void addRows(const QList<ListRow>& rows);
    // Takes the rows over instead of copying each one (a list of thousands).
    void addRows(QList<ListRow>&& rows);
    void removeRow(int row);
    // Removes every row. A list filled afresh sorts ascending again, so the next header click
    // sorts descending.
    void clear();
    QString text(int row, int column = 0) const;
    void setText(int row, int column, const QString& text);
    const ListRow& row(int row) const;
    // Exchanges the texts and pictures of two rows (0-based); their tags and the selection stay.
    void swapRows(int first, int second);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);
    void setRowImages(int row, int smallImage, int largeImage);
    void setRowIcon(int row, const QIcon& icon);
    void setSmallImages(const QList<QIcon>& images);
    void setLargeImages(const QList<QIcon>& images);
    void setLargeIconSize(const QSize& size);

    // Selection: rows in ascending order.
    QList<int> selectedRows() const;
    bool isRowSelected(int row) const;
    void selectRow(int row, bool selected = true);
    void clearSelection();
    void selectAll();
    int currentRow() const;  // -1 when there is none
    // The row a command acts on: the current row, else the first selected one; -1 for none.
    int actingRow() const;
    void setCurrentRow(int row);
    // The row at a point given in the coordinates of the list itself, or of any widget inside
    // it when `from` is given; -1 on empty space.
    int rowAt(const QPoint& position, const QWidget* from = nullptr) const;

    // Sorting. The direction belongs to the list, not to a column; sortByColumn applies it
    // once: rows added later are appended, not sorted in.
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(Qt::SortOrder order) { sortOrder_ = order; }
    void sortByColumn(int column);

    // The drop highlight: the row drawn as the target while rows are dragged (-1 for none).
    int dropHighlightRow() const;
    void setDropHighlightRow(int row);

    // Dragging rows inside the list. The drag's data names this list, so that a drop can tell
    // its own rows from files dragged in from elsewhere.
    static QString rowDragMimeType();
    QMimeData* createRowDragData() const;
    bool isOwnRowDrag(const QMimeData* data) const;
    // Runs a drag of the row with this list as its source; returns when it has been dropped
    // or cancelled.
    void startRowDrag(int row);
    // The widget that drops on the list arrive at, whichever view shows the rows: the list
    // itself (its views leave drops to it). Drops are taken once setAcceptDrops(true).
    QWidget* viewport() { return this; }

    // Looks.
    View view() const { return view_; }
    void setView(View view);
    bool fullRowSelect() const { return model_->fullRowSelect; }
    void setFullRowSelect(bool on);
    bool gridLines() const { return model_->gridLines; }
    void setGridLines(bool on);
    LabelEdit labelEdit() const { return labelEdit_; }
    void setLabelEdit(LabelEdit mode);
    void setLabelEditor(std::function<bool(int row, QString& text)> editor);
    // Draws every cell's text through `shown` (a name with line breaks on one line, say).
    void setShownText(std::function<QString(const QString&)> shown);
    // Starts editing the label (first column) of the row in the current view.
    void startLabelEdit(int row);
    // An editor is open on a label.
    bool isEditing() const;

    ListViewModel* model() const { return model_; }
    QItemSelectionModel* selectionModel() const { return selection_; }
    QTreeView* reportView() const { return report_; }
    QListView* iconView() const { return icons_; }
    // The view widget that is shown now.
    QWidget* activeView() const;

signals:
    void selectionChanged();
    void currentRowChanged(int row);
    void rowActivated(int row);
    void labelEdited(int row, const QString& text);
    // An editor has just opened on the label of `row`, with its whole text selected.
    void labelEditStarted(int row, QWidget* editor);
    // A column header was clicked (report view).
    void columnClicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEditTriggers();
    void fitColumns();
    int fillColumn() const;
    void showColumnWidth(int column, int width);
    // Hides the report's columns that have no width and gives the `changed` one and those
    // from `firstNew` on their own widths.
    void sizeReportColumns(int changed, int firstNew);

    ListViewModel* model_;
    QItemSelectionModel* selection_;
    QTreeView* report_;
    QListView* icons_;
    QStackedLayout* stack_;
    View view_ = View::Report;
    LabelEdit labelEdit_ = LabelEdit::Automatic;
    QSize largeIconSize_{32, 32};
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString fillKey_;
    int fillFrom_ = 0;
    // The header is under the user's mouse: a resize now is the user sizing a column.
    bool headerPressed_ = false;
    // The list itself is setting the widths it shows.
    bool fitting_ = false;
};

}  // namespace platform
