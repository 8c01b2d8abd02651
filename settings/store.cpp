#include "settings/store.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errortext.h"
#include "platform/filesystem.h"
#include "platform/programfolder.h"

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

std::string describe(const QString& path) {
    return platform::quoted(path.toStdString());
}

// Why QSettings may not open `path`, or "" when it may: it opens without looking, and opening a
// FIFO waits for a writer that never comes. A missing file is fine (it reads as empty and is
// created on write).
std::string refusal(const QString& path) {
    struct stat info {};
    if (::stat(platform::nativePath(path).c_str(), &info) != 0) {
        const int error = errno;
        return error == ENOENT ? std::string()
                               : describe(path) + ": " + platform::systemErrorText(error);
    }
    if (!S_ISREG(info.st_mode)) {
        return describe(path) + " is not a regular file";
    }
    return {};
}

// How long a save waits for another program's save of the same file.
constexpr int kLockWaitMs = 5000;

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

// QSettings says only that it could not write the file, or even nothing at all, not why; the
// reason is found by doing what it does once more: a new file beside `path`, as large as the
// file would be, written, flushed and removed again. Empty when that succeeds.
std::string whyNotWritten(const QString& path, std::size_t bytes) {
    std::string probe = platform::nativePath(path) + ".XXXXXX";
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

// A new name beside `target` that nobody else has; empty with errno set when none can be made.
std::string freshName(const std::string& target, Scratch& scratch) {
    std::string name = target + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    scratch.add(name);
    return name;
}

}  // namespace

// The location is set here rather than left to QSettings, which takes a relative
// XDG_CONFIG_HOME from the current folder; it is the registry's rule as well.
SettingsStore::SettingsStore()
    : SettingsStore(platform::configFolder() + QStringLiteral("/Tessaly/Quenza Renamer.ini")) {}

SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {
    if (const std::string why = refusal(path_); !why.empty()) {
        readStatus_ = platform::Status::failure("cannot read the settings file " + why);
        return;
    }
    // Read at once and let go: a QSettings flushes what it holds when it is destroyed, which
    // must not reach a path that has turned into something else meanwhile.
    const QSettings file(path_, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError) {
        readStatus_ = platform::Status::failure("cannot read the settings file " + describe(path_));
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
}

void SettingsStore::remove(const QString& key) {
    values_.remove(key);
    pending_.insert(key, std::nullopt);
}

platform::Status SettingsStore::sync() {
    // QSettings also reads the lock file it finds beside the INI file while it writes.
    for (const QString& path : {path_, path_ + QStringLiteral(".lock")}) {
        if (const std::string why = refusal(path); !why.empty()) {
            return platform::Status::failure("cannot write the settings file " + why);
        }
    }
    if (pending_.isEmpty()) {
        return platform::Status::success();
    }
    const auto failed = [this](const std::string& why) {
        return platform::Status::failure("cannot write the settings file " + describe(path_) +
                                         (why.empty() ? std::string() : ": " + why));
    };
    const auto unwritten = [&](const std::string& why) {
        std::size_t bytes = 16;
        for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
            bytes += static_cast<std::size_t>(it.key().size() + it.value().size()) * 2 + 2;
        }
        return failed(why.empty() ? whyNotWritten(path_, bytes) : why);
    };
    // A settings file that is a link to one kept elsewhere stays a link: the file it leads to
    // is the one replaced, as QSettings writes through the link.
    std::string target = platform::nativePath(path_);
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        return unwritten({});
    }
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        return lock.error() == QLockFile::LockFailedError ? failed("another program is saving it")
                                                          : unwritten({});
    }

    // The settings are written into a new file beside the old one, which takes its place only
    // once it reads back whole: Qt's writer reports success after a write that failed part
    // way (a full disk), and would have left the file cut short.
    Scratch scratch;
    const std::string draft = freshName(target, scratch);
    if (draft.empty()) {
        return failed(platform::systemErrorText(errno));
    }
    {
        // Starting from what the file holds now, as QSettings merges the changes into it.
        struct stat old {};
        const bool existed = ::stat(target.c_str(), &old) == 0;
        std::string bytes;
        if (existed) {
            auto content = platform::fs::readWholeFile(target);
            if (!content) {
                return failed(content.reason());
            }
            bytes = std::move(content.value());
        }
        const int fd = ::open(draft.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return failed(platform::systemErrorText(errno));
        }
        // The file keeps its permissions; a new one gets those of any new file.
        mode_t mode = 0;
        if (existed) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        std::string why = writeWhole(fd, bytes);
        if (why.empty() && ::fchmod(fd, mode) != 0) {
            why = platform::systemErrorText(errno);
        }
        ::close(fd);
        if (!why.empty()) {
            return failed(why);
        }
    }
    const QString draftPath = platform::fromNativePath(draft);
    QStringList expected;
    {
        QSettings file(draftPath, QSettings::IniFormat);
        for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
            if (it.value()) {
                file.setValue(it.key(), *it.value());
            } else {
                file.remove(it.key());
            }
        }
        expected = file.allKeys();
        file.sync();
        switch (file.status()) {
            case QSettings::NoError:
                break;
            case QSettings::AccessError:
                return unwritten({});
            case QSettings::FormatError:
                return platform::Status::failure("the settings file " + describe(path_) +
                                                 " is not a valid INI file");
        }
    }
    // Read back under a name of its own: QSettings keeps what it wrote in memory by the name it
    // wrote to, and would not look at the file again. A file cut short lacks the keys after the
    // cut, or ends inside a line: every line it writes ends with a line break.
    const std::string written = freshName(target, scratch);
    if (written.empty() || ::rename(draft.c_str(), written.c_str()) != 0) {
        return failed(platform::systemErrorText(errno));
    }
    scratch.keep(draft);
    {
        const QSettings check(platform::fromNativePath(written), QSettings::IniFormat);
        QStringList found = check.allKeys();
        found.sort();
        expected.sort();
        const auto bytes = platform::fs::readWholeFile(written);
        const bool whole = bytes && (expected.isEmpty() || bytes->ends_with('\n'));
        if (check.status() != QSettings::NoError || found != expected || !whole) {
            return unwritten({});
        }
    }
    if (::rename(written.c_str(), target.c_str()) != 0) {
        return failed(platform::systemErrorText(errno));
    }
    scratch.keep(written);
    pending_.clear();
    return platform::Status::success();
}

QString SettingsStore::fileName() const {
    return path_;
}

}  // namespace settings
