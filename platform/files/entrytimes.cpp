// The file time services of filesystem.h: an entry's times read with one statx, set with
// utimensat, and put back by the undo only on the very entry its run changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/fsdetail.h"

namespace platform::fs {

namespace {

using detail::hasNul;
using detail::kindFromMode;
using detail::notTheSameEntry;
using detail::nulFailure;
using detail::shownPath;

// Asks statx only for what timesOf reads: the type, the times, the inode number and the link
// count. Returns 0 or the errno value.
int statxTimes(int folder, const char* name, int flags, struct statx& out) {
    if (statx(folder, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW | flags,
              STATX_TYPE | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_INO | STATX_NLINK,
              &out) == 0) {
        return 0;
    }
    return errno;
}

// statx gives nanoseconds as an unsigned 32-bit field, and they fit the timespec's tv_nsec
// unchanged.
struct timespec fromStatx(const struct statx_timestamp& t) {
    struct timespec result {};
    result.tv_sec = t.tv_sec;
    result.tv_nsec = t.tv_nsec;
    return result;
}

// The times of `name` in `folder` (flags AT_EMPTY_PATH: of the handle `folder` itself); a reason
// names it as `shownName` inside `folderPath`.
// With `identity`, the entry's whole identity (its file handle too, one call more).
Result<EntryTimes> timesOf(int folder, const char* name, int flags, std::string_view folderPath,
                           const std::string& shownName, bool identity) {
    EntryTimes entry;
    FileTimes& times = entry.times;
    // Filled whole by the call, and read only when it answered: a run looks at every entry.
    struct statx sx;
    const int error = statxTimes(folder, name, flags, sx);
    if (error == 0) {
        times.accessed = fromStatx(sx.stx_atime);
        times.modified = fromStatx(sx.stx_mtime);
        // The birth time is used only when the file system reported one; otherwise hasCreated
        // stays false.
        if ((sx.stx_mask & STATX_BTIME) != 0) {
            times.created = fromStatx(sx.stx_btime);
            times.hasCreated = true;
        }
        entry.isLink = S_ISLNK(sx.stx_mode);
        // A link counts as Other and is never resolved to its target.
        entry.kind = entry.isLink ? Kind::Other : kindFromMode(sx.stx_mode);
        entry.id = idOf(sx);
        entry.links = sx.stx_nlink;
        if (identity) {
            addHandle(entry.id, folder, name, flags);
        }
        return entry;
    }
    // Only a missing statx call falls back to fstatat; another error is reported as it is.
    if (error != ENOSYS) {
        return systemFailure("cannot read the times of " + quoted(shownPath(folderPath, shownName)),
                             error);
    }
    // A kernel or sandbox without statx: no birth time.
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW | flags) != 0) {
        return systemFailure("cannot read the times of " + quoted(shownPath(folderPath, shownName)),
                             errno);
    }
    // On this path times.created stays unset, and the identity has only the device and inode
    // number, plus the handle when it is asked for.
    times.accessed = st.st_atim;
    times.modified = st.st_mtim;
    entry.isLink = S_ISLNK(st.st_mode);
    entry.kind = entry.isLink ? Kind::Other : kindFromMode(st.st_mode);
    entry.id = idOf(st);
    entry.links = static_cast<unsigned>(st.st_nlink);
    if (identity) {
        addHandle(entry.id, folder, name, flags);
    }
    return entry;
}

}  // namespace

// Whether a stamp lies strictly before the coarse real-time clock. A stamp whose nanoseconds are a
// whole number of hundredths is compared with a clock set back two seconds. With the clock at
// 101.5 s, a stamp of 100.000000000 s gives false (against 99.5 s), but 100.123456789 s gives
// true. A clock that cannot be read gives false.
bool stampSettled(const struct timespec& stamp) {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) {
        return false;
    }
    constexpr long kHundredth = 10'000'000;
    constexpr time_t kCoarsestTickSeconds = 2;
    if (stamp.tv_nsec % kHundredth == 0) {
        now.tv_sec -= kCoarsestTickSeconds;
    }
    return stamp.tv_sec < now.tv_sec || (stamp.tv_sec == now.tv_sec && stamp.tv_nsec < now.tv_nsec);
}

Result<EntryTimes> entryTimesAt(int folder, const std::string& name, std::string_view folderPath,
                                bool withHandle) {
    // c_str would cut a name at a NUL and reach another entry, so such a name is refused first.
    if (hasNul(name)) {
        return nulFailure(shownPath(folderPath, name));
    }
    return timesOf(folder, name.c_str(), 0, folderPath, name, withHandle);
}

Result<EntryTimes> entryTimes(const std::string& path) {
    return entryTimesAt(AT_FDCWD, path);
}

Result<FileTimes> fileTimesAt(int folder, const std::string& name, std::string_view folderPath) {
    if (hasNul(name)) {
        return nulFailure(shownPath(folderPath, name));
    }
    // No handle is read, since only the times are returned.
    Result<EntryTimes> entry = timesOf(folder, name.c_str(), 0, folderPath, name, false);
    if (!entry) {
        return entry.status();
    }
    return entry->times;
}

Result<FileTimes> fileTimes(const std::string& path) {
    return fileTimesAt(AT_FDCWD, path);
}

Status setFileTimesAt(int folder, const std::string& name, const struct timespec* created,
                      const struct timespec* accessed, const struct timespec* modified,
                      std::string_view folderPath) {
    if (hasNul(name)) {
        return nulFailure(shownPath(folderPath, name));
    }
    // UTIME_OMIT leaves any time the caller did not give as it is.
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (accessed != nullptr) {
        times[0] = *accessed;
    }
    if (modified != nullptr) {
        times[1] = *modified;
    }
    // A link's own times: the target lies beyond the item the user chose.
    if (utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return systemFailure("cannot set the times of " + quoted(shownPath(folderPath, name)),
                             errno);
    }
    // This failure is returned after the access and modification times are already written.
    if (created != nullptr) {
        return Status::failure("Linux cannot set a file's creation time (" +
                               quoted(shownPath(folderPath, name)) + ")");
    }
    return Status::success();
}

// Puts times back only on the entry the run changed. It pins the entry with an O_PATH descriptor,
// reads its identity through that descriptor (handle included) and compares it with expected.
// Without a known identity it accepts only a regular file. before holds what was found, written
// holds the outcome, and sameEntry tells whether the check passed.
TimesRestore restoreTimesAt(int folder, const std::string& name, EntryId expected,
                            const struct timespec* accessed, const struct timespec* modified,
                            std::string_view folderPath) {
    const auto shown = [&] { return shownPath(folderPath, name); };
    TimesRestore result;
    if (hasNul(name)) {
        result.before = nulFailure(shown());
        result.written = result.before.status();
        return result;
    }
    // O_PATH with O_NOFOLLOW gives a descriptor for a link itself, so the checks below see the
    // entry the name held, not its target.
    const int fd = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        result.before = systemFailure("cannot read the times of " + quoted(shown()), errno);
        result.written = result.before.status();
        return result;
    }
    // An empty name with AT_EMPTY_PATH reads the entry the descriptor holds.
    result.before = timesOf(fd, "", AT_EMPTY_PATH, folderPath, name, true);
    // Every return after the open goes through here, so the descriptor is closed exactly once on
    // each path.
    const auto finish = [&](Status written) {
        ::close(fd);
        result.written = std::move(written);
        return result;
    };
    if (!result.before) {
        return finish(result.before.status());
    }
    const EntryTimes& found = *result.before;
    if (expected.known() ? found.id != expected : found.kind != Kind::File) {
        return finish(notTheSameEntry(shown(), expected, found.id));
    }
    result.sameEntry = true;
    struct timespec times[2]{};
    times[0].tv_nsec = accessed != nullptr ? 0 : UTIME_OMIT;
    times[1].tv_nsec = modified != nullptr ? 0 : UTIME_OMIT;
    if (accessed != nullptr) {
        times[0] = *accessed;
    }
    if (modified != nullptr) {
        times[1] = *modified;
    }
    int error = 0;
    if (!found.isLink) {
        // Through the handle: the very file examined, whatever took its name meanwhile.
        char proc[40];
        // 40 bytes hold the prefix and any int. Following this /proc link leads to the
        // descriptor's file, not to whatever the name holds now.
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        error = utimensat(AT_FDCWD, proc, times, 0) == 0 ? 0 : errno;
    }
    // ENOENT from the /proc path is taken to mean that the path could not be reached. The entry is
    // then identified again, handle included, and its times are set by name only while it still
    // matches the one examined.
    if (found.isLink || error == ENOENT) {
        // A link cannot be opened as itself for this, nor anything without /proc: by its name,
        // never followed, once the entry there is checked again.
        EntryId now;
        if (const int looked = identify(folder, name.c_str(), 0, now); looked != 0) {
            error = looked;
        } else if (now != found.id) {
            // The name now leads to another entry, so nothing is written.
            result.sameEntry = false;
            return finish(notTheSameEntry(shown(), found.id, now));
        } else {
            error = utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        }
    }
    if (error != 0) {
        return finish(systemFailure("cannot set the times of " + quoted(shown()), error));
    }
    return finish(Status::success());
}

// The path is taken from the current folder, or as given when it is absolute.
Status setFileTimes(const std::string& path, const struct timespec* created,
                    const struct timespec* accessed, const struct timespec* modified) {
    return setFileTimesAt(AT_FDCWD, path, created, accessed, modified);
}

}  // namespace platform::fs
