// What the Free Select commands share between their files (freeselect.cpp, freeselectadd.cpp,
// freeselectremove.cpp). Inside the commands only; nothing else includes it.
#pragma once

#include <QString>

namespace platform {
class ListView;
}

namespace mainwindow::detail {

// The key of an entry: its folder followed by its name, as the row shows them.
QString rowPath(const platform::ListView* list, int row);

}  // namespace mainwindow::detail
