// Which files the component frame is willing to open: the registry only under an absolute
// configuration folder, a registered library only by an absolute path to a regular file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "tests/com/fake_server.h"
#include "tests/support/fifoguard.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::ScopedEnv;

// Builds the key whose default value holds the path of a class's in-process library;
// registerServer writes there and createInstance reads it.
std::string serverKey(const com::CLSID& clsid) {
    return "HKEY_CLASSES_ROOT\\CLSID\\" + com::guidText(clsid) + "\\InprocServer32";
}

// Works in another current folder for a scope.
class ScopedCurrentFolder {
public:
    // The old folder is saved before switching, so the destructor can go back to it; copying is
    // deleted so only one object restores it.
    explicit ScopedCurrentFolder(const std::string& folder)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(old_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path old_;
};

// Creating the class must fail the way a missing library does, leaving no object.
void expectLibraryRefused(const std::string& shownPath) {
    // object starts out pointing at a live int instead of null, so the later check proves
    // createInstance itself cleared it on failure.
    int sentinel = 0;
    void* object = &sentinel;
    std::string reason;
    const com::HRESULT hr =
        com::createInstance(fakeserver::CLSID_Answer, com::IID_IUnknown, &object, &reason);
    EXPECT_EQ(hr, com::CO_E_DLLNOTFOUND) << reason;
    // If creation wrongly succeeded, the object is released so the failing test does not also leak
    // it.
    if (hr == com::S_OK && object) {
        static_cast<com::IUnknown*>(object)->Release();
    } else {
        EXPECT_EQ(object, nullptr);
    }
    // The reason must quote the path as registered (for example "./libx.so"), not a resolved form,
    // so the bad entry can be found.
    EXPECT_NE(reason.find(shownPath), std::string::npos) << reason;
}

TEST(RegistryFile, ARelativeConfigFolderIsIgnored) {
    // HOME is fixed so the fallback path that each case expects is known.
    ScopedEnv home("HOME", "/home/someone");
    // None of these begins with a slash; "~/.config" is refused like the rest instead of being
    // expanded.
    for (const char* relative : {"config", "./config", "rel/../x", "~/.config"}) {
        SCOPED_TRACE(relative);
        ScopedEnv config("XDG_CONFIG_HOME", relative);
        EXPECT_EQ(com::registry::registryFile(), "/home/someone/.config/Tessaly/registry.txt");
    }
}

TEST(RegistryFile, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    testsupport::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    dir.mkdir("Tessaly");
    // The lock file's name is a link to a file that does not exist yet. Opening the lock through
    // the link with creation would make "created" appear.
    ASSERT_EQ(::symlink(dir.file("created").c_str(), dir.file("Tessaly/registry.txt.lock").c_str()),
              0);
    EXPECT_FALSE(com::registry::setValue("HKEY_CLASSES_ROOT\\x", "", "y").ok());
    EXPECT_FALSE(std::filesystem::exists(dir.file("created")));
}

// Root, started with a person's HOME, leaves the lock file its own; the person's next change
// must still take the lock (a lock needs no right to write the file).
TEST(RegistryFile, ALockFileOfAnotherOwnerStillLocks) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can act as another user";
    }
    // Both config folders belong to this user id, but the lock file is left to root with 0644, so
    // the child can read it yet never write it.
    constexpr uid_t kNobody = 65534;
    testsupport::TempDir dir;
    // The temporary folder is opened to others so the child can reach the config folders inside
    // it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string config = dir.mkdir("config");
    const std::string folder = dir.mkdir("config/Tessaly");
    ASSERT_EQ(::chown(config.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    const std::string lock = dir.write("config/Tessaly/registry.txt.lock");
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    ScopedEnv home("XDG_CONFIG_HOME", config.c_str());
    // Only the forked child drops to the other user; the parent keeps root so it can check the
    // result and remove the folders.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Order matters: supplementary groups and the group go first, because after setuid the
        // process no longer has the right to change them.
        const bool asNobody =
            ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        // Exit code 2 means the child could not become the other user, 1 that setValue failed, 0
        // success; _exit skips destructors, so the child does not remove the parent's TempDir.
        _exit(!asNobody                                                       ? 2
              : com::registry::setValue("HKEY_CLASSES_ROOT\\x", "", "y").ok() ? 0
                                                                              : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    // The registry file itself is new, created by the other user in the folder it owns.
    EXPECT_EQ(testsupport::readAll(dir.file("config/Tessaly/registry.txt")),
              "[HKEY_CLASSES_ROOT\\x]\n@=\"y\"\n");
}

// dir is declared before config so its path exists when config is built, and config is destroyed
// first, restoring the variable before the folder is removed.
class LibraryFileTest : public testing::Test {
protected:
    testsupport::TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.path().c_str()};

    // ASSERT_TRUE inside a helper returns only from the helper; the calling test goes on after a
    // failed registration.
    static void registerServer(const std::string& path) {
        const auto status = com::registry::setValue(serverKey(fakeserver::CLSID_Answer), "", path);
        ASSERT_TRUE(status.ok()) << status.reason();
    }
};

// A relative path would be looked up from whatever folder the program was started in.
TEST_F(LibraryFileTest, ARelativeLibraryPathIsRefusedEvenWhereItWouldResolve) {
    const std::filesystem::path server(QUENZA_TEST_COM_SERVER);
    const std::string name = server.filename().string();
    const std::string folderName = server.parent_path().filename().string();
    // Running from the library's own folder, each relative form below does name the real file, so
    // a refusal can only come from the path being relative.
    ScopedCurrentFolder here(server.parent_path().string());
    for (const std::string& relative :
         {"./" + name, "../" + folderName + "/" + name, std::string(name)}) {
        SCOPED_TRACE(relative);
        registerServer(relative);
        expectLibraryRefused(relative);
    }
}

TEST_F(LibraryFileTest, ALibraryThatIsNoRegularFileIsNotOpened) {
    // A fifo under a library name: opening it for reading blocks until a writer appears, so a
    // loader that opened it would hang.
    const std::string fifo = dir.file("libfifo.so");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.file("liblink.so");
    // The link points at the fifo, checking that the type of the file at the end of the link is
    // judged, not the link's.
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, link}) {
        SCOPED_TRACE(path);
        registerServer(path);
        // The refusal check runs under a guard on the fifo, so an open of it shows up as a failure
        // instead of a test that never ends.
        EXPECT_TRUE(
            testsupport::returnsWithoutHangingOn(fifo, false, [&] { expectLibraryRefused(path); }));
    }
}

}  // namespace
