// A folder on a file system that gives a deleted entry's inode number to the next entry made,
// as ext4 does: the tests of the undo's identity need the reuse a user meets there, not only
// the one a test can fake. The temporary folder where its file system reuses numbers; else an
// ext4 image made with mkfs.ext4 and mounted (loop) inside it, where the test may mount one
// (root); else none, and the caller skips.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/tempdir.h"

namespace testsupport {

// Whether a file deleted in `folder` gives its number to the next file made there.
inline bool reusesInodeNumbers(const std::string& folder) {
    const std::string probe = folder + "/.reuse-probe";
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::ofstream(probe).put('x');
        struct stat first {};
        if (::stat(probe.c_str(), &first) != 0 || ::unlink(probe.c_str()) != 0) {
            return false;
        }
        std::ofstream(probe).put('y');
        struct stat second {};
        const bool same = ::stat(probe.c_str(), &second) == 0 && second.st_ino == first.st_ino;
        ::unlink(probe.c_str());
        if (same) {
            return true;
        }
    }
    return false;
}

class ReusingFolder {
public:
    ReusingFolder() {
        const std::string plain = dir_.mkdir("plain");
        if (reusesInodeNumbers(plain)) {
            path_ = plain;
            return;
        }
        if (::geteuid() != 0) {
            return;
        }
        const std::string image = dir_.file("ext4.img");
        const std::string mountPoint = dir_.mkdir("ext4");
        const std::string make = "truncate -s 32M '" + image + "' && mkfs.ext4 -q -F -I 256 '" +
                                 image + "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" +
                                 mountPoint + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            return;
        }
        mounted_ = mountPoint;
        if (reusesInodeNumbers(mountPoint)) {
            path_ = mountPoint;
        }
    }
    ~ReusingFolder() {
        if (!mounted_.empty()) {
            ::umount2(mounted_.c_str(), MNT_DETACH);
        }
    }
    ReusingFolder(const ReusingFolder&) = delete;
    ReusingFolder& operator=(const ReusingFolder&) = delete;

    // Empty when no such folder could be had.
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string mounted_;
    std::string path_;
};

}  // namespace testsupport
