// Start-up with the real tag library: registered by the regsvr tool into the test's own
// registry, as the run script registers it, the window creates its cMP3File without an error
// line, also when it was registered for all users only; unregistered again, or with its file
// gone, start-up takes the failure path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/registry.h"
#include "tests/mainwindow/regsvr.h"
#include "tests/mainwindow/windowsandbox.h"
#include "tests/support/scopedenv.h"

namespace {

using testsupport::WindowTest;

constexpr const char* kInitFailure = "MP3 Init: Failed to initialize Orvane Mp3 Library!";

using testsupport::regsvr;

class TagLibraryStartupTest : public WindowTest {
protected:
    std::string errorLog() const {
        return testsupport::readAll(sandbox.program().file("errors.txt"));
    }
};

TEST_F(TagLibraryStartupTest, RegisteredLibraryIsCreatedWithoutAnErrorLine) {
    ASSERT_EQ(regsvr({QUENZA_TEST_ORVANE_MP3}), 0);
    const auto window = load();
    EXPECT_TRUE(window->hasMp3Library());
    EXPECT_FALSE(window->state().mp3LibraryMissing);
    EXPECT_EQ(errorLog().find("MP3 Init"), std::string::npos) << errorLog();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Unless others than root may write the registration: it could then name any library, whose
// code would run as this user, so it is passed over as if absent and the error log says why.
TEST_F(TagLibraryStartupTest,
       ALibraryRegisteredForAllUsersServesAnotherUserUnlessOthersMayWriteIt) {
    testsupport::TempDir shared;
    testsupport::ScopedEnv dirs("XDG_CONFIG_DIRS", shared.path().c_str());
    {
        // Registered by someone else (root, with a home of its own) for every user.
        testsupport::TempDir rootConfig;
        testsupport::ScopedEnv config("XDG_CONFIG_HOME", rootConfig.path().c_str());
        testsupport::ScopedEnv scope(com::registry::kScopeVariable, "all-users");
        ASSERT_EQ(regsvr({QUENZA_TEST_ORVANE_MP3}), 0);
        EXPECT_FALSE(std::filesystem::exists(rootConfig.file("Tessaly")));
    }
    EXPECT_FALSE(std::filesystem::exists(sandbox.config().file("Tessaly/registry.txt")));
    {
        const auto window = load();
        EXPECT_TRUE(window->hasMp3Library());
        EXPECT_FALSE(window->state().mp3LibraryMissing);
        EXPECT_EQ(errorLog().find("MP3 Init"), std::string::npos) << errorLog();
    }
    const std::string file = shared.file("Tessaly/registry.txt");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const auto window = load();
    EXPECT_FALSE(window->hasMp3Library());
    EXPECT_TRUE(window->state().mp3LibraryMissing);
    EXPECT_NE(errorLog().find("MP3 Init: the registry file \"" + file +
                              "\" is passed over: others than its owner can write it"),
              std::string::npos)
        << errorLog();
    EXPECT_NE(errorLog().find(kInitFailure), std::string::npos) << errorLog();
}

// A library in a folder whose name is not UTF-8 is registered and found by its bytes; the
// error line of one that cannot be loaded names it by those bytes too, as every other line of
// the log names a file.
TEST_F(TagLibraryStartupTest, ALibraryPathThatIsNotUtf8KeepsItsBytes) {
    const std::string folder = sandbox.config().file("M\xFCller");
    const std::string library = folder + "/libOrvaneMP3.so";
    std::filesystem::create_directory(folder);
    // Only the regsvr process loads it while it is gone; once this process has loaded it, it
    // stays loaded.
    std::filesystem::copy_file(QUENZA_TEST_ORVANE_MP3, library);
    ASSERT_EQ(regsvr({library}), 0);
    std::filesystem::remove(library);
    {
        const auto window = load();
        EXPECT_FALSE(window->hasMp3Library());
        EXPECT_TRUE(window->state().mp3LibraryMissing);
        const std::string log = errorLog();
        EXPECT_NE(log.find("\"" + library + "\""), std::string::npos) << log;
        EXPECT_NE(log.find(kInitFailure), std::string::npos) << log;
    }
    std::filesystem::copy_file(QUENZA_TEST_ORVANE_MP3, library);
    std::filesystem::remove(sandbox.program().file("errors.txt"));
    const auto window = load();
    EXPECT_TRUE(window->hasMp3Library());
    EXPECT_EQ(errorLog().find("MP3 Init"), std::string::npos) << errorLog();
}

TEST_F(TagLibraryStartupTest, UnregisteredOrRemovedLibraryTakesTheFailurePath) {
    // A copy of the library that only the regsvr process ever loads, so that removing its file
    // really leaves nothing to load.
    const std::string copy = sandbox.config().file("libOrvaneMP3.so");
    std::filesystem::copy_file(QUENZA_TEST_ORVANE_MP3, copy);
    ASSERT_EQ(regsvr({copy}), 0);
    std::filesystem::remove(copy);
    {
        const auto window = load();
        EXPECT_FALSE(window->hasMp3Library());
        EXPECT_TRUE(window->state().mp3LibraryMissing);
        const std::string log = errorLog();
        EXPECT_NE(log.find(copy), std::string::npos) << log;  // the reason names the file
        EXPECT_NE(log.find(kInitFailure), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    }

    ASSERT_EQ(regsvr({QUENZA_TEST_ORVANE_MP3}), 0);
    ASSERT_EQ(regsvr({"/u", QUENZA_TEST_ORVANE_MP3}), 0);
    const auto window = load();
    EXPECT_FALSE(window->hasMp3Library());
    EXPECT_TRUE(window->state().mp3LibraryMissing);
    const std::string log = errorLog();
    EXPECT_NE(log.find("is not registered"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_TRUE(messages.shown.isEmpty());
}

}  // namespace
