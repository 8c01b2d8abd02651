#include "platform/files/filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/errortext.h"
#include "platform/files/fsdetail.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform::fs {

namespace {

using detail::hasNul;
using detail::kindFromMode;
using detail::lastName;
using detail::nulFailure;

// readWholeFile is meant for settings and lists; refuse what would only exhaust memory.
constexpr std::uint64_t kWholeFileLimit = std::uint64_t{1} << 30;

// One rename step that never replaces anything: 0 or an errno value (EEXIST when something is
// in the way). Names are taken inside the folder handles (AT_FDCWD: the current folder).
int renameStep(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (syscall(SYS_renameat2, fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) {
        return error;
    }

    // The file system does not take the flag (some network and FUSE file systems).
    struct stat source {};
    if (fstatat(fromFolder, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (!S_ISDIR(source.st_mode)) {
        // A second link fails atomically when the new name exists.
        if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
            if (unlinkat(fromFolder, from.c_str(), 0) == 0) {
                return 0;
            }
            const int unlinkError = errno;
            unlinkat(toFolder, to.c_str(), 0);
            return unlinkError;
        }
        const int linkError = errno;
        if (linkError != EPERM && linkError != ENOTSUP && linkError != EMLINK &&
            linkError != ENOSYS) {
            return linkError;
        }
        // No hard links here either: fall through to the checked rename.
    }
    // Folders cannot be linked. Check that the new name is free, then rename: another program
    // creating that name in between would be replaced (an empty folder only, for a folder),
    // which is the best these file systems allow.
    struct stat target {};
    if (fstatat(toFolder, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    if (renameat(fromFolder, from.c_str(), toFolder, to.c_str()) != 0) {
        return errno;
    }
    return 0;
}

bool sameObject(int firstFolder, const std::string& a, int secondFolder, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return fstatat(firstFolder, a.c_str(), &first, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstatat(secondFolder, b.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string folderPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A change of case on a case-insensitive file system: the new name "exists" because it is the
// old one. Going through a temporary name changes the case without replacing anything.
Status renameThroughTemporary(int fromFolder, const std::string& from, int toFolder,
                              const std::string& to, std::string_view fromFolderPath,
                              std::string_view toFolderPath) {
    const auto shownFrom = [&](const std::string& entry) {
        return quoted(detail::shownPath(fromFolderPath, entry));
    };
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".quenza-rename-%ld-%u", static_cast<long>(getpid()),
                      counter.fetch_add(1));
        temporary = folderPart(from) + name;
        error = renameStep(fromFolder, from, fromFolder, temporary);
    }
    if (error != 0) {
        return systemFailure("cannot rename " + shownFrom(from), error);
    }
    error = renameStep(fromFolder, temporary, toFolder, to);
    if (error == 0) {
        return Status::success();
    }
    const int restoreError = renameStep(fromFolder, temporary, fromFolder, from);
    std::string reason = error == EEXIST
                             ? "a file or folder named " + quoted(baseName(to)) + " already exists"
                             : "cannot rename " + shownFrom(from) + " to " +
                                   quoted(detail::shownPath(toFolderPath, to)) + ": " +
                                   systemErrorText(error);
    if (restoreError != 0) {
        reason += "; the file was left as " + shownFrom(temporary);
    }
    return Status::failure(reason);
}

}  // namespace

// What a path is ---------------------------------------------------------------------------

Kind kindOf(const std::string& path) {
    struct stat st {};
    if (hasNul(path) || stat(path.c_str(), &st) != 0) {
        return Kind::Missing;
    }
    return kindFromMode(st.st_mode);
}

bool isSymbolicLink(const std::string& path) {
    struct stat st {};
    return !hasNul(path) && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists(const std::string& path) {
    return kindOf(path) != Kind::Missing;
}
bool isDirectory(const std::string& path) {
    return kindOf(path) == Kind::Directory;
}
bool isFile(const std::string& path) {
    return kindOf(path) == Kind::File;
}

Result<std::uint64_t> fileSize(const std::string& path) {
    if (hasNul(path)) {
        return nulFailure(path);
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return systemFailure("cannot examine " + quoted(path), errno);
    }
    // Folders, pipes and devices have no content size worth reporting.
    return S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : std::uint64_t{0};
}

// Changes ------------------------------------------------------------------------------

Status renameNoReplace(const std::string& from, const std::string& to) {
    return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

Status renameNoReplaceAt(int fromFolder, const std::string& from, int toFolder,
                         const std::string& to, std::string_view fromFolderPath,
                         std::string_view toFolderPath) {
    if (hasNul(to)) {
        return Status::failure("the new name may not contain a NUL character");
    }
    if (hasNul(from)) {
        return nulFailure(detail::shownPath(fromFolderPath, from));
    }
    if (from.empty()) {
        return Status::failure("no file or folder to rename was given");
    }
    // "/" inside a name cannot be told apart from a separator, so a trailing one means an
    // empty name.
    const std::string_view name = baseName(to);
    if (name.empty()) {
        return Status::failure("the new name of " +
                               quoted(detail::shownPath(fromFolderPath, from)) + " is empty");
    }
    if (name == "." || name == "..") {
        return Status::failure(quoted(name) + " cannot be used as a name");
    }

    const int error = renameStep(fromFolder, from, toFolder, to);
    if (error == 0) {
        return Status::success();
    }
    if (error == EEXIST || error == ENOTEMPTY) {
        if (sameObject(fromFolder, from, toFolder, to)) {
            return renameThroughTemporary(fromFolder, from, toFolder, to, fromFolderPath,
                                          toFolderPath);
        }
        return Status::failure("a file or folder named " + quoted(name) + " already exists");
    }
    return systemFailure("cannot rename " + quoted(detail::shownPath(fromFolderPath, from)) +
                             " to " + quoted(detail::shownPath(toFolderPath, to)),
                         error);
}

Status makeDirectory(const std::string& path) {
    if (hasNul(path)) {
        return nulFailure(path);
    }
    if (mkdir(path.c_str(), 0777) == 0) {
        return Status::success();
    }
    if (errno == EEXIST) {
        return Status::failure("a file or folder named " + quoted(lastName(path)) +
                               " already exists");
    }
    return systemFailure("cannot create the folder " + quoted(path), errno);
}

Status removeDirectory(const std::string& path) {
    if (hasNul(path)) {
        return nulFailure(path);
    }
    if (rmdir(path.c_str()) == 0) {
        return Status::success();
    }
    if (errno == ENOTEMPTY || errno == EEXIST) {
        return Status::failure("the folder " + quoted(path) + " is not empty");
    }
    return systemFailure("cannot remove the folder " + quoted(path), errno);
}

// Reading ------------------------------------------------------------------------------

Result<ReadFile> ReadFile::open(const std::string& path) {
    if (hasNul(path)) {
        return nulFailure(path);
    }
    // Look before opening: opening a named pipe for reading blocks until a writer appears.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return systemFailure("cannot open " + quoted(path), errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return Status::failure("cannot open " + quoted(path) + ": it is a folder");
    }
    if (!S_ISREG(st.st_mode)) {
        return Status::failure("cannot open " + quoted(path) +
                               ": it is not a regular file (a pipe, device or socket)");
    }
    // Non-blocking in case the path was swapped for a pipe since; checked again below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return systemFailure("cannot open " + quoted(path), errno);
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (!S_ISREG(st.st_mode)) {
            return Status::failure("cannot open " + quoted(path) + ": it is not a regular file");
        }
        return systemFailure("cannot open " + quoted(path), error);
    }
    // The descriptor keeps O_NONBLOCK: local file systems read regular files the same with it,
    // and a read that answers "try again" clears it then (readFromFile), which saves a system
    // call on every file opened.
    return ReadFile(fd, static_cast<std::uint64_t>(st.st_size));
}

ReadFile::ReadFile(ReadFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      head_(std::move(other.head_)),
      last_(std::move(other.last_)),
      lastAt_(other.lastAt_) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        head_ = std::move(other.head_);
        last_ = std::move(other.last_);
        lastAt_ = other.lastAt_;
    }
    return *this;
}

ReadFile::~ReadFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void ReadFile::keepHead(std::size_t count) {
    head_.clear();
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_)), '\0');
    const auto got = readFromFile(0, head.data(), head.size());
    if (got) {
        head.resize(*got);
        head_ = std::move(head);
    }
}

namespace {

// Reads up to this size are kept for the reads inside them that follow; a larger one is read
// straight into the caller's buffer.
constexpr std::size_t kKeptReadLimit = 8192;

// Whether [offset, offset + count) lies wholly inside the `kept` bytes that stand at `keptAt`.
bool inside(std::uint64_t offset, std::size_t count, std::uint64_t keptAt,
            const std::string& kept) {
    return count > 0 && offset >= keptAt && offset - keptAt <= kept.size() &&
           count <= kept.size() - (offset - keptAt);
}

}  // namespace

Result<std::size_t> ReadFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (fd_ >= 0 && inside(offset, count, 0, head_)) {
        std::memcpy(buffer, head_.data() + offset, count);
        return count;
    }
    if (fd_ >= 0 && inside(offset, count, lastAt_, last_)) {
        std::memcpy(buffer, last_.data() + (offset - lastAt_), count);
        return count;
    }
    if (count == 0 || count > kKeptReadLimit) {
        return readFromFile(offset, buffer, count);
    }
    last_.resize(count);
    const auto got = readFromFile(offset, last_.data(), count);
    if (!got) {
        last_.clear();
        return got;
    }
    last_.resize(got.value());
    lastAt_ = offset;
    std::memcpy(buffer, last_.data(), last_.size());
    return got;
}

Result<std::size_t> ReadFile::readFromFile(std::uint64_t offset, void* buffer,
                                           std::size_t count) const {
    if (fd_ < 0) {
        return Status::failure("the file is not open");
    }
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(INT64_MAX);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count && offset <= kMaxOffset - done) {
        const ssize_t got = pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A file system that honours O_NONBLOCK on regular files: wait for the data, as a
            // blocking read would. Of the flags F_SETFL changes, the open set O_NONBLOCK alone.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && (fcntl(fd_, F_GETFL) & O_NONBLOCK) &&
                fcntl(fd_, F_SETFL, 0) == 0) {
                continue;
            }
            return systemFailure("cannot read the file", errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

Result<std::string> readWholeFile(const std::string& path) {
    auto opened = ReadFile::open(path);
    if (!opened) {
        return opened.status();
    }
    const ReadFile& file = opened.value();
    if (file.size() > kWholeFileLimit) {
        return Status::failure(quoted(path) + " is too large to be read at once");
    }
    std::string content;
    content.resize(static_cast<std::size_t>(file.size()));
    std::uint64_t offset = 0;
    for (;;) {
        if (offset == content.size()) {
            // The file may have grown since it was opened; read on until its end.
            if (content.size() >= kWholeFileLimit) {
                return Status::failure(quoted(path) + " is too large to be read at once");
            }
            content.resize(content.size() + 4096);
        }
        const auto got = file.readAt(offset, content.data() + offset, content.size() - offset);
        if (!got) {
            return Status::failure(got.reason() + " (" + quoted(path) + ")");
        }
        if (got.value() == 0) {
            break;
        }
        offset += got.value();
    }
    content.resize(static_cast<std::size_t>(offset));
    return content;
}

}  // namespace platform::fs
