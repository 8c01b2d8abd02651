// The chosen folder of a program started as a process, changed while it runs, and a settings
// folder whose name is not UTF-8.
#include <gtest/gtest.h>

#include "tests/mainwindow/programfiles.h"

namespace programtests {
namespace {

// What a test does while a start runs: `change`, once the start's first listing of `folder` (its
// read) is over, seen by the access the listing makes and the folder's closing after it. The
// watch is made now, before the start.
std::function<void(QProcess&)> afterFirstListing(const std::string& folder,
                                                 std::function<void()> change) {
    const std::shared_ptr<int> held(new int(::inotify_init1(IN_CLOEXEC)), [](const int* fd) {
        if (*fd >= 0) {
            ::close(*fd);
        }
        delete fd;
    });
    EXPECT_GE(*held, 0);
    EXPECT_GE(::inotify_add_watch(*held, folder.c_str(), IN_ACCESS | IN_CLOSE_NOWRITE), 0);
    return [held, change = std::move(change)](QProcess&) {
        const int watch = *held;
        bool listed = false;
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            struct pollfd ready {};
            ready.fd = watch;
            ready.events = POLLIN;
            if (::poll(&ready, 1, kStartTimeoutMs) <= 0) {
                break;
            }
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            bool done = false;
            for (ssize_t at = 0; at < got && !done;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                listed = listed || (event->mask & IN_ACCESS) != 0;
                done = listed && (event->mask & IN_CLOSE_NOWRITE) != 0;
            }
            if (done) {
                change();
                break;
            }
        }
    };
}

// The chosen folder renamed away and a link to another folder put at its name once the program
// has read it: the run changes nothing, neither in the other folder nor in the one it read, and
// ends with status 1 and one error line naming the folder.
TEST(ProgramTest, AChosenFolderSwappedForALinkAfterTheReadIsLeftAlone) {
    Start start;
    // Enough files that reading and showing them keeps the run from starting at once.
    putOldFiles(start, 3000);
    start.saveSettings({});
    const std::string elsewhere = start.root().mkdir("elsewhere");
    start.root().write("elsewhere/file1.txt", "other");
    const std::string work = start.work().substr(0, start.work().size() - 1);
    const std::string moved = start.root().file("moved");

    bool swapped = false;
    Start::Setting setting;
    setting.meanwhile = afterFirstListing(work, [&] {
        swapped = ::rename(work.c_str(), moved.c_str()) == 0 &&
                  ::symlink(elsewhere.c_str(), work.c_str()) == 0;
    });
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    ASSERT_TRUE(swapped);

    EXPECT_EQ(start.status(), 1) << start.standardError().toStdString();
    EXPECT_EQ(testsupport::entriesOf(elsewhere + "/"), std::vector<std::string>{"file1.txt"});
    EXPECT_EQ(testsupport::readAll(elsewhere + "/file1.txt"), "other");
    const std::vector<std::string> kept = testsupport::entriesOf(moved + "/");
    EXPECT_EQ(kept.size(), 3000u);
    EXPECT_TRUE(std::all_of(kept.cbegin(), kept.cend(),
                            [](const std::string& name) { return name.starts_with("file"); }));
    EXPECT_TRUE(testsupport::readAll(start.programFile("log.txt")).empty());
    const std::string errors = testsupport::readAll(start.programFile("errors.txt"));
    // One line about the folder (beside whatever else the start logged, such as a tag library
    // that is not registered in the sandbox).
    const std::string said = "the folder \"" + work;
    const std::size_t at = errors.find(said);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(said, at + 1), std::string::npos) << errors;
    EXPECT_NE(errors.find("nothing is done in it", at), std::string::npos) << errors;
    EXPECT_TRUE(start.ownLines().join('\n').contains(" error line"))
        << start.standardError().toStdString();
}

// Entries changed once the start has read the folder: one renamed away, one replaced by a folder
// of the same name, one made. The run does what a run on a fresh read of the folder does: the
// folder is not renamed as if it were the file, the entry renamed away is not followed, and the
// log, the exit status and standard error are those of a clean run.
TEST(ProgramTest, EntriesChangedAfterTheStartsReadAreNotActedOnAsRead) {
    Start start;
    putOldFiles(start, 3000);
    start.saveSettings({});
    const std::string work = start.work();
    bool changed = false;
    Start::Setting setting;
    setting.meanwhile = afterFirstListing(work, [&] {
        changed = ::rename((work + "file00001.txt").c_str(), (work + "away.txt").c_str()) == 0 &&
                  ::unlink((work + "file00002.txt").c_str()) == 0 &&
                  ::mkdir((work + "file00002.txt").c_str(), 0755) == 0;
        start.put("file00002.txt/inside.txt", "inside");
        start.put("file99999.txt", "made after the read");
    });
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    ASSERT_TRUE(changed);

    EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
    EXPECT_TRUE(start.ownLines().isEmpty()) << start.standardError().toStdString();
    EXPECT_TRUE(start.exists("away.txt"));
    EXPECT_FALSE(start.exists("item00001.txt"));
    EXPECT_EQ(start.read("file00002.txt/inside.txt"), "inside");
    EXPECT_FALSE(start.exists("item00002.txt"));
    EXPECT_TRUE(start.exists("item00003.txt"));
    EXPECT_FALSE(start.exists("file00003.txt"));
    const std::string log = testsupport::readAll(start.programFile("log.txt"));
    EXPECT_EQ(log.find("file00001.txt"), std::string::npos);
    EXPECT_EQ(log.find("file00002.txt"), std::string::npos);
    EXPECT_NE(log.find("file00003.txt --> " + work + "item00003.txt"), std::string::npos);
    EXPECT_EQ(std::count(log.cbegin(), log.cend(), '\n'),
              static_cast<long>(testsupport::entriesOf(work).size()) - 2)
        << "one line for every file renamed";
}

// A settings folder whose path is not UTF-8 is reached by its exact bytes: the start reads the
// settings there, and saves them there, making no other folder.
TEST(ProgramTest, ASettingsFolderThatIsNotUtf8IsReadAndSaved) {
    Start start;
    start.put("file1.txt");
    start.saveSettings({});
    const std::string config = start.root().mkdir("caf\xE9-\xFF");
    start.root().mkdir("caf\xE9-\xFF/Tessaly");
    const std::string ini = config + "/Tessaly/Quenza Renamer.ini";
    ASSERT_EQ(::rename(start.settingsFile().c_str(), ini.c_str()), 0);
    Start::Setting setting;
    setting.rawEnvironment = {{"XDG_CONFIG_HOME", config}};
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
    // The Replace tab's settings were read from there.
    EXPECT_TRUE(start.exists("item1.txt"));
    const std::string saved = testsupport::readAll(ini);
    EXPECT_NE(saved.find("Main_Width="), std::string::npos) << saved;
    EXPECT_NE(saved.find("txtFind=file"), std::string::npos) << saved;
    for (const std::string& name : testsupport::entriesOf(start.root().path())) {
        EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
    }
    // Nothing of the save is left beside it.
    for (const std::string& name : testsupport::entriesOf(config + "/Tessaly")) {
        EXPECT_FALSE(name.starts_with("Quenza Renamer.ini.")) << name;
    }
}

}  // namespace
}  // namespace programtests
