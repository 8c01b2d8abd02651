#include "settings/store.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/basename.h"
#include "platform/errortext.h"
#include "platform/filesystem.h"
#include "platform/nativepath.h"
#include "platform/programfolder.h"
#include "platform/wholefile.h"
#include "settings/keys.h"

namespace settings {

namespace {

QString toText(const QVariant& value) {
    // QSettings quotes every text it writes that would read back otherwise, so a list only
    // arrives from a value edited by hand with commas outside quotes: the reader split it at
    // the commas and dropped the blanks around them. Joining with ", " gives back the usual
    // way of writing such a text.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QStringLiteral(", "));
    }
    // Other hand-written forms ("@ByteArray(...)" and the like) give what converts to text; a
    // key written as "@Invalid()" is there with an empty text.
    return value.toString();
}

std::string describe(const std::string& path) {
    return platform::quoted(path);
}

// Why QSettings may not open `path`, or "" when it may: it opens without looking, and opening a
// FIFO waits for a writer that never comes. A missing file is fine (it reads as empty and is
// created on write).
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

// Whether Qt, which names files by UTF-8 text, reaches these very bytes.
bool qtCanName(std::string_view bytes) {
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// A folder as QSettings can name the files in it. A path that is not UTF-8 would reach another
// folder through Qt (or none), so such a folder is opened by its bytes and named through its
// handle under /proc. Qt keeps what it read of a file by name while the name stays the same
// size and age; the handle's name is reused for one folder only, the settings file's own.
class QtFolder {
public:
    explicit QtFolder(const std::string& folder) : folder_(folder) {
        if (!qtCanName(folder_)) {
            fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    }
    ~QtFolder() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    QtFolder(const QtFolder&) = delete;
    QtFolder& operator=(const QtFolder&) = delete;

    QString name(std::string_view file) const {
        if (fd_ >= 0 && qtCanName(file) &&
            ::access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), F_OK) == 0) {
            return QStringLiteral("/proc/self/fd/%1/").arg(fd_) + QString::fromUtf8(file);
        }
        return platform::fromNativePath(folder_ + "/" + std::string(file));
    }

private:
    std::string folder_;
    int fd_ = -1;
};

// How long a save waits for another program's save of the same file.
constexpr int kLockWaitMs = 5000;
constexpr const char* kBusy = "another program is saving it";

// Writes every byte; the system's reason when it cannot.
std::string writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return platform::systemErrorText(put < 0 ? errno : ENOSPC);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return {};
}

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

// The lock beside the settings file, as lock files on this desktop are kept: a file made
// exclusively, holding the owner's process id, the program and the host, and held with flock
// while it is there. A lock whose owner is gone is taken over: a file of a process that no
// longer runs on this host and holds no flock on it, a lock link of that kind ("user@host.pid:
// …", as some editors make), or any other link (no saving program makes one).
class SaveLock {
public:
    SaveLock() = default;
    ~SaveLock() {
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
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // "" once the lock is held; otherwise why not.
    std::string take(const std::string& path) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
        for (;;) {
            const int fd =
                ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::flock(fd, LOCK_EX | LOCK_NB);
                path_ = path;
                fd_ = fd;
                return writeWhole(fd,
                                  std::to_string(::getpid()) + "\nQuenzaRen\n" + hostName() + "\n");
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EEXIST) {
                return describe(path) + ": " + platform::systemErrorText(errno);
            }
            struct stat found {};
            if (::lstat(path.c_str(), &found) != 0) {
                continue;  // gone meanwhile
            }
            if (!S_ISREG(found.st_mode) && !S_ISLNK(found.st_mode)) {
                return describe(path) + " is not a regular file";
            }
            if (!ownerRuns(path, found)) {
                struct stat again {};
                if (::lstat(path.c_str(), &again) == 0 && again.st_dev == found.st_dev &&
                    again.st_ino == found.st_ino && ::unlink(path.c_str()) != 0 &&
                    errno != ENOENT) {
                    return describe(path) + ": " + platform::systemErrorText(errno);
                }
                continue;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return kBusy;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

private:
    static bool ownerRuns(const std::string& path, const struct stat& found) {
        return S_ISLNK(found.st_mode) ? linkOwnerRuns(path) : fileOwnerRuns(path, found);
    }

    // A lock link of an editor: "user@host.pid:…".
    static bool linkOwnerRuns(const std::string& path) {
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

    // A lock file: its owner's process id, program and host, one a line.
    static bool fileOwnerRuns(const std::string& path, const struct stat& found) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return true;  // cannot tell: waited for as another's
        }
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(fd);
            return true;  // held
        }
        std::string text(1024, '\0');
        const ssize_t length = ::read(fd, text.data(), text.size());
        ::close(fd);
        text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        std::vector<std::string_view> lines;
        for (std::string_view rest = text; !rest.empty();) {
            const auto end = rest.find('\n');
            lines.push_back(rest.substr(0, end));
            rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
        }
        const long pid = lines.empty() ? -1 : pidOf(lines[0]);
        if (pid < 0) {
            // A lock being made this instant holds nothing yet; an old one that never will is
            // nobody's.
            return std::chrono::system_clock::now() -
                       std::chrono::system_clock::from_time_t(found.st_mtime) <
                   std::chrono::seconds(2);
        }
        const bool here = lines.size() < 3 || lines[2].empty() || lines[2] == hostName();
        // A lock of another host cannot be checked from here.
        return !here || running(pid);
    }

    std::string path_;
    int fd_ = -1;
};

// QSettings says only that it could not write the file, or even nothing at all, not why; the
// reason is found by doing what it does once more: a new file beside `path`, as large as the
// file would be, written, flushed and removed again. Empty when that succeeds.
std::string whyNotWritten(const std::string& path, std::size_t bytes) {
    std::string probe = path + ".XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        return platform::systemErrorText(errno);
    }
    std::string why = writeWhole(fd, std::string(bytes, '\n'));
    if (why.empty() && ::fsync(fd) != 0) {
        why = platform::systemErrorText(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return why;
}

// The files a save makes beside the settings file: removed unless they became the file.
class Scratch {
public:
    ~Scratch() {
        for (const std::string& path : paths_) {
            ::unlink(path.c_str());
        }
    }
    void add(const std::string& path) { paths_.push_back(path); }
    void keep(const std::string& path) { std::erase(paths_, path); }

private:
    std::vector<std::string> paths_;
};

// A new name beside `target` that nobody else has and Qt can name; empty with errno set when
// none can be made.
std::string freshName(const std::string& target, Scratch& scratch) {
    const std::string_view base = platform::fs::baseName(target);
    std::string name = folderOf(target) + "/" +
                       (qtCanName(base) ? std::string(base) : std::string("settings.ini")) +
                       ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    scratch.add(name);
    return name;
}

// What a file other editors wrote holds that the INI reader cannot take: a byte-order mark,
// and lines that are neither a section, a key with "=", a comment after ";" nor blank ("#"
// comments, stray words). Qt's reader reports a format error for them, and its writer would
// keep refusing the file; they are left out of the copy that is saved. Tells whether any line
// was left out.
bool withoutForeignLines(std::string& bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    std::string kept;
    kept.reserve(bytes.size());
    bool dropped = false;
    for (std::string_view rest = bytes; !rest.empty();) {
        const auto end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        std::size_t next = end == rest.npos ? rest.size() : end + 1;
        if (end != rest.npos && rest[end] == '\r' && next < rest.size() && rest[next] == '\n') {
            ++next;
        }
        const auto first = line.find_first_not_of(" \t");
        const bool taken = first == line.npos || line[first] == '[' || line[first] == ';' ||
                           line.find('=') != line.npos;
        if (taken) {
            kept += rest.substr(0, next);
        } else {
            dropped = true;
        }
        rest.remove_prefix(next);
    }
    bytes = std::move(kept);
    return dropped;
}

constexpr const char* kNotOurs = "it is a link to a file that holds no settings of this program";

// What the file holds now, into `bytes`: the save starts from it, as QSettings merges the
// changes into it. A missing file holds nothing, unless a link leads to it. "" or why not.
std::string readCurrent(const std::string& target, bool throughLink, std::string& bytes) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        return throughLink ? kNotOurs : "";
    }
    // Asked of the file itself: the folder beside it may well be writable.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return platform::systemErrorText(errno);
    }
    auto content = platform::fs::readWholeFile(target);
    if (!content) {
        return content.reason();
    }
    bytes = std::move(content.value());
    return {};
}

// Writes `bytes` into the new file `path`; "" or why not.
std::string writeInto(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return platform::systemErrorText(errno);
    }
    std::string why = writeWhole(fd, bytes);
    ::close(fd);
    return why;
}

// What Qt wrote to `written`, when it reads back whole: the keys it was to hold, and a line
// break at the end. A file cut short lacks the keys after the cut, or ends inside a line: every
// line Qt writes ends with a line break.
std::optional<std::string> readBack(const QtFolder& folder, const std::string& written,
                                    QStringList expected) {
    const QSettings check(folder.name(platform::fs::baseName(written)), QSettings::IniFormat);
    QStringList found = check.allKeys();
    found.sort();
    expected.sort();
    auto content = platform::fs::readWholeFile(written);
    if (check.status() != QSettings::NoError || found != expected || !content ||
        (!expected.isEmpty() && !content->ends_with('\n'))) {
        return std::nullopt;
    }
    return std::move(content.value());
}

bool holdsProgramKeys(const QStringList& keys) {
    for (const QString& key : keys) {
        if (findKey(key) != nullptr) {
            return true;
        }
    }
    return false;
}

// Counts saturate at the limits of the 32-bit values they are stored as.
qint64 within32Bits(qint64 count) {
    return std::clamp<qint64>(count, std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max());
}

qint64 savedCount(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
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
    // Read at once and let go: a QSettings flushes what it holds when it is destroyed, which
    // must not reach a path that has turned into something else meanwhile.
    const QtFolder folder(folderOf(native));
    const QSettings file(folder.name(platform::fs::baseName(native)), QSettings::IniFormat);
    if (file.status() == QSettings::AccessError) {
        readStatus_ =
            platform::Status::failure("cannot read the settings file " + describe(native));
        return;
    }
    for (const QString& key : file.allKeys()) {
        values_.insert(key, toText(file.value(key)));
    }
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
    // A settings file that is a link to one kept elsewhere stays a link: the file it leads to
    // is the one replaced, as long as it holds this program's settings.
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
    if (platform::Status made = platform::makeFolders(folderOf(native)); !made) {
        return failed(made.reason());
    }
    SaveLock lock;
    if (const std::string why = lock.take(native + ".lock"); !why.empty()) {
        return failed(why);
    }
    return replaceLocked(target, throughLink);
}

platform::Status SettingsStore::failed(const std::string& why) const {
    return platform::Status::failure("cannot write the settings file " +
                                     describe(platform::nativePath(path_)) +
                                     (why.empty() ? std::string() : ": " + why));
}

// The settings are merged into a copy of the file beside it, which Qt writes; the copy takes the
// file's place only once it reads back whole: Qt's writer reports success after a write that
// failed part way (a full disk), and would have left the file cut short.
platform::Status SettingsStore::replaceLocked(const std::string& target, bool throughLink) {
    std::string bytes;
    if (const std::string why = readCurrent(target, throughLink, bytes); !why.empty()) {
        return failed(why);
    }
    const bool binary = bytes.find('\0') != std::string::npos;
    const bool foreignLines = withoutForeignLines(bytes);

    Scratch scratch;
    const std::string draft = freshName(target, scratch);
    if (draft.empty()) {
        return failed(platform::systemErrorText(errno));
    }
    if (const std::string why = writeInto(draft, bytes); !why.empty()) {
        return failed(why);
    }
    if (binary) {
        return notIni();
    }
    const QtFolder folder(folderOf(target));
    Merged merged;
    if (platform::Status status = merge(folder.name(platform::fs::baseName(draft)), target,
                                        foreignLines, throughLink, merged);
        !status) {
        return status;
    }
    // Read back under a name of its own: QSettings keeps what it wrote in memory by the name it
    // wrote to, and would not look at the file again.
    const std::string written = freshName(target, scratch);
    if (written.empty() || ::rename(draft.c_str(), written.c_str()) != 0) {
        return failed(platform::systemErrorText(errno));
    }
    scratch.keep(draft);
    const std::optional<std::string> whole = readBack(folder, written, merged.expected);
    if (!whole) {
        return unwritten(target);
    }
    // The file keeps its permissions (read-only too, where root writes it); a new one gets
    // those of any new file.
    if (const platform::Status placed = platform::replaceWholeFile(target, *whole); !placed) {
        return failed(placed.reason());
    }
    pending_.clear();
    added_.clear();
    for (auto it = merged.counts.cbegin(); it != merged.counts.cend(); ++it) {
        values_.insert(it.key(), it.value());
    }
    return platform::Status::success();
}

platform::Status SettingsStore::merge(const QString& draft, const std::string& target,
                                      bool foreignLines, bool throughLink, Merged& merged) const {
    QSettings file(draft, QSettings::IniFormat);
    const QStringList before = file.allKeys();
    if (foreignLines && before.isEmpty()) {
        return notIni();
    }
    if (throughLink && !holdsProgramKeys(before)) {
        return failed(kNotOurs);
    }
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
        if (it.value()) {
            file.setValue(it.key(), *it.value());
        } else {
            file.remove(it.key());
        }
    }
    // Counts add to what the file holds by now, which another program may have saved since
    // this one read it.
    for (auto it = added_.cbegin(); it != added_.cend(); ++it) {
        const qint64 total = within32Bits(savedCount(toText(file.value(it.key()))) + it.value());
        merged.counts.insert(it.key(), QString::number(total));
        file.setValue(it.key(), merged.counts.value(it.key()));
    }
    merged.expected = file.allKeys();
    file.sync();
    switch (file.status()) {
        case QSettings::NoError:
            return platform::Status::success();
        case QSettings::AccessError:
            return unwritten(target);
        case QSettings::FormatError:
            return notIni();
    }
    return platform::Status::success();
}

platform::Status SettingsStore::notIni() const {
    return platform::Status::failure("the settings file " + describe(platform::nativePath(path_)) +
                                     " is not a valid INI file");
}

platform::Status SettingsStore::unwritten(const std::string& target) const {
    std::size_t bytes = 16;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
        bytes += static_cast<std::size_t>(it.key().size() + it.value().size()) * 2 + 2;
    }
    return failed(whyNotWritten(target, bytes));
}

QString SettingsStore::fileName() const {
    return path_;
}

}  // namespace settings
