// Adding to the Free Select list: the add loop under every way in, with the disk looked up
// ahead of it, and the refill after a run or an undo.
#include "mainwindow/commands/freeselect.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "filelists/addedids.h"
#include "filelists/pictures/imagelist.h"
#include "filelists/pictures/sysicons.h"
#include "filelists/scan.h"
#include "filelists/views/rowtext.h"
#include "mainwindow/commands/freeselectdetail.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/widgets/placeholder.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/files/filesystem.h"
#include "platform/process/stretches.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "settings/programsettings.h"

namespace mainwindow {

using detail::rowPath;

namespace {

// Linux reads "a//b" as "a/b"; one spelling per entry keeps the duplicate test sound.
QString collapseSeparators(const QString& path) {
    if (!path.contains(QLatin1String("//"))) {
        return path;
    }
    QString single;
    single.reserve(path.size());
    for (const QChar c : path) {
        if (c != QLatin1Char('/') || !single.endsWith(QLatin1Char('/'))) {
            single.append(c);
        }
    }
    return single;
}

// One line of the "not added" message: the item's path on one line, whatever its name holds,
// and why.
QString notAddedLine(const QString& path, const QString& why) {
    return engine::oneLine(path) + QStringLiteral(" (") + why + QLatin1Char(')');
}

// What the disk says of one candidate: looked up ahead of the add loop, a stretch of
// candidates at a time by a few threads, since two or three system calls per entry are nearly
// all the work of a large drop.
struct Probe {
    QString path;
    platform::fs::Kind kind = platform::fs::Kind::Missing;
    std::optional<platform::Result<filelists::EntryDetails>> details;
    filelists::AddedIdentity identity;
};

// A candidate that names no entry the list can take, named to the user with the reason. An
// empty or relative candidate is none the user chose (an unselected row, a placeholder row).
void noteNotAdded(QStringList& notAdded, const Probe& candidate) {
    if (!candidate.path.startsWith(QLatin1Char('/'))) {
        return;
    }
    QString why;
    switch (candidate.kind) {
        case platform::fs::Kind::Missing:
            why = platform::fs::isSymbolicLink(platform::nativePath(candidate.path))
                      ? QStringLiteral("a symbolic link that leads nowhere")
                      : QStringLiteral("not found");
            break;
        case platform::fs::Kind::Other:
            why = QStringLiteral("neither a file nor a folder");
            break;
        default:
            why = QStringLiteral("the root folder has no name to rename");
            break;
    }
    notAdded.append(notAddedLine(candidate.path, why));
}

constexpr qsizetype kProbeStretch = 4096;
constexpr qsizetype kProbesPerThread = 512;
constexpr unsigned kMostProbeThreads = 8;

// `folder` and `folderId` carry the last folder identified between the candidates of one
// stretch.
void probe(Probe& candidate, bool withDetails, QString& folder, platform::fs::FolderId& folderId,
           filelists::EntryDetailReader& reader) {
    // Only absolute paths: a relative one (a placeholder row's text) would be looked up in
    // whatever folder the program runs in.
    if (!candidate.path.startsWith(QLatin1Char('/'))) {
        return;
    }
    candidate.kind = platform::fs::kindOf(platform::nativePath(candidate.path));
    const bool isDir = candidate.kind == platform::fs::Kind::Directory;
    if (isDir || candidate.kind == platform::fs::Kind::File) {
        candidate.identity = filelists::identifyAdded(candidate.path, isDir, &folder, &folderId);
        if (withDetails) {
            candidate.details = reader.read(candidate.path);
        }
    }
}

void probeAll(std::vector<Probe>& probes, bool withDetails) {
    const auto stretch = [&](std::size_t from, std::size_t to) {
        QString folder;
        platform::fs::FolderId folderId;
        filelists::EntryDetailReader reader;
        for (std::size_t i = from; i < to; ++i) {
            probe(probes[i], withDetails, folder, folderId, reader);
        }
    };
    platform::forEachStretch(probes.size(), static_cast<std::size_t>(kProbesPerThread),
                             kMostProbeThreads, stretch);
}

}  // namespace

FreeSelect::AddOutcome FreeSelect::addEntries(const QStringList& paths,
                                              const std::function<void(qsizetype)>& before,
                                              bool escapable) {
    AddOutcome outcome;
    platform::ListView* list = ui_.lwDragDrop;
    QStringList& listFiles = state_.files(Source::FreeSelect);
    QStringList& listDirs = state_.dirs(Source::FreeSelect);
    images_.thumbsComplete = false;

    // Duplicates are found by a hash of what the rows show, made once per call.
    bool placeholder = showsPlaceholder(list);
    QSet<QString> listed;
    if (!placeholder) {
        listed.reserve(list->rowCount() + paths.size());
        for (int row = 0; row < list->rowCount(); ++row) {
            listed.insert(rowPath(list, row));
        }
    }
    const bool details = settings_.showAllColumns == 1;
    const filelists::IconOptions icons = filelists::iconOptions(settings_, true);
    QList<platform::ListRow> rows;
    QStringList newFiles;
    QStringList newDirs;
    QElapsedTimer sinceYield;
    sinceYield.start();

    std::vector<Probe> probes;
    for (qsizetype i = 0; i < paths.size() && !outcome.stopped; ++i) {
        const qsizetype inStretch = i % kProbeStretch;
        if (inStretch == 0) {
            probes.resize(static_cast<std::size_t>(std::min(kProbeStretch, paths.size() - i)));
            for (std::size_t k = 0; k < probes.size(); ++k) {
                probes[k] = Probe();
                probes[k].path = collapseSeparators(paths.at(i + static_cast<qsizetype>(k)));
            }
            probeAll(probes, details);
        }
        if (before) {
            before(i);
        }
        const Probe& candidate = probes[static_cast<std::size_t>(inStretch)];
        const QString& path = candidate.path;
        // Files and folders only: a pipe, device or socket is never an entry.
        const bool isDir = candidate.kind == platform::fs::Kind::Directory;
        if ((!isDir && candidate.kind != platform::fs::Kind::File) ||
            path.endsWith(QLatin1Char('/'))) {
            noteNotAdded(outcome.notAdded, candidate);
        } else if (!listed.contains(path)) {
            const qsizetype count =
                isDir ? listDirs.size() + newDirs.size() : listFiles.size() + newFiles.size();
            if (count >= filelists::kWorkListLimit) {
                outcome.full = true;
            } else if (details && !candidate.details->ok()) {
                // Gone between the two looks, or its details cannot be read.
                engine::logFailure(engine::kFileNotFound, QStringLiteral("dragDropAdd: ") + path);
                outcome.notAdded.append(
                    notAddedLine(path, platform::fromNativePath(candidate.details->reason())));
            } else {
                if (placeholder) {
                    leavePlaceholder();
                    placeholder = false;
                }
                platform::ListRow row;
                row.texts = filelists::rowTexts(path, isDir,
                                                details ? &candidate.details->value() : nullptr);
                int large = 0;
                row.smallImage = filelists::sysIconsFreeSel(path, isDir, images_, icons, large);
                row.largeImage = large;
                rows.append(std::move(row));
                (isDir ? newDirs : newFiles).append(path);
                state_.freeSelectIds.insert(path, candidate.identity);
                listed.insert(path);
            }
        }
        outcome.stopped = escapable && platform::EscapeWatch::pressed(sinceYield);
    }

    if (!rows.isEmpty()) {
        list->addRows(rows);
        filelists::attachImages(*list, images_);
    }
    listFiles.append(newFiles);
    if (!newDirs.isEmpty()) {
        // Each folder goes where a sorted insertion would put it, after its equals.
        std::stable_sort(newDirs.begin(), newDirs.end(), filelists::folderOrderLess);
        QStringList merged;
        merged.reserve(listDirs.size() + newDirs.size());
        std::merge(listDirs.cbegin(), listDirs.cend(), newDirs.cbegin(), newDirs.cend(),
                   std::back_inserter(merged), filelists::folderOrderLess);
        listDirs = std::move(merged);
    }
    outcome.added = static_cast<int>(rows.size());
    return outcome;
}

bool FreeSelect::dragDropAdd(const QString& path) {
    return addPaths({path}) > 0;
}

int FreeSelect::addPaths(const QStringList& paths) {
    const AddOutcome outcome = addEntries(paths);
    reportFull(outcome.full);
    return outcome.added;
}

void FreeSelect::refill(const QStringList& files, const QStringList& dirs) {
    platform::ListView* list = ui_.lwDragDrop;
    auto& listFiles = state_.files(Source::FreeSelect);
    auto& listDirs = state_.dirs(Source::FreeSelect);
    list->clear();
    listFiles.clear();
    listDirs.clear();
    const filelists::AddedIdentities before = std::exchange(state_.freeSelectIds, {});
    const filelists::IdentitiesAfterRun identities(before);
    QString lastFolder;
    platform::fs::FolderId lastFolderId;
    const bool details = settings_.showAllColumns == 1;
    const filelists::IconOptions icons = filelists::iconOptions(settings_, true);
    QSet<QString> added;
    QList<platform::ListRow> rows;
    rows.reserve(files.size() + dirs.size());
    for (const QStringList* paths : {&files, &dirs}) {
        for (const QString& path : *paths) {
            // Only what exists is added, each path once; the kind is the disk's.
            const platform::fs::Kind kind = platform::fs::kindOf(platform::nativePath(path));
            const bool isDir = kind == platform::fs::Kind::Directory;
            if ((!isDir && kind != platform::fs::Kind::File) || added.contains(path)) {
                continue;
            }
            const platform::Result<QStringList> texts =
                filelists::readRowTexts(path, isDir, details);
            if (!texts.ok()) {
                continue;
            }
            added.insert(path);
            (isDir ? listDirs : listFiles).append(path);
            state_.freeSelectIds.insert(path,
                                        identities.of(path, isDir, &lastFolder, &lastFolderId));
            platform::ListRow row;
            row.texts = *texts;
            int large = 0;
            row.smallImage = filelists::sysIconsFreeSel(path, isDir, images_, icons, large);
            row.largeImage = large;
            rows.append(row);
        }
    }
    // A run hands its folders back in the order it walked them, the last first, so a folder
    // comes before the one it lies in; the next run walks the list from its end and must meet
    // each folder before the one holding it, or it renames the holder first and no longer
    // finds what was inside. The rows keep the order given: the run puts them back itself.
    std::stable_sort(listDirs.begin(), listDirs.end(), filelists::folderOrderLess);
    images_.thumbsComplete = false;
    if (rows.isEmpty()) {
        showPlaceholder(list, QString::fromUtf8(kDragDropPlaceholder));
        return;
    }
    list->setFont(window_.font());
    list->setView(vbValue(ui_.chkThumbnailsFreeSelect) != 0 ? platform::ListView::View::LargeIcon
                                                            : platform::ListView::View::Report);
    list->addRows(std::move(rows));
    filelists::attachImages(*list, images_);
}

}  // namespace mainwindow
