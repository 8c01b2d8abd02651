// Which entries the Free Select items were when they were added. Those items come one by one
// from anywhere, so there is no chosen folder to check them against: a run acts on an item only
// in the very folder it was added from, and on a folder item only while it is still that very
// folder, never in whatever a link or another folder put at the same path since.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <utility>

#include "platform/files/folderhandle.h"

namespace filelists {

struct AddedIdentity {
    // The folder the item lies in, as its path reached it when it was added.
    platform::fs::FolderId folder;
    // A folder item itself (its name not followed); unknown for a file.
    platform::fs::EntryId self;
};

// By the item's full path, as the work lists hold it.
using AddedIdentities = QHash<QString, AddedIdentity>;

// The identities of the item at `path` (a full path, no trailing "/"); a part that cannot be
// examined stays unknown. `folderPath`/`folderId`, when given, carry the last folder looked up
// between calls, so that items of one folder cost one look at it.
AddedIdentity identifyAdded(const QString& path, bool isDir, QString* folderPath = nullptr,
                            platform::fs::FolderId* folderId = nullptr);

// Adds `folder` (with its "/") and every folder above it to `folders`.
void addFolderAndAbove(QSet<QString>& folders, const QString& folder);
// Whether `found` is the entry `recorded` with a new birth time or file handle alone, which a
// file system that renews them (`renews`: FolderHandle::keepsEntryIds() is false) gives an entry
// that a change copies to its upper layer.
bool renewedOnly(const platform::fs::EntryId& recorded, const platform::fs::EntryId& found,
                 bool renews);

// After a run: an overlay file system gives a folder that a change copies to its upper layer,
// and every folder above it, a new birth time and file handle. For the items in or at the
// folders the run changed something in (`changedWithin`, each with its "/"), an identity that
// now differs in those alone, on a file system that renews them, takes its new form; the next
// run would otherwise refuse them as replaced.
void renewAddedIdentities(AddedIdentities& identities, const QSet<QString>& changedWithin);

// The identities the list keeps after a run for an entry now at `path`. One the run left at its
// path keeps what it was when it was added, so that a folder replaced since stays refused; a new
// path (a renamed entry) is looked at now, and so is a folder that took the name of another
// listed folder in the run (x2 -> x3, then x1 -> x2): it is itself one of the folders added.
class IdentitiesAfterRun {
public:
    explicit IdentitiesAfterRun(const AddedIdentities& before);
    // `folderPath`/`folderId` as for identifyAdded.
    AddedIdentity of(const QString& path, bool isDir, QString* folderPath = nullptr,
                     platform::fs::FolderId* folderId = nullptr) const;

private:
    const AddedIdentities& before_;
    // The folder items by their device and inode number.
    QMultiHash<std::pair<std::uint64_t, std::uint64_t>, platform::fs::EntryId> folders_;
};

}  // namespace filelists
