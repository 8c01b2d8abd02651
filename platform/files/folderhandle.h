// Open folders to act in. A rename, a new folder or a removal that goes by a path follows every
// symbolic link on the way, and a folder swapped for a link between a check and the act would
// redirect it outside the chosen folder. So the runs and the undo open the item's folder once,
// step down each further level with O_NOFOLLOW, and act with the *at() calls on those handles:
// what they check is what they act on. Free of Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files/entryid.h"
#include "platform/result.h"

namespace platform::fs {

// Which folder a handle is, whatever path reached it: an undo compares it with the folder the
// run acted in, so a folder replaced since (by a link or anything else) is never taken for it.
using FolderId = EntryId;

class FolderHandle {
public:
    // The folder at `path` as the user chose it: links on the way to it are followed.
    static Result<FolderHandle> open(const std::string& path);
    // The folder at `path` only while it is still `expected`, the folder a read found there:
    // a folder renamed away and another folder or a link to one put at its name is refused,
    // and the reason names it. The last level is opened without following a link; only when
    // the read itself went through a link there (the user chose a link) is it followed, and
    // then the folder it leads to must be the one read.
    static Result<FolderHandle> openSame(const std::string& path, FolderId expected);
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    int fd() const { return fd_; }
    // The identity as read when the handle was opened.
    FolderId id() const { return id_; }
    // The identity as the changes made in the folder left it: read again through the handle
    // the first time it is asked, which a caller does once it has changed something in the
    // folder. A file system may give a folder a new identity when something in it changes (an
    // overlay file system copies it to its upper layer, with a new birth time); the undo
    // compares the folder with what the run left. A folder that has had one change has had
    // its copy: later changes leave its identity alone.
    FolderId idAfterChange() const;
    // Whether `found` is this folder: its identity as opened, or as last read again through
    // the handle (read again once more when neither is).
    bool isFolder(const FolderId& found) const;
    // Whether the entries of this folder keep their identity (EntryId) when their permissions,
    // stored value or times change: true on the file systems known to give every entry one
    // inode, handle and birth time for its whole life (ext2/3/4, xfs, btrfs, tmpfs), so that
    // the identity read just before such a change is the one it leaves. False elsewhere (an
    // overlay file system copies a changed entry to its upper layer, with a new identity),
    // where the identity is read again after the change. Asked once per handle, on the run's
    // thread only.
    bool keepsEntryIds() const;

    // Takes over an open directory handle (closed on failure).
    static Result<FolderHandle> adopt(int fd);

private:
    FolderHandle(int fd, FolderId id) : fd_(fd), id_(id), now_(id) {}
    void readIdAgain() const;
    int fd_ = -1;
    FolderId id_;
    // The identity last read again through the handle, on the run's thread only.
    mutable FolderId now_;
    mutable bool settled_ = false;
    // keepsEntryIds(): -1 not yet asked, else 0 or 1.
    mutable signed char keepsIds_ = -1;
};

// Why a walk stopped.
enum class LevelStop { None, Missing, Link, NotFolder, Failed };

struct Descent {
    // The innermost level, when every level was entered.
    std::optional<FolderHandle> folder;
    // The level that could not be entered (its index) and why; a reason a person can read.
    std::size_t stoppedAt = 0;
    LevelStop stop = LevelStop::None;
    std::string reason;
};

// Enters each of `levels` below `from` in turn, never through a symbolic link (nor anything
// else that is not a folder). With `created` given, a missing level is made (mode 0777 less
// the umask) and `created` is told its index and its identity before the walk goes on into it.
// With `fromPath` (the path of `from` as the caller knows it, ending with "/"), the reason
// names the level that stopped the walk by its whole path.
Descent descend(const FolderHandle& from, const std::vector<std::string>& levels,
                const std::function<void(std::size_t, FolderId)>& created = {},
                std::string_view fromPath = {});

// Handles that can also be listed (fs::readFolderAt), for reading a tree: the chosen folder by
// its path (links on the way followed), each sub-folder inside the handle of the folder above
// it, never through a symbolic link (LevelStop::Link), so a deep tree costs as much per level
// at the bottom as at the top.
Result<FolderHandle> openToList(const std::string& path);
Descent enterToList(const FolderHandle& parent, const std::string& name);

// Renames `from` in `fromFolder` to `to` in `toFolder` (plain names), never replacing anything:
// fs::renameNoReplaceAt on handles, whose reasons name the entries by their whole paths where
// the folders' paths are given.
Status renameNoReplace(const FolderHandle& fromFolder, const std::string& from,
                       const FolderHandle& toFolder, const std::string& to,
                       std::string_view fromFolderPath = {}, std::string_view toFolderPath = {});

// Removes the empty folder `name` in `parent`, only when it is a folder itself (not a link)
// and, when `expected` is known, still that very folder. With `parentPath` (ending with "/"),
// the reason names the folder by its whole path.
Status removeFolder(const FolderHandle& parent, const std::string& name, FolderId expected,
                    std::string_view parentPath = {});

// The folders one run acts in. The items of a run come folder by folder, so each folder is
// walked once and its handle kept for every item in it: the walk costs no system call per
// item. Below `root` (the chosen folder, opened as the user gave it) every level is entered
// without following a link, so an item whose folder became a link since the folder was read is
// refused; a folder outside the root is refused too. With no root (items the user picked one
// by one, from anywhere) each folder is opened as given, or, where the caller knows which
// folder stood there when the item was picked, only while it is still that folder. Handles stay
// open until the walk ends with the run; forget() drops those of a folder the run renamed.
//
// The walk owns every handle it gives out; a caller borrows one (and its fd()) only until it
// asks the walk for another folder or calls forget(): a walk that keeps many folders starts
// afresh and closes them all. Asking for the same folder again closes nothing. So whoever keeps
// a borrowed fd beyond one item, as the block walks of the attribute and date runs do in their
// slots, must be done with it before the walk opens another folder: a block holds the items of
// one folder, and is acted on before the next block is prepared.
//
// A folder moved out of the root, or to another place inside it, while the run is in it is no
// longer where its path says: before a kept handle is lent again, the walk checks that the
// path leads from the root to that very folder still, without following a link, and refuses
// the folder when it does not, so what a run did is named by the path it was done at. A walk
// that lends a folder for many items in a row (the blocks of the attribute and date runs) may
// check only every setRecheckEvery() loans of one folder and at each change of folder.
class FolderWalk {
public:
    // `rootId`, when known, is the folder a read found at `root`: the walk acts in nothing
    // else (see FolderHandle::openSame).
    explicit FolderWalk(std::string root = {}, FolderId rootId = {});
    void setRecheckEvery(int loans) { recheckEvery_ = loans < 1 ? 1 : loans; }

    // The handle of `folder` (a native path; a trailing "/" does not matter), or why there is
    // none. Borrowed: valid until open() of another folder or forget(). With no root and
    // `expected` known, a folder not yet kept is opened only while it is still that very
    // folder (FolderHandle::openSame); a kept one is lent as it is, for the caller to compare.
    Result<const FolderHandle*> open(const std::string& folder, FolderId expected = {});
    // Drops the handles of `folder` and of every folder below it.
    void forget(const std::string& folder);

private:
    // open() without its shortcut for the folder lent last.
    Result<const FolderHandle*> lend(const std::string& folder, FolderId expected);
    Result<const FolderHandle*> keep(std::string key, FolderHandle handle);
    // Whether the path `key` (below the root) still leads to the kept `handle`.
    bool stillThere(const std::string& key, const FolderHandle& handle) const;

    std::string root_;  // without a trailing "/" (but "/" itself); empty: no root
    FolderId rootId_;
    std::optional<FolderHandle> rootHandle_;
    std::string lastLent_;
    const FolderHandle* lastHandle_ = nullptr;  // what open() lent last; null after a failure
    int loans_ = 0;
    int recheckEvery_ = 1;
    std::unordered_map<std::string, FolderHandle> held_;  // by path without a trailing "/"
    std::unordered_set<std::string> moved_;               // kept folders found out of place
};

// The levels of a relative path: "2003/Jan" gives "2003" and "Jan"; empty levels are dropped.
std::vector<std::string> pathLevels(const std::string& relative);

}  // namespace platform::fs
