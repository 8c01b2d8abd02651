// Reading the working folder into the Directory source's work lists: which entries are listed
// (hidden, system and read-only rules, the name pattern for files and for folders), the walk
// into subfolders, the size limit of a work list and cancelling. No widgets: the main window
// supplies the options and the cancel test, and shows the outcome.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/files/entryid.h"
#include "platform/files/filesystem.h"

namespace filelists {

// The most entries one work list holds; adding one more fails the read.
inline constexpr qsizetype kWorkListLimit = 32767;

class ListingAhead;

struct ScanOptions {
    QString folder;   // the working folder, ending in "/"
    QString pattern;  // wildcard pattern of the pattern box
    // `pattern` is one name, matched exactly (a file the command line named).
    bool patternIsName = false;
    bool subfolders = false;
    bool processHidden = false;
    bool processSystem = false;
    bool processWriteProtected = true;
    bool usePatternForFiles = true;
    bool usePatternForDirs = false;
    qsizetype limit = kWorkListLimit;
    // The working folder's listing read ahead (listingahead.h), taken when it still holds.
    ListingAhead* listingAhead = nullptr;
};

enum class ScanOutcome { Completed, TooMany, Cancelled, Failed };

struct ScanResult {
    ScanOutcome outcome = ScanOutcome::Completed;
    // Full paths; both empty unless the read completed. Files folder by folder (the working
    // folder first, then each folder in the order of `dirs`), each folder's files by name;
    // folders (without a trailing "/") in ascending order, letter case ignored, so that a
    // folder always stands before everything below it. Names are compared with letter case
    // ignored, then exactly.
    QStringList files;
    QStringList dirs;
    // Which folder was read (its device and inode), whatever path reached it: a run acts only
    // in that very folder. Unknown when the read did not complete.
    platform::fs::EntryId folderId;
    QString reason;  // why it failed, for a person; empty otherwise
    // For a failed read: the system's own words alone ("Permission denied"), for a line that
    // names the folder itself.
    QString systemReason;
};

struct ScanHooks {
    // Asked after every entry read and after every folder; true cancels the read.
    std::function<bool()> cancelRequested;
    // Called between the steps of the read (not per entry) with the counts so far.
    std::function<void(qsizetype files, qsizetype dirs)> progress;
};

// How much of each entry a read with these options looks at: a file's read-only bit, the one
// thing a read of kinds leaves out, matters only when write-protected files are kept out; the
// stored value (the Hidden and System bits beyond a name's dot, a folder's read-only bit) only
// when hidden or system entries are.
platform::fs::FolderDetail listingDetail(const ScanOptions& options);

// Reads `options.folder`. Never throws; every way out is in the outcome.
ScanResult scanFolder(const ScanOptions& options, const ScanHooks& hooks = {});

// The order of the folders the read gives: ascending with letter case ignored, and names equal
// but for case in a fixed order too. A folder's path is a prefix of its children's paths, so
// it always sorts before them.
bool folderOrderLess(const QString& a, const QString& b);

// The folders that hideSystemFolders keeps out of view: the root itself, and /bin, /boot,
// /dev, /etc, /lib, /lib64, /proc, /sbin, /sys and /usr with everything below them. `folder`
// ends in "/"; a text without it ("/usr") is not one of them.
bool isProtectedSystemFolder(const QString& folder);

// The status text ("selected" panel) after a read that did not complete.
QString scanFailureText(ScanOutcome outcome);
// Shows the box that tells the user a work list is full, through platform::messages().
void showTooManyFilesMessage();

}  // namespace filelists
