#include "filelists/scan.h"

#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

#include "engine/log.h"
#include "filelists/listednames.h"
#include "filelists/listingahead.h"
#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderhandle.h"
#include "platform/files/folderlist.h"
#include "platform/process/messages.h"
#include "platform/process/stretches.h"
#include "platform/text/nativepath.h"
#include "platform/text/pathcodec.h"

namespace filelists {

namespace {

namespace fs = platform::fs;

// The paths of a tree share long beginnings, equal to the letter, and letters equal as they
// stand are equal with case ignored too: folderOrderLess compares only the rest from the first
// difference (from the whole character when the difference falls inside a surrogate pair).
// Comparing the whole of each path made reading a deep tree grow with the square of its depth.
qsizetype sameBeginning(const QString& a, const QString& b) {
    const auto* x = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* y = reinterpret_cast<const char16_t*>(b.utf16());
    auto i = static_cast<qsizetype>(
        sameUnits(x, y, static_cast<std::size_t>(std::min(a.size(), b.size()))));
    if (i > 0 && QChar::isHighSurrogate(x[i - 1])) {
        --i;
    }
    return i;
}

// Files of one folder are taken in the order of folderOrderLess too.
struct FolderOrder {
    bool operator()(const QString& a, const QString& b) const { return folderOrderLess(a, b); }
};

// The identity of a folder on disk. Links are never entered, but a folder can still be reached
// twice (a bind mount of a folder above it); it is read once, so the walk always ends.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};
struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.device) * 1000003u ^
                                          static_cast<std::uint64_t>(id.inode));
    }
};

class Scan {
    // The folders found, in the walk's order.
    using FolderSet = std::set<QString, FolderOrder>;

public:
    Scan(const ScanOptions& options, const ScanHooks& hooks) : options_(options), hooks_(hooks) {
        mask_ =
            (options.processHidden ? fs::Hidden : 0u) | (options.processSystem ? fs::System : 0u);
        filePattern_ = options.usePatternForFiles ? options.pattern : QString();
        dirPattern_ = options.usePatternForDirs ? options.pattern : QString();
    }

    ScanResult run() {
        ScanResult result;
        result.outcome = walk();
        if (result.outcome == ScanOutcome::Completed) {
            result.files = std::move(files_);
            result.dirs = QStringList(dirs_.begin(), dirs_.end());
            result.folderId = chosenId_;
        } else {
            result.reason = reason_;
            result.systemReason = systemReason_;
        }
        return result;
    }

private:
    ScanOutcome walk() {
        const QString& top = options_.folder;
        enter(top, true);
        if (const ScanOutcome step = readFiles(top); step != ScanOutcome::Completed) {
            return step;
        }
        progress();
        if (const ScanOutcome step = readFolders(top, dirs_.end());
            step != ScanOutcome::Completed) {
            return step;
        }
        if (!options_.subfolders) {
            return ScanOutcome::Completed;
        }
        progress();
        // The sorted folder list is its own work queue: every folder found below the one
        // being read sorts after it, so the walk meets each exactly once, in the final order.
        for (auto it = dirs_.begin(); it != dirs_.end(); ++it) {
            const QString folder = *it + QLatin1Char('/');
            if (!enter(folder, false)) {
                continue;
            }
            // A sub-folder that cannot be read (no permission, a path too long for the system,
            // no file handles left) is passed over with its line in the error log; the rest of
            // the tree is read. Only the chosen folder itself failing fails the read.
            if (!listing(folder)) {
                engine::logFailure(engine::kPathFileAccessError,
                                   QStringLiteral("readDirectoryStructure: ") + folder +
                                       QStringLiteral(" (") +
                                       platform::fromNativePath(listingError_) + QLatin1Char(')'));
                continue;
            }
            if (const ScanOutcome step = readFiles(folder); step != ScanOutcome::Completed) {
                return step;
            }
            progress();
            if (const ScanOutcome step = readFolders(folder, std::next(it));
                step != ScanOutcome::Completed) {
                return step;
            }
        }
        progress();
        return ScanOutcome::Completed;
    }

    // Every entry of `folder`, folders included; the attribute mask is applied where they are
    // taken. Files and folders of one folder come from one listing, read once, through the
    // folder's handle when it could be opened (by its path otherwise, which also gives the
    // reason it fails). The chosen folder's listing read ahead comes with its names decoded
    // and in order.
    bool listing(const QString& folder) {
        if (listedFolder_ != folder || !listed_) {
            listedFolder_ = folder;
            inOrder_.clear();
            inOrderKnown_ = false;
            if (adopted_ && folder == options_.folder) {
                listing_ = std::move(adopted_->names);
                inOrder_ = std::move(adopted_->order);
                inOrderKnown_ = true;
                adopted_.reset();
                listed_ = true;
                listingError_.clear();
                return listed_;
            }
            adopted_.reset();
            const fs::FolderDetail detail = listingDetail(options_);
            const bool open = !branch_.empty() && branch_.back().path == folder;
            auto entries =
                open ? fs::readFolderAt(branch_.back().handle.fd(), branch_.back().native, detail)
                     : fs::readFolder(platform::nativePath(folder), detail);
            listed_ = entries.ok();
            listingError_ = entries.reason();
            listing_.clear();
            if (listed_) {
                decodeListing(entries.value(), listing_);
            }
        }
        return listed_;
    }

    QStringView nameOf(const ListedName& entry) const { return listing_.nameOf(entry); }
    // An empty pattern lets everything through, as a wildcard pattern does.
    bool matches(const QString& pattern, QStringView name) const {
        if (options_.patternIsName && !pattern.isEmpty()) {
            return name == pattern;
        }
        return platform::wildcardMatch(pattern, name);
    }

    bool passesMask(const ListedName& entry) const {
        return platform::passesAttributeMask(entry.attributes, mask_ | fs::Directory);
    }

    // The folder's path and a name, in one allocation.
    static QString joined(const QString& folder, QStringView name) {
        QString path(folder.size() + name.size(), Qt::Uninitialized);
        QChar* out = path.data();
        std::copy(folder.cbegin(), folder.cend(), out);
        std::copy(name.cbegin(), name.cend(), out + folder.size());
        return path;
    }

    ScanOutcome readFiles(const QString& folder) {
        if (!listing(folder)) {
            return failed(folder, listingError_);
        }
        // The files of a folder in name order, as the file systems the program was made for
        // hand them out, rather than in the hashed order of a Linux folder: the tree shows
        // them in this order, and so does every walk of the work list.
        const std::vector<std::uint32_t>& order = filesInNameOrder();
        // Room for the folder's files at once (doubling, so a tree of small folders does not
        // grow the list folder by folder).
        const qsizetype needed = files_.size() + static_cast<qsizetype>(order.size());
        if (needed > files_.capacity()) {
            files_.reserve(std::max(needed, 2 * files_.capacity()));
        }
        std::vector<const ListedName*> kept;
        kept.reserve(order.size());
        for (const std::uint32_t position : order) {
            const ListedName& entry = listing_.entries[position];
            if (cancelled()) {
                appendPaths(folder, kept);
                return ScanOutcome::Cancelled;
            }
            if (!passesReadOnlyRule(entry.attributes)) {
                continue;
            }
            if (files_.size() + static_cast<qsizetype>(kept.size()) >= options_.limit) {
                appendPaths(folder, kept);
                return ScanOutcome::TooMany;
            }
            kept.push_back(&entry);
        }
        appendPaths(folder, kept);
        return cancelled() ? ScanOutcome::Cancelled : ScanOutcome::Completed;
    }

    // Appends the paths of the entries kept, in their order. Each path is an allocation and a
    // copy, most of a large folder's read after its listing: tens of thousands of them are made
    // by a few threads at once, each into its own place of the list.
    void appendPaths(const QString& folder, const std::vector<const ListedName*>& kept) {
        if (kept.empty()) {
            return;
        }
        const qsizetype first = files_.size();
        files_.resize(first + static_cast<qsizetype>(kept.size()));
        QString* const out = files_.data() + first;
        constexpr std::size_t kPathsPerThread = 4096;
        constexpr unsigned kMostThreads = 8;
        platform::forEachStretch(kept.size(), kPathsPerThread, kMostThreads,
                                 [&](std::size_t begin, std::size_t end) {
                                     for (std::size_t i = begin; i < end; ++i) {
                                         out[i] = joined(folder, nameOf(*kept[i]));
                                     }
                                 });
    }

    // The positions in the listing of the files the attribute mask and the pattern let
    // through, ordered by their names (NameSorter). A listing that came in order is only
    // sifted; files are sorted among themselves otherwise.
    const std::vector<std::uint32_t>& filesInNameOrder() {
        std::vector<std::uint32_t>& order = order_;
        order.clear();
        const auto wanted = [this](const ListedName& entry) {
            return (entry.attributes & fs::Directory) == 0 && passesMask(entry) &&
                   matches(filePattern_, nameOf(entry));
        };
        if (inOrderKnown_) {
            order.reserve(inOrder_.size());
            for (const std::uint32_t position : inOrder_) {
                if (wanted(listing_.entries[position])) {
                    order.push_back(position);
                }
            }
            return order;
        }
        order.reserve(listing_.entries.size());
        for (std::size_t i = 0; i < listing_.entries.size(); ++i) {
            if (wanted(listing_.entries[i])) {
                order.push_back(static_cast<std::uint32_t>(i));
            }
        }
        sorter_.sort(listing_, order);
        return order;
    }

    // `after` is where the folder's sub-folders belong: right after the folder itself, before
    // the folders that follow it. Inserting there compares a new path with its neighbours
    // only; a search from the top of the set compared each level of a deep tree with a dozen
    // paths as long as its own.
    ScanOutcome readFolders(const QString& folder, FolderSet::const_iterator after) {
        if (!listing(folder)) {
            return failed(folder, listingError_);
        }
        for (const ListedName& entry : listing_.entries) {
            if (cancelled()) {
                return ScanOutcome::Cancelled;
            }
            if ((entry.attributes & fs::Directory) == 0 || !passesMask(entry) ||
                !matches(dirPattern_, nameOf(entry)) || !passesReadOnlyRule(entry.attributes)) {
                continue;
            }
            if (static_cast<qsizetype>(dirs_.size()) >= options_.limit) {
                return ScanOutcome::TooMany;
            }
            dirs_.insert(after, joined(folder, nameOf(entry)));
        }
        return cancelled() ? ScanOutcome::Cancelled : ScanOutcome::Completed;
    }

    bool passesReadOnlyRule(std::uint32_t attributes) const {
        return options_.processWriteProtected || (attributes & fs::ReadOnly) == 0;
    }

    // Opens the folder and records it as read; false when it was read before under another
    // path, or when a sub-folder cannot be entered from the folder above it (its line is in
    // the error log): it has become a symbolic link since its folder was listed (what it points
    // to lies outside the chosen folder), it is gone, or it cannot be opened. The chosen folder
    // itself is read wherever a link the user typed leads. A sub-folder is opened inside the
    // open folder above it, so reading each level of a deep tree costs the same, and never by
    // its path, which would follow a link put in the place of a folder above it meanwhile.
    bool enter(const QString& folder, bool chosen) {
        QString name;
        std::string why;
        bool aboveOpen = false;
        std::string native =
            chosen ? startBranch(folder) : extendBranch(folder, name, aboveOpen, why);
        if (native.size() >= PATH_MAX) {
            // Its items could not be named by any path: the listing by path reports it.
            return true;
        }
        bool isLink = false;
        std::optional<fs::FolderHandle> handle;
        if (chosen && options_.listingAhead) {
            // The listing read ahead, with its handle, is this read when it still holds.
            if (auto ahead = options_.listingAhead->take(native, listingDetail(options_))) {
                handle.emplace(std::move(ahead->folder));
                adopted_.emplace(std::move(ahead->names), std::move(ahead->order));
            }
        }
        if (!handle && chosen) {
            handle = openChosen(native);
        } else if (!handle && aboveOpen) {
            fs::Descent entered =
                fs::enterToList(branch_.back().handle, platform::nativePath(name));
            isLink = entered.stop == fs::LevelStop::Link;
            why = std::move(entered.reason);
            if (entered.folder) {
                handle.emplace(std::move(*entered.folder));
            }
        }
        if (!handle && chosen) {
            return true;  // the listing that follows, by the path, reports the failure
        }
        if (!handle) {
            const QString reason = isLink
                                       ? QStringLiteral(
                                             "it is a symbolic link now, not a folder; it was not "
                                             "entered")
                                       : platform::fromNativePath(why);
            engine::logFailure(engine::kPathFileAccessError,
                               QStringLiteral("readDirectoryStructure: ") + folder +
                                   QStringLiteral(" (") + reason + QLatin1Char(')'));
            return false;
        }
        return remember(folder, std::move(native), std::move(*handle));
    }

    // The chosen folder's path as bytes; the branch starts again from it.
    std::string startBranch(const QString& folder) {
        branch_.clear();
        return platform::nativePath(folder);
    }

    // A sub-folder's path as bytes: below an open folder it is that folder's, extended, so a
    // deep level does not encode the whole path again. The branch keeps only the folders above
    // it; the folder above, closed to spare handles, is opened again from the chosen folder,
    // level by level and never through a link. `name` receives the last level; `aboveOpen`
    // tells whether the branch ends in the folder above, `why` the reason when it does not.
    std::string extendBranch(const QString& folder, QString& name, bool& aboveOpen,
                             std::string& why) {
        // The folder above: the path up to the "/" before the last level.
        const qsizetype cut = folder.lastIndexOf(u'/', folder.size() - 2);
        const QStringView parent = QStringView(folder).first(cut + 1);
        name = folder.mid(cut + 1, folder.size() - cut - 2);
        // The chosen folder stays first on the branch: every other level is reached from it.
        while (branch_.size() > 1 && branch_.back().path != parent) {
            branch_.pop_back();
        }
        if (!branch_.empty() && branch_.back().path != parent) {
            reopen(parent.toString(), why);
        }
        aboveOpen = !branch_.empty() && branch_.back().path == parent;
        if (!aboveOpen && why.empty()) {
            why = "the folder above it could not be opened";
        }
        return aboveOpen ? branch_.back().native + platform::nativePath(name) + '/'
                         : platform::nativePath(folder);
    }

    // Opens `folder` again below the chosen folder, first on the branch, and puts it last on
    // the branch; `why` receives the reason when some level cannot be entered.
    void reopen(const QString& folder, std::string& why) {
        const OpenFolder& top = branch_.front();
        if (!folder.startsWith(top.path)) {
            return;
        }
        std::vector<std::string> levels;
        std::string native = top.native;
        for (const QStringView level :
             QStringView(folder).sliced(top.path.size()).split(u'/', Qt::SkipEmptyParts)) {
            levels.push_back(platform::nativePath(level.toString()));
            native += levels.back() + '/';
        }
        fs::Descent entered = fs::descend(top.handle, levels, {}, top.native);
        if (entered.stop == fs::LevelStop::Link) {
            std::string link = top.native;
            for (std::size_t i = 0; i <= entered.stoppedAt && i < levels.size(); ++i) {
                link += (i == 0 ? "" : "/") + levels[i];
            }
            why = "the folder " + link +
                  " above it is a symbolic link now, not a folder; it was not entered";
            return;
        }
        if (!entered.folder) {
            why = std::move(entered.reason);
            return;
        }
        keepOpen(OpenFolder{folder, std::move(native), std::move(*entered.folder)});
    }

    static std::optional<fs::FolderHandle> openChosen(const std::string& native) {
        std::optional<fs::FolderHandle> handle;
        if (auto opened = fs::openToList(native)) {
            handle.emplace(std::move(opened).value());
        }
        return handle;
    }

    // Records the folder as read and keeps it open for the levels below; false when it was
    // read before under another path.
    bool remember(const QString& folder, std::string native, fs::FolderHandle handle) {
        const fs::FolderId id = handle.id();
        if (folder == options_.folder && !chosenId_.known()) {
            chosenId_ = id;
        }
        if (!entered_.insert(FolderId{static_cast<dev_t>(id.device), static_cast<ino_t>(id.inode)})
                 .second) {
            return false;
        }
        keepOpen(OpenFolder{folder, std::move(native), std::move(handle)});
        return true;
    }

    bool cancelled() const { return hooks_.cancelRequested && hooks_.cancelRequested(); }

    void progress() const {
        if (hooks_.progress) {
            hooks_.progress(files_.size(), static_cast<qsizetype>(dirs_.size()));
        }
    }

    ScanOutcome failed(const QString& folder, const std::string& why) {
        // The file system's reason names the folder already, with its exact bytes.
        reason_ = why.empty() ? QStringLiteral("cannot read the folder %1").arg(folder)
                              : platform::fromNativePath(why);
        systemReason_ = platform::fromNativePath(platform::systemTextOf(why));
        return ScanOutcome::Failed;
    }

    // The open folders of the branch being read: the chosen folder first, then the deepest
    // levels above the folder being read, each the parent of the next.
    struct OpenFolder {
        QString path;
        std::string native;
        fs::FolderHandle handle;
    };
    static constexpr std::size_t kMostOpenFolders = 32;
    std::deque<OpenFolder> branch_;

    // Puts a folder last on the branch; the chosen folder, first, stays open, and the levels
    // just below it are closed first, so a deep tree holds few handles.
    void keepOpen(OpenFolder opened) {
        if (branch_.size() >= kMostOpenFolders) {
            branch_.erase(branch_.begin() + 1);
        }
        branch_.push_back(std::move(opened));
    }

    const ScanOptions& options_;
    QString listedFolder_;
    bool listed_ = false;
    DecodedListing listing_;
    // The listing's entries in name order, when it came so (inOrderKnown_).
    std::vector<std::uint32_t> inOrder_;
    bool inOrderKnown_ = false;
    NameSorter sorter_;
    std::vector<std::uint32_t> order_;
    std::string listingError_;
    const ScanHooks& hooks_;
    std::uint32_t mask_ = 0;
    QString filePattern_;
    QString dirPattern_;
    QStringList files_;
    FolderSet dirs_;
    std::unordered_set<FolderId, FolderIdHash> entered_;
    fs::FolderId chosenId_;
    // The chosen folder's listing read ahead, taken with its handle, for its first listing.
    struct Adopted {
        Adopted(DecodedListing names, std::vector<std::uint32_t> order)
            : names(std::move(names)), order(std::move(order)) {}
        DecodedListing names;
        std::vector<std::uint32_t> order;
    };
    std::optional<Adopted> adopted_;
    QString reason_;
    QString systemReason_;
};

}  // namespace

fs::FolderDetail listingDetail(const ScanOptions& options) {
    return !options.processWriteProtected                   ? fs::FolderDetail::Full
           : options.processHidden && options.processSystem ? fs::FolderDetail::Listing
                                                            : fs::FolderDetail::Kinds;
}

ScanResult scanFolder(const ScanOptions& options, const ScanHooks& hooks) {
    return Scan(options, hooks).run();
}

bool isProtectedSystemFolder(const QString& folder) {
    if (folder == QLatin1String("/")) {
        return true;
    }
    static const char* const kProtected[] = {"/bin/",   "/boot/", "/dev/",  "/etc/", "/lib/",
                                             "/lib64/", "/proc/", "/sbin/", "/sys/", "/usr/"};
    for (const char* prefix : kProtected) {
        if (folder.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

QString scanFailureText(ScanOutcome outcome) {
    switch (outcome) {
        case ScanOutcome::TooMany:
            return QStringLiteral("Error: too many files!");
        case ScanOutcome::Cancelled:
            return QStringLiteral("User Cancelled!");
        case ScanOutcome::Failed:
            return QStringLiteral("Error reading directory structure!");
        case ScanOutcome::Completed:
            break;
    }
    return QString();
}

void showTooManyFilesMessage() {
    platform::messages().showMessage(
        QStringLiteral("Error: Too many files!\n\nQuenza Renamer can only handle 32768 files at "
                       "once.\nPlease limit number of files by selecting a more specified path."),
        QStringLiteral("Error!"), platform::MessageIcon::Critical, platform::MessageButtons::Ok);
}

bool folderOrderLess(const QString& a, const QString& b) {
    const qsizetype same = sameBeginning(a, b);
    const QStringView restA = QStringView(a).sliced(same);
    const QStringView restB = QStringView(b).sliced(same);
    const int folded = restA.compare(restB, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : restA.compare(restB, Qt::CaseSensitive) < 0;
}

}  // namespace filelists
