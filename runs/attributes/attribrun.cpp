#include "runs/attributes/attribrun.h"

#include <QStringBuilder>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "filelists/addedids.h"
#include "filelists/views/rowtext.h"
#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "runs/attributes/blockwalk.h"
#include "runs/attributes/sharedpart.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runstate.h"

namespace runs {

namespace fs = platform::fs;

namespace {

struct Box {
    int AttribOptions::*box;
    std::uint32_t bit;
    QChar letter;
};
constexpr Box kBoxes[] = {
    {&AttribOptions::chkR, fs::ReadOnly, u'R'},
    {&AttribOptions::chkH, fs::Hidden, u'H'},
    {&AttribOptions::chkS, fs::System, u'S'},
    {&AttribOptions::chkA, fs::Archive, u'A'},
};

bool hiddenByName(const QString& name) {
    return name.startsWith(u'.') && name != QStringLiteral(".") && name != QStringLiteral("..");
}

// The letters of each value the run meets, made once per run and shared by its lines and
// journal records.
class LetterTexts {
public:
    const QString& of(std::uint32_t bits) {
        QString& text = texts_[bits & kAttribRunBits];
        if (text.isNull()) {
            text = filelists::attributeLetters(bits & kAttribRunBits);
        }
        return text;
    }

    // What a line shows after the name, " [<old letters>] -> [<new letters>]": most items of a
    // run go from one value to the same other.
    const QString& tail(std::uint32_t oldBits, std::uint32_t newBits) {
        QString& text = tails_[compact(oldBits)][compact(newBits)];
        if (text.isNull()) {
            text = u" [" % of(oldBits) % u"] -> [" % of(newBits) % u']';
        }
        return text;
    }

private:
    // The run's bits (R, H, S, A) as four bits in a row.
    static std::size_t compact(std::uint32_t bits) {
        return (bits & (fs::ReadOnly | fs::Hidden | fs::System)) | ((bits & fs::Archive) ? 8 : 0);
    }

    QString texts_[kAttribRunBits + 1];
    QString tails_[16][16];
};

// The records made last, whose attribute part the next may share.
struct LastRecords {
    std::optional<FileUndoRecord> file;
    std::optional<DirUndoRecord> dir;
};

void warn(RunContext& ctx, bool isDir, QStringView folder, const QString& name, QStringView tail,
          const QString& reason) {
    const QString head = isDir ? QStringLiteral("WARNING! Dir attribute change failed: ")
                               : QStringLiteral("WARNING! File attribute change failed: ");
    reportLine(ctx, {head, folder, name, tail, u" (", reason, u")"});
    countWarning(ctx);
}

// The tail of a line whose old value was not read: the new one as the boxes ask.
QString unknownTail(const AttribOptions& options) {
    return u" [" % unknownAttribText(nullptr) % u"] -> [" % unknownAttribText(&options) % u']';
}

// The folder part of an item's lines: shown only with full paths, and an empty part adds
// nothing to a line.
QStringView shownFolder(const RunContext& ctx, const filelists::PathParts& parts) {
    return ctx.showFullPath ? QStringView(parts.folder) : QStringView();
}

// One item of the attribute run: what this thread found before the change, and what came of
// it.
struct AttribSlot {
    filelists::PathParts parts;
    bool included = false;
    // The open folder; -1 when `failure` already says why there is none.
    int folder = -1;
    const fs::FolderHandle* handle = nullptr;  // the handle of `folder`, borrowed from the walk
    std::string_view folderPath;               // its bytes, borrowed from the walk like the handle
    bool idsKept = false;                      // handle->keepsEntryIds()
    fs::FolderId folderId;                     // as the change left it, once the block is settled
    std::string name;                          // the name's bytes
    // A Free Select folder item as it was added: another entry at its name is left alone.
    fs::EntryId added;
    bool dotName = false;
    // The bits as read, as the boxes ask, and as written (a dot name stays hidden).
    std::uint32_t oldValue = 0;
    std::uint32_t asked = 0;
    std::uint32_t newValue = 0;
    fs::AttributeChange change;
    // A file with other names as well (hard links), left for the run's thread: it changes
    // the names of one file in list order, as the journal and the undo expect.
    bool shared = false;
    // A Free Select folder item below which this run changed something before it was prepared.
    bool renewedByRun = false;
    // The folder could not be opened, or the item failed outright: why.
    bool failed = false;
    QString failure;
};

void prepareItem(RunContext& ctx, const QString& entry, const QString& folder, AttribSlot& slot) {
    slot = AttribSlot();
    try {
        slot.parts = {folder, entry.mid(folder.size())};
        slot.included = isIncluded(ctx, entry);  // the entry is the item's folder and name
        if (!slot.included) {
            return;
        }
        const filelists::AddedIdentity added = addedIdentity(ctx, entry);
        slot.added = added.self;
        // What this run changed in a folder item before it may have renewed its identity.
        slot.renewedByRun = added.self.known() && ctx.changedWithin.contains(entry + u'/');
        const platform::Result<const fs::FolderHandle*> folder =
            itemFolder(ctx, slot.parts.folder, added.folder);
        if (!folder) {
            slot.failed = true;
            slot.failure = platform::fromNativePath(folder.reason());
            return;
        }
        slot.handle = *folder;
        slot.folder = slot.handle->fd();
        slot.folderPath = ctx.walkedNative;
        slot.idsKept = slot.handle->keepsEntryIds();
        slot.folderId = slot.handle->id();
        slot.name = platform::nativePath(slot.parts.name);
        slot.dotName = hiddenByName(slot.parts.name);
    } catch (const std::exception& failure) {
        // Out of memory and the like: this item is a warning, the run goes on.
        slot.included = true;
        slot.folder = -1;
        slot.failed = true;
        slot.failure = QString::fromLocal8Bit(failure.what());
    }
}

// The entry is read and changed through one handle; with `leaveShared`, a file that has other
// names as well is only looked at and marked `shared`.
void actOn(AttribSlot& slot, const AttribOptions& options, bool simulate, bool leaveShared) {
    if (!slot.included || slot.folder < 0) {
        return;
    }
    try {
        slot.change = fs::changeAttributesAt(
            slot.folder, slot.name,
            [&](const fs::EntryState& state) -> std::optional<std::uint32_t> {
                if (slot.added.known() && state.id != slot.added &&
                    !(slot.renewedByRun &&
                      filelists::renewedOnly(slot.added, state.id, !slot.idsKept))) {
                    slot.failed = true;
                    slot.failure = platform::fromNativePath(notTheAddedFolder(
                        platform::quoted(std::string(slot.folderPath) + slot.name)));
                    return std::nullopt;
                }
                slot.shared = leaveShared && state.links > 1 && state.kind != fs::Kind::Directory;
                if (slot.shared) {
                    return std::nullopt;
                }
                slot.oldValue = state.attributes & kAttribRunBits;
                slot.asked = applyAttribBoxes(slot.oldValue, options);
                slot.newValue = slot.dotName ? slot.asked | fs::Hidden : slot.asked;
                if (slot.newValue == slot.oldValue || simulate) {
                    return std::nullopt;
                }
                // Only these four bits are written; everything else the item has stays.
                return slot.newValue;
            },
            // The whole identity only to compare it: the journal takes the one the change
            // leaves.
            slot.folderPath, slot.added.known(), slot.idsKept);
    } catch (const std::exception& failure) {
        slot.failed = true;
        slot.failure = QString::fromLocal8Bit(failure.what());
    }
}

void reportItem(RunContext& ctx, LetterTexts& letters, LastRecords& last, const AttribSlot& slot,
                bool isDir, const AttribOptions& options) {
    const filelists::PathParts& parts = slot.parts;
    const QStringView folder = shownFolder(ctx, parts);
    if (slot.failed) {
        warn(ctx, isDir, folder, parts.name, unknownTail(options), slot.failure);
        return;
    }
    const fs::AttributeChange& change = slot.change;
    if (!change.before) {
        warn(ctx, isDir, folder, parts.name, unknownTail(options),
             platform::fromNativePath(change.before.reason()));
        return;
    }
    const std::uint32_t oldValue = slot.oldValue;
    const std::uint32_t newValue = slot.newValue;
    const QString& oldText = letters.of(oldValue);
    if (newValue == oldValue) {
        if (slot.asked != oldValue) {
            warn(ctx, isDir, folder, parts.name, letters.tail(oldValue, slot.asked),
                 QStringLiteral("a name beginning with \".\" is always hidden"));
        }
        return;
    }
    const QString& newText = letters.of(newValue);
    const unsigned oldMode = change.before->mode;
    std::optional<std::string> oldStored = change.before->hasStoredAttributes
                                               ? std::optional(change.before->storedValue)
                                               : std::nullopt;
    const fs::EntryId entryId = change.after;
    if (!change.written) {
        warn(ctx, isDir, folder, parts.name, letters.tail(oldValue, newValue),
             platform::fromNativePath(change.written.reason()));
        return;
    }
    reportLine(ctx, {isDir ? QStringLiteral("Directory Attribute Changed: ")
                           : QStringLiteral("File Attribute Changed: "),
                     folder, parts.name, letters.tail(oldValue, newValue)});
    RunState& state = ctx.state;
    // A file's record also keeps its permissions.
    const std::optional<unsigned> keptMode = isDir ? std::nullopt : std::optional(oldMode);
    const auto sameAsLast = [&](const UndoRecord& last) {
        const AttribUndo& kept = last.attrib();
        return kept.oldAttributes == static_cast<int>(oldValue) && kept.newAttribText == newText &&
               kept.oldAttribText == oldText && kept.oldStoredValue == oldStored &&
               kept.oldMode == keptMode;
    };
    const auto fill = [&](UndoRecord& record) {
        AttribUndo& attrib = record.attrib();
        attrib.oldAttributes = static_cast<int>(oldValue);
        attrib.newAttribText = newText;
        attrib.oldAttribText = oldText;
        attrib.oldStoredValue = std::move(oldStored);
        attrib.oldMode = keptMode;
    };
    const auto share = [](UndoRecord& to, const UndoRecord& from) { to.shareAttrib(from); };
    const auto place = [&](UndoRecord& record) {
        record.oldName = parts.name;
        record.folder = parts.folder;
        record.folderId = slot.folderId;
        record.entryId = entryId;
    };
    if (isDir) {
        ++state.dirsRenamedCount;
        ctx.report.setDirsCount(state.dirsRenamedCount, kDirsChangedSuffix);
        DirUndoRecord record;
        place(record);
        shareOrFill(record, last.dir, sameAsLast, fill, share);
        putJournalRecord(state.undoDirs, state.dirsRenamedCount, std::move(record));
    } else {
        ++state.filesRenamedCount;
        ctx.report.setFilesCount(state.filesRenamedCount, kFilesChangedSuffix);
        FileUndoRecord record;
        place(record);
        shareOrFill(record, last.file, sameAsLast, fill, share);
        putJournalRecord(state.undoFiles, state.filesRenamedCount, std::move(record));
    }
}

// One work list, the entry at `index(i)` for its i-th item; false when a cancel ended it.
bool walkList(RunContext& ctx, LetterTexts& letters, LastRecords& last, const QStringList& list,
              const std::function<qsizetype(qsizetype)>& index, bool isDir,
              const AttribOptions& options) {
    const bool simulate = ctx.state.simulationMode;
    std::vector<AttribSlot> items(walkSlots(list.size()));
    BlockSteps steps;
    steps.folderOf = [&](qsizetype i) { return filelists::folderPart(list[index(i)]); };
    steps.prepare = [&](qsizetype i, std::size_t at, const QString& folder) {
        prepareItem(ctx, list[index(i)], folder, items[at]);
    };
    steps.act = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            actOn(items[at], options, simulate, true);
        }
    };
    steps.actInOrder = [&](std::size_t at) {
        AttribSlot& slot = items[at];
        if (slot.shared) {
            actOn(slot, options, simulate, false);
        }
    };
    steps.settle = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            AttribSlot& slot = items[at];
            if (slot.handle != nullptr && slot.change.after.known() && slot.change.written) {
                slot.folderId = slot.handle->idAfterChange();
                if (!simulate && slot.newValue != slot.oldValue) {
                    noteChangeIn(ctx, slot.parts.folder);
                }
            }
        }
    };
    steps.report = [&](qsizetype, std::size_t at) {
        const AttribSlot& slot = items[at];
        if (!slot.included) {
            return;
        }
        try {
            reportItem(ctx, letters, last, slot, isDir, options);
        } catch (const std::exception& failure) {
            warn(ctx, isDir, shownFolder(ctx, slot.parts), slot.parts.name, unknownTail(options),
                 QString::fromLocal8Bit(failure.what()));
        }
    };
    return walkInBlocks(ctx, list.size(), steps);
}

}  // namespace

std::uint32_t applyAttribBoxes(std::uint32_t value, const AttribOptions& options) {
    std::uint32_t result = value & kAttribRunBits;
    for (const Box& box : kBoxes) {
        const int wanted = options.*box.box;
        if (wanted == 0) {
            result &= ~box.bit;
        } else if (wanted == 1) {
            result |= box.bit;
        }
    }
    return result;
}

QString unknownAttribText(const AttribOptions* boxes) {
    QString text;
    for (const Box& box : kBoxes) {
        const int wanted = boxes != nullptr ? boxes->*box.box : 2;
        text += wanted == 1 ? box.letter : wanted == 0 ? QChar(u'-') : QChar(u'?');
    }
    return text;
}

void executeAttrib(RunContext& ctx, const QStringList& files, const QStringList& dirs,
                   const AttribOptions& options) {
    RunState& state = ctx.state;
    ctx.report.setFilesCount(0, kFilesChangedSuffix);
    ctx.report.setDirsCount(0, kDirsChangedSuffix);
    state.lastRunChangedAttributes = true;
    state.lastRunChangedDates = false;

    LetterTexts letters;
    LastRecords lastRecords;
    // Files first to last, then the folders from the last (the deepest) up.
    const bool going = walkList(
        ctx, letters, lastRecords, files, [](qsizetype i) { return i; }, false, options);
    if (going) {
        const qsizetype last = dirs.size() - 1;
        walkList(
            ctx, letters, lastRecords, dirs, [last](qsizetype i) { return last - i; }, true,
            options);
    }
    state.lastRunFileCount = state.filesRenamedCount;
    state.lastRunDirCount = state.dirsRenamedCount;
}

}  // namespace runs
