// Root started with a person's HOME (sudo keeps it): whatever the program makes there, and in a
// program folder the person owns, is the person's, as though the person had started it. A
// folder or file left root's would keep the person from saving the settings, appending to the
// logs or changing the file-manager entry ever after, and a folder made 0700 from reading it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/mainwindow/programstart.h"

namespace {

using programtest::replaceRun;
using programtest::Start;

constexpr uid_t kPerson = 65534;
constexpr gid_t kPersonsGroup = 65534;

// Every entry below `folder` (itself too) whose owner or group is not the person's.
std::vector<std::string> notThePersons(const std::string& folder) {
    std::vector<std::string> found;
    const auto check = [&found](const std::filesystem::path& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || info.st_uid != kPerson ||
            info.st_gid != kPersonsGroup) {
            found.push_back(path.string());
        }
    };
    check(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        check(entry.path());
    }
    return found;
}

TEST(PersonsHomeTest, WhatRootMakesThereIsThePersons) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can start the program for another user's home";
    }
    Start start;
    start.put("file1.txt");
    start.saveSettings({});
    // The person's own folders; the data folder is left to HOME's ~/.local/share, which does
    // not exist yet, so that the program makes the folders on the way as well.
    for (const char* folder :
         {"home", "config", "config/Tessaly", "program", "config/Tessaly/Quenza Renamer.ini"}) {
        ASSERT_EQ(::chown(start.root().file(folder).c_str(), kPerson, kPersonsGroup), 0) << folder;
    }
    Start::Setting setting;
    setting.environment = {{QStringLiteral("XDG_DATA_HOME"), QString()}};
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    ASSERT_EQ(start.status(), 0) << start.standardError().toStdString();
    ASSERT_TRUE(start.exists("item1.txt"));
    // What the start writes: the settings, the log and the type list, the registry with its
    // lock, and both file-manager entries with the folders on their way.
    for (const char* made :
         {"config/Tessaly/registry.txt", "config/Tessaly/registry.txt.lock", "program/log.txt",
          "program/filetypes.txt", "home/.local/share/kio/servicemenus/quenza-renamer.desktop",
          "home/.local/share/nemo/actions/quenza-renamer.nemo_action"}) {
        EXPECT_TRUE(std::filesystem::exists(start.root().file(made))) << made;
    }
    EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
    for (const char* folder : {"home", "config", "program"}) {
        EXPECT_EQ(notThePersons(start.root().file(folder)), std::vector<std::string>{}) << folder;
    }
    // The new folders keep the permissions they were made with.
    struct stat info {};
    ASSERT_EQ(::stat(start.root().file("home/.local/share/kio").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

}  // namespace
