// The rows and columns of a list (ListView, listview.h) as one table model that both its views
// show: the texts, pictures and tags of the rows, the columns with their widths, the image lists,
// and what the views draw beyond them. Holds no renaming logic.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform {

// A row's free tag. Few lists tag their rows, and a list may hold tens of thousands: a row
// without a tag keeps no room for one. A tag is replaced whole when set, so copies of a row
// share it.
class RowTag {
public:
    RowTag() = default;
    RowTag& operator=(const QVariant& value) {
        value_ = value.isValid() ? std::make_shared<const QVariant>(value) : nullptr;
        return *this;
    }
    QVariant value() const { return value_ ? *value_ : QVariant(); }

private:
    std::shared_ptr<const QVariant> value_;
};

// One row: a text per column (missing texts read as empty), its pictures and a free tag.
struct ListRow {
    QStringList texts;
    int smallImage = -1;  // index into the small image list, -1 for none
    int largeImage = -1;  // index into the large image list, -1 for none
    QIcon icon;           // used when the row has no image index for the current view
    RowTag tag;
    // A placeholder ("Drop files here..."): drawn as its text only, never as selected, current
    // or under the mouse.
    bool placeholder = false;
};

struct ListColumn {
    QString text;
    QString key;
    int width = 0;  // pixels; 0 keeps the column hidden
};

class ListViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The views see the columns up to the last one with a width: hidden columns after it only
    // hold texts (a sort key), and a column a view holds, hidden or not, is a column of its
    // table to a screen reader.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QList<ListColumn> columns;
    QList<ListRow> rows;
    QList<QIcon> smallImages;
    QList<QIcon> largeImages;
    bool largeIconView = false;
    // Asked before a label edit is taken over; may change the text or refuse it.
    std::function<bool(int row, QString& text)> labelEditor;
    // How a cell's text is drawn (the text itself stays as it is); none: as it is.
    std::function<QString(const QString&)> shownText;

    void appendColumn(const ListColumn& column);
    void removeColumnAt(int column);
    // Changes a column's width; the columns the views see follow.
    void setColumnWidth(int column, int width);
    // How many of the first `among` columns (all: -1) the views see.
    int shownColumnCount(qsizetype among = -1) const;
    void appendRows(const QList<ListRow>& newRows);
    void appendRows(QList<ListRow>&& newRows);
    void removeRowAt(int row);
    void clearRows();
    void setText(int row, int column, const QString& text);
    void refreshAll();
    // Exchanges the texts and pictures of two rows; their tags stay where they are.
    void swapRows(int first, int second);
    // Reorders the rows by the texts of one column (stable: equal texts keep their order).
    // Selection and current row follow their rows.
    void sortRows(int column, Qt::SortOrder order);

    // What the views draw beyond the texts and pictures, read by their delegates (rowdelegate.h):
    // the row drawn as the target of a drag (-1 for none), whether the report's highlight covers
    // the whole row or only the label, and grid lines in the report.
    int dropHighlight = -1;
    bool fullRowSelect = false;
    bool gridLines = false;

signals:
    void labelEdited(int row, const QString& text);
};

}  // namespace platform
