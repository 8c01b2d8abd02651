// An icon made at its first use. Building an icon decodes or draws every picture it holds, and
// a window builds many buttons that are never drawn in a session: those on the mode pages
// nobody opens, or all of them where nobody can see the window. The icon answers as the one
// it stands for, whose pictures are made when it is first drawn or asked for one.
#pragma once

#include <QIcon>

#include <functional>

namespace platform {

// An icon that `make` builds at the first request for a picture, a size or a name of it, once
// for every copy; asked whether it is null, it says no without building it (`make` must give
// an icon with pictures).
QIcon lazyIcon(std::function<QIcon()> make);

}  // namespace platform
