// The two views of a list (ListView, listview.h): the report, one line per row and one column
// per text, and the icons; both say when an editor opens on a label.
#pragma once

#include <QAbstractItemView>
#include <QListView>
#include <QTreeView>

#include <functional>
#include <utility>

namespace platform {

// The two views tell the list when an editor opens on a label, however it was asked for, once
// the editor holds its text; and whether one is open.
template <class View>
class LabelView : public View {
public:
    // Called with the row and its editor as an editor opens on a label.
    using EditStarted = std::function<void(int row, QWidget* editor)>;

    LabelView(QWidget* parent, EditStarted editStarted)
        : View(parent), editStarted_(std::move(editStarted)) {}

    bool editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
              QEvent* event) override {
        const QWidget* before = this->indexWidget(index);
        const bool result = View::edit(index, trigger, event);
        QWidget* editor = this->indexWidget(index);
        if (result && editor && editor != before) {
            editStarted_(index.row(), editor);
        }
        return result;
    }

private:
    EditStarted editStarted_;
};

using ReportView = LabelView<QTreeView>;
using IconView = LabelView<QListView>;

}  // namespace platform
