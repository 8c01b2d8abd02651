// What the file system services (filesystem.cpp, folderhandle.cpp) and their attribute and
// time services (entryattributes.cpp, entrytimes.cpp) share: path checks, the stored DOS
// value, and how the bits are made up. Inside platform_core only; nothing else includes it.
#pragma once

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errortext.h"
#include "platform/files/dosattrib.h"
#include "platform/files/entryid.h"
#include "platform/files/entrykind.h"
#include "platform/result.h"
#include "platform/text/basename.h"

namespace platform::fs::detail {

inline constexpr std::uint32_t kStoredBits = Hidden | System | Archive;
inline constexpr std::uint32_t kSettableBits = ReadOnly | Hidden | System | Archive;
inline constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// Big enough for every layout Samba writes; a longer value is none we could understand.
inline constexpr std::size_t kXattrBuffer = 1024;

// A path holding NUL would be cut short by the system call and name another file.
inline bool hasNul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

// How a reason names the entry `name` of an open folder: by its whole path, the folder's path
// as the caller knows it (`folderPath`, ending with "/") followed by the name, so that a line
// about one file of a recursive run tells which folder it lies in. Without a folder path, the
// name as given (a path of its own for the services that take one).
inline std::string shownPath(std::string_view folderPath, std::string_view name) {
    std::string shown;
    shown.reserve(folderPath.size() + name.size());
    shown += folderPath;
    shown += name;
    return shown;
}

inline Status nulFailure(const std::string& path) {
    return Status::failure("the path beginning " + quoted(path.c_str()) +
                           " holds a NUL character, which no file name may contain");
}

// The undo's reason for an entry that is not the one its run changed: `found` stands at the
// name now, `expected` is what the run left.
inline Status notTheSameEntry(const std::string& path, const EntryId& expected,
                              const EntryId& found) {
    return Status::failure(quoted(path) + " is no longer the entry the run changed (" +
                           differenceText(differenceOf(expected, found), false) +
                           "); it was left as it is");
}

inline Kind kindFromMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return Kind::File;
    }
    if (S_ISDIR(mode)) {
        return Kind::Directory;
    }
    return Kind::Other;
}

// The name that decides "hidden by name": the last component, ignoring trailing slashes.
inline std::string_view lastName(std::string_view path) {
    return baseName(withoutTrailingSlashes(path));
}

inline bool isDotName(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

// The stored value of user.DOSATTRIB, if any. A file system without extended attributes
// reads as "no value" with supported == false.
struct StoredValue {
    std::string blob;
    bool present = false;
    bool supported = true;
    int error = 0;  // set when the value could not be read for another reason
};

// The value from what a getxattr call answered (`length`, or -1 with `error`).
inline StoredValue storedValueFrom(const char* buffer, ssize_t length, int error) {
    StoredValue result;
    if (length >= 0) {
        result.blob.assign(buffer, static_cast<std::size_t>(length));
        result.present = true;
    } else if (error == ENOTSUP) {
        result.supported = false;
    } else if (error == ERANGE) {
        // Larger than any value Samba writes: present, but not one we understand.
        result.present = true;
    } else if (error != ENODATA) {
        result.error = error;
    }
    return result;
}

// The stored value of the entry `name` inside the open folder `dirFd` into `buffer`, by
// getxattrat (Linux 6.13): one step of lookup instead of a whole path. Its number is the one
// every architecture shares since Linux 5.1, where the C library's headers are older than the
// call. -1 with ENOSYS where it cannot be asked for at all; a kernel or a sandbox without it
// answers ENOSYS, EPERM or EINVAL (getxattrMissing).
inline ssize_t getXattrAt(int dirFd, const char* name, int flags, char* buffer, std::size_t size) {
#if defined(SYS_getxattrat)
    constexpr long kCall = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__riscv)
    constexpr long kCall = 464;
#else
    constexpr long kCall = -1;
#endif
    if constexpr (kCall < 0) {
        errno = ENOSYS;
        return -1;
    } else {
        struct {
            std::uint64_t value;
            std::uint32_t size;
            std::uint32_t flags;
        } args{reinterpret_cast<std::uintptr_t>(buffer), static_cast<std::uint32_t>(size), 0};
        return static_cast<ssize_t>(
            syscall(kCall, dirFd, name, flags, kDosAttributeName, &args, sizeof args));
    }
}

inline bool getxattrMissing(int error) {
    return error == ENOSYS || error == EPERM || error == EINVAL;
}

// The entry's own value: a link that took the entry's place since it was examined is not read
// through (Linux keeps no user attributes on a link, so it reads as "no value").
inline StoredValue readStored(const char* path) {
    char buffer[kXattrBuffer];
    const ssize_t length = lgetxattr(path, kDosAttributeName, buffer, sizeof buffer);
    return storedValueFrom(buffer, length, length < 0 ? errno : 0);
}

inline std::uint32_t storedBits(const StoredValue& stored) {
    if (!stored.present) {
        return 0;
    }
    return dosattrib::decode(stored.blob).value_or(0);
}

// `dotName`: the entry's name begins with "." (isDotName of its last name), for a caller that
// has it already.
inline std::uint32_t attributesOfDotName(mode_t mode, bool dotName, std::uint32_t stored) {
    std::uint32_t result = stored & kStoredBits;
    if (dotName) {
        result |= Hidden;
    }
    if (S_ISDIR(mode)) {
        result |= Directory;
        result |= stored & ReadOnly;
    } else if ((mode & kWriteBits) == 0) {
        result |= ReadOnly;
    }
    return result;
}

inline std::uint32_t attributesFrom(mode_t mode, std::string_view name, std::uint32_t stored) {
    return attributesOfDotName(mode, isDotName(name), stored);
}

}  // namespace platform::fs::detail
