/*
 * Sets the owner's native window as the transient parent of the window's own native window; the
 * centred variant then moves the window to the middle of the screen's available area.
 */
#include "platform/widgets/windowowner.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

void keepAboveOwner(QWidget& window, const QWidget* owner) {
    QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
    if (ownerWindow == nullptr) {
        return;
    }
    // Creates the native window if needed, so that windowHandle() below is not null.
    window.winId();
    if (QWindow* handle = window.windowHandle()) {
        handle->setTransientParent(ownerWindow);
    }
}

void keepAboveOwnerCentredOnScreen(QWidget& window, const QWidget* owner) {
    keepAboveOwner(window, owner);
    const QScreen* screen = owner ? owner->screen() : window.screen();
    if (screen == nullptr) {
        return;
    }
    // A dialog with a transient parent would otherwise be placed over that parent.
    QRect placed(QPoint(), window.size());
    placed.moveCenter(screen->availableGeometry().center());
    window.move(placed.topLeft());
}

}  // namespace platform
