// Which entry a name led to, whatever name reached it: the undo compares it with the entry a
// run changed, so that a file replaced since (by a link, a copy or anything else) is left alone.
// Two hard links of one file have the same identity.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace platform::fs {

struct EntryId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const EntryId&) const = default;
};

inline EntryId idOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace platform::fs
