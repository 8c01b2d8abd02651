// The start folder's listing read ahead: the first read takes it only for the very folder it
// was read of, with the same detail, when nothing can have changed the folder since; in every
// other case the read reads the folder itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "filelists/listingahead.h"
#include "platform/files/filesystem.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using filelists::ListingAhead;

std::vector<std::string> namesOf(const std::vector<fs::Entry>& entries) {
    std::vector<std::string> names;
    for (const fs::Entry& entry : entries) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder with a few entries, its modification time a minute back: settled.
std::string settledFolder(const testsupport::TempDir& dir) {
    const std::string folder = dir.mkdir("chosen");
    for (const char* name : {"a.txt", "b.txt", ".hidden"}) {
        dir.write(std::string("chosen/") + name);
    }
    struct stat now {};
    EXPECT_EQ(::stat(folder.c_str(), &now), 0);
    const struct timespec times[2] = {now.st_atim, {now.st_mtim.tv_sec - 60, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    return folder + "/";
}

// Taken, with the handle it was read through, for the same path and detail while nothing in
// the folder changed; a folder moved away from its path (another one made there) is still the
// folder read, and a run acts in it or nowhere.
TEST(ListingAhead, IsTakenForTheSamePathAndDetailWhileNothingInTheFolderChanged) {
    const struct {
        const char* what;
        // Done after the read ahead, before the read takes it.
        std::function<void(const std::string& folder)> meanwhile;
        fs::FolderDetail detail;
        bool otherSpelling;
        bool holds;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, fs::FolderDetail::Kinds, false, true},
        {"a file added",
         [](const std::string& folder) {
             std::fclose(std::fopen((folder + "new.txt").c_str(), "w"));
         },
         fs::FolderDetail::Kinds, false, false},
        {"a file removed", [](const std::string& folder) { ::unlink((folder + "a.txt").c_str()); },
         fs::FolderDetail::Kinds, false, false},
        {"the folder moved away and another made at its path",
         [](const std::string& folder) {
             const std::string path = folder.substr(0, folder.size() - 1);
             ::rename(path.c_str(), (path + "-old").c_str());
             ::mkdir(path.c_str(), 0755);
         },
         fs::FolderDetail::Kinds, false, true},
        {"another detail", [](const std::string&) {}, fs::FolderDetail::Full, false, false},
        {"another spelling of the path", [](const std::string&) {}, fs::FolderDetail::Kinds, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TempDir dir;
        const std::string folder = settledFolder(dir);
        struct stat read {};
        ASSERT_EQ(::stat(folder.c_str(), &read), 0);
        const auto before = fs::readFolder(folder, fs::FolderDetail::Kinds);
        ASSERT_TRUE(before.ok());
        ListingAhead ahead(folder, fs::FolderDetail::Kinds);
        ahead.finish();
        c.meanwhile(folder);
        const std::string asked = c.otherSpelling ? folder + "./" : folder;
        auto taken = ahead.take(asked, c.detail);
        EXPECT_EQ(taken.has_value(), c.holds);
        if (taken) {
            EXPECT_EQ(namesOf(taken->entries), namesOf(before.value()));
            struct stat handle {};
            ASSERT_EQ(::fstat(taken->folder.fd(), &handle), 0);
            EXPECT_EQ(handle.st_ino, read.st_ino);
            // Once only: a second read reads the folder itself.
            EXPECT_FALSE(ahead.take(asked, c.detail).has_value());
        }
    }
}

// A folder whose time is not yet in the past may change again without its time moving: its
// listing is never taken. (Stamped an hour ahead, which no clock reaches during the test.)
TEST(ListingAhead, AFolderNotSettledIsReadAgain) {
    const testsupport::TempDir dir;
    const std::string folder = settledFolder(dir);
    struct timespec now {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    ListingAhead ahead(folder, fs::FolderDetail::Kinds);
    EXPECT_FALSE(ahead.take(folder, fs::FolderDetail::Kinds).has_value());
}

// A file system that stamps whole seconds (two at a time on FAT) gives a change made later in the
// same stretch the very time the folder has now: a folder stamped within that stretch is read
// again, however far the system's own clock has moved past its stamp.
TEST(ListingAhead, AFolderStampedWithinTheCoarsestTickIsReadAgain) {
    const testsupport::TempDir dir;
    const std::string folder = settledFolder(dir);
    struct timespec now {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    // As such a file system stamps it: the whole second, before the present moment.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    ListingAhead ahead(folder, fs::FolderDetail::Kinds);
    ahead.finish();
    // A file added, and the folder stamped again with the same whole second.
    std::fclose(std::fopen((folder + "new.txt").c_str(), "w"));
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    auto taken = ahead.take(folder, fs::FolderDetail::Kinds);
    ASSERT_FALSE(taken.has_value()) << "a listing without the new file was taken";
}

}  // namespace
