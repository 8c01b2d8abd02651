#include "runs/naming/rename.h"

#include <QStringBuilder>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <initializer_list>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/namescope.h"
#include "filelists/pictures/imagelist.h"
#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderhandle.h"
#include "platform/text/nativepath.h"

namespace runs {

namespace {

const QChar kSeparator = QLatin1Char('/');

// The two kinds differ only in texts and in which counter, journal and refill list they use.
enum class ItemKind { File, Dir };

struct KindTexts {
    QString renamed;
    QString warning;
};

KindTexts textsFor(ItemKind kind) {
    if (kind == ItemKind::File) {
        return {QStringLiteral("File Renamed: "),
                QStringLiteral("WARNING: Couldn't rename file <")};
    }
    return {QStringLiteral("Directory Renamed: "),
            QStringLiteral("WARNING: Couldn't rename dir <")};
}

// A line in the window in its short form (its full form where full paths are shown) and in the
// run log in its full form, each handed over in its parts: a run makes one for every item.
void addRunLine(RunContext& ctx, std::initializer_list<QStringView> shortLine,
                std::initializer_list<QStringView> fullLine) {
    const std::initializer_list<QStringView> shown = ctx.showFullPath ? fullLine : shortLine;
    // A simulation shows what it would do and leaves the run log alone.
    if (ctx.state.simulationMode) {
        ctx.report.addLineJoined(shown);
        return;
    }
    const std::optional<std::string_view> logged = engine::logRunJoined(fullLine);
    // The window shows the text the log just narrowed (printable ASCII is Latin-1 as it is).
    if (logged && shown.begin() == fullLine.begin()) {
        ctx.report.addLineLatin1(*logged);
    } else {
        ctx.report.addLineJoined(shown);
    }
}

// A Free Select run keeps refill lists and the identities of what was added (an undo neither).
bool followsFreeSelect(const RunContext& ctx) {
    return ctx.fileMode == Source::FreeSelect && !ctx.state.undoInProgress;
}

void appendRefill(RunContext& ctx, ItemKind kind, const QString& path) {
    if (!followsFreeSelect(ctx)) {
        return;
    }
    (kind == ItemKind::File ? ctx.state.dragDropRefillFiles : ctx.state.dragDropRefillDirs)
        .append(path);
}

void countRenamed(RunContext& ctx, ItemKind kind) {
    if (kind == ItemKind::File) {
        ++ctx.state.filesRenamedCount;
        ctx.report.setFilesCount(ctx.state.filesRenamedCount, kFilesRenamedSuffix);
    } else {
        ++ctx.state.dirsRenamedCount;
        ctx.report.setDirsCount(ctx.state.dirsRenamedCount, kDirsRenamedSuffix);
    }
}

void writeJournal(RunContext& ctx, ItemKind kind, const QString& oldName, const QString& newName,
                  const QString& folder, platform::fs::FolderId folderId,
                  platform::fs::EntryId entryId) {
    // The journal grows with the run: the record of the k-th change is at k - 1 whatever size
    // the driver gave the list, so no change can go unrecorded.
    auto fill = [&](auto& journal, std::int32_t count) {
        if (journal.size() < count) {
            // The list grows geometrically and moves its records without copying their texts;
            // a reserve() here would copy the whole journal on every growth.
            journal.resize(count);
        }
        auto& record = journal[count - 1];
        record.folder = folder;
        record.folderId = folderId;
        record.entryId = entryId;
        record.oldName = oldName;
        record.newName = newName;
    };
    if (kind == ItemKind::File) {
        fill(ctx.state.undoFiles, ctx.state.filesRenamedCount);
    } else {
        fill(ctx.state.undoDirs, ctx.state.dirsRenamedCount);
    }
}

// Whether a picture list of the run holds a picture under an item's path.
bool imagesByPath(const RunContext& ctx) {
    for (const filelists::SourceImages* images : {ctx.directoryImages, ctx.freeSelectImages}) {
        if (images != nullptr && (images->small.holdsPathKeys() || images->large.holdsPathKeys())) {
            return true;
        }
    }
    return false;
}

void rekeyImages(RunContext& ctx, const QString& oldPath, const QString& newPath) {
    for (filelists::SourceImages* images : {ctx.directoryImages, ctx.freeSelectImages}) {
        if (images != nullptr) {
            filelists::renamePathKey(*images, oldPath, newPath);
        }
    }
}

// Moves the refill entries that lie in the renamed directory under its new path. An entry
// lies in it when it is the directory itself or continues with "/" after its path; a sibling
// whose name merely begins with the same text ("Photos 2005" beside "Photos") does not.
void moveRefillEntries(QStringList& entries, const QString& oldDir, const QString& newDir) {
    const qsizetype length = oldDir.size();
    for (QString& entry : entries) {
        if (entry.startsWith(oldDir) &&
            (entry.size() == length || entry.at(length) == kSeparator)) {
            entry = newDir + entry.mid(length);
        }
    }
}

// The most bytes one name or sub-folder may hold: what the file systems take.
constexpr std::size_t kLongestName = NAME_MAX;
// How much of a longer piece a line shows.
constexpr qsizetype kShownStart = 40;

std::size_t byteLength(QStringView piece) {
    return platform::nativePath(piece.toString()).size();
}

// A new name as a line shows it: a piece past the file system's limit (a tag or list text of
// megabytes) shows its start, "…" and its length in bytes, so that no line's length, and no
// window's work to lay it out, depends on the length of such a text.
QString shownName(const QString& name) {
    if (static_cast<std::size_t>(name.size()) <= kLongestName / 3) {
        return name;  // no piece of it can be longer than the limit
    }
    QStringList pieces = name.split(kSeparator);
    for (QString& piece : pieces) {
        const std::size_t bytes = byteLength(piece);
        if (bytes > kLongestName) {
            qsizetype cut = kShownStart;
            if (piece.at(cut - 1).isHighSurrogate()) {
                --cut;  // never half a character
            }
            piece = piece.left(cut) % u'\u2026' % u'(' % QString::number(bytes) % u" bytes)";
        }
    }
    return pieces.join(kSeparator);
}

// Whether a level or leaf is past the file system's limit.
bool tooLong(const QString& piece) {
    // No unit takes more than three bytes: a piece that short is within the limit unencoded.
    return static_cast<std::size_t>(piece.size()) > kLongestName / 3 &&
           byteLength(piece) > kLongestName;
}

// The first piece of the target of folder + oldName past the file system's limit, as a
// reason; empty when none is. The whole path is made only for the reason.
QString overlongDetail(const TargetName& target, const QString& folder, const QString& oldName) {
    const auto level = std::find_if(target.levels.cbegin(), target.levels.cend(), tooLong);
    const bool leafTooLong = level == target.levels.cend() && tooLong(target.leaf);
    if (level == target.levels.cend() && !leafTooLong) {
        return QString();
    }
    const QString& piece = leafTooLong ? target.leaf : *level;
    return QStringLiteral("%1 \"%2\" is %3 bytes long; a name or sub-folder may hold at most %4")
        .arg(leafTooLong ? QStringLiteral("the new name of")
                         : QStringLiteral("a sub-folder in the new name of"),
             folder + oldName)
        .arg(byteLength(piece))
        .arg(kLongestName);
}

// Why an item was not renamed: a name in the way, or what else went wrong (when known).
QString refusalReason(bool checkTarget, const QString& target, const QString& detail) {
    // A dangling link in the way is a name in the way too: the test must not follow it.
    const auto taken = [](const std::string& path) {
        return platform::fs::isSymbolicLink(path) || platform::fs::exists(path);
    };
    if (checkTarget && taken(platform::nativePath(target))) {
        return kReasonExists;
    }
    if (detail.isEmpty()) {
        return kReasonSkipping;
    }
    return kReasonSkipping + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString refusalLine(ItemKind kind, const QString& oldName, const QString& newName,
                    const QString& reason) {
    return textsFor(kind).warning + oldName + QStringLiteral("> as <") + shownName(newName) +
           QStringLiteral("> ") + reason;
}

// The run refuses a name that would leave the item's folder or give it no name.
const QString kInvalidNameDetail =
    QStringLiteral("a name or sub-folder may not be empty, \".\" or \"..\"");
const QString kControlCharacterDetail =
    QStringLiteral("a name or sub-folder may not hold a control character such as a line break");

QString invalidNameDetail(const TargetName& target) {
    return target.controlCharacter ? kControlCharacterDetail : kInvalidNameDetail;
}

// The folder `native` of an item, opened on `walk`, and only while it is the folder `expected`
// (when known): a run opens the folder of a Free Select item only while it is still the folder
// the item was added from; the undo compares the folder it reaches with the one the run acted
// in.
platform::Result<const platform::fs::FolderHandle*> openItemFolder(platform::fs::FolderWalk& walk,
                                                                   const std::string& native,
                                                                   platform::fs::FolderId expected,
                                                                   bool undo,
                                                                   bool renewedByRun = false) {
    namespace fs = platform::fs;
    // A folder the run changed something in may have been given a new identity by that change:
    // opened as it is, and compared below.
    platform::Result<const fs::FolderHandle*> opened =
        walk.open(native, undo || renewedByRun ? fs::FolderId{} : expected);
    if (opened && expected.known() && (*opened)->id() != expected) {
        if (renewedByRun && !undo &&
            filelists::renewedOnly(expected, (*opened)->id(), !(*opened)->keepsEntryIds())) {
            return opened;
        }
        return platform::Status::failure(
            "the folder " + native +
            (undo ? std::string(" is no longer the folder the run acted in (") +
                        fs::differenceText(fs::differenceOf(expected, (*opened)->id()), true) +
                        "); nothing is done through it"
                  : " is another folder now than the one that was read (it was moved or "
                    "replaced since); nothing is done in it"));
    }
    return opened;
}

// Whether `found`, met at the Free Select folder `path` (with its "/") whose identity was
// `added` when it was added, is still that folder: the very same, or the same inode number with
// a birth time or file handle that this run's own change at or below it renewed, on a file
// system that renews them (`renews`: FolderHandle::keepsEntryIds() is false).
bool stillTheAddedFolder(const RunContext& ctx, const QString& path,
                         const platform::fs::EntryId& added, const platform::fs::EntryId& found,
                         bool renews) {
    return found == added ||
           (filelists::renewedOnly(added, found, renews) && ctx.changedWithin.contains(path));
}

// The warning of an item that was not renamed; the item keeps its place everywhere.
bool fail(RunContext& ctx, ItemKind kind, const QString& oldName, const QString& newName,
          const QString& folder, const QString& detail, bool checkTarget) {
    appendRefill(ctx, kind, folder + oldName);
    const QString reason = refusalReason(checkTarget, folder + newName, detail);
    addRunLine(ctx, {refusalLine(kind, oldName, newName, reason)},
               {refusalLine(kind, folder + oldName, folder + newName, reason)});
    countWarning(ctx);
    return false;
}

// The first level of a new name's path that is a symbolic link, or empty. A name moved through
// a linked folder would land outside the chosen folder, wherever the link points.
QString linkedLevel(const QString& folder, const QStringList& levels) {
    QString soFar = folder;
    for (const QString& level : levels) {
        soFar += level;
        if (platform::fs::isSymbolicLink(platform::nativePath(soFar))) {
            return soFar;
        }
        soFar += kSeparator;
    }
    return QString();
}

// The path of the folder `levels` below `folder` (both native, `folder` ending with "/"),
// ending with "/".
std::string withLevels(const std::string& folder, const std::vector<std::string>& levels) {
    std::string path = folder;
    for (const std::string& level : levels) {
        path += level;
        path += '/';
    }
    return path;
}

std::vector<std::string> nativeLevels(const QStringList& levels) {
    std::vector<std::string> native;
    native.reserve(static_cast<std::size_t>(levels.size()));
    for (const QString& level : levels) {
        native.push_back(platform::nativePath(level));
    }
    return native;
}

// A rename that could not be made, and whether it got as far as the rename itself (only then
// can a name in the way be the reason).
struct Attempt {
    platform::Status status = platform::Status::success();
    bool reachedRename = false;
    platform::fs::EntryId entry;  // the entry renamed, as the rename left it
};

// A sub-folder that one rename created on its way to the new name: its index in the levels
// and its identity.
struct MadeLevel {
    std::size_t index = 0;
    platform::fs::FolderId id;
};

// Takes back the folders a rename created before it failed, deepest first, each only while it
// is still the empty folder made there. Those that cannot go (something was put in them
// meanwhile) are returned: they stay, and the run records them as made.
std::vector<MadeLevel> removeMadeLevels(const platform::fs::FolderHandle& base,
                                        const std::vector<std::string>& levels,
                                        const std::vector<MadeLevel>& made) {
    namespace fs = platform::fs;
    std::vector<MadeLevel> kept;
    for (auto level = made.rbegin(); level != made.rend(); ++level) {
        const std::vector<std::string> above(
            levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(level->index));
        fs::Descent parent = fs::descend(base, above);
        if (!parent.folder || !fs::removeFolder(*parent.folder, levels[level->index], level->id)) {
            kept.insert(kept.begin(), *level);
        }
    }
    return kept;
}

// Renames folder + oldName to folder + levels + leaf on folder handles, so that a level
// swapped for a link after a check cannot redirect it: the folder is opened once (as the user
// chose it; during an undo it must be the very folder the run acted in), every level below it
// is entered without following a link, and missing target levels are created from the
// outermost in, each with its "Created directory: " line (shown as "/Jan" below the first).
// A rename that fails takes back the levels it created (a folder moved into itself, a name too
// long): the item stays as it was and nothing made for it is left behind.
Attempt renameOnHandles(RunContext& ctx, const QString& folder, const QString& oldName,
                        const QStringList& levels, const QString& leaf,
                        platform::fs::FolderId expectedFolder, platform::fs::FolderId* actedIn,
                        platform::fs::EntryId expectedEntry) {
    namespace fs = platform::fs;
    Attempt attempt;
    const platform::Result<const fs::FolderHandle*> opened =
        itemFolder(ctx, folder, expectedFolder);
    if (!opened) {
        attempt.status = opened.status();
        return attempt;
    }
    const fs::FolderHandle* base = *opened;
    // The folder's bytes, for reasons that name an entry by its whole path.
    const std::string& baseNative = ctx.walkedNative;

    // During an undo the old name may name the item inside sub-folders ("2003/Jan/a.txt").
    std::vector<std::string> sourceLevels;
    std::string sourceName;
    if (oldName.contains(kSeparator)) {
        sourceLevels = fs::pathLevels(platform::nativePath(oldName));
        if (!sourceLevels.empty()) {
            sourceName = std::move(sourceLevels.back());
            sourceLevels.pop_back();
        }
    } else {
        sourceName = platform::nativePath(oldName);
    }
    std::optional<fs::FolderHandle> sourceHeld;
    std::string sourceNative;
    if (!sourceLevels.empty()) {
        sourceNative = withLevels(baseNative, sourceLevels);
        fs::Descent source = fs::descend(*base, sourceLevels, {}, baseNative);
        if (!source.folder) {
            attempt.status = platform::Status::failure(source.reason);
            return attempt;
        }
        sourceHeld = std::move(source.folder);
    }
    // Only the very entry expected (the one the run renamed, during the undo) is renamed,
    // never one the user put at its name since. One that cannot be examined is left to the
    // rename.
    if (fs::EntryId found;
        expectedEntry.known() &&
        fs::identify((sourceHeld ? *sourceHeld : *base).fd(), sourceName.c_str(), 0, found) == 0 &&
        found != expectedEntry &&
        (ctx.state.undoInProgress ||
         !stillTheAddedFolder(ctx, folder + oldName + kSeparator, expectedEntry, found,
                              !(sourceHeld ? *sourceHeld : *base).keepsEntryIds()))) {
        const std::string shown =
            platform::quoted((sourceHeld ? sourceNative : baseNative) + sourceName);
        attempt.status = platform::Status::failure(
            ctx.state.undoInProgress
                ? shown + " is no longer the entry the run renamed (" +
                      fs::differenceText(fs::differenceOf(expectedEntry, found), false) +
                      "); it was left as it is"
                : notTheAddedFolder(shown));
        return attempt;
    }

    // The levels made are recorded once the rename is done: a failed one takes them back.
    std::vector<MadeLevel> made;
    const auto record = [&](const std::vector<MadeLevel>& kept) {
        RunState& state = ctx.state;
        for (const MadeLevel& level : kept) {
            const QString path =
                folder + levels.mid(0, static_cast<qsizetype>(level.index) + 1).join(kSeparator);
            const QString& name = levels.at(static_cast<qsizetype>(level.index));
            const QString shownLevel = level.index == 0 ? name : kSeparator + name;
            const QString prefix = QStringLiteral("Created directory: ");
            addRunLine(ctx, {prefix, shownLevel}, {prefix, path});
            state.createdDirs.append(path);
            state.createdFolders.insert(
                path, CreatedFolder{base->idAfterChange(), folder.size(), level.id});
        }
    };
    std::vector<std::string> targetLevels;
    std::optional<fs::FolderHandle> targetHeld;
    std::string targetNative;
    if (!levels.isEmpty()) {
        targetLevels = nativeLevels(levels);
        targetNative = withLevels(baseNative, targetLevels);
        fs::Descent target = fs::descend(
            *base, targetLevels,
            [&](std::size_t index, fs::FolderId id) {
                made.push_back({index, id});
            },
            baseNative);
        if (!target.folder) {
            record(removeMadeLevels(*base, targetLevels, made));
            attempt.status = platform::Status::failure(target.reason);
            return attempt;
        }
        targetHeld = std::move(target.folder);
    }
    attempt.reachedRename = true;
    const std::string leafNative = platform::nativePath(leaf);
    const fs::FolderHandle& targetFolder = targetHeld ? *targetHeld : *base;
    attempt.status = fs::renameNoReplace(sourceHeld ? *sourceHeld : *base, sourceName, targetFolder,
                                         leafNative, sourceHeld ? sourceNative : baseNative,
                                         targetHeld ? targetNative : baseNative);
    if (attempt.status) {
        // The entry and its folder as the rename left them, for the journal: the undo renames
        // back that very entry only, in that very folder. Read after the rename, on the
        // handle it was made on, since a file system may give both a new identity for it (an
        // overlay file system copies them to its upper layer, with new birth times).
        if (!ctx.state.undoInProgress) {
            fs::identify(targetFolder.fd(), leafNative.c_str(), 0, attempt.entry);
            *actedIn = base->idAfterChange();
        }
        record(made);
    } else {
        targetHeld.reset();
        record(removeMadeLevels(*base, targetLevels, made));
    }
    return attempt;
}

bool renameItem(RunContext& ctx, ItemKind kind, const QString& oldName, const QString& newName,
                const QString& folder, QString* finalName, platform::fs::FolderId expectedFolder,
                platform::fs::EntryId expectedEntry) {
    RunState& state = ctx.state;
    if (finalName != nullptr) {
        *finalName = newName;
    }
    if (newName.isEmpty() || newName == oldName) {
        appendRefill(ctx, kind, folder + oldName);
        return false;
    }

    // The undo gives back a name as it was on disk: it may hold any character, and a marker
    // or a level in it is none.
    QString target = newName;
    QString leaf = newName;
    QStringList levels;
    if (!state.undoInProgress) {
        const TargetName parsed = parseNewName(newName, oldName);
        target = parsed.text();
        leaf = parsed.leaf;
        levels = parsed.levels;
        if (finalName != nullptr) {
            *finalName = target;
        }
        // Compared as the name will stand on disk: "<\\>a.txt" or "a.txt?" leave a.txt as it
        // is, which is no rename (the preview shows it unchanged too).
        if (target == oldName) {
            appendRefill(ctx, kind, folder + oldName);
            return false;
        }
        if (!parsed.valid) {
            return fail(ctx, kind, oldName, target, folder, invalidNameDetail(parsed), false);
        }
        // Refused before the disk is asked: the system's reason would quote the whole name.
        if (const QString overlong = overlongDetail(parsed, folder, oldName); !overlong.isEmpty()) {
            return fail(ctx, kind, oldName, target, folder, overlong, false);
        }
        if (const QString link = linkedLevel(folder, levels); !link.isEmpty()) {
            return fail(ctx, kind, oldName, target, folder,
                        QStringLiteral("the sub-folder ") + link +
                            QStringLiteral(" is a symbolic link; nothing is moved through it"),
                        false);
        }
    }

    const KindTexts texts = textsFor(kind);
    const auto addLine = [&] {
        addRunLine(ctx, {texts.renamed, oldName, u" --> ", target},
                   {texts.renamed, folder, oldName, u" --> ", folder, target});
    };

    if (state.simulationMode) {
        addLine();
        countRenamed(ctx, kind);
        if (kind == ItemKind::File) {
            ctx.report.processEvents();
        }
        return true;
    }

    // The paths only for what records the change by them: most runs have neither a Free Select
    // item, a row snapshot nor a picture of an item's own, and rename files.
    const bool byPath = kind == ItemKind::Dir || followsFreeSelect(ctx) ||
                        SnapshotIndex::follows(state, ctx.rewritesOrder) || imagesByPath(ctx);
    // Through a view: two QStrings alone would join as a copy of the first grown by the second.
    const QString oldPath = byPath ? QStringView(folder) % oldName : QString();
    const QString newPath = byPath ? QStringView(folder) % target : QString();
    // A Free Select item only in the very folder it was added from, and a folder item only
    // while it is still the folder added.
    const filelists::AddedIdentity added = addedIdentity(ctx, oldPath);
    if (!expectedFolder.known()) {
        expectedFolder = added.folder;
    }
    if (!expectedEntry.known()) {
        expectedEntry = added.self;
    }
    platform::fs::FolderId actedIn;
    const Attempt renamed = renameOnHandles(ctx, folder, oldName, levels, leaf, expectedFolder,
                                            &actedIn, expectedEntry);
    if (!renamed.status) {
        return fail(ctx, kind, oldName, target, folder,
                    platform::fromNativePath(renamed.status.reason()), renamed.reachedRename);
    }

    // From here on the change is done: every step below only records it and cannot fail.
    noteChangeIn(ctx, folder);
    if (!levels.isEmpty() && followsFreeSelect(ctx)) {
        noteChangeIn(ctx, folder + levels.join(kSeparator) + kSeparator);
    }
    if (kind == ItemKind::Dir) {
        // The walked handles of the old path now lead to the renamed folder.
        if (ctx.folders) {
            ctx.folders->forget(platform::nativePath(oldPath));
            ctx.folders->forget(platform::nativePath(newPath));
        }
    }
    // The line before the window answers again: nothing that runs meanwhile may come between
    // the change and its line.
    addLine();
    countRenamed(ctx, kind);
    if (!state.undoInProgress) {
        writeJournal(ctx, kind, oldName, target, folder, actedIn, renamed.entry);
        if (kind == ItemKind::File) {
            appendRefill(ctx, kind, newPath);
        }
    }
    if (byPath) {
        ctx.snapshots.rewrite(state, oldPath, newPath, ctx.rewritesOrder);
        rekeyImages(ctx, oldPath, newPath);
    }
    if (kind == ItemKind::Dir) {
        if (followsFreeSelect(ctx)) {
            moveRefillEntries(state.dragDropRefillFiles, oldPath, newPath);
            moveRefillEntries(state.dragDropRefillDirs, oldPath, newPath);
            state.dragDropRefillDirs.append(newPath);
        }
    }
    ctx.report.processEvents();
    return true;
}

}  // namespace

namespace {

// Why the entry found at an item's name by hand is not the one its row shows; empty when it is.
std::string otherEntryReason(const HandItem& item, const std::string& shown,
                             const platform::fs::EntryId& found, bool foundDir) {
    namespace fs = platform::fs;
    if (item.isDir && *item.isDir != foundDir) {
        return shown +
               (foundDir ? " is a folder now, not the file the list shows"
                         : " is no longer the folder the list shows") +
               "; it was left as it is";
    }
    if (item.added.self.known() && found != item.added.self) {
        return notTheAddedFolder(shown);
    }
    if (item.entry.known() && found != item.entry) {
        return shown + " is no longer the entry the list showed (" +
               fs::differenceText(fs::differenceOf(item.entry, found), foundDir) +
               "); it was left as it is";
    }
    return {};
}

}  // namespace

HandRename renameByHand(const QString& folder, const QString& oldName, const QString& typed,
                        const HandItem& item) {
    namespace fs = platform::fs;
    HandRename result;
    // Forbidden characters are mapped before the name is cut, so that a typed "/" or "\"
    // never moves the item.
    const TargetName target = parseNewName(engine::replaceForbiddenChars(typed), oldName);
    result.newName = target.text();
    if (result.newName == oldName) {
        return result;
    }
    const QString newPath = folder + result.newName;

    // The item's folder as a run walks to it, and the entry at the item's name in it, never
    // followed: whatever the checks find is what the rename acts on.
    const std::string folderNative = platform::nativePath(folder);
    const std::string oldNative = platform::nativePath(oldName);
    fs::FolderWalk walk(
        item.chosenFolder.isEmpty() ? std::string() : platform::nativePath(item.chosenFolder),
        item.chosenFolderId);
    const platform::Result<const fs::FolderHandle*> opened =
        openItemFolder(walk, folderNative, item.added.folder, false);
    fs::EntryId found;
    struct statx look {};
    const int examined =
        opened ? fs::identify((*opened)->fd(), oldNative.c_str(), 0, found, &look) : ENOENT;
    const bool foundDir = examined == 0 && S_ISDIR(look.stx_mode);
    const ItemKind kind = item.isDir.value_or(foundDir) ? ItemKind::Dir : ItemKind::File;
    const auto refuse = [&](const QString& reason) {
        result.warning = refusalLine(kind, oldName, result.newName, reason);
        return result;
    };

    if (!target.valid) {
        return refuse(refusalReason(false, newPath, invalidNameDetail(target)));
    }
    // Refused before the disk is asked: the system's reason would quote the whole name.
    if (const QString overlong = overlongDetail(target, folder, oldName); !overlong.isEmpty()) {
        return refuse(refusalReason(false, newPath, overlong));
    }
    if (!opened) {
        return refuse(
            refusalReason(false, newPath, platform::fromNativePath(opened.status().reason())));
    }
    const std::string shown = platform::quoted(folderNative + oldNative);
    if (examined != 0) {
        return refuse(refusalReason(false, newPath,
                                    platform::fromNativePath("cannot examine " + shown + ": " +
                                                             platform::systemErrorText(examined))));
    }
    if (const std::string other = otherEntryReason(item, shown, found, foundDir); !other.empty()) {
        return refuse(refusalReason(false, newPath, platform::fromNativePath(other)));
    }
    const fs::FolderHandle& handle = **opened;
    const platform::Status renamed =
        fs::renameNoReplace(handle, oldNative, handle, platform::nativePath(result.newName),
                            folderNative, folderNative);
    if (!renamed) {
        return refuse(refusalReason(true, newPath, platform::fromNativePath(renamed.reason())));
    }
    result.renamed = true;
    return result;
}

bool fitsNameLimit(const TargetName& target) {
    return !tooLong(target.leaf) &&
           std::none_of(target.levels.cbegin(), target.levels.cend(), tooLong);
}

// Renames -----------------------------------------------------------------------------------

bool renameFile(RunContext& ctx, const QString& oldName, const QString& newName,
                const QString& folder, QString* finalName, platform::fs::FolderId expectedFolder,
                platform::fs::EntryId expectedEntry) {
    return renameItem(ctx, ItemKind::File, oldName, newName, folder, finalName, expectedFolder,
                      expectedEntry);
}

bool renameDir(RunContext& ctx, const QString& oldName, const QString& newName,
               const QString& folder, QString* finalName, platform::fs::FolderId expectedFolder,
               platform::fs::EntryId expectedEntry) {
    return renameItem(ctx, ItemKind::Dir, oldName, newName, folder, finalName, expectedFolder,
                      expectedEntry);
}

platform::Result<const platform::fs::FolderHandle*> itemFolder(RunContext& ctx,
                                                               const QString& folder,
                                                               platform::fs::FolderId expected) {
    if (!ctx.folders) {
        ctx.folders = std::make_unique<platform::fs::FolderWalk>(
            ctx.chosenFolder.isEmpty() ? std::string() : platform::nativePath(ctx.chosenFolder),
            ctx.chosenFolderId);
    }
    ctx.folders->setRecheckEvery(ctx.folderRecheckEvery);
    // The walk's paths share their folder's text: the same units are the same folder.
    const bool sameText =
        folder.constData() == ctx.walkedText.constData() && folder.size() == ctx.walkedText.size();
    const bool sameFolder = !ctx.walkedText.isNull() && (sameText || folder == ctx.walkedText);
    if (!sameFolder) {
        ctx.walkedNative = platform::nativePath(folder);
    }
    if (!sameText) {
        // The same folder in another copy of its text: the items after it that share this copy
        // are told by its address alone.
        ctx.walkedText = folder;
    }
    return openItemFolder(*ctx.folders, ctx.walkedNative, expected, ctx.state.undoInProgress,
                          !ctx.changedWithin.isEmpty() && ctx.changedWithin.contains(folder));
}

std::string notTheAddedFolder(const std::string& shown) {
    return shown +
           " is no longer the folder that was added to the list (it was moved or replaced "
           "since); it was left as it is";
}

void noteChangeIn(RunContext& ctx, const QString& folder) {
    if (followsFreeSelect(ctx)) {
        filelists::addFolderAndAbove(ctx.changedWithin, folder);
    }
}

filelists::AddedIdentity addedIdentity(const RunContext& ctx, const QString& path) {
    if (ctx.added == nullptr || !followsFreeSelect(ctx)) {
        return {};
    }
    return ctx.added->value(path);
}

platform::Status removeCreatedFolder(const RunState& state, const QString& path) {
    namespace fs = platform::fs;
    // Without a record of where it was made (a journal from elsewhere): from its parent.
    CreatedFolder where;
    where.baseLength = path.lastIndexOf(kSeparator) + 1;
    const auto known = state.createdFolders.constFind(path);
    if (known != state.createdFolders.cend()) {
        where = known.value();
    }
    const QString basePath = path.left(where.baseLength);
    std::vector<std::string> levels =
        fs::pathLevels(platform::nativePath(path.mid(basePath.size())));
    if (levels.empty()) {
        return platform::Status::failure("no folder to remove was given");
    }
    const std::string baseNative = platform::nativePath(basePath);
    platform::Result<fs::FolderHandle> base = fs::FolderHandle::open(baseNative);
    if (!base) {
        return base.status();
    }
    if (where.base.known() && base->id() != where.base) {
        return platform::Status::failure("the folder " + baseNative +
                                         " is no longer the one the folder was made in");
    }
    const std::string name = levels.back();
    levels.pop_back();
    if (levels.empty()) {
        return fs::removeFolder(*base, name, where.self, baseNative);
    }
    fs::Descent parent = fs::descend(*base, levels, {}, baseNative);
    if (!parent.folder) {
        return platform::Status::failure(parent.reason);
    }
    return fs::removeFolder(*parent.folder, name, where.self, withLevels(baseNative, levels));
}

void reportLine(RunContext& ctx, const QString& line) {
    reportLine(ctx, {QStringView(line)});
}

void reportLine(RunContext& ctx, std::initializer_list<QStringView> parts) {
    // The window shows what the log takes, however full paths are shown.
    addRunLine(ctx, parts, parts);
}

void countWarning(RunContext& ctx) {
    ++ctx.state.warningCount;
    ctx.report.setWarningCount(ctx.state.warningCount);
}

QString withReason(const QString& line, const QString& reason) {
    return line + QStringLiteral(" (") + reason + QStringLiteral(")");
}

}  // namespace runs
