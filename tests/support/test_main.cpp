// Shared main of every test binary. No test may touch the user's files: HOME, the XDG folders
// and the program folder all point into a fresh temporary directory, removed at the end.
// Temporary folders of death-test children lie in a folder of the parent's, removed with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef QUENZA_TEST_WIDGETS
#include <QApplication>
#endif
#include <QLocale>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tests/support/tempdir.h"

namespace testsupport {

namespace {

std::string g_sandbox;

// A death test in the thread-safe style runs this binary again for its child, which then ends
// without unwinding (exit, _exit, a signal): the child's sandbox and the folders its fixture
// made would stay behind. The parent names a folder of its own for them in this variable.
constexpr char kChildTempVariable[] = "QUENZA_TEST_CHILD_TMPDIR";

bool isDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::string& sandboxRoot() {
    return g_sandbox;
}

}  // namespace testsupport

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Made before the sandbox, so removed after it, once no child can be running.
    std::optional<testsupport::TempDir> childTemp;
    if (testsupport::isDeathTestChild(argc, argv)) {
        if (const char* folder = std::getenv(testsupport::kChildTempVariable)) {
            setenv("TMPDIR", folder, 1);
        }
    } else {
        childTemp.emplace();
        // Open to others for passing through, as /tmp is: a child that drops its rights still
        // reaches the folders it opened to them.
        ::chmod(childTemp->path().c_str(), 0711);
        setenv(testsupport::kChildTempVariable, childTemp->path().c_str(), 1);
    }
    testsupport::TempDir sandbox;
    testsupport::g_sandbox = sandbox.path();
    const struct {
        const char* variable;
        const char* folder;
    } redirects[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        // The registration of classes for all users is looked up here, never in /etc.
        {"XDG_CONFIG_DIRS", "config-dirs"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        // Qt makes a folder of its own in the shared temporary folder when this is unset.
        {"XDG_RUNTIME_DIR", "runtime"},
        {"QUENZA_PROGRAM_DIR", "program"},
    };
    for (const auto& redirect : redirects) {
        const std::string folder = sandbox.mkdir(redirect.folder);
        setenv(redirect.variable, folder.c_str(), 1);
    }
    // Qt takes a runtime folder only when no one else may enter it.
    ::chmod((sandbox.path() + "/runtime").c_str(), 0700);
    // The registration tool run as root would register for all users: tests say where.
    setenv("QUENZA_REGISTRY_SCOPE", "user", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Date, time and number texts depend on the locale; tests expect US English.
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

#ifdef QUENZA_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
