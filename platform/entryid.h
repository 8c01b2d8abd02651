// Which entry a name led to, whatever name reached it: the undo compares it with the entry a
// run changed, so that a file replaced since (by a link, a copy or anything else) is left alone.
// Two hard links of one file have the same identity.
#pragma once

#include <cstdint>

namespace platform::fs {

struct EntryId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const EntryId&) const = default;
};

}  // namespace platform::fs
