/*
 * Makes one uniquely named folder under the system's temporary folder per TempDir and builds every
 * path below it with file(). TempDir's destructor and RemovedAtEnd share removeTree, which first
 * gives the owner full rights on every entry and then deletes the tree. All of removeTree's errors
 * go to an error code, so neither destructor throws. The free helpers read files, list folders and
 * check whether the file system keeps extreme timestamps.
 */
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so the string's own buffer must be passed
    // and then kept as the path.
    std::string pattern = (fs::temp_directory_path() / "quenza-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

namespace {

// Every filesystem call here takes `ec`, so nothing throws from a destructor. An entry that is
// already gone simply ends the walk, and remove_all still runs.
void removeTree(const std::string& path) {
    std::error_code ec;
    // Tests may leave read-only entries behind, the folder itself among them; make them
    // writable so removal succeeds. A link is left as it is: its target is not the test's.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        // The top folder comes first because one without read or execute rights cannot be listed,
        // so the walk below would see none of its entries.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // Without write rights on a folder, remove_all cannot delete the entries inside it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
}

}  // namespace

TempDir::~TempDir() {
    removeTree(path_);
}

RemovedAtEnd::~RemovedAtEnd() {
    removeTree(path_);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string target = file(name);
    // Truncates an existing file. A file that cannot be opened leaves nothing written and still
    // returns the path.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << bytes;
    return target;
}

std::string TempDir::mkdir(const std::string& name) const {
    const std::string target = file(name);
    // Also makes missing parents, so mkdir("a/b") works on its own. This overload throws on
    // failure.
    fs::create_directories(target);
    return target;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // When the file could not be opened, nothing is copied and the result is "".
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

const std::vector<std::int64_t>& secondsPastEveryDate() {
    // Built once on first call and shared. The order is 2^62, then the largest, then the smallest
    // 64-bit second.
    static const std::vector<std::int64_t> seconds = {std::int64_t{1} << 62,
                                                      std::numeric_limits<std::int64_t>::max(),
                                                      std::numeric_limits<std::int64_t>::min()};
    return seconds;
}

bool setTimesKept(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                      {static_cast<time_t>(seconds), 0}};
    struct stat look {};
    // The modified time is read back and compared, so a file system that clamps or narrows the
    // value (ext4, for example, keeps far fewer bits) gives false even when utimensat succeeds.
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && ::stat(path.c_str(), &look) == 0 &&
           look.st_mtim.tv_sec == seconds;
}

}  // namespace testsupport
