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
#include <unordered_map>
#include <utility>

#include "platform/errortext.h"
#include "platform/files/wholefile.h"
#include "platform/text/asciicase.h"

namespace com::registry {

using platform::quoted;
using platform::Status;
using platform::systemErrorText;
using platform::systemFailure;

namespace {

constexpr const char* kOrganisationFolder = "Tessaly";
constexpr const char* kFileName = "registry.txt";

struct Value {
    std::string name;  // "" is the key's default value
    std::string data;
    // The line the value was read from, written back as it stood while the value is unchanged
    // (a hand-written "@ = \"x\"" stays so); empty for a value set since.
    std::string line;
};

// A line of the file that holds no value we read: a comment, a value of a type we do not keep
// (dword:, hex:), a line of no known shape. Written back as it stood, after the first `before`
// values of its key, so that a change of one value never loses what a person wrote around it.
struct KeptLine {
    std::size_t before = 0;
    std::string text;
};

struct Key {
    std::string path;  // as first spelt, parts joined by single backslashes
    std::vector<Value> values;
    std::vector<KeptLine> kept;
    // Lines that belong to no key we read: those before the first section, and a section whose
    // header we cannot read (its header is the first kept line). No lookup ever finds them.
    bool opaque = false;
};

// In file order, so that a rewrite disturbs a hand-edited file as little as possible.
using Hive = std::vector<Key>;

// Letter case is folded for ASCII only; the registry's own folding covers more of Unicode, but
// every key and value name we write is plain ASCII.
bool sameText(std::string_view a, std::string_view b) {
    return platform::equalIgnoringAsciiCase(a, b);
}

// True for `key` itself and every key below it; "A\B" is not below "A\" + "BC".
bool isAtOrBelow(std::string_view path, std::string_view key) {
    if (path.size() < key.size() || !sameText(path.substr(0, key.size()), key)) {
        return false;
    }
    return path.size() == key.size() || path[key.size()] == '\\';
}

// "A\\B\" and "A\B" name the same key: empty parts are dropped.
std::string normalKey(std::string_view key) {
    std::string result;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string_view::npos) {
            end = key.size();
        }
        if (end > start) {
            if (!result.empty()) {
                result += '\\';
            }
            result += key.substr(start, end - start);
        }
        start = end + 1;
    }
    return result;
}

Key* findKey(Hive& hive, std::string_view path) {
    for (Key& key : hive) {
        if (!key.opaque && sameText(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

Value* findValue(Key& key, std::string_view name) {
    for (Value& value : key.values) {
        if (sameText(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

void assign(Key& key, const std::string& name, const std::string& data,
            const std::string& line = {}) {
    if (Value* existing = findValue(key, name)) {
        existing->data = data;
        existing->line = line;
    } else {
        key.values.push_back({name, data, line});
    }
}

// The file format ---------------------------------------------------------------------------
// Like a .reg file: "[KEY\PATH]" opens a key, `"name"="value"` and `@="value"` give its values.
// Inside quotes, backslash, double quote, line feed and carriage return are escaped so that
// every value stays on one line.

std::string escaped(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    for (const char c : text) {
        switch (c) {
            case '\\':
                result += "\\\\";
                break;
            case '"':
                result += "\\\"";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            default:
                result += c;
        }
    }
    result += '"';
    return result;
}

// Reads a quoted string that begins at `pos`; leaves `pos` after the closing quote.
bool readQuoted(std::string_view line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') {
        return false;
    }
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos == line.size()) {
            return false;
        }
        const char next = line[pos];
        // A hand-written escape we do not know stands for the character itself.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return false;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// `"name"="value"` or `@="value"`; nothing for a line of any other shape.
bool parseValueLine(std::string_view line, Value& value) {
    std::size_t pos = 0;
    if (line[0] == '@') {
        value.name.clear();
        pos = 1;
    } else if (!readQuoted(line, pos, value.name)) {
        return false;
    }
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
    if (pos == line.size() || line[pos] != '=') {
        return false;
    }
    ++pos;
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
    if (!readQuoted(line, pos, value.data)) {
        return false;
    }
    return trimmed(line.substr(pos)).empty();
}

std::string folded(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = platform::asciiLower(c);
    }
    return result;
}

// A line a person keeps for reading, not a value: it stays where it stood when the key around
// it goes.
bool isComment(std::string_view trimmedLine) {
    return !trimmedLine.empty() && (trimmedLine[0] == ';' || trimmedLine[0] == '#');
}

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

// Lenient: blank lines, comments, a leading BOM and lines we cannot read are passed over, so
// that one bad hand edit does not hide every registration. With `forRewrite`, every line but
// the blank ones is kept, so that a rewrite puts back what it did not change; a lookup needs
// the values alone.
Hive parse(std::string_view text, bool forRewrite) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    Hive hive;
    // Where each key lies in the hive, by its path in lower case: a file of many keys is read
    // in one pass, not searched again for every section.
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '[')));
    std::unordered_map<std::string, std::size_t> values;
    constexpr std::size_t kFewValues = 8;
    Key* current = nullptr;
    // Lines that belong to no key: those before the first section, and those of a section
    // whose header cannot be read.
    const auto keepOutside = [&](std::string_view line, bool startsBlock) {
        if (!forRewrite) {
            current = nullptr;
            return;
        }
        if (startsBlock || !current) {
            hive.push_back({{}, {}, {}, true});
            current = &hive.back();
        }
        current->kept.push_back({0, std::string(line)});
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view asWritten = text.substr(start, end - start);
        if (!asWritten.empty() && asWritten.back() == '\r') {
            asWritten.remove_suffix(1);
        }
        const std::string_view line = trimmed(asWritten);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (line[0] == '[') {
            const std::string path =
                line.back() == ']' ? normalKey(line.substr(1, line.size() - 2)) : std::string();
            if (path.empty()) {
                keepOutside(asWritten, true);
                continue;
            }
            const auto [at, added] = index.try_emplace(folded(path), hive.size());
            if (added) {
                hive.push_back({path, {}, {}, false});
            }
            current = &hive[at->second];
            continue;
        }
        Value value;
        if (current && current->opaque) {
            current->kept.push_back({0, std::string(asWritten)});
            continue;
        }
        if (!current) {
            keepOutside(asWritten, false);
            continue;
        }
        if (isComment(line) || !parseValueLine(line, value)) {
            if (forRewrite) {
                current->kept.push_back({current->values.size(), std::string(asWritten)});
            }
            continue;
        }
        if (forRewrite) {
            value.line = asWritten;
        }
        // A key holds a few values; one of many is found through an index of its own, named by
        // the key's place and the value's name (a line break is in neither).
        const auto valueIndexName = [&](const Value& v) {
            return std::to_string(current - hive.data()) + '\n' + folded(v.name);
        };
        if (current->values.size() < kFewValues) {
            assign(*current, value.name, value.data, value.line);
            if (current->values.size() == kFewValues) {
                for (std::size_t i = 0; i < kFewValues; ++i) {
                    values.emplace(valueIndexName(current->values[i]), i);
                }
            }
            continue;
        }
        const auto [at, added] = values.try_emplace(valueIndexName(value), current->values.size());
        if (added) {
            current->values.push_back(std::move(value));
        } else {
            current->values[at->second].data = std::move(value.data);
            current->values[at->second].line = std::move(value.line);
        }
    }
    return hive;
}

std::string serialise(const Hive& hive) {
    std::string text;
    for (const Key& key : hive) {
        if (!text.empty()) {
            text += '\n';
        }
        if (!key.opaque) {
            text += '[' + key.path + "]\n";
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i <= key.values.size(); ++i) {
            for (; kept < key.kept.size() && key.kept[kept].before <= i; ++kept) {
                text += key.kept[kept].text;
                text += '\n';
            }
            if (i == key.values.size()) {
                break;
            }
            const Value& value = key.values[i];
            if (!value.line.empty()) {
                text += value.line;
            } else {
                text += value.name.empty() ? std::string("@") : escaped(value.name);
                text += '=';
                text += escaped(value.data);
            }
            text += '\n';
        }
    }
    return text;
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
