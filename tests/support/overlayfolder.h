// A folder on the kernel's overlay file system, as containers and live systems have them: a
// lower layer the test fills before mounting, an upper layer that takes every change (on the
// temporary folder's own file system, or on a tmpfs of its own), and the merged view the runs
// act in. A change to an entry of the lower layer copies it, and each folder above it, to the
// upper layer first: a new inode below with a new birth time, and no file handle. Mounting
// needs root (or a user namespace the kernel lets mount); where it is refused, `reason()` says
// why and the caller skips.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/tempdir.h"

namespace testsupport {

enum class UpperLayer { SameFileSystem, Tmpfs };

class OverlayFolder {
public:
    // `fill` is called with the lower layer's path before the mount.
    template <typename Fill>
    OverlayFolder(UpperLayer upper, Fill fill) {
        lower_ = dir_.mkdir("lower");
        fill(lower_);
        std::string layers = dir_.mkdir("layers");
        if (upper == UpperLayer::Tmpfs) {
            if (::mount("tmpfs", layers.c_str(), "tmpfs", 0, "size=16m") != 0) {
                reason_ = refused("a tmpfs for the upper layer");
                return;
            }
            tmpfs_ = layers;
        }
        const std::string upperDir = layers + "/upper";
        const std::string workDir = layers + "/work";
        ::mkdir(upperDir.c_str(), 0755);
        ::mkdir(workDir.c_str(), 0755);
        const std::string merged = dir_.mkdir("merged");
        const std::string options =
            "lowerdir=" + lower_ + ",upperdir=" + upperDir + ",workdir=" + workDir;
        if (::mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
            reason_ = refused("an overlay file system");
            return;
        }
        merged_ = merged;
    }
    ~OverlayFolder() {
        for (const std::string& mounted : {merged_, tmpfs_}) {
            if (!mounted.empty()) {
                ::umount2(mounted.c_str(), MNT_DETACH);
            }
        }
    }
    OverlayFolder(const OverlayFolder&) = delete;
    OverlayFolder& operator=(const OverlayFolder&) = delete;

    // The merged view; empty when the mount was refused.
    const std::string& path() const { return merged_; }
    const std::string& reason() const { return reason_; }
    // A folder beside the mount, on the temporary folder's own file system.
    std::string aside(const std::string& name) const { return dir_.mkdir(name); }

private:
    static std::string refused(const std::string& what) {
        return "this system does not let the test mount " + what + " (" + std::strerror(errno) +
               (::geteuid() != 0 ? ", not root" : "") + ")";
    }

    TempDir dir_;
    std::string lower_;
    std::string tmpfs_;
    std::string merged_;
    std::string reason_;
};

}  // namespace testsupport
