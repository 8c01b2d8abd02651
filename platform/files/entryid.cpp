/*
 * Builds the identity of a file system entry and compares two of them. identify reads the device,
 * inode number and birth time with one statx (or with fstatat, without birth time, where the
 * kernel has no statx), then addHandle hashes the entry's file handle into it. differenceOf sorts
 * a mismatch between a recorded and a found identity, and differenceText words it for a reason. A
 * handle or birth time of 0 counts as absent in operator==, so addHandle stores a hash of 0 as 1.
 */
#include "platform/files/entryid.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstddef>

namespace platform::fs {

EntryId idOf(const struct statx& look) {
    // makedev joins the statx major and minor numbers into the dev_t that stat reports as st_dev,
    // so this device matches the one idOf(struct stat) gives.
    EntryId id{static_cast<std::uint64_t>(makedev(look.stx_dev_major, look.stx_dev_minor)),
               look.stx_ino};
    if ((look.stx_mask & STATX_BTIME) != 0) {
        // Seconds and nanoseconds as one count: 2 s and 5 ns give 2000000005.
        id.birth =
            static_cast<std::int64_t>(look.stx_btime.tv_sec) * 1000000000 + look.stx_btime.tv_nsec;
    }
    return id;
}

void addHandle(EntryId& id, int folder, const char* name, int flags) {
    // MAX_HANDLE_SZ: no file system's handle is longer.
    constexpr unsigned kHandleBytes = 128;
    alignas(struct file_handle) unsigned char buffer[sizeof(struct file_handle) + kHandleBytes];
    auto* handle = reinterpret_cast<struct file_handle*>(buffer);
    // Going in, this is the room the buffer has; the kernel writes the handle's real length back
    // here.
    handle->handle_bytes = kHandleBytes;
    int mount = 0;
    // Without AT_SYMLINK_FOLLOW a link is the link itself.
    if (name_to_handle_at(folder, name, handle, &mount, flags & AT_EMPTY_PATH) != 0) {
        return;  // a file system that gives none: the other parts tell what they can
    }
    // FNV-1a over the handle's type and bytes.
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    };
    // The type's bytes are taken lowest first by shifting, so the hash does not depend on the
    // machine's byte order.
    for (std::size_t i = 0; i < sizeof handle->handle_type; ++i) {
        mix(static_cast<unsigned char>(static_cast<unsigned>(handle->handle_type) >> (8 * i)));
    }
    // The bytes follow the header in the buffer (f_handle is a flexible array).
    const unsigned char* bytes = buffer + offsetof(struct file_handle, f_handle);
    // The second bound keeps the read inside the buffer whatever length the kernel wrote back.
    for (unsigned i = 0; i < handle->handle_bytes && i < kHandleBytes; ++i) {
        mix(bytes[i]);
    }
    // In EntryId 0 means no handle, so a hash that comes out 0 is kept as 1 and is still compared.
    id.handle = hash != 0 ? hash : 1;
}

// operator== already lets a side without a handle or birth time agree, so the kind is chosen only
// when it fails. A differing device or inode gives Number; otherwise the handle or birth time,
// present on both sides, differed.
IdDifference differenceOf(const EntryId& recorded, const EntryId& found) {
    if (recorded == found) {
        return IdDifference::None;
    }
    return recorded.device != found.device || recorded.inode != found.inode
               ? IdDifference::Number
               : IdDifference::Generation;
}

const char* differenceText(IdDifference difference, bool folder) {
    if (difference == IdDifference::Generation) {
        return "its inode number is the one recorded but its birth time or file handle is not: "
               "another was made at its name since, or its file system gave it a new identity "
               "after the run";
    }
    return folder ? "another folder, or a link to one, took its place"
                  : "another took its name since";
}

int identify(int folder, const char* name, int flags, EntryId& id, struct statx* look,
             bool withHandle) {
    struct statx own {};
    // The facts go to the caller's look when one is given, else to a local that is dropped.
    struct statx& sx = look != nullptr ? *look : own;
    if (statx(folder, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW | flags,
              STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        id = idOf(sx);
    } else {
        // Only a missing statx call falls back; any other error, such as ENOENT, is returned.
        if (errno != ENOSYS) {
            return errno;
        }
        // A kernel or sandbox without statx: no birth time.
        struct stat st {};
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW | flags) != 0) {
            return errno;
        }
        id = idOf(st);
        // The look is rebuilt from stat so a caller reads the same fields either way; its mask
        // leaves out STATX_BTIME, so no birth time is taken from it.
        sx = {};
        sx.stx_mask = STATX_BASIC_STATS;
        sx.stx_mode = static_cast<std::uint16_t>(st.st_mode);
        sx.stx_ino = st.st_ino;
        sx.stx_nlink = static_cast<std::uint32_t>(st.st_nlink);
        sx.stx_uid = st.st_uid;
        sx.stx_gid = st.st_gid;
        sx.stx_dev_major = major(st.st_dev);
        sx.stx_dev_minor = minor(st.st_dev);
        sx.stx_atime = {st.st_atim.tv_sec, static_cast<std::uint32_t>(st.st_atim.tv_nsec), 0};
        sx.stx_mtime = {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec), 0};
    }
    if (withHandle) {
        addHandle(id, folder, name, flags);
    }
    return 0;
}

}  // namespace platform::fs
