// What assistive technology is told about containers, windows, drop-down lists and links where
// Qt's own description differs from what the eye sees. A screen reader walks the tree of
// accessible interfaces; Qt puts every child widget into it, shown or not, so hidden controls,
// controls without size and controls placed outside their container were read out, a window
// without a dialog's class read as "filler", and a drop-down read its text as its name.
//
// With the descriptions installed:
// - a container lists only the children a person can see: not hidden, not of zero size, not
//   outside the container, and no decoration (pictures, the size grip);
// - a top-level plain widget is a window, named after its title as shown (blanks trimmed);
// - a frame is named after its caption as shown (mnemonic marks gone, blanks trimmed);
// - a drop-down list is named after its label (its accessible name), its chosen entry is its
//   value (its text, and through the value interface), and its entries are its children:
//   each entry itself while it is closed (the chosen one selected), its list while it is open;
// - a label marked as a link reads as a link that a press follows;
// - a menu entry is named by its caption as it is read: runs of blanks that line up the keys
//   it names read as one blank.
#pragma once

class QLabel;
class QWidget;

namespace platform {

// Installs the descriptions, once; each window calls it before its controls are described.
void describeWidgetsAsShown();

// Keeps a widget that only decorates (a logo, a picture beside a tip) out of the tree.
void hideFromAssistiveTechnology(QWidget* widget);

// Whether assistive technology meets `child` among its container's children.
bool shownToAssistiveTechnology(const QWidget* child);

// Describes `label` as a link; pressing it sends the label a left click, as a mouse would.
void describeAsLink(QLabel* label);

}  // namespace platform
