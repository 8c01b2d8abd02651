// Which entries the Free Select items were when they were added. Those items come one by one
// from anywhere, so there is no chosen folder to check them against: a run acts on an item only
// in the very folder it was added from, and on a folder item only while it is still that very
// folder, never in whatever a link or another folder put at the same path since.
#pragma once

#include <QHash>
#include <QString>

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

}  // namespace filelists
