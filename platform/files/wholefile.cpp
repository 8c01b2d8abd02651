#include "platform/files/wholefile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/errortext.h"

namespace platform {

namespace {

WriteCall g_write = ::write;
CloseCall g_close = ::close;

// A new file beside `target` that no one else has, created with `mode` (less the umask) and
// never through a link; its path goes to `temp`. Hidden, and named after the target, so that
// one left behind by a crash is recognisable.
int createBeside(const std::string& target, mode_t mode, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%lx.tmp", static_cast<long>(getpid()),
                      counter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
        temp = folder + "." + name + suffix;
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The folder part of `path`: "" for a bare name, "/" for an entry of the root.
std::string containingFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// The rename itself is durable only once the folder is flushed; the data already is.
void flushFolderOf(const std::string& target) {
    std::string folder = containingFolder(target);
    if (folder.empty()) {
        folder = ".";
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

Status replaceWholeFile(const std::string& path, std::string_view bytes, const Replacement& how) {
    // The mode the new file ends with, or none where the umask decides at its creation. Set on
    // the open file: a read-only file is kept read-only, and the writing is already done.
    std::optional<mode_t> mode = how.newFileMode;
    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;
    if (existed) {
        mode = old.st_mode & 07777;
    }
    std::string temp;
    const int fd = createBeside(path, mode ? 0600 : 0666, temp);
    if (fd < 0) {
        return systemFailure("cannot create a temporary file beside it", errno);
    }
    Status status = writeAll(fd, bytes);
    // The file keeps its owner and group too: root saving a person's file (sudo keeps HOME)
    // must not leave it root's, which the person could no longer replace. Before the mode, as a
    // change of owner clears the set-id bits. Only root may give a file away: a user who may
    // write another's file (through its group, say) keeps at least its group where the user is
    // a member, and otherwise replaces it with a file of their own, as any editor would.
    struct stat made {};
    if (status && existed && ::fstat(fd, &made) == 0 &&
        (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno == EPERM) {
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        } else {
            status = systemFailure("cannot give the new file the old one's owner", errno);
        }
    }
    if (status && !existed) {
        giveToFolderOwner(fd, path);
    }
    if (status && mode && ::fchmod(fd, *mode) != 0) {
        status = systemFailure("cannot give the new file the old one's permissions", errno);
    }
    // On disk before the rename, or a crash could leave an empty file under the old name.
    if (status && ::fsync(fd) != 0) {
        status = systemFailure("cannot flush it to disk", errno);
    }
    if (closeWritten(fd) != 0 && status) {
        status = systemFailure("cannot write it", errno);
    }
    if (status && ::rename(temp.c_str(), path.c_str()) != 0) {
        status = systemFailure("cannot put it in place", errno);
    }
    if (!status) {
        ::unlink(temp.c_str());
        return status;
    }
    flushFolderOf(path);
    return Status::success();
}

Status makeFolders(const std::string& folder, std::optional<mode_t> newFolderMode) {
    std::size_t end = 0;
    while (end != std::string::npos) {
        end = folder.find('/', end + 1);
        const std::string part = folder.substr(0, end);
        if (part.empty() || part.back() == '/') {
            continue;  // the root, or a doubled slash
        }
        if (::mkdir(part.c_str(), 0777) == 0) {
            if (newFolderMode && ::chmod(part.c_str(), *newFolderMode) != 0) {
                return systemFailure("cannot set the permissions of the folder " + quoted(part),
                                     errno);
            }
            if (::geteuid() == 0) {
                // Through a handle, never through a link put at the new folder's name.
                const int made =
                    ::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (made >= 0) {
                    giveToFolderOwner(made, part);
                    ::close(made);
                }
            }
            continue;
        }
        // An existing folder may answer another error than EEXIST (a read-only file system, a
        // parent one may search but not write): what counts is that a folder stands there.
        const int error = errno;
        struct stat info {};
        if (::stat(part.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                continue;
            }
            return Status::failure("cannot create the folder " + quoted(folder) + ": " +
                                   quoted(part) + " already exists and is not a folder");
        }
        return systemFailure("cannot create the folder " + quoted(part), error);
    }
    return Status::success();
}

void giveToFolderOwner(int fd, const std::string& path) {
    if (::geteuid() != 0) {
        return;
    }
    const std::string folder = containingFolder(path);
    struct stat owner {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &owner) != 0 || owner.st_uid == 0) {
        return;
    }
    (void)::fchown(fd, owner.st_uid, owner.st_gid);
}

int openOrMake(const std::string& path, int flags, mode_t mode, bool& made) {
    made = false;
    for (;;) {
        const int fd = ::open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        const int fresh = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fresh >= 0) {
            made = true;
            return fresh;
        }
        if (errno != EEXIST) {
            return -1;
        }
        // Made by another meanwhile: opened as found.
    }
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

Status writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = g_write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemFailure("cannot write", errno);
        }
        if (put == 0) {
            return Status::failure("cannot write: the file takes no more bytes");
        }
        done += static_cast<std::size_t>(put);
    }
    return Status::success();
}

WriteCall setWriteCall(WriteCall call) {
    const WriteCall old = g_write;
    g_write = call ? call : ::write;
    return old;
}

ssize_t writeSome(int fd, const void* data, std::size_t size) {
    return g_write(fd, data, size);
}

CloseCall setCloseCall(CloseCall call) {
    const CloseCall old = g_close;
    g_close = call ? call : ::close;
    return old;
}

int closeWritten(int fd) {
    return g_close(fd);
}

}  // namespace platform
