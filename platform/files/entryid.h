// Which entry a name led to, whatever name reached it: the undo compares it with the entry a
// run changed, so that a file replaced since (by a link, a copy or anything else) is left alone.
// Two hard links of one file have the same identity.
//
// The device and inode number alone do not tell it: ext4 gives a deleted entry's number to the
// next one made, at once. So the identity also holds the file handle the file system gives for
// the entry (on ext4, tmpfs, btrfs and xfs its number and a generation drawn anew for every
// entry made) and its birth time; either is left out where the file system gives none, and is
// then not compared. (The birth time alone is not enough: the kernel's clock for it ticks in
// milliseconds, so a name deleted and made again at once keeps it.)
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace platform::fs {

struct EntryId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t handle = 0;  // a hash of the file handle's bytes; 0: none
    std::int64_t birth = 0;    // the birth time in nanoseconds since 1970; 0: none
    bool known() const { return device != 0 || inode != 0; }
    // One entry: the same number, and the same handle and birth time where both sides have
    // one.
    friend bool operator==(const EntryId& a, const EntryId& b) {
        const auto agree = [](auto x, auto y) { return x == 0 || y == 0 || x == y; };
        return a.device == b.device && a.inode == b.inode && agree(a.handle, b.handle) &&
               agree(a.birth, b.birth);
    }
};

// How an entry found now differs from the one recorded: not at all; in its device or inode
// number (another entry); or in its birth time or file handle alone, which is either an entry
// made since that took the recorded one's number, or the recorded one itself to which its file
// system gave a new identity (an overlay file system does when a change copies an entry, or a
// folder above one, to its upper layer).
enum class IdDifference { None, Number, Generation };
IdDifference differenceOf(const EntryId& recorded, const EntryId& found);
// The words a reason gives for a difference that is not None: what took the place of the entry
// (or `folder`) recorded, as far as the identity can tell.
const char* differenceText(IdDifference difference, bool folder);

// Device and inode number only: what a stat call tells.
inline EntryId idOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The identity of the entry `name` inside the folder handle `folder` (AT_FDCWD with a path; ""
// with AT_EMPTY_PATH in `flags` for the handle itself), never following a link. `look`, when
// given, receives the entry's basic facts and birth time (statx). Without `withHandle` the
// file handle is left out (one call fewer), for a caller that reads the identity again once it
// has changed the entry. 0, or the errno value.
int identify(int folder, const char* name, int flags, EntryId& id, struct statx* look = nullptr,
             bool withHandle = true);

// The device, inode number and birth time of a statx look, without the handle.
EntryId idOf(const struct statx& look);
// Adds the file handle of the entry (as identify names it) to `id`, where the file system
// gives one.
void addHandle(EntryId& id, int folder, const char* name, int flags);

}  // namespace platform::fs
