// The settings file where the user may not write: what a save needs of it, and what not.
#include <gtest/gtest.h>

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "settings/store/store.h"
#include "tests/support/tempdir.h"
#include "tests/support/withoutrights.h"

namespace {

// Settings a person made read-only, in a folder nobody may write in: a save that would change
// nothing needs neither the lock beside the file nor the right to write it, and succeeds (every
// close saves); one that would change a value fails, and the file stays as it was.
TEST(StoreReadOnlyTest, ASaveThatChangesNothingNeedsNoRightToWrite) {
    char folder[] = "/tmp/quenza-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const testsupport::RemovedAtEnd removed(folder);
    const std::string path = std::string(folder) + "/store.ini";
    const std::string content = "; pinned\n[General]\nMain_Height = 7920\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder, 0555), 0);
    const auto save = [&](const char* height) {
        return testsupport::withoutOwnRights([&] {
            settings::SettingsStore store(QString::fromStdString(path));
            store.write("Main_Height", height);
            return store.sync().ok() ? 0 : 1;
        });
    };
    EXPECT_EQ(save("7920"), 0);
    EXPECT_EQ(save("7921"), 1);
    EXPECT_EQ(testsupport::readAll(path), content);
    ::chmod(folder, 0755);
    ::unlink(path.c_str());
    EXPECT_EQ(::rmdir(folder), 0);
}

}  // namespace
