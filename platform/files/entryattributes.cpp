// The attribute and time services of filesystem.h. Each takes an entry by its name inside an
// open folder (AT_FDCWD and a path for the path forms), and acts on the entry itself: opened
// once without following it, examined on that handle and changed through it, so that neither a
// folder on the way nor the entry swapped for a link afterwards can redirect the change.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/fsdetail.h"

// fchmodat2 (Linux 6.6), which changes the mode of an O_PATH handle with AT_EMPTY_PATH. Its
// number is the one every architecture shares since Linux 5.1, where the C library's headers
// are older than the call.
#if defined(SYS_fchmodat2)
#define QUENZA_FCHMODAT2 SYS_fchmodat2
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__riscv)
#define QUENZA_FCHMODAT2 452
#endif

namespace platform::fs {

namespace {

// What changeMode answers for an entry whose mode no call could change without following a link
// put at its name (no /proc, no fchmodat2, and it cannot be opened for reading).
constexpr int kNoSafeModeChange = -1;

using detail::attributesOfDotName;
using detail::hasNul;
using detail::isDotName;
using detail::kindFromMode;
using detail::kSettableBits;
using detail::kStoredBits;
using detail::kWriteBits;
using detail::kXattrBuffer;
using detail::lastName;
using detail::notTheSameEntry;
using detail::nulFailure;
using detail::shownPath;
using detail::storedBits;
using detail::StoredValue;

// This process's /proc/self/fd, open once: an entry's stored value is read by its handle's
// number inside it (one step of lookup instead of the four of the whole /proc path). -2 until
// opened, -1 where it cannot be. A child made by fork would find its parent's folder there,
// so the child starts again.
std::atomic<int> procFdFolder{-2};

void forgetProcFdFolder() {
    const int fd = procFdFolder.exchange(-2);
    if (fd >= 0) {
        ::close(fd);
    }
}

int procFds() {
    int fd = procFdFolder.load(std::memory_order_acquire);
    if (fd != -2) {
        return fd;
    }
    static const bool watched = pthread_atfork(nullptr, nullptr, forgetProcFdFolder) == 0;
    if (!watched) {
        procFdFolder.store(-1);
        return -1;
    }
    const int opened = ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int expected = -2;
    if (!procFdFolder.compare_exchange_strong(expected, opened < 0 ? -1 : opened)) {
        if (opened >= 0) {
            ::close(opened);  // another thread was first
        }
        return expected;
    }
    return opened < 0 ? -1 : opened;
}

// Whether getxattrat answered for itself: false for a kernel or sandbox without it.
std::atomic<bool> getxattratMissing{false};

// One entry opened as itself (O_PATH | O_NOFOLLOW): a link is the link, a FIFO or a device is
// never opened for reading. Its permissions change on the handle itself (fchmodat2) and its
// stored value is reached through the handle's entry in /proc/self/fd (its number inside the
// open folder for a read, the whole path for a write or on an older kernel), since neither the
// f*xattr nor the *xattrat calls take an O_PATH handle. Where /proc is missing, a regular file
// or a folder is opened for reading without blocking and checked to be the same entry, and its
// stored value (and, before fchmodat2, its mode) is reached through that handle; anything else
// then has no stored value and, before fchmodat2, keeps its mode.
class OpenedEntry {
public:
    OpenedEntry(int folder, const std::string& name) : folder_(folder), name_(name) {}
    ~OpenedEntry() {
        for (const int fd : {fd_, readFd_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    OpenedEntry(const OpenedEntry&) = delete;
    OpenedEntry& operator=(const OpenedEntry&) = delete;

    // 0 or the errno value of the failure.
    // Without `withHandle`, the identity lacks the file handle.
    int open(bool withHandle = true) {
        fd_ = openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            return errno;
        }
        // One look on the handle gives what fstat would and what tells the entry from another
        // that took its inode number since. The call fills the whole look.
        struct statx look;
        if (const int error = identify(fd_, "", AT_EMPTY_PATH, id_, &look, withHandle);
            error != 0) {
            return error;
        }
        mode_ = look.stx_mode;
        links_ = look.stx_nlink;
        owner_ = look.stx_uid;
        // Made for every entry a run opens: without printf, a few hundred instructions a call.
        static constexpr char kProcFds[] = "/proc/self/fd/";
        std::memcpy(proc_, kProcFds, sizeof kProcFds - 1);
        number_ = proc_ + sizeof kProcFds - 1;
        *std::to_chars(number_, proc_ + sizeof proc_ - 1, fd_).ptr = '\0';
        return 0;
    }

    // The type and permission bits as the look found them.
    mode_t mode() const { return mode_; }
    unsigned links() const { return links_; }
    bool ownedByUs() const { return owner_ == geteuid(); }
    const EntryId& id() const { return id_; }
    // The entry's identity read again through the handle into `now` (left as it was where it
    // cannot be read). With `numbersKept` (the file system keeps them through a change) only
    // the file handle is read again; the numbers and birth time stay those of `now`.
    void identifyAgain(EntryId& now, bool numbersKept) const {
        if (numbersKept) {
            now.handle = 0;
            addHandle(now, fd_, "", AT_EMPTY_PATH);
            return;
        }
        EntryId again;
        if (identify(fd_, "", AT_EMPTY_PATH, again) == 0) {
            now = again;
        }
    }
    bool isLink() const { return S_ISLNK(mode_); }

    StoredValue readStored() {
        if (!S_ISREG(mode_) && !S_ISDIR(mode_)) {
            // Linux keeps user attributes on files and folders only: a link, a FIFO, a device or
            // a socket has none (and where /proc is missing could not be opened to ask).
            return {};
        }
        StoredValue stored = readStoredOnce();
        // User extended attributes need read permission: a file of ours that has none (mode 0,
        // 0200) is lent it for the moment, as a change lends write permission to store one.
        const mode_t mode = mode_ & 07777;
        if (stored.error == EACCES && S_ISREG(mode_) && (mode & S_IRUSR) == 0 && ownedByUs() &&
            changeMode(mode | S_IRUSR) == 0) {
            stored = readStoredOnce();
            changeMode(mode);
        }
        return stored;
    }

    // 0 or -1 with errno, as setxattr and removexattr answer.
    int writeStored(const std::string& blob) {
        return static_cast<int>(act(
            [&](const char* path) {
                return static_cast<ssize_t>(
                    setxattr(path, kDosAttributeName, blob.data(), blob.size(), 0));
            },
            [&](int fd) {
                return static_cast<ssize_t>(
                    fsetxattr(fd, kDosAttributeName, blob.data(), blob.size(), 0));
            }));
    }
    int removeStored() {
        return static_cast<int>(act(
            [&](const char* path) {
                return static_cast<ssize_t>(removexattr(path, kDosAttributeName));
            },
            [&](int fd) { return static_cast<ssize_t>(fremovexattr(fd, kDosAttributeName)); }));
    }

    // chmod of the entry itself: 0 or the errno value; EOPNOTSUPP for a link,
    // kNoSafeModeChange where nothing can reach the entry itself.
    int changeMode(mode_t mode) {
        if (isLink()) {
            return EOPNOTSUPP;
        }
#ifdef QUENZA_FCHMODAT2
        // On the handle itself where the kernel can (Linux 6.6 and later), sparing the walk
        // through /proc; a kernel or sandbox without it answers so, and the /proc path follows.
        if (syscall(QUENZA_FCHMODAT2, fd_, "", mode, AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOSYS && errno != EINVAL && errno != EPERM && errno != EOPNOTSUPP) {
            return errno;
        }
#endif
        if (!procMissing_) {
            if (chmod(proc_, mode) == 0) {
                return 0;
            }
            if (errno != ENOENT) {
                return errno;
            }
            procMissing_ = true;
        }
        // Without /proc nor fchmodat2 no call changes the mode of the name's entry without
        // following a link that took its place since: only a handle opened on the entry itself
        // (a regular file or a folder, checked to be this very entry) is sure to change it.
        if (const int handle = readHandle(); handle >= 0) {
            return fchmod(handle, mode) == 0 ? 0 : errno;
        }
        if (errno == ELOOP) {
            return EOPNOTSUPP;  // a link took the entry's place
        }
        if (errno == ESTALE) {
            return ESTALE;
        }
        // glibc that has fchmodat2 where this file has no number for it.
        if (fchmodat(folder_, name_.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) {
            return 0;
        }
        return errno == EOPNOTSUPP || errno == ENOSYS ? kNoSafeModeChange : errno;
    }

private:
    StoredValue readStoredOnce() {
        char buffer[kXattrBuffer];
        const ssize_t length = readInto(buffer, sizeof buffer);
        if (length < 0 && errno == ERANGE) {
            return readLongStored();
        }
        return detail::storedValueFrom(buffer, length, length < 0 ? errno : 0);
    }

    // getxattr into `buffer` (its size asked for when `size` is 0).
    ssize_t readInto(char* buffer, std::size_t size) {
        // The handle's number inside /proc/self/fd leads to the very entry it holds, as the
        // whole /proc path does.
        if (const int fds =
                procMissing_ || getxattratMissing.load(std::memory_order_relaxed) ? -1 : procFds();
            fds >= 0) {
            const ssize_t length = detail::getXattrAt(fds, number_, 0, buffer, size);
            if (length >= 0) {
                return length;
            }
            if (detail::getxattrMissing(errno)) {
                getxattratMissing.store(true, std::memory_order_relaxed);
            } else if (errno != ENOENT) {
                return -1;  // the path form below would answer the same
            }
        }
        return act(
            [&](const char* path) { return getxattr(path, kDosAttributeName, buffer, size); },
            [&](int fd) { return fgetxattr(fd, kDosAttributeName, buffer, size); });
    }

    // A value longer than any this program writes (another program's), read whole: an undo
    // puts back exactly the bytes that were there.
    StoredValue readLongStored() {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = readInto(nullptr, 0);
            if (size < 0) {
                return longReadFailure(errno);
            }
            std::string blob(static_cast<std::size_t>(size), '\0');
            const ssize_t length = readInto(blob.data(), blob.size());
            if (length >= 0) {
                blob.resize(static_cast<std::size_t>(length));
                StoredValue stored;
                stored.blob = std::move(blob);
                stored.present = true;
                return stored;
            }
            if (errno != ERANGE) {
                return longReadFailure(errno);
            }
        }
        return longReadFailure(ERANGE);  // it keeps growing
    }

    // A value that could not be read whole is unread, not an empty one: a change would replace
    // it, and an undo put back nothing in its place.
    static StoredValue longReadFailure(int error) {
        if (error != ERANGE) {
            return detail::storedValueFrom(nullptr, -1, error);
        }
        StoredValue stored;
        stored.error = ERANGE;
        return stored;
    }

    // The call on the /proc path of the handle, or on a handle for reading where /proc is
    // missing: ENOENT for our own open handle can only mean that.
    template <class ByPath, class ByHandle>
    ssize_t act(ByPath byPath, ByHandle byHandle) {
        if (!procMissing_) {
            const ssize_t result = byPath(proc_);
            if (result >= 0 || errno != ENOENT) {
                return result;
            }
            procMissing_ = true;
        }
        const int handle = readHandle();
        if (handle < 0) {
            return -1;
        }
        return byHandle(handle);
    }

    bool sameNumbers(const struct stat& now) const {
        return now.st_ino == id_.inode && now.st_dev == id_.device;
    }

    int readHandle() {
        if (readFd_ >= 0) {
            return readFd_;
        }
        if (!S_ISREG(mode_) && !S_ISDIR(mode_)) {
            errno = ENOTSUP;
            return -1;
        }
        const int fd = openat(folder_, name_.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        struct stat now {};
        if (fstat(fd, &now) != 0 || !sameNumbers(now)) {
            ::close(fd);
            errno = ESTALE;  // another entry took the name meanwhile
            return -1;
        }
        readFd_ = fd;
        return fd;
    }

    int folder_;
    const std::string& name_;
    int fd_ = -1;
    int readFd_ = -1;
    bool procMissing_ = false;
    mode_t mode_ = 0;
    unsigned links_ = 0;
    uid_t owner_ = 0;
    EntryId id_;
    // Written by open() before any use.
    char proc_[40];
    char* number_ = proc_;  // the handle's number, the tail of proc_
};

Status linkFailure(const std::string& path) {
    return Status::failure("Linux cannot change the attributes of a symbolic link (" +
                           quoted(path) + "); the link and its target were left as they are");
}

Status noSafeModeChangeFailure(const std::string& what) {
    return Status::failure(what +
                           ": without /proc, on a kernel before Linux 6.6, only the permissions "
                           "of a file or folder that can be opened for reading can be changed "
                           "without following a link put at its name");
}

// A permission change that failed; EOPNOTSUPP means a link took the entry's place meanwhile.
Status modeFailure(const std::string& path, const char* wanted, int error) {
    if (error == EOPNOTSUPP) {
        return linkFailure(path);
    }
    if (error == kNoSafeModeChange) {
        return noSafeModeChangeFailure("cannot make " + quoted(path) + wanted);
    }
    return systemFailure("cannot make " + quoted(path) + wanted, error);
}

Status cannotStoreFailure(const std::string& path) {
    return Status::failure(
        "this file system cannot store the hidden, system and archive attributes (" + quoted(path) +
        ")");
}

}  // namespace

// Attributes ------------------------------------------------------------------------------

namespace {

// Whether the entry's own name hides it, which a look at its name tells once for every use.
bool hiddenByName(const std::string& name) {
    // Mostly a name inside a folder: without a "/", it is its own last name.
    if (std::memchr(name.data(), '/', name.size()) == nullptr) {
        return isDotName(name);
    }
    return isDotName(lastName(name));
}

// The state of an opened entry (`dotName`: hiddenByName) whose stored value (none for a link)
// was read as `stored`.
EntryState stateOf(const OpenedEntry& entry, bool dotName, const StoredValue& stored) {
    EntryState state;
    state.link = entry.isLink();
    state.kind = state.link ? Kind::Other : kindFromMode(entry.mode());
    state.mode = static_cast<unsigned>(entry.mode() & 07777);
    state.id = entry.id();
    state.links = entry.links();
    if (state.link) {
        state.attributes = dotName ? std::uint32_t{Hidden} : std::uint32_t{0};
        return state;
    }
    state.hasStoredAttributes = stored.present;
    state.storedValue = stored.blob;
    state.attributes = attributesOfDotName(entry.mode(), dotName, storedBits(stored));
    return state;
}

Status setAttributesOn(OpenedEntry& entry, const std::string& name, bool dotName,
                       std::string_view folderPath, std::uint32_t wanted, bool dropStoredValue,
                       const StoredValue& stored);

}  // namespace

Result<EntryState> entryStateAt(int folder, const std::string& name, std::string_view folderPath) {
    if (hasNul(name)) {
        return nulFailure(shownPath(folderPath, name));
    }
    OpenedEntry entry(folder, name);
    if (const int error = entry.open(); error != 0) {
        return systemFailure("cannot examine " + quoted(shownPath(folderPath, name)), error);
    }
    return stateOf(entry, hiddenByName(name), entry.readStored());
}

namespace {

// The look, the question and the change on an opened entry, made in the outcome returned (not
// moved into it): a run asks for every entry.
AttributeChange changeOpened(OpenedEntry& entry, const std::string& name,
                             const AttributeDecider& decide, std::string_view folderPath,
                             bool idsKept) {
    const bool dotName = hiddenByName(name);
    const StoredValue stored = entry.readStored();
    if (stored.error != 0) {
        // Its hidden, system and archive bits are unknown, not clear: nothing is decided on them.
        return {.before = systemFailure(
                    "cannot read the attributes of " + quoted(shownPath(folderPath, name)),
                    stored.error)};
    }
    AttributeChange change{.before = stateOf(entry, dotName, stored)};
    if (const std::optional<std::uint32_t> wanted = decide(*change.before)) {
        change.written = setAttributesOn(entry, name, dotName, folderPath, *wanted, false, stored);
        change.after = change.before->id;
        if (change.written) {
            entry.identifyAgain(change.after, idsKept);
        }
    }
    return change;
}

}  // namespace

AttributeChange changeAttributesAt(int folder, const std::string& name,
                                   const AttributeDecider& decide, std::string_view folderPath,
                                   bool handleBefore, bool idsKept) {
    if (hasNul(name)) {
        return {.before = nulFailure(shownPath(folderPath, name))};
    }
    OpenedEntry entry(folder, name);
    if (const int error = entry.open(handleBefore); error != 0) {
        return {.before =
                    systemFailure("cannot examine " + quoted(shownPath(folderPath, name)), error)};
    }
    return changeOpened(entry, name, decide, folderPath, idsKept);
}

Result<std::uint32_t> attributes(const std::string& path) {
    const Result<EntryState> state = entryStateAt(AT_FDCWD, path);
    if (!state) {
        return state.status();
    }
    return state->attributes;
}

namespace {

// The permissions a file gets: read-only takes every write bit; clearing it gives the owner
// back write permission when nobody had any. A folder's read-only lives in the stored value.
mode_t wantedMode(mode_t oldMode, std::uint32_t wanted, bool isFolder) {
    mode_t newMode = oldMode;
    if (!isFolder) {
        if ((wanted & ReadOnly) != 0) {
            newMode &= ~kWriteBits;
        } else if ((oldMode & kWriteBits) == 0) {
            newMode |= S_IWUSR;
        }
    }
    return newMode;
}

// What happens to the stored value.
struct StoredPlan {
    std::uint32_t bits = 0;  // the value's new bits
    bool valid = true;       // the value there can be read (or there is none)
    bool change = false;     // the value differs from what is wanted
    bool drop = false;       // the value goes
    bool write = false;      // the value is written
};

// A name beginning with "." is hidden whatever is stored, so asking for Hidden on such a name
// changes nothing and needs no storage. Asking to clear it removes a stored Hidden bit only:
// the name keeps the file hidden until it is renamed.
StoredPlan planStored(const StoredValue& stored, std::uint32_t wanted, bool isFolder, bool dotName,
                      bool dropStoredValue) {
    // The value holds Hidden, System, Archive and ReadOnly. ReadOnly there is the record for
    // a folder; for a file it only mirrors the permissions, kept in step when a value exists
    // (Samba may read it from there) but never a reason to create one.
    const std::uint32_t valueBits = kStoredBits | ReadOnly;
    const std::uint32_t needsValue = kStoredBits | (isFolder ? std::uint32_t{ReadOnly} : 0);
    const std::uint32_t oldStored = storedBits(stored) & valueBits;
    StoredPlan plan;
    plan.bits = wanted & valueBits;
    if (dotName && (wanted & Hidden) != 0) {
        plan.bits = (plan.bits & ~Hidden) | (oldStored & Hidden);
    }
    plan.valid = !stored.present || dosattrib::decode(stored.blob).has_value();
    plan.change =
        stored.present ? !plan.valid || oldStored != plan.bits : (plan.bits & needsValue) != 0;
    // A value a change made where there was none goes again once nothing needs it; one that
    // cannot be read is never dropped.
    plan.drop = dropStoredValue && stored.present && plan.valid && (plan.bits & needsValue) == 0;
    // An unreadable value is left alone unless there is something to store.
    plan.write = !plan.drop && plan.change && (plan.valid || (plan.bits & needsValue) != 0);
    return plan;
}

// Writes `blob` as the stored value, or removes the value when `blob` is null; 0, or the
// failure with errno set. A read-only file of ours (its permissions now `mode`) is lent write
// permission for the moment (user extended attributes need write access).
int putStored(OpenedEntry& entry, const std::string* blob, mode_t mode) {
    const auto store = [&] {
        if (blob == nullptr) {
            const int removed = entry.removeStored();
            return removed != 0 && errno == ENODATA ? 0 : removed;
        }
        return entry.writeStored(*blob);
    };
    int result = store();
    if (result != 0 && errno == EACCES && !S_ISDIR(entry.mode()) && (mode & kWriteBits) == 0 &&
        entry.ownedByUs()) {
        if (entry.changeMode(mode | S_IWUSR) == 0) {
            result = store();
            const int error = errno;
            entry.changeMode(mode);
            errno = error;
        }
    }
    return result;
}

// Writes or drops the stored value of an entry whose permissions are now `mode`; 0, or the
// failure with errno set.
int storeValue(OpenedEntry& entry, const StoredValue& stored, const StoredPlan& plan, bool isFolder,
               mode_t mode) {
    // Like Samba, a folder's value also carries Directory.
    const std::uint32_t bits = plan.bits | (isFolder ? std::uint32_t{Directory} : 0);
    const std::string blob = dosattrib::encode(bits, plan.valid ? stored.blob : std::string());
    return putStored(entry, plan.drop ? nullptr : &blob, mode);
}

// The stored value as it was before a change that cannot be completed.
void restoreStored(OpenedEntry& entry, const StoredValue& stored) {
    if (stored.present) {
        entry.writeStored(stored.blob);
    } else {
        entry.removeStored();
    }
}

// What changeModeAndStore stores when the value stays as it is.
constexpr std::nullptr_t kValueKept = nullptr;

// Gives an opened entry the permissions `newMode` and, with `store` (not kValueKept), a new
// stored value (`store` is told the permissions the entry has at that moment and answers 0, or
// the failure with errno set). Writable before the value is stored, read-only only after; a
// step that fails takes back what was done, so the entry stays as it was (`stored`: its value
// before). The step is called in place, as a run asks for every entry.
template <class Store>
Status changeModeAndStore(OpenedEntry& entry, std::string_view folderPath, const std::string& name,
                          mode_t oldMode, mode_t newMode, const StoredValue& stored,
                          const Store& store) {
    constexpr bool storing = !std::is_same_v<Store, std::nullptr_t>;
    // Built only for a failure.
    const auto shown = [&] { return shownPath(folderPath, name); };
    const bool gainsWrite = newMode != oldMode && (newMode & kWriteBits) != 0;
    if (gainsWrite) {
        if (const int error = entry.changeMode(newMode); error != 0) {
            return modeFailure(shown(), " writable", error);
        }
    }
    if constexpr (storing) {
        if (store(gainsWrite ? newMode : oldMode) != 0) {
            const int error = errno;
            if (gainsWrite) {
                entry.changeMode(oldMode);
            }
            if (error == ENOTSUP) {
                return cannotStoreFailure(shown());
            }
            return systemFailure("cannot store the attributes of " + quoted(shown()), error);
        }
    }
    if (newMode != oldMode && !gainsWrite) {
        if (const int error = entry.changeMode(newMode); error != 0) {
            if constexpr (storing) {
                restoreStored(entry, stored);
            }
            return modeFailure(shown(), " read-only", error);
        }
    }
    return Status::success();
}

// The change on an entry already opened whose stored value (`stored`) was read through it
// (`dotName`: hiddenByName).
Status setAttributesOn(OpenedEntry& entry, const std::string& name, bool dotName,
                       std::string_view folderPath, std::uint32_t wanted, bool dropStoredValue,
                       const StoredValue& stored) {
    wanted &= kSettableBits;
    const auto shown = [&] { return shownPath(folderPath, name); };
    if (entry.isLink()) {
        return linkFailure(shown());
    }
    const bool isFolder = S_ISDIR(entry.mode());
    const mode_t oldMode = entry.mode() & 07777;
    const mode_t newMode = wantedMode(oldMode, wanted, isFolder);

    if (stored.error != 0) {
        return systemFailure("cannot read the attributes of " + quoted(shown()), stored.error);
    }
    const StoredPlan plan = planStored(stored, wanted, isFolder, dotName, dropStoredValue);
    if (plan.change && !isFolder && !S_ISREG(entry.mode())) {
        return Status::failure(
            "Linux keeps the hidden, system and archive attributes of files "
            "and folders only; " +
            quoted(shown()) + " is neither, and was left as it is");
    }
    if (plan.change && !stored.supported) {
        return cannotStoreFailure(shown());
    }

    if (!plan.write && !plan.drop) {
        return changeModeAndStore(entry, folderPath, name, oldMode, newMode, stored, kValueKept);
    }
    return changeModeAndStore(entry, folderPath, name, oldMode, newMode, stored, [&](mode_t mode) {
        return storeValue(entry, stored, plan, isFolder, mode);
    });
}

}  // namespace

Status setAttributesAt(int folder, const std::string& name, std::uint32_t wanted,
                       bool dropStoredValue, std::string_view folderPath) {
    if (hasNul(name)) {
        return nulFailure(shownPath(folderPath, name));
    }
    OpenedEntry entry(folder, name);
    if (const int error = entry.open(); error != 0) {
        return systemFailure("cannot examine " + quoted(shownPath(folderPath, name)), error);
    }
    const StoredValue stored = entry.isLink() ? StoredValue() : entry.readStored();
    return setAttributesOn(entry, name, hiddenByName(name), folderPath, wanted, dropStoredValue,
                           stored);
}

Status restoreEntryAt(int folder, const std::string& name, EntryId expected,
                      const std::optional<std::string>& storedValue, std::optional<unsigned> mode,
                      std::string_view folderPath) {
    const auto shown = [&] { return shownPath(folderPath, name); };
    if (hasNul(name)) {
        return nulFailure(shown());
    }
    OpenedEntry entry(folder, name);
    if (const int error = entry.open(); error != 0) {
        return systemFailure("cannot examine " + quoted(shown()), error);
    }
    if (entry.isLink()) {
        return linkFailure(shown());
    }
    if (expected.known() && entry.id() != expected) {
        return notTheSameEntry(shown(), expected, entry.id());
    }
    const StoredValue stored = entry.readStored();
    if (stored.error != 0) {
        return systemFailure("cannot read the attributes of " + quoted(shown()), stored.error);
    }
    const bool valueAsWas =
        storedValue ? stored.present && stored.blob == *storedValue : !stored.present;
    if (!valueAsWas && !stored.supported) {
        return cannotStoreFailure(shown());
    }
    const mode_t oldMode = entry.mode() & 07777;
    // A change gave or took write bits only: the other permissions are what someone made of
    // them since (read taken from others, execute given), and they stay.
    const mode_t newMode =
        mode ? (oldMode & ~kWriteBits) | (static_cast<mode_t>(*mode) & kWriteBits) : oldMode;
    if (valueAsWas) {
        return changeModeAndStore(entry, folderPath, name, oldMode, newMode, stored, kValueKept);
    }
    return changeModeAndStore(entry, folderPath, name, oldMode, newMode, stored, [&](mode_t now) {
        return putStored(entry, storedValue ? &*storedValue : nullptr, now);
    });
}

Status setAttributes(const std::string& path, std::uint32_t wanted, bool dropStoredValue) {
    return setAttributesAt(AT_FDCWD, path, wanted, dropStoredValue);
}

bool hasStoredAttributes(const std::string& path) {
    const Result<EntryState> state = entryStateAt(AT_FDCWD, path);
    return state && state->hasStoredAttributes;
}

Status setPermissionsAt(int folder, const std::string& name, unsigned mode,
                        std::string_view folderPath) {
    if (hasNul(name)) {
        return nulFailure(shownPath(folderPath, name));
    }
    OpenedEntry entry(folder, name);
    int error = entry.open();
    if (error == 0) {
        error = entry.changeMode(static_cast<mode_t>(mode & 07777));
    }
    if (error == EOPNOTSUPP) {
        return linkFailure(shownPath(folderPath, name));
    }
    if (error == kNoSafeModeChange) {
        return noSafeModeChangeFailure("cannot set the permissions of " +
                                       quoted(shownPath(folderPath, name)));
    }
    if (error != 0) {
        return systemFailure("cannot set the permissions of " + quoted(shownPath(folderPath, name)),
                             error);
    }
    return Status::success();
}

Status setPermissions(const std::string& path, unsigned mode) {
    return setPermissionsAt(AT_FDCWD, path, mode);
}

}  // namespace platform::fs
