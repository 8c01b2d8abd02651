// An input drawn in a colour of its own: a box greyed like a button's face, a path in red. A
// colour copied once from the desktop's palette would stay that of the old palette when the
// desktop changes its theme while the program runs (a light face under the light text of a
// dark theme); these colours are taken again from the new palette.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace mainwindow {

// Draws `role` of `widget` in the colour the desktop's palette gives `source` (the role itself
// for the widget's usual colour), now and after every change of that palette.
void drawRoleAs(QWidget* widget, QPalette::ColorRole role, QPalette::ColorRole source);

// Draws `role` of `widget` in `colour`, whatever the desktop's palette.
void drawRoleIn(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

}  // namespace mainwindow
