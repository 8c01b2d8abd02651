// The torture test's changes between a run and its undo, and the checks after such an undo.
#include "tests/runs/tortureround.h"

namespace torturetests {

// The journal's moves: folder and old name to folder and final name.
std::vector<Round::Move> Round::journalMoves() const {
    std::vector<Move> moves;
    const runs::RunState& s = h_.state;
    const std::string root = tree_ + "/";
    const auto relative = [&root](const QString& path) {
        const std::string bytes = native(path);
        return bytes.compare(0, root.size(), root) == 0 ? bytes.substr(root.size()) : bytes;
    };
    for (qsizetype i = 0; i < s.fileRecordCount(); ++i) {
        const runs::FileUndoRecord& r = s.undoFiles[i];
        moves.push_back({relative(r.folder + r.oldName),
                         relative(r.folder + (r.newName.isEmpty() ? r.oldName : r.newName))});
    }
    for (qsizetype i = 0; i < s.dirRecordCount(); ++i) {
        const runs::DirUndoRecord& r = s.undoDirs[i];
        moves.push_back({relative(r.folder + r.oldName),
                         relative(r.folder + (r.newName.isEmpty() ? r.oldName : r.newName))});
    }
    return moves;
}

// Replaces a folder that holds a changed item by a link to a new folder beside the tree
// whose entries bear the same names, deletes a changed file, or takes an item's old name.
// False when the journal offers nothing to change.
bool Round::swap() {
    const std::vector<Move> moves = journalMoves();
    if (moves.empty()) {
        return false;
    }
    const Move& move =
        moves[static_cast<std::size_t>(pick(rng_, 0, static_cast<int>(moves.size()) - 1))];
    const std::string now = tree_ + "/" + move.to;
    switch (pick(rng_, 0, 7)) {
        case 0: {
            const std::size_t slash = move.to.rfind('/');
            if (slash == std::string::npos) {
                return false;
            }
            const std::string folder = move.to.substr(0, slash);
            const std::string victim = outside_ + "/victim" + std::to_string(++victims_);
            EXPECT_EQ(::mkdir(victim.c_str(), 0755), 0);
            for (const auto& [path, entry] : afterRun_) {
                if (path.size() > folder.size() && isAtOrBelow(path, folder) &&
                    path.find('/', folder.size() + 1) == std::string::npos) {
                    const std::string copy = victim + path.substr(folder.size());
                    if (entry.kind == 'd') {
                        ::mkdir(copy.c_str(), 0755);
                    } else {
                        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                        EXPECT_EQ(::write(fd, "VICTIM", 6), 6);
                        ::close(fd);
                    }
                }
            }
            const std::string parked = parking_ + "/" + std::to_string(victims_);
            if (::rename((tree_ + "/" + folder).c_str(), parked.c_str()) != 0) {
                return false;
            }
            EXPECT_EQ(::symlink(victim.c_str(), (tree_ + "/" + folder).c_str()), 0);
            swapped_.push_back(folder);
            parked_.push_back(parked);
            swapText_ = "folder \"" + printable(folder) + "\" replaced by a link to outside";
            break;
        }
        case 1: {
            struct stat st {};
            if (::lstat(now.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
                return false;
            }
            EXPECT_EQ(::unlink(now.c_str()), 0);
            swapped_.push_back(move.to);
            if (st.st_nlink == 1 && S_ISREG(st.st_mode)) {
                deleted_ = st.st_ino;
            }
            swapText_ = "\"" + printable(move.to) + "\" deleted";
            break;
        }
        case 2: {
            const std::string old = tree_ + "/" + move.from;
            const std::size_t slash = old.rfind('/');
            struct stat st {};
            if (move.from == move.to || exists(old) ||
                ::lstat(old.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                return false;
            }
            const int fd = ::open(old.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                return false;
            }
            EXPECT_EQ(::write(fd, "TARGET", 6), 6);
            ::close(fd);
            swapped_.push_back(move.from);
            swapText_ = "\"" + printable(move.from) + "\" taken by a new file";
            break;
        }
        case 3:
        case 4:
        case 5: {
            // The entry at the run's name goes (a folder is moved aside) and the user puts
            // a new file, a link or a folder there: made at once, it takes the old number.
            struct stat st {};
            if (::lstat(now.c_str(), &st) != 0) {
                return false;
            }
            const int what = pick(rng_, 0, 2);
            if (S_ISDIR(st.st_mode)) {
                const std::string parked = parking_ + "/" + std::to_string(++victims_);
                if (::rename(now.c_str(), parked.c_str()) != 0) {
                    return false;
                }
                parked_.push_back(parked);
            } else {
                EXPECT_EQ(::unlink(now.c_str()), 0);
                if (st.st_nlink == 1 && S_ISREG(st.st_mode)) {
                    deleted_ = st.st_ino;
                }
            }
            static const char* const kMade[] = {"a new file", "a link", "a new folder"};
            if (what == 0) {
                const int fd = ::open(now.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                EXPECT_GE(fd, 0);
                EXPECT_EQ(::write(fd, "USER'S", 6), 6);
                ::close(fd);
            } else if (what == 1) {
                EXPECT_EQ(::symlink("user's link", now.c_str()), 0);
            } else {
                EXPECT_EQ(::mkdir(now.c_str(), 0700), 0);
            }
            swapped_.push_back(move.to);
            usersEntries_.push_back(move.to);
            swapText_ = "\"" + printable(move.to) + "\" replaced by " + kMade[what];
            break;
        }
        case 6: {
            // Two entries of the run swap their names.
            const Move& other =
                moves[static_cast<std::size_t>(pick(rng_, 0, static_cast<int>(moves.size()) - 1))];
            const std::string second = tree_ + "/" + other.to;
            struct stat a {};
            struct stat b {};
            if (other.to == move.to || isAtOrBelow(move.to, other.to) ||
                isAtOrBelow(other.to, move.to) || ::lstat(now.c_str(), &a) != 0 ||
                ::lstat(second.c_str(), &b) != 0 || a.st_ino == b.st_ino) {
                return false;
            }
            const std::string between = parking_ + "/swapping";
            if (::rename(now.c_str(), between.c_str()) != 0) {
                return false;
            }
            EXPECT_EQ(::rename(second.c_str(), now.c_str()), 0);
            EXPECT_EQ(::rename(between.c_str(), second.c_str()), 0);
            swapped_.push_back(move.to);
            swapped_.push_back(other.to);
            usersEntries_.push_back(move.to);
            usersEntries_.push_back(other.to);
            swapText_ =
                "\"" + printable(move.to) + "\" and \"" + printable(other.to) + "\" swapped";
            break;
        }
        default: {
            // A folder the run made is moved aside and the user makes their own there,
            // holding their own entries of the same names.
            const QStringList& made = h_.state.createdDirs;
            if (made.isEmpty()) {
                return false;
            }
            const std::string folder =
                native(made[pick(rng_, 0, static_cast<int>(made.size()) - 1)]);
            if (folder.compare(0, tree_.size() + 1, tree_ + "/") != 0) {
                return false;
            }
            const std::string relative = folder.substr(tree_.size() + 1);
            const std::string parked = parking_ + "/" + std::to_string(++victims_);
            if (::rename(folder.c_str(), parked.c_str()) != 0) {
                return false;
            }
            parked_.push_back(parked);
            EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
            for (const auto& [path, entry] : snapshot(parked)) {
                if (path.find('/') != std::string::npos) {
                    continue;
                }
                const std::string mine = folder + "/" + path;
                if (entry.kind == 'd') {
                    EXPECT_EQ(::mkdir(mine.c_str(), 0755), 0);
                } else {
                    const int fd =
                        ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    EXPECT_GE(fd, 0);
                    EXPECT_EQ(::write(fd, "USER'S", 6), 6);
                    ::close(fd);
                }
            }
            swapped_.push_back(relative);
            usersEntries_.push_back(relative);
            swapText_ = "the made folder \"" + printable(relative) + "\" replaced by the user's";
            break;
        }
    }
    // What the user put in place, to be found exactly so after the undo.
    const Snapshot tree = snapshot(tree_);
    for (const auto& [path, entry] : tree) {
        for (const std::string& mine : usersEntries_) {
            if (isAtOrBelow(path, mine)) {
                usersMade_[path] = entry;
            }
        }
    }
    return true;
}

// The undo acts only on the entries its run changed: nothing the user put at a name
// between run and undo is renamed, moved, re-attributed or re-dated.
void Round::checkUsersEntries(const Snapshot& undone) {
    SCOPED_TRACE("between run and undo: " + swapText_);
    Snapshot now;
    for (const auto& [path, entry] : undone) {
        for (const std::string& mine : usersEntries_) {
            if (isAtOrBelow(path, mine)) {
                now[path] = entry;
            }
        }
    }
    EXPECT_EQ(differences(usersMade_, now), "") << "the undo acted on what the user put in place\n"
                                                << log();
}

// After an undo that met a changed tree: no content lost (but the deleted file's), and
// every entry the change did not touch back as it was.
void Round::checkSwappedUndo(const Snapshot& undone) {
    SCOPED_TRACE("between run and undo: " + swapText_);
    std::map<ino_t, std::string> now = contents(undone);
    for (const std::string& parked : parked_) {
        for (const auto& [inode, hash] : contents(snapshot(parked))) {
            now[inode] = hash;
        }
    }
    for (const auto& [inode, hash] : contents(before_)) {
        if (inode == deleted_) {
            continue;
        }
        const auto found = now.find(inode);
        EXPECT_TRUE(found != now.end() && found->second == hash)
            << "content of inode " << inode << " lost\n"
            << log();
    }
    // The records that could not come back: those the change touched, and those whose
    // way back is blocked by one of them.
    std::vector<std::string> touched = swapped_;
    const std::vector<Move> moves = journalMoves();
    std::vector<bool> affected(moves.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (affected[i]) {
                continue;
            }
            for (const std::string& t : touched) {
                if (isAtOrBelow(moves[i].from, t) || isAtOrBelow(moves[i].to, t)) {
                    affected[i] = true;
                    break;
                }
            }
            if (affected[i]) {
                touched.push_back(moves[i].from);
                touched.push_back(moves[i].to);
                // A folder the run created for a record that cannot come back stays,
                // and so keeps its name from whatever the undo would have put there.
                for (std::size_t slash = moves[i].to.find('/'); slash != std::string::npos;
                     slash = moves[i].to.find('/', slash + 1)) {
                    const std::string folder = moves[i].to.substr(0, slash);
                    const auto was = before_.find(folder);
                    if (was == before_.end() || was->second.kind != 'd') {
                        touched.push_back(folder);
                    }
                }
                grew = true;
            }
        }
    }
    std::set<ino_t> touchedInodes;
    if (deleted_ != 0) {
        touchedInodes.insert(deleted_);
    }
    for (const auto& [path, entry] : before_) {
        for (const std::string& t : touched) {
            if (isAtOrBelow(path, t)) {
                touchedInodes.insert(entry.inode);
            }
        }
    }
    const auto ignored = [&](const std::string& path) {
        for (const std::string& t : touched) {
            if (isAtOrBelow(path, t)) {
                return true;
            }
        }
        const auto was = before_.find(path);
        const auto is = undone.find(path);
        return (was != before_.end() && touchedInodes.count(was->second.inode) > 0) ||
               (is != undone.end() && touchedInodes.count(is->second.inode) > 0) ||
               (was == before_.end() && is != undone.end() && is->second.kind == 'd');
    };
    EXPECT_EQ(differences(before_, undone, ignored), "")
        << "entries the change did not touch were not restored\n"
        << log();
}

}  // namespace torturetests
