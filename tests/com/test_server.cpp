/*
 * Tests the COM server registration layer: finding the file that holds a given address, writing
 * and removing the class, type library and interface keys, and the regsvr tool that loads a
 * library and calls its entry points. The ServerTest fixture points the configuration home at a
 * fresh temporary directory, so the registry these tests read and write lives there. The regsvr
 * tests run the tool through a shell with popen and read stdout and stderr together. They check
 * its exit code, its messages and the keys it leaves behind, and activate the registered class to
 * show those keys are usable.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"
#include "tests/com/fake_server.h"
#include "tests/support/fifoguard.h"
#include "tests/support/scopedconfighome.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace registry = com::registry;

namespace {

using testsupport::ScopedConfigHome;

// {1B7F3D92-6C0A-4E85-B3D4-8A2E51C07F69}, {E4A0C5B8-2F17-4D93-9E6B-03C8D7A1F254} and
// {7D2B9E46-A831-4C0F-85E7-B6F1049C3AD2}
constexpr com::GUID kLibrary = {
    0x1B7F3D92, 0x6C0A, 0x4E85, {0xB3, 0xD4, 0x8A, 0x2E, 0x51, 0xC0, 0x7F, 0x69}};
constexpr com::CLSID kClass = {
    0xE4A0C5B8, 0x2F17, 0x4D93, {0x9E, 0x6B, 0x03, 0xC8, 0xD7, 0xA1, 0xF2, 0x54}};
constexpr com::IID kInterface = {
    0x7D2B9E46, 0xA831, 0x4C0F, {0x85, 0xE7, 0xB6, 0xF1, 0x04, 0x9C, 0x3A, 0xD2}};

// One type library, version 1.0 with one interface, and one class whose third field, the ProgID,
// is empty; the test below checks that no ProgID key appears.
const com::ServerRegistration kServer{
    {kLibrary, "Sample Library", 1, 0, {{kInterface, "_cSample"}}},
    {{kClass, "cSample", ""}},
};

// These spell the GUIDs in the braced upper-case text that registration writes, the same form the
// expected TypeLib values use.
const std::string kClassKey = "HKEY_CLASSES_ROOT\\CLSID\\{E4A0C5B8-2F17-4D93-9E6B-03C8D7A1F254}";
const std::string kLibraryKey =
    "HKEY_CLASSES_ROOT\\TypeLib\\{1B7F3D92-6C0A-4E85-B3D4-8A2E51C07F69}";
const std::string kInterfaceKey =
    "HKEY_CLASSES_ROOT\\Interface\\{7D2B9E46-A831-4C0F-85E7-B6F1049C3AD2}";

// The file of this test program, which plays the server's library here.
std::string thisProgram() {
    // /proc/self/exe is the kernel's link to the running executable, so reading it gives the
    // absolute path that modulePath must reproduce for any address inside this program.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

class ServerTest : public testing::Test {
protected:
    // Declared before config so the directory exists when ScopedConfigHome is built from its path;
    // members are destroyed in reverse order, so the directory also outlives it.
    testsupport::TempDir dir;
    ScopedConfigHome config{dir.path()};
};

TEST_F(ServerTest, ModulePathIsTheAbsoluteFileHoldingTheAddress) {
    const auto program = com::modulePath(reinterpret_cast<const void*>(&thisProgram));
    ASSERT_TRUE(program.ok()) << program.reason();
    EXPECT_EQ(*program, thisProgram());

    // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than at
    // the lookup below.
    void* library = dlopen(QUENZA_TEST_COM_SERVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    // The symbol's address is resolved to a path while the library is still loaded; dlclose comes
    // only after.
    const auto inLibrary = com::modulePath(dlsym(library, "DllRegisterServer"));
    dlclose(library);
    ASSERT_TRUE(inLibrary.ok()) << inLibrary.reason();
    // The expected path is normalized, so a build path with "." or ".." segments still compares
    // equal to what modulePath returns.
    EXPECT_EQ(*inLibrary, std::filesystem::path(QUENZA_TEST_COM_SERVER).lexically_normal());

    // A null address lies in no loaded file, so the lookup must fail rather than return a path.
    EXPECT_FALSE(com::modulePath(nullptr).ok());
}

TEST_F(ServerTest, RegisterWritesTheClassAndTypeLibraryAndUnregisterRemovesThem) {
    const auto registered =
        com::registerServer(kServer, reinterpret_cast<const void*>(&thisProgram));
    ASSERT_TRUE(registered.ok()) << registered.reason();
    const std::string program = thisProgram();
    const struct {
        std::string key;
        std::string name;
        std::string value;
    } expected[] = {
        {kClassKey, "", "cSample"},
        {kClassKey + "\\InprocServer32", "", program},
        {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClassKey + "\\TypeLib", "", "{1B7F3D92-6C0A-4E85-B3D4-8A2E51C07F69}"},
        {kClassKey + "\\Version", "", "1.0"},
        {kLibraryKey + "\\1.0", "", "Sample Library"},
        {kLibraryKey + "\\1.0\\0\\linux", "", program},
        {kLibraryKey + "\\1.0\\FLAGS", "", "0"},
        {kLibraryKey + "\\1.0\\HELPDIR", "", std::filesystem::path(program).parent_path()},
        {kInterfaceKey, "", "_cSample"},
        {kInterfaceKey + "\\TypeLib", "", "{1B7F3D92-6C0A-4E85-B3D4-8A2E51C07F69}"},
        {kInterfaceKey + "\\TypeLib", "Version", "1.0"},
    };
    // Each row is a key, a value name (empty for the key's default value) and the text expected
    // there.
    for (const auto& e : expected) {
        EXPECT_EQ(registry::value(e.key, e.name), e.value) << e.key << " " << e.name;
    }
    EXPECT_TRUE(registry::subKeys(kClassKey + "\\ProgID").empty()) << "no prog id was asked for";

    // Another version of the same type library keeps the library's key alive.
    com::TypeLibraryRegistration second = kServer.typeLibrary;
    // The version key is "major.minor" with the minor number in hex: 2 and 10 give "2.a", as the
    // check below expects.
    second.major = 2;
    second.minor = 10;
    // With no interfaces, this registration adds only library keys, so the Interface key stays
    // owned by the first registration.
    second.interfaces.clear();
    ASSERT_TRUE(com::registerTypeLibrary(second, program).ok());
    EXPECT_EQ(registry::value(kLibraryKey + "\\2.a"), "Sample Library");

    const auto removed = com::unregisterServer(kServer);
    ASSERT_TRUE(removed.ok()) << removed.reason();
    for (const auto& e : expected) {
        EXPECT_EQ(registry::value(e.key, e.name), std::nullopt) << e.key << " " << e.name;
    }
    // unregisterServer removed only its own version 1.0, so the library key survives holding just
    // the 2.a version.
    EXPECT_EQ(registry::subKeys(kLibraryKey), std::vector<std::string>{"2.a"});
    ASSERT_TRUE(com::unregisterTypeLibrary(second).ok());
    // Once the last version goes, the empty TypeLib, CLSID and Interface parents are gone too,
    // leaving HKEY_CLASSES_ROOT with no sub-keys.
    EXPECT_TRUE(registry::subKeys("HKEY_CLASSES_ROOT").empty());

    // Removing again finds nothing to remove and succeeds.
    EXPECT_TRUE(com::unregisterServer(kServer).ok());
}

TEST_F(ServerTest, ProgIdPointsBackAtTheClass) {
    // The third field is the ProgID and the fourth the threading model; the library path is never
    // loaded, so any path will do.
    const com::ClassRegistration cls{kClass, "cSample", "Sample.Thing", "Both"};
    ASSERT_TRUE(com::registerClass(cls, "/opt/lib/libsample.so", kServer.typeLibrary).ok());
    EXPECT_EQ(registry::value(kClassKey + "\\ProgID"), "Sample.Thing");
    EXPECT_EQ(registry::value(kClassKey + "\\InprocServer32", "ThreadingModel"), "Both");
    // The ProgID gets its own key under HKEY_CLASSES_ROOT, holding the class name and a CLSID
    // sub-key that leads back to the class.
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\Sample.Thing"), "cSample");
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\Sample.Thing\\CLSID"),
              "{E4A0C5B8-2F17-4D93-9E6B-03C8D7A1F254}");
    ASSERT_TRUE(com::unregisterClass(cls).ok());
    EXPECT_TRUE(registry::subKeys("HKEY_CLASSES_ROOT").empty());
}

TEST_F(ServerTest, AFailedWriteIsReported) {
    // A plain file named Tessaly in the config home stands where the registry's folder would be
    // created, so the first write fails.
    dir.write("Tessaly", "a file where the registry's folder belongs");
    const auto status = com::registerServer(kServer, reinterpret_cast<const void*>(&thisProgram));
    EXPECT_FALSE(status.ok());
    // The failure reason names the blocked path, so the user can see what went wrong.
    EXPECT_NE(status.reason().find("Tessaly"), std::string::npos) << status.reason();
    // The entry-point form turns the same failure into SELFREG_E_CLASS instead of a text reason.
    EXPECT_EQ(com::dllRegisterServer(kServer, reinterpret_cast<const void*>(&thisProgram)),
              com::SELFREG_E_CLASS);
}

// The regsvr tool ------------------------------------------------------------------------------

struct ToolRun {
    // Stays -1 when popen fails or the child does not exit normally, for example when a signal
    // kills it.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// A shell command, with its standard error beside its output.
ToolRun runShell(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[512];
    // fread returns 0 at end of file or on error, which ends the loop; each pass appends only the
    // bytes actually read.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A child killed by a signal has no exit status, so it is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ToolRun runRegsvr(const std::string& arguments) {
    // The tool's path is single-quoted so spaces survive the shell, and 2>&1 sends stderr into the
    // same pipe as stdout.
    return runShell("'" QUENZA_REGSVR "' " + arguments + " 2>&1");
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Built with guidText, the same text form registration uses, so lookups match what the tool
// writes.
const std::string kAnswerKey =
    "HKEY_CLASSES_ROOT\\CLSID\\" + com::guidText(fakeserver::CLSID_Answer);

TEST_F(ServerTest, RegsvrRegistersAndUnregistersALibrary) {
    const ToolRun registered = runRegsvr(quoted(QUENZA_TEST_COM_SERVER));
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    // On success the tool names the entry point it called.
    EXPECT_NE(registered.output.find("DllRegisterServer"), std::string::npos) << registered.output;
    EXPECT_EQ(registry::value(kAnswerKey), "Answer");
    EXPECT_EQ(registry::value(kAnswerKey + "\\InprocServer32"),
              std::filesystem::path(QUENZA_TEST_COM_SERVER).lexically_normal().string());
    EXPECT_EQ(registry::value(kAnswerKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\Fake.Answer\\CLSID"),
              com::guidText(fakeserver::CLSID_Answer));
    EXPECT_EQ(registry::value("HKEY_CLASSES_ROOT\\TypeLib\\" +
                              com::guidText(fakeserver::LIBID_Answer) + "\\1.0"),
              "Fake Answer Library");

    // What the tool registered is what activation finds.
    com::ComPtr<fakeserver::IAnswer> answer;
    std::string reason;
    // Activation reads the same registry, so S_OK shows the keys the tool wrote are enough to load
    // and create the class.
    ASSERT_EQ(com::createInstance(fakeserver::CLSID_Answer, fakeserver::IID_IAnswer, answer.put(),
                                  &reason),
              com::S_OK)
        << reason;
    // The instance is released before unregistering, so no object from the library is still alive.
    answer.reset();

    const ToolRun removed = runRegsvr("/u " + quoted(QUENZA_TEST_COM_SERVER));
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_NE(removed.output.find("DllUnregisterServer"), std::string::npos) << removed.output;
    EXPECT_TRUE(registry::subKeys("HKEY_CLASSES_ROOT").empty());
    // After removal the same activation reports the class as not registered.
    EXPECT_EQ(com::createInstance(fakeserver::CLSID_Answer, fakeserver::IID_IAnswer, answer.put()),
              com::REGDB_E_CLASSNOTREG);

    // A relative path is registered as the absolute one; /s keeps quiet about success.
    const std::filesystem::path server(QUENZA_TEST_COM_SERVER);
    // Running from the library's folder makes "./name" a relative path; the registered value must
    // still be the absolute, normalized one.
    const std::string relative = "cd " + quoted(server.parent_path()) + " && ";
    const std::string command =
        relative + "'" QUENZA_REGSVR "' /s ./" + server.filename().string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    // With /s a successful run prints nothing, so a single read gets zero bytes; anything read is
    // shown on failure.
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    EXPECT_EQ(got, 0u) << std::string(buffer, got);
    EXPECT_EQ(registry::value(kAnswerKey + "\\InprocServer32"), server.lexically_normal().string());
}

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file fails any mode comparison.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST_F(ServerTest, RegsvrForAllUsersRegistersUnderXdgConfigDirsWhereEveryUserFindsIt) {
    testsupport::TempDir shared;
    const std::string first = shared.file("first");
    const std::string machineFile = first + "/Tessaly/registry.txt";
    // The first listed directory is where the all-users registry is written; the second is never
    // expected to be created.
    testsupport::ScopedEnv dirs("XDG_CONFIG_DIRS", (first + ":" + shared.file("second")).c_str());
    {
        // The scope is set inside a block, so the lookups below run in the user's scope again.
        testsupport::ScopedEnv scope(registry::kScopeVariable, "all-users");
        // A root whose umask keeps everything to itself still registers for everyone.
        const ToolRun run = runShell("umask 077; '" QUENZA_REGSVR "' /s " +
                                     quoted(QUENZA_TEST_COM_SERVER) + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    // The user's own registration was not touched; a lookup in the user's scope finds the class
    // in the one for all users.
    EXPECT_FALSE(std::filesystem::exists(registry::registryFile()));
    const std::string text = testsupport::readAll(machineFile);
    // The registry file is text, with each key as a bracketed header.
    EXPECT_NE(text.find("[" + kAnswerKey + "\\InprocServer32]"), std::string::npos) << text;
    EXPECT_EQ(modeOf(machineFile), 0644u);
    EXPECT_EQ(modeOf(first + "/Tessaly"), 0755u);
    com::ComPtr<fakeserver::IAnswer> answer;
    std::string reason;
    // This lookup runs in the user's scope and still succeeds, because the class is found in the
    // all-users file.
    EXPECT_EQ(com::createInstance(fakeserver::CLSID_Answer, fakeserver::IID_IAnswer, answer.put(),
                                  &reason),
              com::S_OK)
        << reason;
    answer.reset();

    // Removal must run in the same all-users scope, or it would look in the user's registry
    // instead.
    testsupport::ScopedEnv scope(registry::kScopeVariable, "all-users");
    const ToolRun removed = runRegsvr("/s /u " + quoted(QUENZA_TEST_COM_SERVER));
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_EQ(testsupport::readAll(machineFile).find(kAnswerKey), std::string::npos);
}

TEST_F(ServerTest, RegsvrRunAsRootRegistersForAllUsers) {
    if (::geteuid() != 0) {
        // The default scope depends on the effective user id, so this case can only run as root.
        GTEST_SKIP() << "only root registers for all users by default";
    }
    testsupport::TempDir shared;
    testsupport::ScopedEnv dirs("XDG_CONFIG_DIRS", shared.path().c_str());
    // A null value unsets the variable, leaving the tool to pick its scope from the user id.
    testsupport::ScopedEnv scope(registry::kScopeVariable, nullptr);
    const ToolRun run = runRegsvr(quoted(QUENZA_TEST_COM_SERVER));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // It says where it registered.
    EXPECT_NE(run.output.find(shared.file("Tessaly/registry.txt")), std::string::npos)
        << run.output;
    EXPECT_NE(testsupport::readAll(shared.file("Tessaly/registry.txt")).find(kAnswerKey),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(registry::registryFile()));
}

// Covers the exit codes the table shows: 1 for bad arguments, 3 when the library cannot be loaded,
// 4 when an entry point is missing, and 5 when the server's own entry point fails.
TEST_F(ServerTest, RegsvrSaysWhyItFailed) {
    // A loaded library without the entry points: the C++ runtime.
    const auto runtime = com::modulePath(reinterpret_cast<const void*>(&std::abort));
    ASSERT_TRUE(runtime.ok()) << runtime.reason();
    // Blocks the registry folder, so the final case fails inside the server's DllRegisterServer,
    // not in the tool.
    dir.write("Tessaly", "a file where the registry's folder belongs");
    const struct {
        std::string arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {"", 1, "no library"},
        {"/x " + quoted(QUENZA_TEST_COM_SERVER), 1, "unexpected argument"},
        {quoted(dir.file("missing.so")), 3, "cannot load"},
        {quoted(dir.file("Tessaly")), 3, "cannot load"},
        {quoted(*runtime), 4, "DllRegisterServer"},
        {"/u " + quoted(*runtime), 4, "DllUnregisterServer"},
        // The registry cannot be written: the server's own entry point fails.
        {quoted(QUENZA_TEST_COM_SERVER), 5, "0x80040201"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runRegsvr(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }

    // The loader would wait on a FIFO for a writer that never comes.
    const std::string fifo = dir.file("libfifo.so");
    // Opening a FIFO for reading blocks until a writer comes, so loading it would hang the tool.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ToolRun run;
    EXPECT_TRUE(
        testsupport::returnsWithoutHangingOn(fifo, false, [&] { run = runRegsvr(quoted(fifo)); }));
    // The tool rejects the FIFO as not a regular file, with the same exit code as any other load
    // failure, before it tries to load it.
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
}

}  // namespace
