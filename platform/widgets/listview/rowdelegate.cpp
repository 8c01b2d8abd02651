/*
 * Paints the cells of both views with the standard item look, after changing each cell's state
 * from the shared model: the drop target shows as selected, the report may highlight only the
 * label, and placeholder rows show no highlight. The report also gets grid lines, and the label
 * editor gets a frame and a filled background.
 */
#include "platform/widgets/listview/rowdelegate.h"

#include <QLineEdit>
#include <QPainter>

namespace platform {

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // The drop target is drawn as if it were selected.
    if (index.row() == model_->dropHighlight) {
        opt.state |= QStyle::State_Selected;
    }
    // Without full-row select, the report highlights only the label column.
    if (report_ && !model_->fullRowSelect && index.column() > 0) {
        opt.state &= ~QStyle::State_Selected;
    }
    if (index.row() < model_->rows.size() && model_->rows.at(index.row()).placeholder) {
        // Cleared last, so even the drop highlight never shows on a placeholder.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    }
    QStyledItemDelegate::paint(painter, opt, index);
    if (report_ && model_->gridLines) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        // Each cell draws only its right and bottom edges; neighbouring cells join them into a
        // grid.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

QWidget* RowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The in-place editor of a label shows where it is, over the row's own highlight.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setFrame(true);
        line->setAutoFillBackground(true);
    }
    return editor;
}

}  // namespace platform
