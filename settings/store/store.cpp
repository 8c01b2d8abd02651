#include "settings/store/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/wholefile.h"
#include "platform/process/programfolder.h"
#include "platform/text/basename.h"
#include "platform/text/nativepath.h"
#include "settings/conversions.h"
#include "settings/keys/keys.h"
#include "settings/store/inifile.h"
#include "settings/store/savelock.h"

namespace settings {

namespace {

std::string describe(const std::string& path) {
    return platform::quoted(path);
}

// Why `path` may not be opened, or "" when it may: opening a FIFO waits for a writer that never
// comes. A missing file is fine (it reads as empty and is created on write).
std::string refusal(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        return error == ENOENT ? std::string()
                               : describe(path) + ": " + platform::systemErrorText(error);
    }
    if (!S_ISREG(info.st_mode)) {
        return describe(path) + " is not a regular file";
    }
    return {};
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

constexpr const char* kNotOurs =
    "it is a link to a file that holds anything but this program's settings";

// What the file holds now, into `bytes`: the save starts from it and changes only the lines of
// its keys. A missing file holds nothing, unless a link leads to it. "" or why not.
std::string readCurrent(const std::string& target, bool throughLink, std::string& bytes) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        return throughLink ? kNotOurs : "";
    }
    auto content = platform::fs::readWholeFile(target);
    if (!content) {
        return content.reason();
    }
    bytes = std::move(content.value());
    return {};
}

// A name a save of `base` makes beside it, left by a save that was killed: the copy the
// program's earlier versions wrote ("<base>.XXXXXX" with six letters and digits as mkstemp draws
// them, jumbled) or the new file of a replacement (".<base>.<pid>.<n>.<hex>.tmp"). Six
// characters a person gives a copy change between lower case, upper case and digits at most
// once ("backup", "Backup", "mine01", "OLD123"): such a file is theirs. Now and then a drawn
// name looks like that too, and is then left where it is.
bool leftoverName(std::string_view name, std::string_view base) {
    const auto all = [](std::string_view text, const char* of) {
        return !text.empty() && text.find_first_not_of(of) == text.npos;
    };
    constexpr const char* kDigits = "0123456789";
    if (name.size() == base.size() + 7 && name.starts_with(base) && name[base.size()] == '.') {
        const std::string_view drawn = name.substr(base.size() + 1);
        if (!all(drawn, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
            return false;
        }
        const auto kind = [](char c) { return c >= 'a' ? 0 : c >= 'A' ? 1 : 2; };
        int changes = 0;
        for (std::size_t i = 1; i < drawn.size(); ++i) {
            changes += kind(drawn[i]) != kind(drawn[i - 1]) ? 1 : 0;
        }
        return changes > 1;
    }
    if (!name.starts_with(".") || !name.substr(1).starts_with(base) || !name.ends_with(".tmp")) {
        return false;
    }
    std::string_view rest = name.substr(1 + base.size());
    rest.remove_suffix(4);
    // ".<pid>.<n>.<hex>"
    std::vector<std::string_view> parts;
    while (rest.starts_with('.')) {
        rest.remove_prefix(1);
        const auto dot = rest.find('.');
        parts.push_back(rest.substr(0, dot));
        rest = dot == rest.npos ? std::string_view() : rest.substr(dot);
    }
    return parts.size() == 3 && all(parts[0], kDigits) && all(parts[1], kDigits) &&
           all(parts[2], "0123456789abcdef");
}

// Removes what killed saves of `target` left beside it: regular files of those names that this
// user owns, nothing else. Called under the lock, while no other save of the file is under way.
void removeLeftovers(const std::string& target) {
    const std::string_view base = platform::fs::baseName(target);
    DIR* folder = ::opendir(folderOf(target).c_str());
    if (folder == nullptr) {
        return;
    }
    const int fd = ::dirfd(folder);
    while (const struct dirent* entry = ::readdir(folder)) {
        struct stat info {};
        if (leftoverName(entry->d_name, base) &&
            ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

// Whether a key as the file holds it is one of this program's, every one of which is written
// as it is spelt.
bool programKey(std::string_view written) {
    return isSettingsKey(QString::fromUtf8(written.data(), static_cast<qsizetype>(written.size())));
}

// Counts saturate at the limits of the 32-bit values they are stored as.
qint64 within32Bits(qint64 count) {
    return std::clamp<qint64>(count, std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max());
}

// A count as the file holds it, read as loading reads it: a text that is no 32-bit number
// (one out of range too) counts as nothing, the 0 loading keeps for it, so that what is added
// at saving goes on from what the program showed.
qint64 savedCount(const QString& text) {
    return toInt32(text).value_or(0);
}

}  // namespace

// The location is set here rather than left to QSettings, which takes a relative
// XDG_CONFIG_HOME from the current folder; it is the registry's rule as well.
SettingsStore::SettingsStore()
    : SettingsStore(platform::configFolder() + QStringLiteral("/Tessaly/Quenza Renamer.ini")) {}

SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {
    const std::string native = platform::nativePath(path_);
    if (const std::string why = refusal(native); !why.empty()) {
        readStatus_ = platform::Status::failure("cannot read the settings file " + why);
        return;
    }
    // Read by its bytes, whatever they spell, and parsed here: Qt would be handed a name (and
    // a folder whose name is not UTF-8 only through /proc), and keeps what it read of a file by
    // name while the file keeps its size and time, which a save of the same size within the
    // same millisecond does.
    auto content = platform::fs::readWholeFile(native);
    if (!content) {
        struct stat info {};
        if (::stat(native.c_str(), &info) != 0 && errno == ENOENT) {
            return;  // no file yet: an empty store
        }
        readStatus_ = platform::Status::failure("cannot read the settings file " +
                                                describe(native) + ": " + content.reason());
        return;
    }
    values_ = IniText(content.value()).topLevelTexts();
}

SettingsStore::~SettingsStore() = default;

std::optional<QString> SettingsStore::read(const QString& key) const {
    const auto found = values_.constFind(key);
    if (found == values_.cend()) {
        return std::nullopt;
    }
    return *found;
}

void SettingsStore::write(const QString& key, const QString& value) {
    values_.insert(key, value);
    pending_.insert(key, value);
    added_.remove(key);
}

void SettingsStore::remove(const QString& key) {
    values_.remove(key);
    pending_.insert(key, std::nullopt);
    added_.remove(key);
}

void SettingsStore::add(const QString& key, qint64 delta) {
    pending_.remove(key);
    added_[key] += delta;
    values_.insert(key, QString::number(within32Bits(savedCount(values_.value(key)) + delta)));
}

platform::Status SettingsStore::sync() {
    const std::string native = platform::nativePath(path_);
    if (const std::string why = refusal(native); !why.empty()) {
        return platform::Status::failure("cannot write the settings file " + why);
    }
    if (pending_.isEmpty() && added_.isEmpty()) {
        return platform::Status::success();
    }
    // The values are the defaults the loader took for the settings it could not read: written
    // into whatever file is there by now, they would stand over the person's own.
    if (!readStatus_) {
        return failed("it could not be read when the program started and is left as it is");
    }
    // A settings file that is a link to one kept elsewhere stays a link: the file it leads to
    // is the one replaced, as long as it holds this program's settings alone.
    std::string target = native;
    struct stat link {};
    const bool throughLink = ::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (throughLink) {
        char* real = ::realpath(native.c_str(), nullptr);
        if (real == nullptr) {
            return failed(kNotOurs);
        }
        target = real;
        std::free(real);
    }
    // A save that would leave the file as it is needs neither the lock nor the right to write:
    // every close saves, and settings a person made read-only are no failure while nothing
    // changes them. Another save may replace the file meanwhile, but always whole.
    if (Merged merged; merge(target, throughLink, merged) && merged.newBytes == merged.bytes) {
        settle(merged.counts);
        return platform::Status::success();
    }
    if (platform::Status made = platform::makeFolders(folderOf(native)); !made) {
        return failed(made.reason());
    }
    SaveLock lock;
    if (const std::string why = lock.take(native + ".lock"); !why.empty()) {
        return failed(why);
    }
    removeLeftovers(target);
    return replaceLocked(target, throughLink);
}

platform::Status SettingsStore::failed(const std::string& why) const {
    return platform::Status::failure("cannot write the settings file " +
                                     describe(platform::nativePath(path_)) +
                                     (why.empty() ? std::string() : ": " + why));
}

// The changes go into the lines of the file as it is by now, which replace it whole: comments,
// blank lines and the rest a person wrote stay where they stood. Everything is done on the
// file's bytes, so a folder whose name Qt cannot spell is reached all the same.
platform::Status SettingsStore::merge(const std::string& target, bool throughLink,
                                      Merged& merged) const {
    std::string& bytes = merged.bytes;
    if (const std::string why = readCurrent(target, throughLink, bytes); !why.empty()) {
        return failed(why);
    }
    if (bytes.find('\0') != std::string::npos) {
        return notIni();
    }
    IniText text(bytes);
    if (!text.hasKeys() && text.hasStrayLines()) {
        return notIni();
    }
    // A link may lead to another program's file that holds one of these keys among its own
    // lines; rewriting it would lose or garble them.
    merged.foreign = throughLink && !text.whollyOurs(programKey);
    // A key whose line already reads as the text to write keeps that line as it stands: every
    // save writes every key, and a line a person spaced, quoted or ended with a comment of
    // their own would otherwise be rewritten, the comment lost, though its value never changed.
    const QMap<QString, QString> onFile = text.topLevelTexts();
    const auto readsAs = [&onFile](const QString& key, const QString& value) {
        const auto found = onFile.constFind(key);
        return found != onFile.cend() && *found == value;
    };
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
        if (it.value() && readsAs(it.key(), *it.value())) {
            continue;
        }
        text.set(iniKeyText(it.key()),
                 it.value() ? std::optional(iniValueText(*it.value())) : std::nullopt);
    }
    // Counts add to what the file holds by now, which another program may have saved since
    // this one read it, read as loading reads it (a note after the number too).
    for (auto it = added_.cbegin(); it != added_.cend(); ++it) {
        const QString total =
            QString::number(within32Bits(savedCount(onFile.value(it.key())) + it.value()));
        merged.counts.insert(it.key(), total);
        if (!readsAs(it.key(), total)) {
            text.set(iniKeyText(it.key()), iniValueText(total));
        }
    }
    merged.newBytes = text.bytes();
    return platform::Status::success();
}

// The changes have reached the file (or were there already).
void SettingsStore::settle(const QMap<QString, QString>& counts) {
    pending_.clear();
    added_.clear();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        values_.insert(it.key(), it.value());
    }
}

platform::Status SettingsStore::replaceLocked(const std::string& target, bool throughLink) {
    Merged merged;
    if (platform::Status status = merge(target, throughLink, merged); !status) {
        return status;
    }
    // A save that would write back the very bytes the file holds leaves it alone: every close
    // saves, and a file nobody changed keeps its time, its inode and the disk's flushes.
    // The file keeps its owner, group and permissions (read-only too, where root writes it); a
    // new one gets those of any new file, root's in a person's folder given to the person.
    if (merged.newBytes != merged.bytes) {
        if (merged.foreign) {
            return failed(kNotOurs);
        }
        // Asked of the file itself: the folder beside it may well be writable.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            return failed(platform::systemErrorText(errno));
        }
        if (const platform::Status placed = platform::replaceWholeFile(target, merged.newBytes);
            !placed) {
            // "…: File too large", as the file's own failure: the writing is what a save does.
            const std::string& why = placed.reason();
            return failed(why.starts_with("cannot write") ? platform::systemTextOf(why) : why);
        }
    }
    settle(merged.counts);
    return platform::Status::success();
}

platform::Status SettingsStore::notIni() const {
    return platform::Status::failure("the settings file " + describe(platform::nativePath(path_)) +
                                     " is not a valid INI file");
}

QString SettingsStore::fileName() const {
    return path_;
}

}  // namespace settings
