#include "platform/com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/com/registrydetail.h"
#include "platform/errortext.h"
#include "platform/files/wholefile.h"

namespace com::registry {

using platform::quoted;
using platform::Status;
using platform::systemErrorText;
using platform::systemFailure;

using detail::assign;
using detail::findKey;
using detail::findValue;
using detail::Hive;
using detail::isAtOrBelow;
using detail::isComment;
using detail::KeptLine;
using detail::Key;
using detail::normalKey;
using detail::parse;
using detail::sameText;
using detail::serialise;
using detail::trimmed;
using detail::Value;

namespace {

constexpr const char* kOrganisationFolder = "Tessaly";
constexpr const char* kFileName = "registry.txt";

// Removes the keys `removed` picks. Their comments stay where they stood in the file, with the
// key before them (or before the first key); their other lines were their values and go.
template <class Pick>
bool removeKeys(Hive& hive, Pick removed) {
    Hive remaining;
    remaining.reserve(hive.size());
    bool any = false;
    for (Key& key : hive) {
        if (key.opaque || !removed(key)) {
            remaining.push_back(std::move(key));
            continue;
        }
        any = true;
        for (KeptLine& line : key.kept) {
            if (!isComment(trimmed(line.text))) {
                continue;
            }
            if (remaining.empty()) {
                remaining.push_back({{}, {}, {}, true});
            }
            Key& before = remaining.back();
            before.kept.push_back({before.values.size(), std::move(line.text)});
        }
    }
    hive = std::move(remaining);
    return any;
}

// Files ---------------------------------------------------------------------------------------

bool forAllUsers() {
    const char* scope = std::getenv(kScopeVariable);
    return scope && std::string_view(scope) == "all-users";
}

std::string userFile() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say: it would name another
    // folder for every current folder. platform::configFolder() keeps the same rule for the
    // settings file.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        (config && config[0] == '/') ? std::string(config) : platform::homeFolder() + "/.config";
    return base + "/" + kOrganisationFolder + "/" + kFileName;
}

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// Who may have written a registration that is to be taken: a registration names a library the
// program loads, whose code then runs as the program's user (root too).
enum class Writers {
    Anyone,     // the file this process writes, for its own reading
    Root,       // a registration for all users
    UserOrRoot  // the user's own registration, looked up
};

// Why a registration of the file `info` describes is not taken, or "" when it is: a file that
// someone other than root (or, for the user's own, the user) could have written, as ssh treats
// its configuration.
std::string untrusted(const struct stat& info, Writers writers) {
    if (writers == Writers::Anyone) {
        return {};
    }
    if (info.st_uid != 0 && (writers == Writers::Root || info.st_uid != ::geteuid())) {
        return writers == Writers::Root ? "it is not owned by root"
                                        : "it is owned by neither the user nor root";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "others than its owner can write it";
    }
    return {};
}

// Reads the whole hive; a file (or folder) that does not exist yet holds nothing. A file that
// `writers` may not have written fails, so that it is passed over as if absent; `passedOver`
// then says so.
platform::Result<Hive> load(const std::string& file, Writers writers = Writers::Anyone,
                            std::string* passedOver = nullptr, bool forRewrite = true) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return Hive{};
        }
        return systemFailure("cannot open the registry file " + quoted(file), error);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Status::failure("the registry file " + quoted(file) + " is not a regular file");
    }
    if (const std::string why = untrusted(info, writers); !why.empty()) {
        ::close(fd);
        const std::string said = "the registry file " + quoted(file) + " is passed over: " + why;
        if (passedOver) {
            *passedOver = said;
        }
        return Status::failure(said);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return systemFailure("cannot read the registry file " + quoted(file), error);
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return parse(text, forRewrite);
}

// Writes the whole hive anew, so that a reader sees the old hive or the new one and never half
// of one. A new registry file is readable by all, as the registration for all users must be.
Status replaceFile(const std::string& file, const std::string& text) {
    if (Status replaced = platform::replaceWholeFile(file, text, {.newFileMode = 0644});
        !replaced) {
        return Status::failure("cannot save the registry file " + quoted(file) + ": " +
                               replaced.reason());
    }
    return Status::success();
}

// Holds an exclusive lock on the lock file beside the registry, so that a read-change-write of
// one process never overwrites the change of another. A link in the lock file's place is not
// followed: it could make the program create a file anywhere the link points. Opened for
// reading, which a lock needs: a lock file that another user made (root, started with this
// user's HOME) locks all the same.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        bool made = false;
        fd_ =
            platform::openOrMake(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644, made);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        if (made) {
            platform::giveToFolderOwner(fd_, path);
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                ::close(std::exchange(fd_, -1));
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Loads the hive under the lock, lets `change` edit it, and saves it when `change` says it
// changed anything.
template <class Change>
Status update(Change change) {
    const std::string file = registryFile();
    // A change the file holds already (every save of the settings writes the file-manager
    // entries again) needs neither the lock nor the right to write: a registry file in a folder
    // a person made read-only is no failure then. Decided again under the lock otherwise.
    if (auto current = load(file); current && !change(current.value())) {
        return Status::success();
    }
    // The registration for all users is read by all, whatever the umask.
    const std::optional<mode_t> folderMode =
        forAllUsers() ? std::optional<mode_t>(0755) : std::nullopt;
    if (Status made = platform::makeFolders(folderOf(file), folderMode); !made) {
        return Status::failure("cannot save the registry file " + quoted(file) + ": " +
                               made.reason());
    }
    const std::string lockPath = file + ".lock";
    FileLock lock(lockPath);
    if (!lock.locked()) {
        return systemFailure("cannot lock the registry file " + quoted(lockPath), lock.error());
    }
    auto hive = load(file);
    if (!hive) {
        return hive.status();
    }
    if (!change(hive.value())) {
        return Status::success();
    }
    return replaceFile(file, serialise(hive.value()));
}

bool hasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

Status outOfMemory() {
    return Status::failure("not enough memory to change the registry");
}

}  // namespace

std::string registryFile() {
    try {
        if (forAllUsers()) {
            const std::vector<std::string> shared = allUsersFiles();
            return shared.empty() ? std::string() : shared.front();
        }
        return userFile();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<std::string> allUsersFiles() {
    try {
        std::vector<std::string> files;
        const char* dirs = std::getenv("XDG_CONFIG_DIRS");
        const std::string_view list = dirs ? dirs : "";
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string_view::npos) {
                end = list.size();
            }
            // Relative entries are ignored, as the XDG rules say.
            std::string folder(list.substr(start, end - start));
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            if (!folder.empty() && folder.front() == '/') {
                const std::string file = (folder == "/" ? std::string() : folder) + "/" +
                                         kOrganisationFolder + "/" + kFileName;
                if (std::find(files.begin(), files.end(), file) == files.end()) {
                    files.push_back(file);
                }
            }
            start = end + 1;
        }
        if (files.empty()) {
            files.push_back(std::string("/etc/xdg/") + kOrganisationFolder + "/" + kFileName);
        }
        return files;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::optional<std::string> value(const std::string& key, const std::string& name,
                                 std::vector<std::string>* passedOver) {
    try {
        const std::string path = normalKey(key);
        std::vector<std::pair<std::string, Writers>> files{
            {registryFile(), forAllUsers() ? Writers::Root : Writers::UserOrRoot}};
        for (std::string& shared : allUsersFiles()) {
            if (shared != files.front().first) {
                files.emplace_back(std::move(shared), Writers::Root);
            }
        }
        // A registration that cannot be read holds nothing; the next one may hold the key.
        for (const auto& [file, writers] : files) {
            std::string distrusted;
            auto hive = load(file, writers, &distrusted, false);
            if (!hive) {
                if (passedOver && !distrusted.empty()) {
                    passedOver->push_back(std::move(distrusted));
                }
                continue;
            }
            Key* found = findKey(hive.value(), path);
            if (!found) {
                continue;
            }
            if (const Value* stored = findValue(*found, name)) {
                return stored->data;
            }
        }
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Status setValue(const std::string& key, const std::string& name, const std::string& value) {
    try {
        const std::string path = normalKey(key);
        if (path.empty()) {
            return Status::failure("cannot set a registry value without a key");
        }
        // A line break in a key would split its section line; the file cannot hold NUL.
        if (path.find_first_of("\r\n") != std::string::npos || hasNul(path)) {
            return Status::failure("the registry key " + quoted(path.c_str()) +
                                   " holds a line break or NUL character");
        }
        if (hasNul(name) || hasNul(value)) {
            return Status::failure("a value of the registry key " + quoted(path) +
                                   " holds a NUL character, which the registry cannot store");
        }
        return update([&](Hive& hive) {
            Key* target = findKey(hive, path);
            if (!target) {
                hive.push_back({path, {}, {}, false});
                target = &hive.back();
            }
            if (const Value* existing = findValue(*target, name);
                existing && existing->data == value) {
                return false;
            }
            assign(*target, name, value);
            return true;
        });
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

Status deleteKey(const std::string& key) {
    try {
        const std::string path = normalKey(key);
        if (path.empty()) {
            return Status::failure("cannot delete a registry key without its name");
        }
        auto removeBelow = [&](Hive& hive) {
            return removeKeys(hive, [&](const Key& k) { return isAtOrBelow(k.path, path); });
        };
        // Nothing to remove: leave the folder and the file alone (and uncreated).
        auto current = load(registryFile());
        if (current && !removeBelow(current.value())) {
            return Status::success();
        }
        return update(removeBelow);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool keyExists(const std::string& key) {
    try {
        const std::string path = normalKey(key);
        if (path.empty()) {
            return false;
        }
        auto hive = load(registryFile());
        if (!hive) {
            return false;
        }
        return std::any_of(hive.value().begin(), hive.value().end(),
                           [&](const Key& k) { return !k.opaque && isAtOrBelow(k.path, path); });
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Status deleteEmptyKey(const std::string& key) {
    try {
        const std::string path = normalKey(key);
        if (path.empty()) {
            return Status::failure("cannot delete a registry key without its name");
        }
        bool hasSubKeys = false;
        auto removeKey = [&](Hive& hive) {
            hasSubKeys = std::any_of(hive.begin(), hive.end(), [&](const Key& k) {
                return !k.opaque && k.path.size() > path.size() && isAtOrBelow(k.path, path);
            });
            if (hasSubKeys) {
                return false;
            }
            return removeKeys(hive, [&](const Key& k) { return sameText(k.path, path); });
        };
        const auto refused = [&] {
            return Status::failure("cannot delete the registry key " + quoted(path) +
                                   ": keys lie below it");
        };
        // Nothing to remove: leave the folder and the file alone (and uncreated).
        auto current = load(registryFile());
        if (current && !removeKey(current.value())) {
            return hasSubKeys ? refused() : Status::success();
        }
        // Decided again under the lock: another process may have changed the file meanwhile.
        if (Status status = update(removeKey); !status) {
            return status;
        }
        return hasSubKeys ? refused() : Status::success();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

std::vector<std::string> subKeys(const std::string& key) {
    try {
        std::vector<std::string> names;
        auto hive = load(registryFile());
        if (!hive) {
            return names;
        }
        const std::string path = normalKey(key);
        for (const Key& k : hive.value()) {
            std::string_view rest;
            if (k.opaque) {
                continue;
            }
            if (path.empty()) {
                rest = k.path;
            } else if (k.path.size() > path.size() && isAtOrBelow(k.path, path)) {
                rest = std::string_view(k.path).substr(path.size() + 1);
            } else {
                continue;
            }
            // "A\B\C" alone makes "B" a sub-key of "A", as creating it would have.
            const std::string_view child = rest.substr(0, rest.find('\\'));
            bool known = false;
            for (const std::string& name : names) {
                known = known || sameText(name, child);
            }
            if (!known) {
                names.emplace_back(child);
            }
        }
        return names;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace com::registry
