// One round of the torture test: its tree, its run and the checks after the run, its undo.
#include "tests/runs/tortureround.h"

namespace torturetests {

namespace {

// A random snippet of an existing name, so that replacements find something.
QString snippet(Rng& rng, const QStringList& names) {
    // An empty name list, or an empty name below, leaves nothing to cut a snippet from, so a
    // one-letter find text stands in and every Replace item still has something to search for.
    if (names.isEmpty()) {
        return QStringLiteral("a");
    }
    const QString& name = names[pick(rng, 0, static_cast<int>(names.size()) - 1)];
    if (name.isEmpty()) {
        return QStringLiteral("a");
    }
    // The start may be any character of the name. QString::mid stops at the end of the string, so
    // a start near the end gives a shorter snippet: for "song.mp3" (8 characters), start 6 with
    // length 4 gives "p3".
    const int start = pick(rng, 0, static_cast<int>(name.size()) - 1);
    return name.mid(start, pick(rng, 1, 4));
}

// Fixed replacement texts for Replace items and for AddCrop's added text. The empty one among them
// makes a replacement delete what it finds.
const char* const kReplacements[] = {
    "",
    "b",
    "X",
    "sub<\\>",
    "2003<\\>Jan<\\>",
    "/",
    "..",
    "-",
    "a<\\>..<\\>b",
    "\\",
    "TWIN",
    "\xc3\xa9",
    "<\\>",
    "..<\\>",
    "sub<\\>sub<\\>",
    "?",
    " ",
    "\xe2\x80\xa8",
};

// The texts are decoded as UTF-8 because some entries are multi-byte sequences rather than plain
// ASCII.
QString replacement(Rng& rng) {
    return QString::fromUtf8(oneOf(rng, kReplacements));
}

// The options of one round. The patterns whose tokens read a folder's own changing state
// (its times and counts move as its entries are renamed) are used on files only.
struct FormatPattern {
    // Handed to QString::fromLatin1 as the Format pattern of the round.
    const char* pattern;
    // When true, configure turns off the folder tick and rebuilds the rows, so the pattern is only
    // applied to files.
    bool filesOnly;
};
// Drawn with oneOf in the Format branch of configure. The filesOnly flag of the chosen entry
// decides whether folders stay in the run.
const FormatPattern kFormatPatterns[] = {
    {"<NAME>.<EXT>", false},
    {"<%1> - <%2>.<EXT>", false},
    {"<%2><\\><%1>", false},
    {"<PARENT><\\><FULLNAME>", false},
    {"<WIDTH>x<HEIGHT> <NAME>", true},
    {"<SIZEB> <DATE> <TIME>", true},
    {"<FLETTER><\\><FULLNAME>", false},
    {"<LENGTH> <BITRATE> <FREQ> <NAME>", true},
    {"<DIRFILES>-<DIRSIZEB>-<NAME>", true},
    {"<HTMLTITLE>.<EXT>", true},
    {"..<\\><NAME>", false},
    {"<DEPTH> <CODEC> <FULLNAME>", true},
};

}  // namespace

// The order matters. before_ is taken ahead of configure because configure draws its find snippets
// from before_'s names and expectNames foresees names from the tree as it was. The undo half only
// runs for a real run that left something to undo.
void Round::play() {
    tree_ = base_.path() + "/tree";
    outside_ = base_.path() + "/outside";
    parking_ = base_.path() + "/parking";
    // ASSERT_EQ returns from play at once if the tree or parking folder cannot be made.
    ASSERT_EQ(::mkdir(tree_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(parking_.c_str(), 0755), 0);
    torture::buildOutside(outside_);
    torture::buildTree(rng_, tree_, outside_);
    // Fatal failures raised inside buildOutside or buildTree only leave those helpers, so the
    // round checks for them here before going on with a broken tree.
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    torture::markRoundStart();
    before_ = snapshot(tree_);
    // The outside folder is snapshotted with the extra flag, unlike the parking snapshot below,
    // whose note says it leaves change times out.
    outsideBefore_ = snapshot(outside_, true);

    configure();
    // The plan goes into a SCOPED_TRACE, so every failure raised below carries the mode and
    // options of the round. Setting the verbose variable also prints the plan.
    const std::string plan = "mode " + modeText_ + "\n";
    if (std::getenv("QUENZA_TORTURE_VERBOSE")) {
        std::cerr << plan;
    }
    SCOPED_TRACE(plan);
    h_.state.simulationMode = simulate_;
    runs::DriverContext ctx = context();
    runs::executeRun(ctx);
    // The run's lines are copied before closeWindow, so log() can still show them after the window
    // is gone.
    runLines_ = h_.lines();
    h_.closeWindow();
    afterRun_ = snapshot(tree_);
    EXPECT_EQ(differences(outsideBefore_, snapshot(outside_, true)), "")
        << "the run changed what lies beside the tree";
    // checkRun also passes for simulations, because the old name under the folder's new place is
    // always among the allowed places.
    checkRun();
    if (simulate_) {
        EXPECT_EQ(differences(before_, afterRun_), "") << "a simulation changed the tree";
        return;
    }
    // When the run leaves nothing to undo, the tree must be exactly as it was before.
    if (!h_.undoEnabled) {
        EXPECT_EQ(differences(before_, afterRun_), "") << "a run without changes changed";
        return;
    }
    ++tally_.changed;
    // The && short-circuits, so swap is only called in about 30% of rounds. It counts as swapped
    // only if swap actually changed something.
    const bool swapped = chance(rng_, 0.3) && swap();
    tally_.swapped += swapped ? 1 : 0;
    // The outside folder is snapshotted again here, because swap's folder case makes victim
    // folders there. The undo is compared against that state, not against outsideBefore_.
    const Snapshot outsideBeforeUndo = snapshot(outside_, true);
    // Without change times: a parked file may be a hard link of one the undo renames.
    const Snapshot parkingBeforeUndo = snapshot(parking_);
    h_.answerYes();
    runs::DriverContext undoCtx = context();
    // The undo must report success even after a swap has changed the tree under it.
    EXPECT_TRUE(runs::undoLastRun(undoCtx));
    ++tally_.undone;
    undoLines_ = h_.lines();
    h_.closeWindow();
    const Snapshot undone = snapshot(tree_);
    EXPECT_EQ(differences(outsideBeforeUndo, snapshot(outside_, true)), "")
        << "the undo changed what lies beside the tree\n"
        << log();
    // A parked hard link shares its file with a name in the tree, which the undo restores.
    std::set<ino_t> inTree;
    // Collects the inode of every entry the undo left in the tree. This lets a parked hard link of
    // a restored file be recognised below.
    for (const auto& [path, entry] : undone) {
        inTree.insert(entry.inode);
    }
    const Snapshot parked = snapshot(parking_);
    // This is the ignore test passed to differences. It exempts a parked regular file whose inode
    // also appears in the tree, since renaming the other name changes that shared file.
    const auto sharedWithTree = [&](const std::string& path) {
        const auto entry = parked.find(path);
        return entry != parked.end() && entry->second.kind == 'f' &&
               inTree.count(entry->second.inode) > 0;
    };
    EXPECT_EQ(differences(parkingBeforeUndo, parked, sharedWithTree), "")
        << "the undo changed a folder moved out of the tree\n"
        << log();
    // Without a swap the restore must be exact. After a swap, only the weaker checks in
    // tortureswap.cpp apply.
    if (!swapped) {
        EXPECT_EQ(differences(before_, undone), "") << "the undo did not restore the tree\n"
                                                    << log();
        return;
    }
    checkSwappedUndo(undone);
    checkUsersEntries(undone);
}

std::string Round::log() const {
    // The swap line appears only when a swap happened, since swapText_ stays empty otherwise.
    return (swapText_.empty() ? std::string() : "between run and undo: " + swapText_ + "\n") +
           "the run's lines:\n" + runLines_.join(QStringLiteral("\n")).toStdString() +
           "\nthe undo's lines:\n" + undoLines_.join(QStringLiteral("\n")).toStdString();
}

runs::DriverContext Round::context() {
    runs::DriverContext ctx = h_.context();
    // The run's folder reads go through readTree, so they use this round's scan options instead of
    // the harness's own folder read.
    ctx.hooks.readDirectoryStructure = [this] { readTree(); };
    return ctx;
}

// The Directory source's folder read, with the read options of this round.
void Round::readTree() {
    const filelists::ScanResult result = filelists::scanFolder(scan_);
    // Slot 0 holds the Directory source's lists. Slot 1 is the one expectNames uses for Free
    // Select.
    h_.lstFiles[0] = result.files;
    h_.lstDirs[0] = result.dirs;
}

void Round::configure() {
    // The folder is given with a trailing slash.
    scan_.folder = qpath(tree_) + QLatin1Char('/');
    scan_.pattern = chance(rng_, 0.85) ? QStringLiteral("*") : QStringLiteral("*.mp3");
    scan_.subfolders = chance(rng_, 0.7);
    scan_.processHidden = chance(rng_, 0.7);
    scan_.processSystem = chance(rng_, 0.7);
    scan_.processWriteProtected = chance(rng_, 0.8);
    h_.setFolder(tree_);
    // The first read must come before buildRows, which builds the rows after the tick choices are
    // set.
    readTree();
    runs::DriverInputs& in = h_.inputs;
    in.filesTicked = chance(rng_, 0.85);
    // When files are unticked, folders are forced on, so at least one kind of entry is always
    // ticked.
    in.dirsTicked = !in.filesTicked || chance(rng_, 0.5);
    h_.buildRows();
    if (chance(rng_, 0.2)) {
        // Free Select: a random share of what the folder read found, in a random order.
        QStringList files;
        QStringList dirs;
        for (const QString& path : h_.lstFiles[0]) {
            if (chance(rng_, 0.6)) {
                files.append(path);
            }
        }
        for (const QString& path : h_.lstDirs[0]) {
            if (chance(rng_, 0.4)) {
                dirs.append(path);
            }
        }
        std::shuffle(files.begin(), files.end(), rng_);
        std::shuffle(dirs.begin(), dirs.end(), rng_);
        h_.useFreeSelect(files, dirs);
    }
    // The list is chosen after the possible switch to Free Select, so the selection and listCounts
    // below refer to the rows the run will actually walk.
    platform::ListView& list =
        in.fileMode == filelists::Source::FreeSelect ? h_.dragDrop : h_.directory;
    if (chance(rng_, 0.15)) {
        // About half of the rows get selected. None may be picked at all, which leaves an empty
        // selection with onlySelectedInForce set.
        in.onlySelectedInForce = true;
        for (int row = 0; row < list.rowCount(); ++row) {
            if (chance(rng_, 0.5)) {
                list.selectRow(row, true);
            }
        }
    }
    simulate_ = chance(rng_, 0.05);
    const bool cancel = chance(rng_, 0.05);
    if (cancel) {
        h_.cancelAtFirstItem();
    }

    // before_'s keys are paths relative to the tree. For a top-level key such as "top", rfind
    // gives npos, and npos + 1 wraps to 0, so the whole key is taken. For "a/b.mp3" the name is
    // "b.mp3".
    QStringList names;
    for (const auto& [path, entry] : before_) {
        names.append(qpath(path.substr(path.rfind('/') + 1)));
    }
    engine::Options& o = in.naming.options;
    o.scope.processFilename = chance(rng_, 0.8);
    // If the filename part is not processed, the extension is, so the name function always has a
    // part to work on.
    o.scope.processFileExt = !o.scope.processFilename || chance(rng_, 0.4);
    o.listCounts = {list.rowCount(), static_cast<int>(list.selectedRows().size()),
                    in.onlySelectedInForce};
    in.naming.mp3Library = mp3_;

    // Tabs listed twice get two entries in the table that oneOf draws from.
    static const char* const kTabs[] = {"Replace", "Replace", "Case",   "AddCrop",
                                        "Mp3",     "Enum",    "Enum",   "Format",
                                        "Format",  "misc",    "Attrib", "Attrib"};
    const QString tab = QString::fromLatin1(oneOf(rng_, kTabs));
    modeText_ = tab.toStdString();
    in.attributeRun = tab == QLatin1String("Attrib");
    // The Attrib branch never sets mode_, so it stays None, and expectNames returns without
    // foreseeing names.
    mode_ = runs::NamingMode::None;
    if (tab == QLatin1String("Replace")) {
        const bool batch = chance(rng_, 0.4);
        mode_ = batch ? runs::NamingMode::BatchReplace : runs::NamingMode::Replace;
        // Single Replace always has exactly one item, and a batch has one to three. The list
        // therefore always has a first item for o.replace below.
        const int items = batch ? pick(rng_, 1, 3) : 1;
        for (int i = 0; i < items; ++i) {
            engine::BatchReplaceItem item;
            item.find = snippet(rng_, names);
            item.replace = replacement(rng_);
            item.caseSensitive = static_cast<qint16>(pick(rng_, 0, 1));
            item.swapMode = static_cast<qint16>(chance(rng_, 0.15));
            item.count = static_cast<qint16>(pick(rng_, 0, 2));
            item.start = static_cast<qint16>(chance(rng_, 0.8) ? 0 : pick(rng_, 1, 3));
            in.naming.batchReplaceList.append(item);
            modeText_ +=
                " \"" + item.find.toStdString() + "\"->\"" + item.replace.toStdString() + "\"";
        }
        const engine::BatchReplaceItem& first = in.naming.batchReplaceList.first();
        // The single Replace options are copied from the first item, so both modes describe the
        // same first replacement.
        o.replace = {first.find,     first.replace, first.caseSensitive,
                     first.swapMode, first.start,   first.count};
    } else if (tab == QLatin1String("Case")) {
        mode_ = runs::NamingMode::Case;
        o.caseOptions.case1 = pick(rng_, 0, 6);
        o.caseOptions.case2 = pick(rng_, 0, 5);
        o.caseOptions.exceptionsEnabled = chance(rng_, 0.5);
        // The exceptions list is filled whether or not exceptions are enabled, so the flag alone
        // decides whether they apply.
        in.naming.exceptionsList = {QStringLiteral("M\u00fcller"), QStringLiteral("ABC"),
                                    QStringLiteral("of"), QStringLiteral("twin")};
        // A random letter case cannot be foreseen: the new name matches ignoring case.
        randomCase_ = o.caseOptions.case1 == 6 || o.caseOptions.case2 == 5;
        modeText_ +=
            " " + std::to_string(o.caseOptions.case1) + "/" + std::to_string(o.caseOptions.case2);
    } else if (tab == QLatin1String("AddCrop")) {
        mode_ = runs::NamingMode::AddCrop;
        o.addCrop.crop = chance(rng_, 0.5);
        o.addCrop.add = replacement(rng_);
        // The AddCrop positions and counts are set as QString numbers.
        o.addCrop.addPos = QString::number(pick(rng_, 0, 6));
        o.addCrop.addFromEnd = chance(rng_, 0.5);
        o.addCrop.cropPos = QString::number(pick(rng_, 0, 5));
        o.addCrop.cropNumber = QString::number(pick(rng_, 0, 5));
        o.addCrop.cropFromEnd = chance(rng_, 0.5);
    } else if (tab == QLatin1String("Mp3")) {
        mode_ = runs::NamingMode::Mp3;
        static const char* const kPatterns[] = {"<ARTIST> - <TITLE>", "<TRACK> <TITLE>",
                                                "<FILENAME> <BITRATE> <LENGTH>",
                                                "<ARTIST><\\><TITLE>", "<GENRE> <YEAR>"};
        o.mp3.pattern = QString::fromLatin1(oneOf(rng_, kPatterns));
        o.mp3.useId3v2 = chance(rng_, 0.5);
        o.mp3.onlyFilledTags = chance(rng_, 0.5);
        o.mp3.addExtension = chance(rng_, 0.5);
        o.mp3.onlyMp3Files = chance(rng_, 0.5);
        modeText_ += " " + o.mp3.pattern.toStdString();
    } else if (tab == QLatin1String("Enum")) {
        const bool numbering = chance(rng_, 0.6);
        // Normalize shares the enumeration options and differs only by the normalize flag set
        // next.
        mode_ = numbering ? runs::NamingMode::Enum : runs::NamingMode::Normalize;
        o.enumeration.normalize = !numbering;
        static const char* const kFormats[] = {"File ###", "<\\>##", "# - ", "Twin#", "##.txt"};
        o.enumeration.format = QString::fromLatin1(oneOf(rng_, kFormats));
        o.enumeration.start = QString::number(pick(rng_, 0, 3));
        o.enumeration.step = QString::number(pick(rng_, 1, 2));
        o.enumeration.autoZeros = chance(rng_, 0.5);
        o.enumeration.zeros = QString::number(pick(rng_, 0, 3));
        o.enumeration.resetBetweenDirs = chance(rng_, 0.5);
        o.enumeration.normalizeWidth = QString::number(pick(rng_, 0, 4));
        modeText_ += numbering ? " numbering " + o.enumeration.format.toStdString()
                               : std::string(" normalize");
    } else if (tab == QLatin1String("Format")) {
        const bool detect = chance(rng_, 0.35);
        mode_ = detect ? runs::NamingMode::DetectType : runs::NamingMode::Format;
        const FormatPattern& pattern = oneOf(rng_, kFormatPatterns);
        o.format.pattern = QString::fromLatin1(pattern.pattern);
        o.format.partsPattern =
            chance(rng_, 0.5) ? QStringLiteral("<%1> - <%2>") : QStringLiteral("<%1>.<%2>");
        o.format.allMustBeAvailable = chance(rng_, 0.3);
        o.format.formatFilenameSelected = !detect;
        o.format.tabCaption = QStringLiteral("Format");
        // When a files-only pattern is drawn, the folder rows must go. The rows are rebuilt, and
        // in Free Select the selection is replaced by the Free Select file list alone.
        if (pattern.filesOnly) {
            in.dirsTicked = false;
            in.filesTicked = true;
            h_.buildRows();
            if (in.fileMode == filelists::Source::FreeSelect) {
                h_.useFreeSelect(h_.lstFiles[1]);
            }
        }
        in.naming.detect.signatures = {{0, QStringLiteral("ID3"), QStringLiteral("mp3")},
                                       {0, QStringLiteral("BM"), QStringLiteral("bmp")},
                                       {1, QStringLiteral("PNG"), QStringLiteral("png")},
                                       {0, QStringLiteral("GIF8"), QStringLiteral("gif")}};
        in.naming.detect.tryMp3 = chance(rng_, 0.5);
        in.naming.detect.tryText = chance(rng_, 0.5);
        in.naming.detect.keepExtension = chance(rng_, 0.5);
        modeText_ += detect ? std::string(" detect") : " " + o.format.pattern.toStdString();
    } else if (tab == QLatin1String("misc")) {
        mode_ = runs::NamingMode::Misc;
        o.space = {chance(rng_, 0.6), chance(rng_, 0.6), chance(rng_, 0.6)};
    } else {
        // The remaining tab is Attrib. optAttrib 1 is logged as dates, otherwise as attributes.
        in.attrib.optAttrib = pick(rng_, 0, 1);
        in.attrib.chkR = pick(rng_, 0, 2);
        in.attrib.chkH = pick(rng_, 0, 2);
        in.attrib.chkS = pick(rng_, 0, 2);
        in.attrib.chkA = pick(rng_, 0, 2);
        in.attrib.chkDateDate = chance(rng_, 0.7);
        in.attrib.chkDateTime = !in.attrib.chkDateDate || chance(rng_, 0.6);
        // Days are capped at 28 so that every drawn month gives a valid QDate.
        in.attrib.dtDate = QDate(pick(rng_, 1980, 2030), pick(rng_, 1, 12), pick(rng_, 1, 28));
        in.attrib.dtTime = QTime(pick(rng_, 0, 23), pick(rng_, 0, 59), pick(rng_, 0, 59));
        in.attrib.chkDateCreated = chance(rng_, 0.3);
        in.attrib.chkDateAccessed = chance(rng_, 0.6);
        in.attrib.chkDateModified = chance(rng_, 0.8);
        modeText_ += in.attrib.optAttrib == 1 ? " dates" : " attributes";
    }
    in.mode = mode_;
    // Attribute runs always allow folders. Naming runs allow them only if the mode walks
    // directories.
    in.dirsAllowed = tab == QLatin1String("Attrib") || runs::modeWalksDirectories(mode_);
    modeText_ += std::string(" files=") + (in.filesTicked ? "1" : "0") +
                 " dirs=" + (in.dirsTicked ? "1" : "0") +
                 " subfolders=" + (scan_.subfolders ? "1" : "0") +
                 " freeSelect=" + std::to_string(filelists::sourceIndex(in.fileMode)) +
                 " onlySelected=" + (in.onlySelectedInForce ? "1" : "0") +
                 " simulation=" + (simulate_ ? "1" : "0") + " cancel=" + (cancel ? "1" : "0");
    // Called last, so the foreseen names see every option, row rebuild and selection made above.
    expectNames();
}

// The name each walked item may have after the run, by its path before: the one the
// mode's name function gives (as the preview shows it), numbered in row order.
void Round::expectNames() {
    const runs::DriverInputs& in = h_.inputs;
    if (in.attributeRun || mode_ == runs::NamingMode::None) {
        return;
    }
    // Index 1 is Free Select, whose rows live in the dragDrop list.
    const int source = filelists::sourceIndex(in.fileMode);
    platform::ListView& list = source == 1 ? h_.dragDrop : h_.directory;
    const QStringList files = h_.lstFiles[source];
    const QStringList dirs = h_.lstDirs[source];
    // Free Select walks whatever its lists hold, whatever the tick boxes say. The Directory source
    // follows the ticks, and folders also depend on dirsAllowed and on the mode walking
    // directories.
    const bool walkFiles = source == 1 || in.filesTicked;
    const bool walkDirs =
        (source == 1 || (in.dirsTicked && in.dirsAllowed)) && runs::modeWalksDirectories(mode_);
    QSet<QString> selected;
    for (const int row : list.selectedRows()) {
        selected.insert(runs::rowPath(list, row));
    }
    runs::EnumCounter counter;
    // Rows are visited in list order with one shared counter, so Enum numbers are handed out in
    // the same order as the run numbers them.
    for (const QString& path : h_.rowPaths(list)) {
        const bool isDir = dirs.contains(path);
        if (!(isDir ? walkDirs : walkFiles && files.contains(path))) {
            continue;
        }
        if (in.onlySelectedInForce && !selected.contains(path)) {
            continue;
        }
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = path.left(slash + 1);
        const QString name = path.mid(slash + 1);
        try {
            const QString newName =
                runs::newNameFor(mode_, in.naming, folder, name,
                                 mode_ == runs::NamingMode::Enum ? &counter : nullptr);
            // The key is the native full path, which allowedPlaces looks up as tree_ + "/" +
            // relative path. The value is the preview form of the new name.
            expected_[native(path)] = runs::previewText(newName, name);
        } catch (const std::exception&) {
            // A failing name ends the run there; the item keeps its name.
        }
    }
}

// Each entry's place after the run: its folder (wherever that went) and its old name or
// the mode's new one. Hard links: every name of an inode finds a place of that inode.
void Round::checkRun() {
    // Comparing the two inode-to-content maps catches any file whose content vanished or appeared
    // twice.
    EXPECT_EQ(contents(before_), contents(afterRun_)) << "content lost or duplicated";
    // A multiset per inode keeps every path of a hard-linked file, so the name count can be
    // compared below.
    std::map<ino_t, std::multiset<std::string>> placesAfter;
    for (const auto& [path, entry] : afterRun_) {
        placesAfter[entry.inode].insert(path);
    }
    std::map<ino_t, int> namesBefore;
    for (const auto& [path, entry] : before_) {
        // Links skipped just below are still counted, so the per-inode name count covers them too.
        ++namesBefore[entry.inode];
        if (namedByLinkedFile(entry)) {
            continue;
        }
        const std::set<std::string> allowed = allowedPlaces(path);
        const auto& places = placesAfter[entry.inode];
        // An entry passes if any current path of its inode matches any allowed place. For hard
        // links, each old name only needs one of the inode's places.
        const bool found = std::any_of(places.begin(), places.end(), [&](const std::string& p) {
            return std::any_of(allowed.begin(), allowed.end(),
                               [&](const std::string& a) { return samePlace(a, p); });
        });
        if (!found) {
            std::string text;
            for (const std::string& a : allowed) {
                text += " \"" + printable(a) + "\"";
            }
            for (const std::string& p : places) {
                text += " now \"" + printable(p) + "\"";
            }
            ADD_FAILURE() << "\"" << printable(path) << "\" is not where the mode puts it:" << text
                          << "\n"
                          << log();
        }
    }
    // Each inode must keep its number of names: a file with two hard links before must still have
    // exactly two paths after.
    for (const auto& [inode, count] : namesBefore) {
        EXPECT_EQ(placesAfter[inode].size(), static_cast<std::size_t>(count))
            << "inode " << inode << " has another number of names";
    }
}

// A link to a file in the tree takes its name from that file's contents in the modes that
// read them; when the same run renamed the file first, the link dangles by the time its
// turn comes and is named as such, unlike what was foreseen before the run.
bool Round::namedByLinkedFile(const torture::Entry& entry) const {
    const bool readsContents = mode_ == runs::NamingMode::Format ||
                               mode_ == runs::NamingMode::DetectType ||
                               mode_ == runs::NamingMode::Mp3;
    // For a link, content holds its target. Only links pointing into the tree can be left dangling
    // by the run.
    return readsContents && entry.kind == 'l' && isAtOrBelow(entry.content, tree_);
}

bool Round::samePlace(const std::string& expected, const std::string& actual) const {
    if (!randomCase_) {
        return expected == actual;
    }
    // With a random letter case, only the letters of the new name can be foreseen, so paths are
    // compared ignoring case.
    return QString::compare(qpath(expected), qpath(actual), Qt::CaseInsensitive) == 0;
}

// Where the folder at `before` (relative, "" the tree) is after the run.
std::string Round::folderAfter(const std::string& before) const {
    // The empty path is the tree itself, which never moves.
    if (before.empty()) {
        return {};
    }
    const auto entry = before_.find(before);
    // A folder unknown before the run keeps its path.
    if (entry == before_.end()) {
        return before;
    }
    // Returns the first path after the run that has the folder's inode.
    for (const auto& [path, after] : afterRun_) {
        if (after.inode == entry->second.inode) {
            return path;
        }
    }
    // A folder whose inode is gone after the run is taken to be where it was.
    return before;
}

std::set<std::string> Round::allowedPlaces(const std::string& path) const {
    // A top-level path has no slash, so its folder is "" and its name is the whole path.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string folderNow = folderAfter(folder);
    const auto join = [](const std::string& a, const std::string& b) {
        return a.empty() ? b : a + "/" + b;
    };
    // The old name under the folder's new place is always allowed. It covers a stopped, cancelled
    // or failed rename.
    std::set<std::string> places{join(folderNow, name)};
    const auto wanted = expected_.find(tree_ + "/" + path);
    // With no foreseen name, or an empty one, only the old name counts.
    if (wanted == expected_.end() || wanted->second.isEmpty()) {
        return places;
    }
    // A level of the new name that was a folder before may have been renamed since, or
    // made anew once it was.
    const QStringList levels = wanted->second.split(QLatin1Char('/'));
    // Each head pairs a path before the run with where that path may be after it, starting from
    // the entry's own folder.
    std::set<std::pair<std::string, std::string>> heads{{folder, folderNow}};
    for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
        std::set<std::pair<std::string, std::string>> next;
        const std::string level = native(levels[i]);
        for (const auto& [was, now] : heads) {
            const std::string wasLevel = join(was, level);
            // Every head spreads to the level made anew under its current place. If that level was
            // a folder before, it also spreads to wherever that folder went.
            next.insert({wasLevel, join(now, level)});
            const auto entry = before_.find(wasLevel);
            if (entry != before_.end() && entry->second.kind == 'd') {
                next.insert({wasLevel, folderAfter(wasLevel)});
            }
        }
        heads = next;
    }
    for (const auto& [was, now] : heads) {
        // The final name is joined to every reachable head, so an entry may be found at any of
        // these places.
        places.insert(join(now, native(levels.last())));
    }
    return places;
}

}  // namespace torturetests
