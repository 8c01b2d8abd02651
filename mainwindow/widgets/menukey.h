// The keyboard's ways to ask for a context menu: the Menu key and Shift+F10. Some platforms
// also turn the Menu key into a context-menu event of their own; that one counts as the same
// request, and a menu already open takes the key before any list sees it again.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPoint>

namespace mainwindow {

inline bool asksForMenuByKeyboard(const QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        return static_cast<const QContextMenuEvent*>(event)->reason() ==
               QContextMenuEvent::Keyboard;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// Where a menu asked for by keyboard opens: at the current item of `view` when it shows, else
// at the view's top left corner.
inline QPoint keyboardMenuPosition(const QAbstractItemView* view) {
    const QRect item = view->visualRect(view->currentIndex());
    const QRect shown = view->viewport()->rect();
    const QPoint local = item.isValid() && shown.intersects(item)
                             ? QPoint(item.left() + 4, item.bottom())
                             : QPoint(4, 4);
    return view->viewport()->mapToGlobal(local);
}

}  // namespace mainwindow
