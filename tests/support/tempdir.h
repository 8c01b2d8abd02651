// A temporary directory that removes itself, for tests that need real files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute path without a trailing "/".
    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Creates (or replaces) a file with the given bytes; returns its path.
    std::string write(const std::string& name, const std::string& bytes = {}) const;
    // Creates a directory below this one; returns its path.
    std::string mkdir(const std::string& name) const;

private:
    std::string path_;
};

// Removes a folder a test made itself outside TempDir's place (another file system, a name
// another test looks for), and everything below it, however the test ends: an ASSERT that
// fails half way leaves nothing behind either. What is gone already is no failure.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::string path) : path_(std::move(path)) {}
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::string path_;
};

// Whole content of a file, or "" when it cannot be read.
std::string readAll(const std::string& path);

// The names in a folder, in the order the system lists them.
std::vector<std::string> entriesOf(const std::string& folder);

// Seconds past every date a clock can show, which tmpfs keeps as it keeps any 64-bit second:
// 2^62 and the largest and smallest 64-bit second.
const std::vector<std::int64_t>& secondsPastEveryDate();
// Sets the accessed and modified times of `path` to `seconds`; false where the file system does
// not keep that time.
bool setTimesKept(const std::string& path, std::int64_t seconds);

// The folder that the test main created for this process (HOME, XDG folders and the program
// folder lie below it).
const std::string& sandboxRoot();

}  // namespace testsupport
