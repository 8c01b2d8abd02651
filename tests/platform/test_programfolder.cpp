#include <gtest/gtest.h>

#include <QString>

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/programfolder.h"
#include "platform/text/nativepath.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

using platform::kProgramFolderVariable;
using platform::programFile;
using platform::programFolder;

// Each test sets the override as it needs and gets the test main's sandbox back afterwards.
class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv(kProgramFolderVariable);
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
    }
    void TearDown() override {
        if (hadOld_) {
            setenv(kProgramFolderVariable, old_.c_str(), 1);
        } else {
            unsetenv(kProgramFolderVariable);
        }
    }

    // The folder of this test binary, found independently of the code under test.
    static QString executableFolder() {
        const auto exe = std::filesystem::canonical("/proc/self/exe");
        return QString::fromStdString(exe.parent_path().string()) + "/";
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

TEST_F(ProgramFolderTest, OverrideWinsAndGetsATrailingSlash) {
    setenv(kProgramFolderVariable, "/opt/quenza/data", 1);
    EXPECT_EQ(programFolder(), "/opt/quenza/data/");
    EXPECT_EQ(programFile("log.txt"), "/opt/quenza/data/log.txt");

    setenv(kProgramFolderVariable, "/opt/quenza/", 1);
    EXPECT_EQ(programFolder(), "/opt/quenza/") << "no second slash";

    setenv(kProgramFolderVariable, "/opt/\xC3\xBC", 1);
    EXPECT_EQ(programFolder(), QStringLiteral("/opt/\u00FC/"));
}

TEST_F(ProgramFolderTest, WithoutOverrideTheExecutableFolder) {
    ASSERT_TRUE(executableFolder().endsWith("/platform/")) << executableFolder().toStdString();
    setenv(kProgramFolderVariable, "", 1);
    EXPECT_EQ(programFolder(), executableFolder()) << "an empty override counts as none";
    unsetenv(kProgramFolderVariable);
    EXPECT_EQ(programFolder(), executableFolder());
    EXPECT_EQ(programFile("errors.txt"), executableFolder() + "errors.txt");
}

// The executable itself, whatever the program folder is pointed at.
TEST_F(ProgramFolderTest, ExecutablePathIsTheRunningExecutableEvenWithAnOverride) {
    const std::string real = std::filesystem::canonical("/proc/self/exe").string();
    setenv(kProgramFolderVariable, "/opt/quenza/data", 1);
    EXPECT_EQ(platform::nativePath(platform::executablePath()), real);
    EXPECT_TRUE(platform::executablePath().startsWith(executableFolder()));
}

// Where this binary is run from the folder below: the program folder's bytes, into the file
// the variable names.
constexpr const char* kFolderOutVariable = "QUENZA_TEST_PROGRAM_FOLDER_OUT";

TEST(ProgramFolderOfACopy, WritesItsProgramFolder) {
    const char* out = std::getenv(kFolderOutVariable);
    if (out == nullptr) {
        GTEST_SKIP() << "run by AFolderWhoseNameIsNotUtf8IsFoundByItsBytes in a copy";
    }
    unsetenv(kProgramFolderVariable);
    std::ofstream(out, std::ios::binary) << platform::nativePath(programFolder());
}

// This test binary as `folder`/tests: a second name of it where the file system allows.
std::string copyOfThisBinary(const std::string& folder) {
    const std::string copy = folder + "/tests";
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (::link(self.c_str(), copy.c_str()) != 0) {
        std::filesystem::copy_file(self, copy);
    }
    return copy;
}

// A program kept in a folder whose name is not UTF-8 finds its logs and lists there, not in a
// folder of another name.
TEST_F(ProgramFolderTest, AFolderWhoseNameIsNotUtf8IsFoundByItsBytes) {
    const testsupport::TempDir dir;
    const std::string folder = dir.mkdir("caf\xE9-\xFF");
    const std::string copy = copyOfThisBinary(folder);
    const std::string out = dir.file("folder.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kFolderOutVariable, out.c_str(), 1);
        ::execl(copy.c_str(), copy.c_str(), "--gtest_filter=ProgramFolderOfACopy.*", nullptr);
        ::_exit(127);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testsupport::readAll(out), folder + "/");
}

// Without /proc (a bare chroot, a sandbox) the program folder is still the executable's, found
// from the way it was started, however that was, and not the folder it was started in, which is
// often the folder to rename: its logs and lists would land among the items. Each start runs a
// copy in a folder whose name is not UTF-8, from a child with a mount namespace of its own and
// /proc unmounted there.
TEST_F(ProgramFolderTest, WithoutProcTheFolderTheProgramWasStartedFrom) {
    const testsupport::TempDir dir;
    const std::string folder = dir.mkdir("bin\xE9");
    const std::string elsewhere = dir.mkdir("elsewhere");
    const std::string copy = copyOfThisBinary(folder);
    // A link to the copy: the folder is the one the executable lies in, as /proc gives it.
    const std::string linked = dir.file("linked");
    std::filesystem::create_symlink(copy, linked);
    const struct {
        const char* how;
        std::string startedIn;
        std::string argument0;
        std::string path;
    } starts[] = {
        {"by its whole path", elsewhere, copy, "/nowhere"},
        {"by a path from the current folder", dir.path(), "bin\xE9/tests", "/nowhere"},
        {"by a bare name found in PATH", elsewhere, "tests", "/nowhere::" + folder},
        {"through a link", elsewhere, linked, "/nowhere"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        const std::string out = dir.file("folder.txt");
        std::filesystem::remove(out);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/exe", F_OK) == 0 ||
                ::chdir(start.startedIn.c_str()) != 0) {
                ::_exit(77);
            }
            ::setenv(kFolderOutVariable, out.c_str(), 1);
            ::setenv("PATH", start.path.c_str(), 1);
            ::execvp(start.argument0.c_str(),
                     std::array<char*, 3>{
                         const_cast<char*>(start.argument0.c_str()),
                         const_cast<char*>("--gtest_filter=ProgramFolderOfACopy.*"), nullptr}
                         .data());
            ::_exit(127);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 77) {
            GTEST_SKIP() << "no mount namespace without /proc can be made here";
        }
#ifndef __SANITIZE_ADDRESS__
        // A sanitizer build's leak checker needs /proc as the program ends, and fails the exit
        // status of these starts whatever they found; the folder they wrote is the answer.
        ASSERT_EQ(WEXITSTATUS(status), 0);
#endif
        EXPECT_EQ(testsupport::readAll(out), folder + "/");
    }
}

// Without HOME (a start with an emptied environment), the folders lie in the user's home as
// the system's user table gives it, where the component registry keeps its file too, not in
// the root of the file system.
TEST(XdgFolders, WithoutHomeTheUsersHomeFolder) {
    const struct passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const QString home = platform::fromNativePath(user->pw_dir);
    ASSERT_NE(home, "/");
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    testsupport::ScopedEnv data("XDG_DATA_HOME", nullptr);
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        testsupport::ScopedEnv unset("HOME", value);
        EXPECT_EQ(platform::configFolder(), home + "/.config");
        EXPECT_EQ(platform::dataFolder(), home + "/.local/share");
    }
}

TEST(XdgFolders, RelativeValuesAreDroppedAbsoluteOnesKept) {
    const std::string savedConfig =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("XDG_DATA_HOME", "/absolute/data", 1);
    platform::ignoreRelativeXdgFolders();
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
    ASSERT_NE(std::getenv("XDG_DATA_HOME"), nullptr);
    EXPECT_STREQ(std::getenv("XDG_DATA_HOME"), "/absolute/data");
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
}

}  // namespace
