// Ties a window to the window it is opened over, for the window manager only: the owner's
// transient-for hint keeps it above its owner, a click on the owner never hides it, and it
// minimises and returns with the owner. No widget parent is set, so the window keeps its own
// enabled state (the owner is disabled while a run window works) and its own placement.
#pragma once

class QWidget;

namespace platform {

// Does nothing when `owner` is null or has no native window yet (a run from the command
// line with no main window shown).
void keepAboveOwner(QWidget& window, const QWidget* owner);

// The same, and `window` opens centred on its owner's screen instead of over the owner.
void keepAboveOwnerCentredOnScreen(QWidget& window, const QWidget* owner);

}  // namespace platform
