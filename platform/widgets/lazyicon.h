// An icon made at its first use. Building an icon decodes or draws every picture it holds, and
// a window builds many buttons that are never drawn in a session: those on the mode pages
// nobody opens, or all of them where nobody can see the window. The icon answers as the one
// it stands for, whose pictures are made when it is first drawn or asked for one.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <functional>

namespace platform {

// An icon that `make` builds at the first request for a picture, a size or a name of it, once
// for every copy; asked whether it is null, it says no without building it (`make` must give
// an icon with pictures).
QIcon lazyIcon(std::function<QIcon()> make);

// An icon of the one picture `draw` gives, of `size` (not null), drawn at the first request
// for a picture of it. A view lays its rows out by the size of their icons before it draws
// any: that size is answered from `size` alone, as an icon of a picture of that size answers,
// so that a list nobody sees never draws its pictures.
QIcon lazyPicture(std::function<QPixmap()> draw, QSize size);

}  // namespace platform
