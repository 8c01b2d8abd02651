#include "filelists/addedids.h"

#include <fcntl.h>

#include "filelists/views/rowtext.h"
#include "platform/text/nativepath.h"

namespace filelists {

AddedIdentity identifyAdded(const QString& path, bool isDir, QString* folderPath,
                            platform::fs::FolderId* folderId) {
    AddedIdentity added;
    const QStringView folder = folderPart(path);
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
        platform::fs::identify(AT_FDCWD, platform::nativePath(path).c_str(), 0, added.self);
    }
    return added;
}

}  // namespace filelists
