/*
 * Plays the journal of an attribute run or a date run backwards, putting each recorded entry's
 * attribute bits or file times back and writing one line per item, or a warning, to the run window
 * and the log. revertAttribOrDateRun picks which walk runs, and each walk calls a per-record
 * helper followed by updateProgress. Each helper resolves the record's folder with itemFolder,
 * then restores through that folder's descriptor, the entry id and ctx.walkedNative. Any failure
 * status or thrown exception becomes the reason on the warning line. A success raises the file or
 * directory counter shown in the report; a failure raises the warning count once per record.
 */
#include "runs/undo/revert.h"

#include <exception>
#include <optional>
#include <string>

#include "engine/log.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "runs/attributes/attribrun.h"
#include "runs/attributes/daterun.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runstate.h"

namespace runs {

namespace fs = platform::fs;

namespace {

// The undo never simulates: every line goes to the run window and to log.txt.
void report(RunContext& ctx, const QString& line) {
    ctx.report.addLine(line);
    engine::logRun(line);
}

// The permission bits to put back: a file's whole write bits as they were (read-only lives in
// them); a folder's never change.
std::optional<unsigned> oldModeOf(const FileUndoRecord& record) {
    return record.attrib().oldMode;
}
std::optional<unsigned> oldModeOf(const DirUndoRecord&) {
    return std::nullopt;
}

// Puts one item's four bits back, as the exact stored bytes and permissions it had before the
// run; the record's texts are those of the run, reversed.
template <class Record>
void revertAttributeRecord(RunContext& ctx, const Record& record, bool isDir) {
    // The tail runs from the run's new text to its old one, because the undo goes the opposite way
    // to the run.
    const QString tail = record.oldName + QStringLiteral(" [") + record.attrib().newAttribText +
                         QStringLiteral("] -> [") + record.attrib().oldAttribText +
                         QStringLiteral("]");
    QString reason;
    try {
        const platform::Result<const fs::FolderHandle*> folder =
            itemFolder(ctx, record.folder, record.folderId);
        // A folder that cannot be resolved yields its own status, so both kinds of failure reach
        // the same warning line below.
        const platform::Status status =
            folder ? fs::restoreEntryAt((*folder)->fd(), platform::nativePath(record.oldName),
                                        record.entryId, record.attrib().oldStoredValue,
                                        oldModeOf(record), ctx.walkedNative)
                   : folder.status();
        // Taken before the check, but read only on the failure path; a successful restore returns
        // before using it.
        reason = platform::fromNativePath(status.reason());
        if (status) {
            report(ctx, (isDir ? QStringLiteral("Directory Attribute Changed: ")
                               : QStringLiteral("File Attribute Changed: ")) +
                            tail);
            RunState& state = ctx.state;
            if (isDir) {
                ++state.dirsRenamedCount;
                ctx.report.setDirsCount(state.dirsRenamedCount, kDirsChangedSuffix);
            } else {
                ++state.filesRenamedCount;
                ctx.report.setFilesCount(state.filesRenamedCount, kFilesChangedSuffix);
            }
            return;
        }
    } catch (const std::exception& failure) {
        // A throw from resolving the folder or from restoring ends in the same warning line as a
        // failed status.
        reason = QString::fromLocal8Bit(failure.what());
    }
    report(ctx, withReason((isDir ? QStringLiteral("WARNING! Dir attribute change failed: ")
                                  : QStringLiteral("WARNING! File attribute change failed: ")) +
                               tail,
                           reason));
    countWarning(ctx);
}

// One row per file time: its success and failure prefixes, where the journal keeps the text to
// restore, where the read times keep the current value, and the changedTimes bit that selects the
// row.
struct TimeLine {
    QString changed;
    QString failed;
    const QString DateUndo::*restoredText;
    const struct timespec fs::FileTimes::*current;
    ChangedTime bit;
};
const TimeLine kTimeLines[] = {
    {QStringLiteral("File Created Date Changed: "),
     QStringLiteral("WARNING! Change File Created Date Failed: "), &DateUndo::oldCreated,
     &fs::FileTimes::created, kCreatedTimeChanged},
    {QStringLiteral("File Accessed Date Changed: "),
     QStringLiteral("WARNING! Change File Accessed Date Failed: "), &DateUndo::oldAccessed,
     &fs::FileTimes::accessed, kAccessedTimeChanged},
    {QStringLiteral("File Modified Date Changed: "),
     QStringLiteral("WARNING! Change File Modified Date Failed: "), &DateUndo::oldModified,
     &fs::FileTimes::modified, kModifiedTimeChanged},
};

void revertDateRecord(RunContext& ctx, const platform::LocalClock& clock,
                      const FileUndoRecord& record) {
    // Bitmask of the times the run changed; only rows whose bit is set produce lines. For example,
    // accessed|modified gives two lines and skips the created row.
    const std::uint8_t changed = record.dates().changedTimes;
    FileDatesOutcome outcome;
    try {
        const platform::Result<const fs::FolderHandle*> folder =
            itemFolder(ctx, record.folder, record.folderId);
        if (folder) {
            outcome =
                restoreFileDates((*folder)->fd(), record.oldName, record.entryId, changed,
                                 record.dates().oldCreatedExact, record.dates().oldAccessedExact,
                                 record.dates().oldModifiedExact, ctx.walkedNative);
        } else {
            outcome.failure = platform::fromNativePath(folder.reason());
        }
    } catch (const std::exception& failure) {
        // Reset so that a partly filled outcome cannot mark the file as read; every changed time
        // then reports this one failure text.
        outcome = FileDatesOutcome();
        outcome.failure = QString::fromLocal8Bit(failure.what());
    }
    const QString item = (ctx.showFullPath ? record.folder : QString()) + record.oldName;
    bool warned = false;
    for (const TimeLine& time : kTimeLines) {
        if ((changed & time.bit) == 0) {
            continue;
        }
        // The created time is recognised by its member pointer, since it has its own presence flag
        // and its own write status.
        const bool isCreated = time.current == &fs::FileTimes::created;
        QString current = kUnknownTimeText;
        // Without a successful read, or with no created time available, the current time shows as
        // the unknown text.
        if (outcome.read && (!isCreated || outcome.before.hasCreated)) {
            current = fileTimeText(clock, outcome.before.*time.current);
        }
        QString restored = record.dates().*time.restoredText;
        if (restored.isEmpty()) {
            restored = kUnknownTimeText;
        }
        const QString tail = item + QStringLiteral(" [") + current + QStringLiteral("] --> [") +
                             restored + QStringLiteral("]");
        QString reason = outcome.failure;
        // Once the file was read, the reason comes from the write status for this particular time.
        // A failed created-time write therefore does not mark the other times as failed.
        if (outcome.read) {
            reason = platform::fromNativePath(isCreated ? outcome.createdWritten.reason()
                                                        : outcome.written.reason());
        }
        if (reason.isEmpty()) {
            report(ctx, time.changed + tail);
        } else {
            report(ctx, withReason(time.failed + tail, reason));
            warned = true;
        }
    }
    // The file counts once, and only when it was read and the write succeeded.
    if (outcome.read && outcome.written) {
        ++ctx.state.filesRenamedCount;
        ctx.report.setFilesCount(ctx.state.filesRenamedCount, kFilesChangedSuffix);
    }
    // However many of its times failed, the file adds only one warning.
    if (warned) {
        countWarning(ctx);
    }
}

}  // namespace

void revertAttributes(RunContext& ctx) {
    const RunState& state = ctx.state;
    for (qsizetype i = state.dirRecordCount() - 1; i >= 0; --i) {
        revertAttributeRecord(ctx, state.undoDirs[i], true);
        updateProgress(ctx);
    }
    for (qsizetype i = state.fileRecordCount() - 1; i >= 0; --i) {
        revertAttributeRecord(ctx, state.undoFiles[i], false);
        updateProgress(ctx);
    }
}

void revertDates(RunContext& ctx) {
    const RunState& state = ctx.state;
    const platform::LocalClock clock;
    for (qsizetype i = state.fileRecordCount() - 1; i >= 0; --i) {
        revertDateRecord(ctx, clock, state.undoFiles[i]);
        updateProgress(ctx);
    }
}

bool revertAttribOrDateRun(RunContext& ctx) {
    // A date run is recognised only when lastRunChangedAttributes is also set; without that flag
    // the last run was a naming run, left to the rename reversal.
    if (!ctx.state.lastRunChangedAttributes) {
        return false;
    }
    if (ctx.state.lastRunChangedDates) {
        revertDates(ctx);
    } else {
        revertAttributes(ctx);
    }
    return true;
}

}  // namespace runs
