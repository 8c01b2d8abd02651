#include "settings/store/savelock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/errortext.h"
#include "platform/files/wholefile.h"

namespace settings {

namespace {

// How long a save waits for another program's save of the same file.
constexpr int kLockWaitMs = 5000;
constexpr const char* kBusy = "another program is saving it";
// The program's line in its own lock files.
constexpr std::string_view kProgram = "QuenzaRen";

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

bool running(long pid) {
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

long pidOf(std::string_view text) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos) {
        return -1;
    }
    return std::stol(std::string(text));
}

// A lock link of an editor: "user@host.pid:…".
bool linkOwnerRuns(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    target.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    const auto at = target.find('@');
    const auto colon = target.find(':', at == target.npos ? 0 : at);
    const auto dot = target.rfind('.', colon);
    if (at == target.npos || colon == target.npos || dot == target.npos || dot < at) {
        return false;
    }
    return target.substr(at + 1, dot - at - 1) == hostName() &&
           running(pidOf(std::string_view(target).substr(dot + 1, colon - dot - 1)));
}

// A lock file: its owner's process id, program and host, one a line. Nobody's: a handle of it,
// held exclusively, which the caller closes once it has removed the lock; -1 while its owner
// runs, or where that cannot be told. Held open, the lock's inode cannot pass to a lock made
// after it, so the one removed is the very one found to be nobody's.
int nobodysLock(const std::string& path, const struct stat& found) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;  // cannot tell: waited for as another's
    }
    // Exclusively: of two programs that find the same old lock, one removes it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;  // held
    }
    std::string text(1024, '\0');
    const ssize_t length = ::read(fd, text.data(), text.size());
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::vector<std::string_view> lines;
    for (std::string_view rest = text; !rest.empty();) {
        const auto end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
    }
    const long pid = lines.empty() ? -1 : pidOf(lines[0]);
    bool runs = false;
    if (pid < 0) {
        // A lock being made this instant holds nothing yet; an old one that never will is
        // nobody's.
        runs = std::chrono::system_clock::now() -
                   std::chrono::system_clock::from_time_t(found.st_mtime) <
               std::chrono::seconds(2);
    } else if (lines.size() >= 3 && !lines[2].empty() && lines[2] != hostName()) {
        // A lock of another host cannot be checked from here.
        runs = true;
    } else if (lines.size() >= 2 && lines[1] == kProgram) {
        // This program holds its lock with flock before it writes its number: one of its own
        // that nobody holds is a crashed instance's, whatever process has its number by now.
        runs = false;
    } else {
        runs = running(pid);
    }
    if (runs) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the lock at `path` when it is still the entry `found` (and, for a lock file, the
// one `held` has open); "" or why it could not be removed.
std::string removeLock(const std::string& path, const struct stat& found, int held) {
    struct stat again {};
    struct stat open {};
    const bool same = ::lstat(path.c_str(), &again) == 0 && again.st_dev == found.st_dev &&
                      again.st_ino == found.st_ino &&
                      (held < 0 || (::fstat(held, &open) == 0 && open.st_dev == again.st_dev &&
                                    open.st_ino == again.st_ino));
    std::string why;
    if (same && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = platform::quoted(path) + ": " + platform::systemErrorText(errno);
    }
    if (held >= 0) {
        ::close(held);
    }
    return why;
}

}  // namespace

SaveLock::~SaveLock() {
    if (fd_ < 0) {
        return;
    }
    struct stat mine {};
    struct stat there {};
    if (::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &there) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino) {
        ::unlink(path_.c_str());
    }
    ::close(fd_);
}

std::string SaveLock::take(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    for (;;) {
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            platform::giveToFolderOwner(fd, path);
            ::flock(fd, LOCK_EX | LOCK_NB);
            path_ = path;
            fd_ = fd;
            const platform::Status written =
                platform::writeAll(fd, std::to_string(::getpid()) + "\n" + std::string(kProgram) +
                                           "\n" + hostName() + "\n");
            // The system's reason alone ("File too large"), as for the settings file itself.
            return written ? std::string() : platform::systemTextOf(written.reason());
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EEXIST) {
            return platform::quoted(path) + ": " + platform::systemErrorText(errno);
        }
        struct stat found {};
        if (::lstat(path.c_str(), &found) != 0) {
            continue;  // gone meanwhile
        }
        if (!S_ISREG(found.st_mode) && !S_ISLNK(found.st_mode)) {
            return platform::quoted(path) + " is not a regular file";
        }
        // A lock link is nobody's when its owner is gone; a lock file, held open from the
        // look at it until it is removed.
        const int held = S_ISLNK(found.st_mode) ? -1 : nobodysLock(path, found);
        if (S_ISLNK(found.st_mode) ? !linkOwnerRuns(path) : held >= 0) {
            if (std::string why = removeLock(path, found, held); !why.empty()) {
                return why;
            }
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return kBusy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace settings
