// Pictures of labels made when the label is first drawn: the logo and the tips' pictures cost
// a drawing or the decoding of image files, and most of the labels stand on mode pages nobody
// opens, or in a window nobody can see.
#pragma once

#include <QPixmap>

#include <functional>

class QLabel;

namespace mainwindow {

// `label` shows what `make` gives from the moment it is first drawn on; until then it shows
// nothing, which nobody sees.
void setPixmapAtFirstPaint(QLabel* label, std::function<QPixmap()> make);

}  // namespace mainwindow
