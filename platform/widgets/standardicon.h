// A style's standard pictures, each made once. A style builds a standard icon anew at every
// request, decoding every size of its image files (the folder icon alone is six), while the
// window's buttons, the lists' default pictures and the theme fallbacks ask for the same few
// icons again and again.
#pragma once

#include <QIcon>
#include <QStyle>

namespace platform {

// `style`'s standard icon `which`, one for each style and icon, kept for the life of the process
// and built at the first picture asked of it (platform/widgets/lazyicon.h); a null icon without
// a style. For the window's thread.
QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap which);

}  // namespace platform
