// A folder that exists but that no path can reach: nested by handle, each level 200 bytes,
// until the path passes PATH_MAX. Even root, who reads every folder whatever its mode, cannot
// read it by its name. Removed by handle too.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

class DeepFolder {
public:
    DeepFolder(const std::string& parent, const std::string& name) : top_(parent + "/" + name) {
        ::mkdir(top_.c_str(), 0755);
        int fd = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY);
        for (int depth = 0; depth < kDepth && fd >= 0; ++depth) {
            ::mkdirat(fd, kLevel.c_str(), 0755);
            const int next = ::openat(fd, kLevel.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~DeepFolder() {
        std::vector<int> chain{::open(top_.c_str(), O_RDONLY | O_DIRECTORY)};
        for (int depth = 0; depth < kDepth && chain.back() >= 0; ++depth) {
            chain.push_back(::openat(chain.back(), kLevel.c_str(), O_RDONLY | O_DIRECTORY));
        }
        for (std::size_t i = chain.size() - 1; i > 0; --i) {
            if (chain[i] >= 0) {
                ::close(chain[i]);
            }
            ::unlinkat(chain[i - 1], kLevel.c_str(), AT_REMOVEDIR);
        }
        ::close(chain.front());
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The path of the deepest level, with a trailing "/".
    std::string bottom() const {
        std::string path = top_;
        for (int depth = 0; depth < kDepth; ++depth) {
            path += "/" + kLevel;
        }
        return path + "/";
    }

private:
    static constexpr int kDepth = 24;
    inline static const std::string kLevel = std::string(200, 'd');
    std::string top_;
};

}  // namespace testsupport
