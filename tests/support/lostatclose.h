// A file system that loses what was written and says so only at the close (NFS, FUSE, a quota),
// for a scope, through the close hook of the program's own files (platform::setCloseCall):
// every such close fails with EIO, or only those of the files of one name. The descriptor is
// closed all the same.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/files/wholefile.h"

namespace testsupport {

namespace lostatclose {

// The name of the files whose closes fail; null for every file.
inline const char* g_name = nullptr;

inline bool named(int fd) {
    if (g_name == nullptr) {
        return true;
    }
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    return size > 0 && std::string_view(target, static_cast<std::size_t>(size))
                           .ends_with("/" + std::string(g_name));
}

inline int close(int fd) {
    const bool lost = named(fd);
    const int closed = ::close(fd);
    if (!lost) {
        return closed;
    }
    errno = EIO;
    return -1;
}

}  // namespace lostatclose

class LostAtClose {
public:
    explicit LostAtClose(const char* name = nullptr)
        : saved_(platform::setCloseCall(lostatclose::close)) {
        lostatclose::g_name = name;
    }
    ~LostAtClose() {
        platform::setCloseCall(saved_);
        lostatclose::g_name = nullptr;
    }
    LostAtClose(const LostAtClose&) = delete;
    LostAtClose& operator=(const LostAtClose&) = delete;

private:
    platform::CloseCall saved_;
};

}  // namespace testsupport
