// How the rows of a list (ListView, listview.h) are drawn and edited in its views.
#pragma once

#include <QStyledItemDelegate>

#include "platform/widgets/listview/listmodel.h"

namespace platform {

// Draws what the views need beyond Qt's own rows: the drop highlight (drawn as a selected row)
// and, in the report view, grid lines and a highlight that stays on the first column unless
// full-row selection is on.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const ListViewModel* model, bool report, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), report_(report) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    const ListViewModel* model_;
    bool report_;
};

}  // namespace platform
