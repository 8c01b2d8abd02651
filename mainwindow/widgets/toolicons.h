// The pictures of the tool buttons, drawn by the program: the desktop's icon themes draw some
// of them pale grey, as if disabled (arrows and reload in the legacy sets), or with another
// meaning. Drawn once in colour, each is paled by Qt only while its button is disabled.
#pragma once

#include <QIcon>
#include <QString>

namespace mainwindow {

// The picture of the tool button `control` (Refresh, Parent Directory, Add Files, Remove
// Selected, Remove All, adding to the batch replace list, Get Current Date and Time, the
// settings dialog's Move up and Move down); a null icon for any other control.
QIcon drawnToolIcon(const QString& control);

}  // namespace mainwindow
