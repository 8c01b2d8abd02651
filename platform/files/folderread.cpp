// Reading a folder: its names as the folder lists them, and what each entry is, looked at
// through the folder's handle, on a few threads for a large folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/fsdetail.h"
#include "platform/process/stretches.h"

namespace platform::fs {

namespace {

using detail::attributesFrom;
using detail::hasNul;
using detail::isDotName;
using detail::kindFromMode;
using detail::nulFailure;
using detail::readStored;
using detail::storedBits;
using detail::StoredValue;

}  // namespace

namespace {

// The file type a folder records for an entry, as st_mode bits; 0 when it records none.
mode_t modeOfListedType(unsigned char type) {
    switch (type) {
        case DT_REG:
            return S_IFREG;
        case DT_DIR:
            return S_IFDIR;
        case DT_LNK:
            return S_IFLNK;
        case DT_FIFO:
            return S_IFIFO;
        case DT_SOCK:
            return S_IFSOCK;
        case DT_CHR:
            return S_IFCHR;
        case DT_BLK:
            return S_IFBLK;
        default:
            return 0;
    }
}

std::string storedValuePrefix(int dirFd, const std::string& prefix);

// Reads the stored values of the entries of one folder: by name inside the folder's handle,
// which looks up one level instead of walking the whole path again for every entry, or by the
// path where the kernel cannot (its prefix worked out once, on the first such read). Shared by
// the threads of one read.
class StoredReader {
public:
    StoredReader(int dirFd, const std::string& folder) : dirFd_(dirFd), folder_(folder) {}

    // `atFd` is the folder's handle the calling thread looks up names in: the folder's own
    // handle, or another handle of the same folder.
    StoredValue read(int atFd, const std::string& name, std::string& path) {
        if (!byPathOnly_.load(std::memory_order_relaxed)) {
            char buffer[detail::kXattrBuffer];
            const ssize_t length =
                detail::getXattrAt(atFd, name.c_str(), AT_SYMLINK_NOFOLLOW, buffer, sizeof buffer);
            const int error = length < 0 ? errno : 0;
            // A kernel without the call, or a sandbox that refuses calls it does not know.
            if (!detail::getxattrMissing(error)) {
                return detail::storedValueFrom(buffer, length, error);
            }
            byPathOnly_.store(true, std::memory_order_relaxed);
        }
        std::call_once(prefixMade_, [this] { prefix_ = storedValuePrefix(dirFd_, folder_); });
        path.assign(prefix_).append(name);
        return readStored(path.c_str());
    }

private:
    int dirFd_;
    const std::string& folder_;
    std::once_flag prefixMade_;
    std::string prefix_;
    std::atomic<bool> byPathOnly_{false};
};

// The entry from its type and its stored value alone, for a read of kinds, where the folder
// told what the entry is; false when a full look has to decide (the entry vanished, is
// unreadable, or lies in a folder that cannot be searched: the look tells those apart, as a
// read of everything would). Without the permissions a file's read-only bit stays clear.
bool examineStoredOnly(const StoredValue& stored, mode_t type, Entry& entry) {
    if (stored.error != 0) {
        return false;
    }
    entry.kind = kindFromMode(type);
    entry.attributes = attributesFrom(type | detail::kWriteBits, entry.name, storedBits(stored));
    return true;
}

// Fills in what the entry named `entry.name` is; the errno of a look that failed goes to
// `failure` (the entry vanished or cannot be examined). `look` asks for the look even where
// the folder told what the entry is.
void examine(int dirFd, StoredReader& stored, unsigned char listedType, FolderDetail detail,
             bool look, Entry& entry, int& failure, std::string& path) {
    // A link is still looked at (it has no stored value to read), so that a folder whose
    // entries cannot be examined fails the read whatever it holds.
    const mode_t type = modeOfListedType(listedType);
    if (!look && type != 0 && type != S_IFLNK) {
        if (detail == FolderDetail::Listing) {
            entry.kind = kindFromMode(type);
            entry.attributes = attributesFrom(type | detail::kWriteBits, entry.name, 0);
            return;
        }
        if (detail == FolderDetail::Kinds &&
            examineStoredOnly(stored.read(dirFd, entry.name, path), type, entry)) {
            return;
        }
    }
    // The entry itself, never what a link points to: a linked folder is an item of this
    // folder, not a folder to read, so no read reaches outside the chosen folder and a link
    // cycle ends at once.
    struct stat st;
    if (fstatat(dirFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        failure = errno;
        return;
    }
    entry.modified = st.st_mtim;
    if (S_ISLNK(st.st_mode)) {
        entry.kind = Kind::Other;
        entry.attributes = isDotName(entry.name) ? std::uint32_t{Hidden} : 0;
        return;
    }
    entry.kind = kindFromMode(st.st_mode);
    entry.size = entry.kind == Kind::File ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (detail == FolderDetail::Listing) {
        // As the listing alone would tell it: no stored bits, no read-only file.
        entry.attributes = attributesFrom(st.st_mode | detail::kWriteBits, entry.name, 0);
        return;
    }
    // One getxattr per entry: the common answer, "no such attribute", is cheap.
    entry.attributes =
        attributesFrom(st.st_mode, entry.name, storedBits(stored.read(dirFd, entry.name, path)));
}

// Examining is one or two system calls per entry and nearly all of a large folder's read. A
// large folder is examined in blocks while it is still being listed: each block of
// kEntriesPerBlock entries goes to one of a few threads as soon as it is listed, and the
// listing thread takes the last block and any still waiting once the listing ends. Entries are
// filled in where they stand, so the listing keeps the order the folder gave; a block's
// `failures` gets each look's errno, 0 where it succeeded.
constexpr std::size_t kEntriesPerBlock = 512;
constexpr unsigned kMostThreads = 8;

struct ListedBlock {
    std::vector<Entry> entries;
    std::vector<unsigned char> types;  // as the folder records them, DT_UNKNOWN where it does not
    std::vector<int> failures;
    bool first = false;  // the folder's first block
};

class BlockExamination {
public:
    BlockExamination(int dirFd, const std::string& folder, FolderDetail detail)
        : dirFd_(dirFd), stored_(dirFd, folder), detail_(detail) {}
    // A read that stops early leaves what is still waiting unexamined.
    ~BlockExamination() {
        {
            const std::lock_guard lock(mutex_);
            waiting_.clear();
            closed_ = true;
        }
        ready_.notify_all();
        joinHelpers();
    }
    BlockExamination(const BlockExamination&) = delete;
    BlockExamination& operator=(const BlockExamination&) = delete;

    // A full block, examined by a helper thread when one can be had, else by finish(). It
    // stays where it is until finish() returns.
    void hand(ListedBlock& block) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(&block);
        }
        ready_.notify_one();
        // One more helper per full block, as long as the cores (at most kMostThreads) allow;
        // none where an entry costs no system call (a read of the listing alone), as a thread
        // costs more than what it would take over.
        if (detail_ != FolderDetail::Listing &&
            helpers_ + 1 < std::min(coreCount(), kMostThreads)) {
            try {
                team_.start([this] {
                    // Each helper looks names up through a handle of the folder of its own: on
                    // one handle shared by every thread, each call counts its use of the
                    // handle's one open file, and the threads' counts contend.
                    const int own = ::openat(dirFd_, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
                    // An exception let out of a helper ends the program: it is the caller's.
                    try {
                        while (ListedBlock* waiting = take()) {
                            examineBlock(*waiting, own >= 0 ? own : dirFd_);
                        }
                    } catch (...) {
                        const std::lock_guard lock(mutex_);
                        if (!failure_) {
                            failure_ = std::current_exception();
                        }
                    }
                    if (own >= 0) {
                        ::close(own);
                    }
                });
                ++helpers_;
            } catch (const std::system_error&) {
                // No thread to be had: the blocks wait for finish().
            }
        }
    }

    // Examines the last block and whatever still waits on this thread, and waits for the
    // helpers to finish theirs; what a helper threw is thrown here, once every helper is joined.
    void finish(ListedBlock& last) {
        examineBlock(last, dirFd_);
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
        while (ListedBlock* waiting = take()) {
            examineBlock(*waiting, dirFd_);
        }
        joinHelpers();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    ListedBlock* take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !waiting_.empty() || closed_; });
        if (waiting_.empty()) {
            return nullptr;
        }
        ListedBlock* block = waiting_.front();
        waiting_.pop_front();
        return block;
    }

    // Looks the block's names up in `atFd`, the folder's handle or another of the same folder.
    void examineBlock(ListedBlock& block, int atFd) {
        block.failures.assign(block.entries.size(), 0);
        std::string path;
        for (std::size_t i = 0; i < block.entries.size(); ++i) {
            // A read of the listing alone still looks at one entry, the folder's first: a
            // folder that may be listed but not entered fails there, as every look would.
            const bool look = detail_ == FolderDetail::Listing && block.first && i == 0;
            examine(atFd, stored_, block.types[i], detail_, look, block.entries[i],
                    block.failures[i], path);
        }
    }

    // Waits until every helper has left this examination: they use what lives here.
    void joinHelpers() {
        team_.wait();
        helpers_ = 0;
    }

    int dirFd_;
    StoredReader stored_;
    FolderDetail detail_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ListedBlock*> waiting_;
    bool closed_ = false;
    std::exception_ptr failure_;
    // Helpers handed the examination; the team waits for them.
    std::size_t helpers_ = 0;
    platform::HelperTeam team_;
};

// Where the stored attributes of the entries of the folder `dirFd` are read: the folder's own
// path, or, for a folder deep in a tree, the handle's name under /proc, so that each read
// walks a few levels instead of every level down from the root (a deep tree would otherwise
// cost the square of its depth).
constexpr std::size_t kDeepFolderLevels = 8;

std::string storedValuePrefix(int dirFd, const std::string& prefix) {
    if (static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '/')) <=
        kDeepFolderLevels) {
        return prefix;
    }
    const std::string handle = "/proc/self/fd/" + std::to_string(dirFd);
    struct stat viaProc {};
    struct stat own {};
    if (stat(handle.c_str(), &viaProc) != 0 || fstat(dirFd, &own) != 0 ||
        viaProc.st_dev != own.st_dev || viaProc.st_ino != own.st_ino) {
        return prefix;  // no /proc here
    }
    return handle + '/';
}

}  // namespace

Result<std::vector<Entry>> readFolder(const std::string& folder, FolderDetail detail) {
    if (hasNul(folder)) {
        return nulFailure(folder);
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return systemFailure("cannot read the folder " + quoted(folder), errno);
    }
    Result<std::vector<Entry>> entries = readFolderAt(dirFd, folder, detail);
    close(dirFd);
    return entries;
}

Result<std::vector<Entry>> readFolderAt(int folderFd, const std::string& folder,
                                        FolderDetail detail) {
    // The listing reads the handle itself from its start, so a handle can be listed more than
    // once, and needs neither a second handle nor a directory stream allocated per folder (a
    // deep tree lists a thousand folders of one entry each).
    if (lseek(folderFd, 0, SEEK_SET) < 0) {
        return systemFailure("cannot read the folder " + quoted(folder), errno);
    }
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }

    // The names with the types the folder records for them, in blocks that are examined
    // while the rest is listed.
    std::deque<ListedBlock> blocks(1);
    blocks.front().first = true;
    BlockExamination examination(folderFd, prefix, detail);
    alignas(struct dirent64) char buffer[8192];
    for (;;) {
        const ssize_t filled = getdents64(folderFd, buffer, sizeof buffer);
        if (filled < 0) {
            return systemFailure("cannot read the folder " + quoted(folder), errno);
        }
        if (filled == 0) {
            break;
        }
        for (ssize_t at = 0; at < filled;) {
            const auto* item = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += item->d_reclen;
            const std::string_view name = item->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            ListedBlock* block = &blocks.back();
            if (block->entries.size() == kEntriesPerBlock) {
                examination.hand(*block);
                block = &blocks.emplace_back();
                block->entries.reserve(kEntriesPerBlock);
                block->types.reserve(kEntriesPerBlock);
            }
            block->entries.emplace_back().name = name;
            block->types.push_back(item->d_type);
        }
    }
    examination.finish(blocks.back());

    // A folder that may be listed but not entered (read without execute permission) names its
    // entries but shows none of them: that is a folder that cannot be read, not an empty one.
    // An entry that vanished meanwhile is left out.
    for (const ListedBlock& block : blocks) {
        if (std::find(block.failures.begin(), block.failures.end(), EACCES) !=
            block.failures.end()) {
            return systemFailure("cannot read the folder " + quoted(folder), EACCES);
        }
    }
    std::vector<Entry> entries;
    if (blocks.size() == 1) {
        entries = std::move(blocks.front().entries);
    } else {
        entries.reserve((blocks.size() - 1) * kEntriesPerBlock + blocks.back().entries.size());
    }
    std::size_t kept = 0;
    for (ListedBlock& block : blocks) {
        for (std::size_t i = 0; i < block.failures.size(); ++i) {
            if (block.failures[i] != 0) {
                continue;
            }
            if (blocks.size() > 1) {
                entries.push_back(std::move(block.entries[i]));
            } else if (kept != i) {
                entries[kept] = std::move(entries[i]);
            }
            ++kept;
        }
    }
    entries.resize(kept);
    return entries;
}

Result<Entry> examineAt(int folderFd, const std::string& folder, const std::string& name) {
    const std::string shown = folder + name;
    if (hasNul(name)) {
        return nulFailure(shown);
    }
    Entry entry;
    entry.name = name;
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return systemFailure("cannot examine " + quoted(shown), errno);
    }
    entry.modified = st.st_mtim;
    if (S_ISLNK(st.st_mode)) {
        entry.kind = Kind::Other;
        entry.attributes = isDotName(name) ? std::uint32_t{Hidden} : 0;
        return entry;
    }
    entry.kind = kindFromMode(st.st_mode);
    entry.size = entry.kind == Kind::File ? static_cast<std::uint64_t>(st.st_size) : 0;
    StoredReader reader(folderFd, folder);
    std::string path;
    const StoredValue stored = reader.read(folderFd, name, path);
    if (stored.error == EACCES) {
        // A file of ours without read permission: the look that lends it for the moment, as
        // attributes() reads such a file.
        const Result<EntryState> state = entryStateAt(folderFd, name, folder);
        if (!state) {
            return state.status();
        }
        entry.attributes = state->attributes;
        return entry;
    }
    entry.attributes = attributesFrom(st.st_mode, name, storedBits(stored));
    return entry;
}

}  // namespace platform::fs
