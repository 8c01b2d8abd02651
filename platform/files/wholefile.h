// Whole-file replacement, the one way the program's own files (text lists, the registry, the
// settings file) are rewritten: the new content goes into a new file beside the old one, which
// takes the old one's owner, group and permissions, is flushed to disk and renamed over it; then
// the folder is flushed, so that the rename survives a crash too. A reader sees the old file or the
// new one, never half of one, and a failure anywhere leaves the old file whole (or no file where
// there was none) and no temporary file behind. Free of Qt: the tag library's registration uses it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// What the callers of replaceWholeFile choose for themselves.
struct Replacement {
    // The permissions of a file where none was, set exactly whatever the umask; by default
    // those of any new file (0666 less the umask). A file that was there keeps its own.
    std::optional<mode_t> newFileMode = std::nullopt;
};

// Puts `bytes` in place of the file at `path` (its exact bytes), all or nothing. The path is
// taken as it is: a caller that must not replace a link or a folder checks that first, and one
// that keeps a link resolves it and passes the file behind it. A failure's reason says which
// step failed, without naming the file (the caller does).
Status replaceWholeFile(const std::string& path, std::string_view bytes,
                        const Replacement& how = {});

// Makes `folder` and every missing folder above it, by the path's bytes, so that a whole-file
// replacement has a place to go. Folders that exist, links to folders included, are left as they
// are. Each folder made here gets `newFolderMode` exactly, whatever the umask, where one is given
// (the registration for all users is read by all, the file-manager data folder is private), and
// 0777 less the umask otherwise. A failure's reason names the step that failed.
Status makeFolders(const std::string& folder, std::optional<mode_t> newFolderMode = std::nullopt);

// Root making a file or folder of the program's inside a folder another user owns (sudo keeps
// HOME: the person's ~/.config and ~/.local/share; a program folder the person built in) gives
// it the folder's owner and group, as though that person had made it: root's would leave the
// person unable to save over it, append to it or remove what is in it, and unable even to read
// a folder made 0700. `fd` is the entry this process has just made (mkdir, or an open with
// O_CREAT | O_EXCL), never one it found; `path` names it, or an entry beside it. Nothing changes
// for any other user, nor in a folder root owns; where root cannot give it away (a user namespace
// without that user), the entry stays root's.
void giveToFolderOwner(int fd, const std::string& path);

// open(2) of a file that is made where it is missing (`flags` without O_CREAT and O_EXCL, which
// are added for that), telling whether this very call made it, so that giveToFolderOwner takes
// the new file only. -1 with errno as open sets it.
int openOrMake(const std::string& path, int flags, mode_t mode, bool& made);

// The user's home folder by its bytes, below which the settings and the component registry keep
// their files: $HOME, or where it is not set the home the system's user table gives ("/" where
// neither tells one).
std::string homeFolder();

// Writes every byte to `fd`, going on after short writes and interruptions; fails with the
// system's reason.
Status writeAll(int fd, std::string_view bytes);

// The write call through which the writers of the program's own files put their bytes; write(2)
// unless a test puts a failing one in its place. Returns the one it replaces. Not for use while
// another thread writes. Process-wide: set by tests only.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
WriteCall setWriteCall(WriteCall call);
// One call of the write call in force.
ssize_t writeSome(int fd, const void* data, std::size_t size);
// The same for closing a file of the program's own after writing it: on some file systems
// (NFS, FUSE, a quota) a write fails only at the close. close(2) unless a test puts one in its
// place, which must close the descriptor all the same.
using CloseCall = int (*)(int fd);
CloseCall setCloseCall(CloseCall call);
int closeWritten(int fd);

}  // namespace platform
