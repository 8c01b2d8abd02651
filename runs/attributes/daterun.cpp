#include "runs/attributes/daterun.h"

#include <QDateTime>
#include <QStringBuilder>

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "filelists/views/rowtext.h"
#include "platform/process/localclock.h"
#include "platform/text/localetext.h"
#include "platform/text/nativepath.h"
#include "runs/attributes/blockwalk.h"
#include "runs/attributes/sharedpart.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runstate.h"

namespace runs {

namespace fs = platform::fs;

namespace {

// What a real run meets on this system when it writes a created time; a simulation reports it
// without trying.
const QString kCreatedTimeUnsettable = QStringLiteral("Linux cannot set a file's creation time");

// A local date and time of day as seconds since the epoch. A local time skipped by a change of
// offset is read with the offset in force before the change, so it lands as far past the gap
// as it lies inside it. That holds for a whole day skipped too (Samoa went from 29 to 31
// December 2011), which has no start of its own to count from.
// `moved` tells whether it was such a time.
qint64 toEpoch(const platform::LocalClock& clock, const QDate& date, const QTime& time,
               bool& moved) {
    const platform::LocalClock::Instant instant = clock.toEpoch(date, time);
    moved = !instant.valid;
    if (instant.valid) {
        return instant.seconds;
    }
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    // The change falls less than the widest offset east of UTC (14 hours) before the local
    // time read as UTC: an hour more lies safely before it.
    constexpr qint64 kBeforeAnyChange = 15 * 60 * 60;
    return asUtc -
           QDateTime::fromSecsSinceEpoch(asUtc - kBeforeAnyChange, Qt::LocalTime).offsetFromUtc();
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The entry as the time service accepts it: a regular file, or a symbolic link, whose own
// times change (never its target's, which lies beyond the item listed).
QString fileProblem(const fs::EntryTimes& entry) {
    if (entry.isLink) {
        return {};
    }
    switch (entry.kind) {
        case fs::Kind::File:
            return {};
        case fs::Kind::Missing:
            return QStringLiteral("the file no longer exists");
        case fs::Kind::Directory:
            return QStringLiteral("it is a folder, not a file");
        case fs::Kind::Other:
            break;
    }
    return QStringLiteral("it is not a regular file");
}

// The texts of the three times in line order.
enum TimeIndex { kCreated, kAccessed, kModified };
constexpr TimeIndex kTimeOrder[] = {kCreated, kAccessed, kModified};

bool chosen(const DateChange& change, TimeIndex which) {
    switch (which) {
        case kCreated:
            return change.created;
        case kAccessed:
            return change.accessed;
        case kModified:
            return change.modified;
    }
    return false;
}

QString changedHead(TimeIndex which) {
    switch (which) {
        case kCreated:
            return QStringLiteral("File Created Date Changed: ");
        case kAccessed:
            return QStringLiteral("File Accessed Date Changed: ");
        case kModified:
            break;
    }
    return QStringLiteral("File Modified Date Changed: ");
}

QString failedHead(TimeIndex which) {
    switch (which) {
        case kCreated:
            return QStringLiteral("WARNING! Change File Created Date Failed: ");
        case kAccessed:
            return QStringLiteral("WARNING! Change File Accessed Date Failed: ");
        case kModified:
            break;
    }
    return QStringLiteral("WARNING! Change File Modified Date Failed: ");
}

// The date and time-of-day texts of one time as the file has it, "?" where it is not known.
struct OldTexts {
    QString date = kUnknownTimeText;
    QString time = kUnknownTimeText;
    QString joined() const {
        return date == kUnknownTimeText && time == kUnknownTimeText
                   ? kUnknownTimeText
                   : date + QStringLiteral(" ") + time;
    }
};

// The texts of the new date and time, the same for every file of a run.
struct NewTexts {
    QString date;
    QString time;
    QString both;  // what the lines show when the run sets date and time alike

    NewTexts(const platform::LocalClock& clock, const DateChange& change)
        : date(change.date ? clock.dateText(*change.date) : QString()),
          time(change.time ? clock.timeText(*change.time) : QString()),
          both(QString(date % u' ' % time).trimmed()) {}

    QString shown(const DateChange& change, const OldTexts& old) const {
        if (change.date && change.time) {
            return both;
        }
        return QString((change.date ? date : old.date) % u' ' % (change.time ? time : old.time))
            .trimmed();
    }
};

// The old texts of each time, kept from one file to the next: the files of a folder often share
// their times to the second, and a run would otherwise make the same texts for every one.
class OldTextsCache {
public:
    OldTextsCache(const platform::LocalClock& clock, const NewTexts& texts,
                  const DateChange& change)
        : clock_(clock), texts_(texts), change_(change) {
        unknown_.tail = tail(unknown_);
    }

    struct Texts {
        OldTexts old;
        QString joined = kUnknownTimeText;  // old.joined()
        // What a line shows after the name: " [<old>] --> [<new>]".
        QString tail;
    };

    // The texts of `which` as the file has it, unknown ones where it was not read.
    const Texts& of(const FileDatesOutcome& outcome, TimeIndex which) {
        if (!outcome.read || (which == kCreated && !outcome.before.hasCreated)) {
            return unknown_;
        }
        const struct timespec& when = which == kCreated    ? outcome.before.created
                                      : which == kAccessed ? outcome.before.accessed
                                                           : outcome.before.modified;
        return at(which, when.tv_sec);
    }

    // fileTimeText(clock, when), made once for each second in a row.
    const QString& joined(TimeIndex which, const struct timespec& when) {
        return at(which, when.tv_sec).joined;
    }

    // The tail of a time that did not land as asked (landedElsewhere): the time the file has,
    // never one it could not take.
    QString landedTail(const Texts& old, const struct timespec& landed) const {
        return u" [" % old.joined % u"] --> [" % fileTimeText(clock_, landed) % u']';
    }

private:
    QString tail(const Texts& texts) const {
        return u" [" % texts.joined % u"] --> [" % texts_.shown(change_, texts.old) % u']';
    }

    const Texts& at(TimeIndex which, time_t seconds) {
        Kept& kept = kept_[which];
        if (!kept.valid || kept.seconds != seconds) {
            const platform::LocalClock::Local local = clock_.toLocal(seconds);
            // An instant beyond any calendar date has no texts: it shows as unknown.
            kept.texts.old = OldTexts();
            if (local.date.isValid()) {
                kept.texts.old.date = clock_.dateText(local.date);
                kept.texts.old.time = clock_.timeText(local.time);
            }
            kept.texts.joined = kept.texts.old.joined();
            kept.texts.tail = tail(kept.texts);
            kept.seconds = seconds;
            kept.valid = true;
        }
        return kept.texts;
    }

    struct Kept {
        bool valid = false;
        time_t seconds = 0;
        Texts texts;
    };
    const platform::LocalClock& clock_;
    const NewTexts& texts_;
    const DateChange& change_;
    Kept kept_[std::size(kTimeOrder)];
    Texts unknown_;
};

// The time a line shows for `which` in place of the one asked, where the file did not get that:
// a local time the clocks skipped lands past the gap, and a file system stores a time it cannot
// hold at its nearest limit. Null where the file has the time asked.
const struct timespec* landedElsewhere(const FileDatesOutcome& outcome, TimeIndex which) {
    if (which == kCreated) {
        return nullptr;
    }
    const bool accessed = which == kAccessed;
    const struct timespec& asked = accessed ? outcome.after.accessed : outcome.after.modified;
    if (outcome.held) {
        const struct timespec& held = accessed ? outcome.held->accessed : outcome.held->modified;
        if (held.tv_sec != asked.tv_sec) {
            return &held;
        }
    }
    const std::uint8_t bit = accessed ? kAccessedTimeChanged : kModifiedTimeChanged;
    return (outcome.movedPastGap & bit) != 0 ? &asked : nullptr;
}

// The lines of one file of the run, its count, its journal record and its warning.
void reportFile(RunContext& ctx, OldTextsCache& cache, std::optional<FileUndoRecord>& lastRecord,
                const filelists::PathParts& parts, const DateChange& change,
                const FileDatesOutcome& outcome) {
    // The folder shows only with full paths; an empty part adds nothing to a line.
    const QStringView folder = ctx.showFullPath ? QStringView(parts.folder) : QStringView();
    bool warned = false;
    // The old texts of the chosen times, which the journal keeps as well.
    QString oldJoined[std::size(kTimeOrder)];
    for (const TimeIndex which : kTimeOrder) {
        if (!chosen(change, which)) {
            continue;
        }
        const OldTextsCache::Texts& old = cache.of(outcome, which);
        oldJoined[which] = old.joined;
        const platform::Status& status =
            which == kCreated ? outcome.createdWritten : outcome.written;
        QString reason;
        if (!outcome.read) {
            reason = outcome.failure;
        } else if (!status.ok()) {
            reason = platform::fromNativePath(status.reason());
        }
        if (reason.isEmpty()) {
            if (const struct timespec* landed = landedElsewhere(outcome, which)) {
                reportLine(
                    ctx, {changedHead(which), folder, parts.name, cache.landedTail(old, *landed)});
            } else {
                reportLine(ctx, {changedHead(which), folder, parts.name, old.tail});
            }
            continue;
        }
        reportLine(ctx, {failedHead(which), folder, parts.name, old.tail, u" (", reason, u")"});
        warned = true;
    }
    if (outcome.changedAny(change)) {
        RunState& state = ctx.state;
        ++state.filesRenamedCount;
        ctx.report.setFilesCount(state.filesRenamedCount, kFilesChangedSuffix);
        FileUndoRecord record;
        record.oldName = parts.name;
        record.folder = parts.folder;
        record.folderId = outcome.folder;
        record.entryId = outcome.entry;
        // The created time is never written on Linux: a run changes the other two at most.
        const auto changedTimes = static_cast<std::uint8_t>(
            (change.created && outcome.createdWritten.ok() ? kCreatedTimeChanged : 0) |
            (change.accessed ? kAccessedTimeChanged : 0) |
            (change.modified ? kModifiedTimeChanged : 0));
        const platform::fs::FileTimes& before = outcome.before;
        // A time whose line was made has its text already (the file was read, so it is known).
        const auto timeText = [&](TimeIndex which, const struct timespec& when) {
            return oldJoined[which].isNull() ? cache.joined(which, when) : oldJoined[which];
        };
        const QString oldCreated =
            before.hasCreated ? timeText(kCreated, before.created) : QString();
        const QString oldAccessed = timeText(kAccessed, before.accessed);
        const QString oldModified = timeText(kModified, before.modified);
        const auto sameAsLast = [&](const FileUndoRecord& last) {
            const DateUndo& kept = last.dates();
            return kept.changedTimes == changedTimes &&
                   sameTime(kept.oldCreatedExact, before.created) &&
                   sameTime(kept.oldAccessedExact, before.accessed) &&
                   sameTime(kept.oldModifiedExact, before.modified) &&
                   kept.oldCreated == oldCreated && kept.oldAccessed == oldAccessed &&
                   kept.oldModified == oldModified;
        };
        const auto fill = [&](FileUndoRecord& own) {
            DateUndo& dates = own.dates();
            dates.changedTimes = changedTimes;
            dates.oldCreated = oldCreated;
            dates.oldAccessed = oldAccessed;
            dates.oldModified = oldModified;
            dates.oldCreatedExact = before.created;
            dates.oldAccessedExact = before.accessed;
            dates.oldModifiedExact = before.modified;
        };
        shareOrFill(record, lastRecord, sameAsLast, fill,
                    [](FileUndoRecord& to, const FileUndoRecord& from) { to.shareDates(from); });
        putJournalRecord(state.undoFiles, state.filesRenamedCount, std::move(record));
    }
    if (warned) {
        countWarning(ctx);
    }
}

// One file of the date run: what this thread found before the change, and what came of it.
struct DateSlot {
    filelists::PathParts parts;
    bool included = false;
    int folder = -1;  // the open folder; -1 when the outcome already says why there is none
    const fs::FolderHandle* handle = nullptr;  // the handle of `folder`, borrowed from the walk
    std::string_view folderPath;               // its bytes, borrowed from the walk like the handle
    bool idsKept = false;                      // handle->keepsEntryIds()
    FileDatesOutcome outcome;
};

FileDatesOutcome failedWith(const std::exception& failure) {
    // Out of memory and the like: this file is a warning, the run goes on.
    FileDatesOutcome unknown;
    unknown.failure = QString::fromLocal8Bit(failure.what());
    return unknown;
}

}  // namespace

QString fileTimeText(const platform::LocalClock& clock, const struct timespec& when) {
    const platform::LocalClock::Local local = clock.toLocal(when.tv_sec);
    if (!local.date.isValid()) {
        return kUnknownTimeText;  // beyond any calendar date
    }
    return clock.dateText(local.date) + QStringLiteral(" ") + clock.timeText(local.time);
}

QString fileTimeText(const struct timespec& when) {
    return fileTimeText(platform::LocalClock(), when);
}

DateChange dateChangeFrom(const AttribOptions& options) {
    DateChange change;
    change.created = options.chkDateCreated;
    change.accessed = options.chkDateAccessed;
    change.modified = options.chkDateModified;
    if (options.chkDateDate && options.dtDate.isValid()) {
        change.date = options.dtDate;
    }
    if (options.chkDateTime && options.dtTime.isValid()) {
        const QTime& t = options.dtTime;
        change.time = QTime(t.hour(), t.minute(), t.second());
    }
    return change;
}

// changedTime, and whether the local time asked was skipped by a change of offset (`moved`):
// the time then lies past the gap and is not the one asked.
static struct timespec changedTime(const platform::LocalClock& clock, const struct timespec& old,
                                   const DateChange& change, bool& moved) {
    if (change.instant) {
        moved = change.instantMoved;
        return *change.instant;
    }
    struct timespec result {};
    result.tv_nsec = change.time ? 0 : old.tv_nsec;
    const platform::LocalClock::Local before =
        change.date && change.time ? platform::LocalClock::Local() : clock.toLocal(old.tv_sec);
    const QDate date = change.date.value_or(before.date);
    QTime time = before.time;
    if (change.time) {
        time = QTime(change.time->hour(), change.time->minute(), change.time->second());
    }
    result.tv_sec = static_cast<time_t>(toEpoch(clock, date, time, moved));
    return result;
}

struct timespec changedTime(const platform::LocalClock& clock, const struct timespec& old,
                            const DateChange& change) {
    bool moved = false;
    return changedTime(clock, old, change, moved);
}

DateChange withInstant(const platform::LocalClock& clock, DateChange change) {
    change.instant.reset();
    change.instantMoved = false;
    if (change.date && change.time) {
        bool moved = false;
        change.instant = changedTime(clock, {}, change, moved);
        change.instantMoved = moved;
    }
    return change;
}

struct timespec changedTime(const struct timespec& old, const DateChange& change) {
    return changedTime(platform::LocalClock(), old, change);
}

bool FileDatesOutcome::changedAny(const DateChange& change) const {
    return read && written.ok() && (change.accessed || change.modified);
}

// Reads the file's times into `outcome` (before and after alike) with one look at the entry;
// false, with the reason in `outcome.failure`, when the file cannot be read. `links` receives
// the number of the file's names.
static bool readTimes(int folder, const std::string& name, FileDatesOutcome& outcome,
                      unsigned& links) {
    // Without the file handle: the journal takes the identity the change leaves.
    const platform::Result<fs::EntryTimes> entry = fs::entryTimesAt(folder, name, {}, false);
    // An entry that cannot be examined reads as one that is gone.
    const QString problem = fileProblem(entry ? *entry : fs::EntryTimes());
    if (!problem.isEmpty()) {
        outcome.failure = problem;
        return false;
    }
    outcome.read = true;
    outcome.before = entry->times;
    outcome.after = entry->times;
    outcome.entry = entry->id;
    links = entry->links;
    return true;
}

bool HeldTimes::storedAsAsked(std::uint64_t device, const fs::FileTimes& asked,
                              const DateChange& change) const {
    return known_ && asAsked_ && device_ == device &&
           (!change.accessed || sameTime(accessed_, asked.accessed)) &&
           (!change.modified || sameTime(modified_, asked.modified));
}

void HeldTimes::remember(std::uint64_t device, const fs::FileTimes& asked, const DateChange& change,
                         bool asAsked) {
    // Only seconds that every inode of a file system holds alike: ext4 keeps a time outside
    // the 32-bit range only in inodes with room for it.
    const auto everyInodeHolds = [](const struct timespec& time) {
        return time.tv_sec >= std::numeric_limits<std::int32_t>::min() &&
               time.tv_sec <= std::numeric_limits<std::int32_t>::max();
    };
    known_ = true;
    asAsked_ = asAsked && (!change.accessed || everyInodeHolds(asked.accessed)) &&
               (!change.modified || everyInodeHolds(asked.modified));
    device_ = device;
    accessed_ = asked.accessed;
    modified_ = asked.modified;
}

FileDatesOutcome setFileDates(const platform::LocalClock& clock, int folder, const QString& name,
                              const DateChange& change, bool simulate, std::string_view folderPath,
                              bool leaveShared, bool idsKept, HeldTimes* held) {
    FileDatesOutcome outcome;
    const std::string native = platform::nativePath(name);
    unsigned links = 0;
    if (!readTimes(folder, native, outcome, links)) {
        return outcome;
    }
    if (leaveShared && links > 1) {
        outcome.shared = true;
        return outcome;
    }
    // A time beyond any calendar date (tmpfs holds any 64-bit second) has no date or time of
    // day to keep: the file is left as it is rather than given parts it never had. (The look
    // is the one changedTime makes next, kept by the clock.)
    const auto partsKnown = [&](const struct timespec& old) {
        return (change.date && change.time) || clock.toLocal(old.tv_sec).date.isValid();
    };
    const auto beyondCalendar = [&](const char* which) {
        outcome.written = platform::Status::failure(
            std::string("its ") + which +
            " time lies beyond the range of calendar dates, so its own date or time of day "
            "cannot be kept");
        if (change.created) {
            outcome.createdWritten =
                platform::Status::failure(kCreatedTimeUnsettable.toStdString());
        }
        return outcome;
    };
    if (change.created) {
        outcome.after.created = changedTime(clock, outcome.before.created, change);
    }
    bool moved = false;
    if (change.accessed) {
        if (!partsKnown(outcome.before.accessed)) {
            return beyondCalendar("accessed");
        }
        outcome.after.accessed = changedTime(clock, outcome.before.accessed, change, moved);
        outcome.movedPastGap |= moved ? kAccessedTimeChanged : 0;
    }
    if (change.modified) {
        if (!partsKnown(outcome.before.modified)) {
            return beyondCalendar("modified");
        }
        outcome.after.modified = changedTime(clock, outcome.before.modified, change, moved);
        outcome.movedPastGap |= moved ? kModifiedTimeChanged : 0;
    }
    if (simulate) {
        if (change.created) {
            outcome.createdWritten =
                platform::Status::failure(kCreatedTimeUnsettable.toStdString());
        }
        return outcome;
    }
    if (change.accessed || change.modified) {
        outcome.written = fs::setFileTimesAt(
            folder, native, nullptr, change.accessed ? &outcome.after.accessed : nullptr,
            change.modified ? &outcome.after.modified : nullptr, folderPath);
        // The file as the change left it, for the journal: a file system may give it a new
        // identity for the change (an overlay file system copies it to its upper layer, with
        // a new birth time, and a name of a file with several a number of its own), and the
        // undo compares it with what the run left. A file system that keeps the numbers and
        // birth time through the change keeps those of the look before it. The same look tells
        // the times the file system actually stored; where the file before took the same
        // times as asked, this one did too, and only its file handle is read.
        const std::uint64_t device = outcome.entry.device;
        const bool asBefore =
            idsKept && held != nullptr && held->storedAsAsked(device, outcome.after, change);
        if (outcome.written && asBefore) {
            fs::addHandle(outcome.entry, folder, native.c_str(), 0);
        } else if (outcome.written) {
            // Made only here: most files of a folder need no look of their own.
            struct statx look {};
            fs::EntryId now;
            if (fs::identify(folder, native.c_str(), 0, now, &look, false) == 0) {
                if (!idsKept) {
                    outcome.entry = now;
                }
                fs::addHandle(outcome.entry, folder, native.c_str(), 0);
                outcome.held = outcome.after;
                outcome.held->accessed = {look.stx_atime.tv_sec, look.stx_atime.tv_nsec};
                outcome.held->modified = {look.stx_mtime.tv_sec, look.stx_mtime.tv_nsec};
                if (held != nullptr) {
                    const bool asAsked = (!change.accessed || outcome.held->accessed.tv_sec ==
                                                                  outcome.after.accessed.tv_sec) &&
                                         (!change.modified || outcome.held->modified.tv_sec ==
                                                                  outcome.after.modified.tv_sec);
                    held->remember(device, outcome.after, change, asAsked);
                }
            }
        }
    }
    if (change.created) {
        outcome.createdWritten = fs::setFileTimesAt(folder, native, &outcome.after.created, nullptr,
                                                    nullptr, folderPath);
    }
    return outcome;
}

FileDatesOutcome restoreFileDates(int folder, const QString& name, platform::fs::EntryId expected,
                                  std::uint8_t changed, const struct timespec& created,
                                  const struct timespec& accessed, const struct timespec& modified,
                                  std::string_view folderPath) {
    FileDatesOutcome outcome;
    const std::string native = platform::nativePath(name);
    const bool accessedToo = (changed & kAccessedTimeChanged) != 0;
    const bool modifiedToo = (changed & kModifiedTimeChanged) != 0;
    const fs::TimesRestore restored =
        fs::restoreTimesAt(folder, native, expected, accessedToo ? &accessed : nullptr,
                           modifiedToo ? &modified : nullptr, folderPath);
    if (!restored.before) {
        // An entry that cannot be examined reads as one that is gone.
        outcome.failure = fileProblem(fs::EntryTimes());
        return outcome;
    }
    if (!restored.sameEntry) {
        outcome.failure = platform::fromNativePath(restored.written.reason());
        return outcome;
    }
    outcome.read = true;
    outcome.before = restored.before->times;
    outcome.after = outcome.before;
    outcome.entry = restored.before->id;
    if (accessedToo) {
        outcome.after.accessed = accessed;
    }
    if (modifiedToo) {
        outcome.after.modified = modified;
    }
    outcome.written = restored.written;
    if ((changed & kCreatedTimeChanged) == 0) {
        return outcome;
    }
    const struct timespec none {};
    const bool createdAsRecorded = outcome.before.hasCreated
                                       ? sameTime(outcome.before.created, created)
                                       : sameTime(created, none);
    if (!createdAsRecorded) {
        outcome.after.created = created;
        outcome.createdWritten =
            fs::setFileTimesAt(folder, native, &created, nullptr, nullptr, folderPath);
    }
    return outcome;
}

void executeDate(RunContext& ctx, const QStringList& files, const AttribOptions& options) {
    RunState& state = ctx.state;
    ctx.report.setFilesCount(0, kFilesChangedSuffix);
    ctx.report.setDirsCount(0, kDirsChangedSuffix);
    state.lastRunChangedAttributes = true;
    state.lastRunChangedDates = true;

    const platform::LocalClock clock;
    const DateChange change = withInstant(clock, dateChangeFrom(options));
    const NewTexts texts(clock, change);
    OldTextsCache oldTexts(clock, texts, change);
    std::optional<FileUndoRecord> lastRecord;  // whose date part the next may share
    // What the helper threads copy their clocks from: never used itself, so copying it races
    // with nothing, while the run's thread converts through `clock` as it reports.
    const platform::LocalClock prototype = clock;
    const bool simulate = state.simulationMode;
    const std::thread::id runThread = std::this_thread::get_id();
    std::vector<DateSlot> items(walkSlots(files.size()));

    BlockSteps steps;
    steps.folderOf = [&](qsizetype i) { return filelists::folderPart(files[i]); };
    steps.prepare = [&](qsizetype i, std::size_t at, const QString& folder) {
        DateSlot& slot = items[at];
        slot = DateSlot();
        try {
            slot.parts = {folder, files[i].mid(folder.size())};
            slot.included = isIncluded(ctx, files[i]);  // the entry is the item's folder and name
            if (!slot.included) {
                return;
            }
            const platform::Result<const fs::FolderHandle*> folder =
                itemFolder(ctx, slot.parts.folder, addedIdentity(ctx, files[i]).folder);
            if (folder) {
                slot.handle = *folder;
                slot.folder = slot.handle->fd();
                slot.folderPath = ctx.walkedNative;
                slot.idsKept = slot.handle->keepsEntryIds();
                slot.outcome.folder = (*folder)->id();
            } else {
                slot.outcome.failure = platform::fromNativePath(folder.reason());
            }
        } catch (const std::exception& failure) {
            slot.included = true;
            slot.folder = -1;
            slot.outcome = failedWith(failure);
        }
    };
    steps.act = [&](std::size_t from, std::size_t to) {
        // A clock keeps what it worked out: each helper thread converts through its own copy;
        // the run's thread acts only while it reports nothing.
        std::optional<platform::LocalClock> own;
        if (std::this_thread::get_id() != runThread) {
            own.emplace(prototype);
        }
        HeldTimes held;
        for (std::size_t at = from; at < to; ++at) {
            DateSlot& slot = items[at];
            if (!slot.included || slot.folder < 0) {
                continue;
            }
            const fs::FolderId folder = slot.outcome.folder;
            try {
                slot.outcome =
                    setFileDates(own ? *own : clock, slot.folder, slot.parts.name, change, simulate,
                                 slot.folderPath, true, slot.idsKept, &held);
                slot.outcome.folder = folder;
            } catch (const std::exception& failure) {
                slot.outcome = failedWith(failure);
            }
        }
    };
    steps.actInOrder = [&](std::size_t at) {
        DateSlot& slot = items[at];
        if (!slot.outcome.shared) {
            return;
        }
        const fs::FolderId folder = slot.outcome.folder;
        try {
            slot.outcome = setFileDates(clock, slot.folder, slot.parts.name, change, simulate,
                                        slot.folderPath, false, slot.idsKept);
            slot.outcome.folder = folder;
        } catch (const std::exception& failure) {
            slot.outcome = failedWith(failure);
        }
    };
    steps.settle = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            DateSlot& slot = items[at];
            if (slot.handle != nullptr && !simulate && slot.outcome.changedAny(change)) {
                slot.outcome.folder = slot.handle->idAfterChange();
                noteChangeIn(ctx, slot.parts.folder);
            }
        }
    };
    steps.report = [&](qsizetype, std::size_t at) {
        DateSlot& slot = items[at];
        if (!slot.included) {
            return;
        }
        try {
            reportFile(ctx, oldTexts, lastRecord, slot.parts, change, slot.outcome);
        } catch (const std::exception& failure) {
            reportFile(ctx, oldTexts, lastRecord, slot.parts, change, failedWith(failure));
        }
    };
    walkInBlocks(ctx, files.size(), steps);
    state.lastRunFileCount = state.filesRenamedCount;
    state.lastRunDirCount = 0;
}

}  // namespace runs
