/*
 * Records and updates which folder each Free Select item lay in and, for folder items, which entry
 * the item itself was. identifyAdded looks an item up when it is added; after a run,
 * addFolderAndAbove builds the set of changed folders with every folder above them,
 * renewAddedIdentities lets identities in those folders take a new form that differs only in
 * generation, and IdentitiesAfterRun decides per path whether the recorded identity stays or is
 * looked up again.
 */
#include "filelists/addedids.h"

#include <fcntl.h>

#include "filelists/views/rowtext.h"
#include "platform/text/nativepath.h"

namespace filelists {

AddedIdentity identifyAdded(const QString& path, bool isDir, QString* folderPath,
                            platform::fs::FolderId* folderId) {
    AddedIdentity added;
    const QStringView folder = folderPart(path);
    // The cached id is reused when the folder equals the last one looked up; otherwise the folder
    // is opened and the cache, when given, is refreshed even if opening failed, so it then holds
    // an unknown id.
    if (folderPath != nullptr && folderId != nullptr && *folderPath == folder) {
        added.folder = *folderId;
    } else {
        // As the user reached it: links on the way are followed, also one at its last level.
        if (auto opened =
                platform::fs::FolderHandle::open(platform::nativePath(folder.toString()))) {
            added.folder = opened->id();
        }
        if (folderPath != nullptr && folderId != nullptr) {
            *folderPath = folder.toString();
            *folderId = added.folder;
        }
    }
    if (isDir) {
        // Only a folder item gets an identity of its own; a file's stays unknown, and so does a
        // folder's whose look fails.
        platform::fs::identify(AT_FDCWD, platform::nativePath(path).c_str(), 0, added.self);
    }
    return added;
}

void addFolderAndAbove(QSet<QString>& folders, const QString& folder) {
    // Each folder above one added is there already: the walk up stops at the first known.
    qsizetype end = folder.size();
    while (end > 0 && !folders.contains(folder.left(end))) {
        folders.insert(folder.left(end));
        // For "/a/b/": "/a/b/" is inserted, end becomes 3 for "/a/", then 1 for "/", then 0, which
        // stops the walk.
        end = end > 1 ? folder.lastIndexOf(u'/', end - 2) + 1 : 0;
    }
}

bool renewedOnly(const platform::fs::EntryId& recorded, const platform::fs::EntryId& found,
                 bool renews) {
    // An unknown recorded identity is never renewed, so nothing unknown becomes known here.
    return renews && recorded.known() &&
           platform::fs::differenceOf(recorded, found) == platform::fs::IdDifference::Generation;
}

void renewAddedIdentities(AddedIdentities& identities, const QSet<QString>& changedWithin) {
    namespace fs = platform::fs;
    if (changedWithin.isEmpty()) {
        return;
    }
    // A folder's identity now and whether its file system renews identities, by its path.
    struct Now {
        fs::FolderId id;
        bool renews = false;
    };
    QHash<QString, Now> folders;
    // Each folder is opened at most once per call; one that cannot be opened is kept with an
    // unknown id and renews false, so its items keep their identities.
    const auto folderNow = [&folders](const QString& folder) {
        const auto known = folders.constFind(folder);
        if (known != folders.cend()) {
            return *known;
        }
        Now now;
        if (auto opened = fs::FolderHandle::open(platform::nativePath(folder))) {
            now = {opened->id(), !opened->keepsEntryIds()};
        }
        return *folders.insert(folder, now);
    };
    for (auto item = identities.begin(); item != identities.end(); ++item) {
        const QString folder = folderPart(item.key()).toString();
        if (!changedWithin.contains(folder)) {
            continue;
        }
        const Now now = folderNow(folder);
        if (renewedOnly(item->folder, now.id, now.renews)) {
            item->folder = now.id;
        }
        fs::EntryId self;
        // A folder item's own identity is renewed only when the run changed something inside it
        // (its path with "/" is in the set).
        if (item->self.known() && changedWithin.contains(item.key() + u'/') &&
            fs::identify(AT_FDCWD, platform::nativePath(item.key()).c_str(), 0, self) == 0 &&
            renewedOnly(item->self, self, now.renews)) {
            item->self = self;
        }
    }
}

IdentitiesAfterRun::IdentitiesAfterRun(const AddedIdentities& before) : before_(before) {
    // Folder items with a known identity are indexed by device and inode, so that of() compares
    // whole identities only among entries with those numbers.
    for (const AddedIdentity& added : before) {
        if (added.self.known()) {
            folders_.insert({added.self.device, added.self.inode}, added.self);
        }
    }
}

AddedIdentity IdentitiesAfterRun::of(const QString& path, bool isDir, QString* folderPath,
                                     platform::fs::FolderId* folderId) const {
    // A path not listed before the run is a new name and is looked at now.
    const auto known = before_.constFind(path);
    if (known == before_.cend()) {
        return identifyAdded(path, isDir, folderPath, folderId);
    }
    if (isDir && known->self.known()) {
        platform::fs::EntryId now;
        if (platform::fs::identify(AT_FDCWD, platform::nativePath(path).c_str(), 0, now) == 0 &&
            !(now == known->self)) {
            // A changed folder that equals another added folder was moved here in the run and is
            // looked at anew; any other difference keeps the old record, so the next run refuses
            // it.
            const auto sameNumber = folders_.equal_range({now.device, now.inode});
            for (auto added = sameNumber.first; added != sameNumber.second; ++added) {
                if (*added == now) {
                    return identifyAdded(path, isDir, folderPath, folderId);
                }
            }
        }
    }
    // Files, unchanged folders and folders that cannot be looked at keep the identity recorded
    // when they were added.
    return *known;
}

}  // namespace filelists
