// The state one rename run, attribute run or date run shares with its undo: the journal of the
// last run, the folders it created, the counters, the flags of the running operation, the row
// snapshots and the Free Select refill lists. Memory only; one level of undo.
// (errorsLogged lives in engine/log.h, since the engine's log sets it.)
#pragma once

#include <QHash>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/entryid.h"
#include "platform/files/folderhandle.h"

namespace runs {

// Which times a date run changed, in DateUndo::changedTimes.
enum ChangedTime : std::uint8_t {
    kCreatedTimeChanged = 1,
    kAccessedTimeChanged = 2,
    kModifiedTimeChanged = 4,
};

// What an attribute run found and made of one entry. Only that run's records carry it, so a
// rename's record stays small.
struct AttribUndo : QSharedData {
    int oldAttributes = 0;  // attribute bits before the run (1, 2, 4, 32)
    QString newAttribText;  // "RHSA" with "-" for clear bits, after the run
    QString oldAttribText;  // the same before it
    // The exact bytes of user.DOSATTRIB before the run, none where there was none: the undo
    // puts those back (whoever wrote them), and removes a value the run made.
    std::optional<std::string> oldStoredValue;
    // A file's permission bits before the run (read-only lives in them), so the undo gives
    // back exactly the write bits the file had (0 among them); none when they could not be
    // read, and always none for a folder, whose bits never change.
    std::optional<unsigned> oldMode;
};

// What a date run changed of one file, and the times before it.
struct DateUndo : QSharedData {
    // The times the run changed (ChangedTime bits): the undo puts back only those.
    std::uint8_t changedTimes = 0;
    // Besides the texts the journal keeps the exact values, so the undo restores them to the
    // nanosecond (the texts only show whole seconds).
    QString oldCreated;
    QString oldAccessed;
    QString oldModified;
    struct timespec oldCreatedExact {};
    struct timespec oldAccessedExact {};
    struct timespec oldModifiedExact {};
};

// What every record of the last run holds, a rename's as much as any: names, where, which entry.
// A record read for a part its run did not make reads that part as empty.
struct UndoRecord {
    QString oldName;  // name before the change (no folder)
    QString newName;  // name as finally used on disk; may hold sub-folders ("sub/name")
    QString folder;   // folder before the change, with a trailing "/"
    // The folder the run acted in: the undo acts only in that very folder, never in a link
    // or another folder that took its path since. Unknown (no check) for journals of old.
    platform::fs::FolderId folderId;
    // The entry a run renamed or changed (platform/files/entryid.h): the undo acts on that very
    // entry only, never on another that took its name, or its inode number, since.
    platform::fs::EntryId entryId;

    const AttribUndo& attrib() const { return attrib_ ? *attrib_ : noAttrib(); }
    // The attribute part of `other`, one copy for both until either changes it.
    void shareAttrib(const UndoRecord& other) { attrib_ = other.attrib_; }
    AttribUndo& attrib() {
        if (!attrib_) {
            attrib_ = new AttribUndo;
        }
        return *attrib_;
    }

private:
    static const AttribUndo& noAttrib() {
        static const AttribUndo none;
        return none;
    }
    QSharedDataPointer<AttribUndo> attrib_;
};

// One file changed by the last run.
struct FileUndoRecord : UndoRecord {
    const DateUndo& dates() const { return dates_ ? *dates_ : noDates(); }
    // The date part of `other`, one copy for both until either changes it.
    void shareDates(const FileUndoRecord& other) { dates_ = other.dates_; }
    DateUndo& dates() {
        if (!dates_) {
            dates_ = new DateUndo;
        }
        return *dates_;
    }

private:
    static const DateUndo& noDates() {
        static const DateUndo none;
        return none;
    }
    QSharedDataPointer<DateUndo> dates_;
};

// One directory changed by the last run (date runs never touch directories).
struct DirUndoRecord : UndoRecord {};

// Where a folder that a rename created was made: the undo removes it only from there.
struct CreatedFolder {
    platform::fs::FolderId base;  // the item's folder, where the walk began
    qsizetype baseLength = 0;     // the length of that folder's path, with its "/"
    platform::fs::FolderId self;  // the folder made
};

struct RunState {
    // The journal grows as changes are made, in change order: a run can never meet more items
    // than it can record. Valid records are [0, lastRunFileCount) and [0, lastRunDirCount).
    QList<FileUndoRecord> undoFiles;
    QList<DirUndoRecord> undoDirs;
    // Folders a rename created for sub-folder parts, full paths in creation order.
    QStringList createdDirs;
    // For each of them, by path: the folder it was made in and its own identity.
    QHash<QString, CreatedFolder> createdFolders;

    // The chosen folder of the last run (the Directory source's folder, with its "/"; empty
    // for Free Select): the run and its undo walk every item's folder from it.
    QString chosenFolder;

    bool lastRunChangedAttributes = false;
    bool lastRunChangedDates = false;
    std::int32_t lastRunFileCount = 0;
    std::int32_t lastRunDirCount = 0;
    // The records of the last run that exist: what an undo or a carry-over reads, never past
    // the journal whatever the counts say.
    qsizetype fileRecordCount() const {
        return std::clamp<qsizetype>(lastRunFileCount, 0, undoFiles.size());
    }
    qsizetype dirRecordCount() const {
        return std::clamp<qsizetype>(lastRunDirCount, 0, undoDirs.size());
    }

    std::int32_t filesRenamedCount = 0;
    std::int32_t dirsRenamedCount = 0;
    std::int32_t warningCount = 0;

    bool simulationMode = false;
    bool cancelRequested = false;
    bool operationRunning = false;
    bool undoInProgress = false;

    // Full paths of the current source's rows when the run started, in display order; the
    // rename rewrites orderSnapshot and reselectList entries as it renames.
    QStringList orderSnapshot;
    QStringList selectedSnapshot;
    QStringList reselectList;
    bool onlySelectedInForce = false;

    // Free Select only: the paths the list is rebuilt from after a real naming run.
    QStringList dragDropRefillFiles;
    QStringList dragDropRefillDirs;
};

// Puts the record of the `count`-th change of a run at count - 1, growing the journal as needed.
template <class Record>
void putJournalRecord(QList<Record>& journal, std::int32_t count, Record record) {
    const qsizetype index = count - 1;
    if (journal.size() <= index) {
        if (journal.capacity() <= index) {
            journal.reserve(std::max<qsizetype>(index + 1, journal.capacity() * 2));
        }
        journal.resize(index + 1);
    }
    journal[index] = std::move(record);
}

// Adds `delta` (may be negative) to a lifetime total, saturating at the 32-bit limits.
std::int32_t addSaturating(std::int32_t total, std::int64_t delta);

}  // namespace runs
