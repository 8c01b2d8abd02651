// The lock beside the settings file, as lock files on this desktop are kept: a file made
// exclusively, holding the owner's process id, the program and the host, and held with flock
// while it is there. A lock whose owner is gone is taken over: one of this program's own layout
// on this host that no one holds (whatever process its number now names: a crashed instance's
// number is soon reused), another program's file of a process that no longer runs on this host
// and holds no flock on it, a lock link of that kind ("user@host.pid:…", as some editors make),
// or any other link (no saving program makes one).
#pragma once

#include <string>

namespace settings {

class SaveLock {
public:
    SaveLock() = default;
    // Removes the lock file, when it is still this lock's.
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // "" once the lock at `path` is held; otherwise why not (waiting up to 5 s for a running
    // program's save).
    std::string take(const std::string& path);

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace settings
