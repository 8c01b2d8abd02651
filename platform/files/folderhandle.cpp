/*
 * Opens folders as descriptors and walks down from them one name at a time without following
 * symbolic links, so that later *at() calls act on the folder that was checked and not on whatever
 * a path leads to by then. A FolderHandle owns its descriptor and keeps two identities: the one
 * read when it was opened (id_) and one read again later (now_). It also keeps a lazily computed
 * answer to whether the file system keeps entry identities. descend and enterToList open each
 * level with O_NOFOLLOW and classify why a level could not be entered. FolderWalk caches handles
 * by path under one root, lends the last one again without a lookup, and now and then walks again
 * from the root to refuse folders that moved.
 */
#include "platform/files/folderhandle.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/fsdetail.h"
#include "platform/text/basename.h"

namespace platform::fs {

using detail::hasNul;

namespace {

// O_PATH: stepping through and acting in a folder needs search permission only, as a path
// does; the *at() calls take such a handle.
constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A folder to list needs read permission as well; O_NONBLOCK as opendir has it.
constexpr int kListFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A name that must stay inside its folder: no separator, not "." or "..".
bool isPlainName(const std::string& name) {
    // '/' would reach into another folder, ".." would climb out and "." is the folder itself, so
    // none of them stays inside the folder; a NUL would cut the name short as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           !hasNul(name);
}

// What stands at `name` in `folder`, for the reason of a walk that could not go on.
LevelStop classify(int folder, const std::string& name, int error) {
    // Nothing stands there, so no look is needed.
    if (error == ENOENT) {
        return LevelStop::Missing;
    }
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW sees the link itself, which is why an open with O_NOFOLLOW failed
    // (ELOOP).
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            return LevelStop::Link;
        }
        if (!S_ISDIR(st.st_mode)) {
            return LevelStop::NotFolder;
        }
    }
    // Also reached when the look itself fails or the entry is a folder that could not be opened (a
    // permission error, say); the caller keeps `error` for the reason.
    return LevelStop::Failed;
}

}  // namespace

Result<FolderHandle> FolderHandle::open(const std::string& path) {
    if (hasNul(path)) {
        return Status::failure("the path beginning " + quoted(path.c_str()) +
                               " holds a NUL character, which no file name may contain");
    }
    // An empty path means the current folder. There is no O_NOFOLLOW here: a link given as the
    // whole path is followed, unlike the levels of a walk.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return systemFailure("cannot open the folder " + quoted(path), errno);
    }
    return adopt(fd);
}

Result<FolderHandle> FolderHandle::openSame(const std::string& path, FolderId expected) {
    if (hasNul(path)) {
        // Delegated so the NUL reason reads the same as open's.
        return open(path);  // its reason
    }
    const std::string shown = quoted(path);
    const std::string refused = "; nothing is done in it";
    // With trailing slashes the last component is resolved as a directory, which would follow a
    // link despite O_NOFOLLOW.
    const std::string_view last = withoutTrailingSlashes(path);
    int fd = ::open(std::string(last).c_str(), kLevelFlags);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        // errno is saved first because lstat may overwrite it.
        const bool link = lstat(std::string(last).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (!link) {
            return systemFailure("cannot open the folder " + shown, error);
        }
        // The link is followed here, and the folder it leads to is accepted only if it matches
        // `expected`; with `expected` unknown, any folder it leads to is accepted.
        fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return Status::failure("the folder " + shown +
                                   " is a symbolic link now, not the folder that was read" +
                                   refused);
        }
        Result<FolderHandle> through = adopt(fd);
        if (through && expected.known() && through->id() != expected) {
            return Status::failure("the folder " + shown +
                                   " is a symbolic link now, to another folder than the one "
                                   "that was read" +
                                   refused);
        }
        return through;
    }
    Result<FolderHandle> opened = adopt(fd);
    // Opened without a link, yet the identity may differ: another folder now has that name.
    if (opened && expected.known() && opened->id() != expected) {
        return Status::failure("the folder " + shown +
                               " is another folder now than the one that was read (it was "
                               "moved or replaced since)" +
                               refused);
    }
    return opened;
}

// Takes ownership of `fd` whether it succeeds or fails; on failure it closes the descriptor, so
// the caller must not close it. The empty name with AT_EMPTY_PATH examines the descriptor itself.
Result<FolderHandle> FolderHandle::adopt(int fd) {
    FolderId id;
    if (const int error = identify(fd, "", AT_EMPTY_PATH, id); error != 0) {
        ::close(fd);
        return systemFailure("cannot examine an open folder", error);
    }
    return FolderHandle(fd, id);
}

void FolderHandle::readIdAgain() const {
    // A failed read leaves now_ as it was.
    if (FolderId again; identify(fd_, "", AT_EMPTY_PATH, again) == 0) {
        now_ = again;
    }
}

FolderId FolderHandle::idAfterChange() const {
    // settled_ makes the identity be read again at most once per handle; later calls return the
    // cached now_.
    if (!settled_) {
        settled_ = true;
        readIdAgain();
    }
    return now_;
}

bool FolderHandle::isFolder(const FolderId& found) const {
    // Checking the opening identity and the last one read again covers a folder whose identity a
    // change renewed. Only on a miss is the identity read once more.
    if (found == id_ || found == now_) {
        return true;
    }
    readIdAgain();
    return found == now_;
}

bool FolderHandle::keepsEntryIds() const {
    // -1 means not yet asked; the answer is computed once per handle.
    if (keepsIds_ < 0) {
        struct statfs info {};
        bool keeps = false;
        if (fstatfs(fd_, &info) == 0) {
            // Only the file-system types listed count as keeping identities; any other type, or a
            // failed fstatfs, reads as not keeping.
            switch (static_cast<unsigned long>(info.f_type)) {
                case EXT4_SUPER_MAGIC:  // also ext2 and ext3
                case XFS_SUPER_MAGIC:
                case BTRFS_SUPER_MAGIC:
                case TMPFS_MAGIC:
                    keeps = true;
                    break;
                default:
                    break;
            }
        }
        keepsIds_ = keeps ? 1 : 0;
    }
    return keepsIds_ == 1;
}

// The moved-from handle gets fd -1, so its destructor and any assignment to it close nothing.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      id_(other.id_),
      now_(other.now_),
      settled_(other.settled_),
      keepsIds_(other.keepsIds_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        id_ = other.id_;
        now_ = other.now_;
        settled_ = other.settled_;
        keepsIds_ = other.keepsIds_;
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Descent descend(const FolderHandle& from, const std::vector<std::string>& levels,
                const std::function<void(std::size_t, FolderId)>& created,
                std::string_view fromPath) {
    // Walks `levels` from `from` with one openat per level. When `created` is given, each missing
    // level is made and reported. stoppedAt is the level where the walk stopped, or levels.size()
    // when it reached the end.
    Descent result;
    // Level i as a reason names it: below `fromPath` where the caller gave it.
    const auto shown = [&](std::size_t i) {
        // With fromPath "/music/" and levels {"a","b"}, shown(1) gives "/music/a/b"; without
        // fromPath it gives just "b".
        if (fromPath.empty()) {
            return quoted(levels[i]);
        }
        std::string path(fromPath);
        for (std::size_t k = 0; k <= i; ++k) {
            path += k == 0 ? "" : "/";
            path += levels[k];
        }
        return quoted(path);
    };
    const auto failed = [&result](std::string reason) {
        result.stop = LevelStop::Failed;
        result.reason = std::move(reason);
        return std::move(result);
    };
    // `current` borrows a descriptor: first from's, then the one `held` owns. The next level's
    // handle is already open before emplace closes the previous one.
    int current = from.fd();
    std::optional<FolderHandle> held;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string& level = levels[i];
        result.stoppedAt = i;
        if (!isPlainName(level)) {
            return failed(shown(i) + " cannot be a sub-folder");
        }
        bool made = false;
        int fd = openat(current, level.c_str(), kLevelFlags);
        // An empty `created` means nothing is ever made; a missing level then fails like any
        // other.
        if (fd < 0 && errno == ENOENT && created) {
            // 0777 is reduced by the process umask, as mkdirat does.
            if (mkdirat(current, level.c_str(), 0777) == 0) {
                made = true;
            } else if (errno != EEXIST) {
                return failed(
                    systemFailure("cannot create the folder " + shown(i), errno).reason());
            }
            // Entered like any level: whatever took the name in between is checked again.
            fd = openat(current, level.c_str(), kLevelFlags);
        }
        if (fd < 0) {
            const int error = errno;
            result.stop = classify(current, level, error);
            switch (result.stop) {
                case LevelStop::Link:
                    result.reason = "the sub-folder " + shown(i) +
                                    " is a symbolic link; nothing is moved through it";
                    break;
                case LevelStop::NotFolder:
                    result.reason = shown(i) + " is not a folder";
                    break;
                default:
                    result.reason =
                        systemFailure("cannot open the folder " + shown(i), error).reason();
                    break;
            }
            return result;
        }
        Result<FolderHandle> opened = FolderHandle::adopt(fd);
        if (!opened) {
            return failed(opened.reason());
        }
        // Reported only for folders this call made, with the identity read through the handle it
        // actually entered.
        if (made) {
            created(i, opened->id());
        }
        held.emplace(std::move(opened).value());
        current = held->fd();
    }
    result.stoppedAt = levels.size();
    if (held) {
        result.folder.emplace(std::move(*held));
    } else {
        // No levels: the folder itself, on a handle of its own.
        const int fd = fcntl(from.fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            return failed(systemFailure("cannot open the folder again", errno).reason());
        }
        Result<FolderHandle> again = FolderHandle::adopt(fd);
        if (!again) {
            return failed(again.reason());
        }
        result.folder.emplace(std::move(again).value());
    }
    return result;
}

Result<FolderHandle> openToList(const std::string& path) {
    if (hasNul(path)) {
        return Status::failure("the path beginning " + quoted(path.c_str()) +
                               " holds a NUL character, which no file name may contain");
    }
    // The caller's own path may be a link and is followed; names below it go through enterToList,
    // which keeps O_NOFOLLOW.
    const int fd = ::open(path.c_str(), kListFlags & ~O_NOFOLLOW);
    if (fd < 0) {
        return systemFailure("cannot read the folder " + quoted(path), errno);
    }
    return FolderHandle::adopt(fd);
}

Descent enterToList(const FolderHandle& parent, const std::string& name) {
    Descent result;
    if (!isPlainName(name)) {
        result.stop = LevelStop::Failed;
        result.reason = quoted(name) + " cannot be a sub-folder";
        return result;
    }
    const int fd = openat(parent.fd(), name.c_str(), kListFlags);
    if (fd < 0) {
        const int error = errno;
        result.stop = classify(parent.fd(), name, error);
        // The reason names the entry by `name` alone, not by a whole path.
        result.reason = systemFailure("cannot read the folder " + quoted(name), error).reason();
        return result;
    }
    Result<FolderHandle> opened = FolderHandle::adopt(fd);
    if (!opened) {
        result.stop = LevelStop::Failed;
        result.reason = opened.reason();
        return result;
    }
    result.folder.emplace(std::move(opened).value());
    return result;
}

Status renameNoReplace(const FolderHandle& fromFolder, const std::string& from,
                       const FolderHandle& toFolder, const std::string& to,
                       std::string_view fromFolderPath, std::string_view toFolderPath) {
    // `from` must be a plain name, while `to` is checked here only for a separator before both go
    // to renameNoReplaceAt with the folders' descriptors.
    if (!isPlainName(from)) {
        return Status::failure(quoted(from) + " is not a name inside its folder");
    }
    if (to.find('/') != std::string::npos) {
        return Status::failure(quoted(to) + " is not a name inside its folder");
    }
    return renameNoReplaceAt(fromFolder.fd(), from, toFolder.fd(), to, fromFolderPath,
                             toFolderPath);
}

Status removeFolder(const FolderHandle& parent, const std::string& name, FolderId expected,
                    std::string_view parentPath) {
    if (!isPlainName(name)) {
        return Status::failure(quoted(name) + " is not a name inside its folder");
    }
    const std::string shown = quoted(detail::shownPath(parentPath, name));
    FolderId id;
    struct statx look {};
    // One look gives both the kind and the identity, so the checks below all rest on the same
    // state of the entry.
    if (const int error = identify(parent.fd(), name.c_str(), 0, id, &look); error != 0) {
        return systemFailure("cannot examine " + shown, error);
    }
    if (S_ISLNK(look.stx_mode)) {
        return Status::failure(shown + " is a symbolic link now; it was left as it is");
    }
    if (!S_ISDIR(look.stx_mode)) {
        return Status::failure(shown + " is not a folder");
    }
    if (expected.known() && id != expected) {
        return Status::failure(shown + " is another folder than the one made there (" +
                               differenceText(differenceOf(expected, id), true) + ")");
    }
    // AT_REMOVEDIR removes only an empty folder; a folder that is not empty fails with the
    // system's reason.
    if (unlinkat(parent.fd(), name.c_str(), AT_REMOVEDIR) == 0) {
        return Status::success();
    }
    // The system's own reason, as every other failure: "Directory not empty".
    return systemFailure("cannot remove the folder " + shown, errno);
}

namespace {

// So many folders are kept at most; a run that goes beyond starts afresh (items come folder by
// folder, so only the last few are ever asked for again).
constexpr std::size_t kFoldersKept = 64;

}  // namespace

// Trailing slashes are dropped so that root_ compares equal to keys built with
// withoutTrailingSlashes.
FolderWalk::FolderWalk(std::string root, FolderId rootId)
    : root_(withoutTrailingSlashes(root)), rootId_(rootId) {}

bool FolderWalk::stillThere(const std::string& key, const FolderHandle& handle) const {
    // For root "/music" and key "/music/a/b", the prefix is "/music/" and the walk is {"a","b"}; a
    // root of "/" avoids a doubled slash.
    const std::string prefix = root_ == "/" ? root_ : root_ + "/";
    const Descent again = descend(*rootHandle_, pathLevels(key.substr(prefix.size())));
    // A change the run made in the folder may have given it a new identity since the handle
    // was opened: only the handle read again tells whether the path leads to it.
    return again.folder && handle.isFolder(again.folder->id());
}

Result<const FolderHandle*> FolderWalk::keep(std::string key, FolderHandle handle) {
    // When the cache is full, every handle and every refusal is dropped; insert_or_assign replaces
    // any handle already held under the same key.
    if (held_.size() >= kFoldersKept) {
        held_.clear();
        moved_.clear();
    }
    return &held_.insert_or_assign(std::move(key), std::move(handle)).first->second;
}

Result<const FolderHandle*> FolderWalk::open(const std::string& folder, FolderId expected) {
    // A walk's items come folder by folder: the folder lent last is lent again without a
    // lookup, unless a check of its place is due (never for the root, nor without one).
    if (lastHandle_ != nullptr && withoutTrailingSlashes(folder) == lastLent_ &&
        (!rootHandle_ || lastHandle_ == &*rootHandle_ || (loans_ + 1) % recheckEvery_ != 0)) {
        ++loans_;
        return lastHandle_;
    }
    Result<const FolderHandle*> lent = lend(folder, expected);
    // A failed lend clears the shortcut, so the next call looks the folder up again.
    lastHandle_ = lent ? *lent : nullptr;
    return lent;
}

Result<const FolderHandle*> FolderWalk::lend(const std::string& folder, FolderId expected) {
    std::string key(withoutTrailingSlashes(folder));
    if (const auto known = held_.find(key); known != held_.end()) {
        // A folder is checked when it is lent again after another one, or on every
        // recheckEvery_-th consecutive loan; once in moved_, it stays refused.
        const bool again = key == lastLent_;
        loans_ = again ? loans_ + 1 : 0;
        lastLent_ = key;
        // A handle lent before may still be borrowed: a folder that left its place stays
        // open, and refused, for the rest of the walk.
        if (moved_.contains(key) || (rootHandle_ && (!again || loans_ % recheckEvery_ == 0) &&
                                     !stillThere(key, known->second))) {
            moved_.insert(key);
            return Status::failure("the folder " + quoted(key) +
                                   " was moved or replaced while the run was in it; nothing "
                                   "more is done there");
        }
        return &known->second;
    }
    lastLent_ = key;
    loans_ = 0;
    // Without a root, each folder is opened by its own path; rootHandle_ stays empty, so no walk
    // from a root and no check of place ever happens.
    if (root_.empty()) {
        Result<FolderHandle> opened =
            expected.known() ? FolderHandle::openSame(key, expected) : FolderHandle::open(key);
        if (!opened) {
            return opened.status();
        }
        return keep(std::move(key), std::move(opened).value());
    }
    // The root is opened lazily, on the first folder asked for under it.
    if (!rootHandle_) {
        Result<FolderHandle> opened =
            rootId_.known() ? FolderHandle::openSame(root_, rootId_) : FolderHandle::open(root_);
        if (!opened) {
            return opened.status();
        }
        rootHandle_.emplace(std::move(opened).value());
    }
    if (key == root_) {
        // The root is lent from rootHandle_ and never stored in held_.
        return &*rootHandle_;
    }
    const std::string prefix = root_ == "/" ? root_ : root_ + "/";
    // The prefix includes the slash, so "/musical" is refused under the root "/music".
    if (key.compare(0, prefix.size(), prefix) != 0) {
        return Status::failure("the folder " + quoted(key) + " lies outside the chosen folder " +
                               quoted(root_) + "; nothing is done there");
    }
    // From the deepest folder already walked on the way, else from the root.
    const FolderHandle* from = &*rootHandle_;
    std::size_t walked = prefix.size();
    // For key "/music/a/b/c" under "/music", the loop tries "/music/a/b", then "/music/a". It
    // stops when the next slash lies before the prefix's end, and then the walk starts at the root
    // with levels {"a","b","c"}. The end==0 guard keeps end-1 from wrapping around.
    for (std::size_t end = key.rfind('/'); end != std::string::npos && end >= prefix.size();
         end = end == 0 ? std::string::npos : key.rfind('/', end - 1)) {
        if (const auto known = held_.find(key.substr(0, end)); known != held_.end()) {
            from = &known->second;
            walked = end + 1;
            break;
        }
    }
    const std::vector<std::string> levels = pathLevels(key.substr(walked));
    Descent descent = descend(*from, levels, {}, std::string_view(key).substr(0, walked));
    if (!descent.folder) {
        if (descent.stop == LevelStop::Link) {
            // Rebuilds the whole path up to the level that proved to be a link, for the reason.
            std::string linked = key.substr(0, walked);
            for (std::size_t i = 0; i <= descent.stoppedAt && i < levels.size(); ++i) {
                linked += (i == 0 ? "" : "/") + levels[i];
            }
            return Status::failure("the sub-folder " + quoted(linked) +
                                   " is a symbolic link; nothing is done through it");
        }
        return Status::failure(descent.reason);
    }
    return keep(std::move(key), std::move(*descent.folder));
}

void FolderWalk::forget(const std::string& folder) {
    const std::string key(withoutTrailingSlashes(folder));
    // Forgetting "/music/a" drops "/music/a" and "/music/a/x" but not "/music/ab", since the test
    // matches the key itself or the key followed by "/".
    const std::string below = key == "/" ? key : key + "/";
    const auto inside = [&](const std::string& path) {
        return path == key || path.compare(0, below.size(), below) == 0;
    };
    std::erase_if(held_, [&](const auto& entry) { return inside(entry.first); });
    std::erase_if(moved_, inside);
    lastHandle_ = nullptr;  // it may have been among them
}

std::vector<std::string> pathLevels(const std::string& relative) {
    std::vector<std::string> levels;
    std::size_t start = 0;
    // Empty pieces from leading, trailing or doubled slashes are skipped, so "a//b/" gives
    // {"a","b"} and "" gives no levels; `<=` lets the last piece end at size().
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        if (end > start) {
            levels.push_back(relative.substr(start, end - start));
        }
        start = end + 1;
    }
    return levels;
}

}  // namespace platform::fs
