// The attribute and folder services on a kernel without getxattrat and fchmodat2 (before Linux
// 6.13 and 6.6), or in a sandbox that refuses them: a child process has both calls answer
// ENOSYS, and the services must give exactly what they give with them.
#include "platform/files/filesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/syscallfilter.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using testsupport::TempDir;

// The numbers every architecture shares since Linux 5.1.
constexpr std::uint32_t kFchmodat2 = 452;
constexpr std::uint32_t kGetxattrat = 464;

// In this process from now on, both calls fail with ENOSYS; false when that cannot be had.
bool withoutNewerCalls() {
    return testsupport::filterSyscalls({kFchmodat2, kGetxattrat}, SECCOMP_RET_ERRNO | ENOSYS);
}

// What the services answer about one folder, as one text, so that the child can hand it over.
std::string survey(const TempDir& dir) {
    std::string text;
    for (const fs::FolderDetail detail : {fs::FolderDetail::Full, fs::FolderDetail::Kinds}) {
        const auto read = fs::readFolder(dir.path(), detail);
        if (!read) {
            return "read failed: " + read.reason();
        }
        std::vector<fs::Entry> entries = read.value();
        std::sort(entries.begin(), entries.end(),
                  [](const fs::Entry& a, const fs::Entry& b) { return a.name < b.name; });
        for (const fs::Entry& entry : entries) {
            text += entry.name + ' ' + std::to_string(static_cast<int>(entry.kind)) + ' ' +
                    std::to_string(entry.attributes) + ' ' + std::to_string(entry.size) + '\n';
        }
    }
    const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const char* name : {"plain.txt", "link"}) {
        const fs::AttributeChange change =
            fs::changeAttributesAt(folder, name, [](const fs::EntryState& state) {
                return std::optional<std::uint32_t>((state.attributes & fs::Hidden) | fs::ReadOnly |
                                                    fs::Archive);
            });
        text += std::string(name) + (change.before ? " read" : " unread") +
                (change.written ? " written " : " refused ") +
                std::to_string(fs::attributes(dir.file(name)).valueOr(99)) + '\n';
    }
    close(folder);
    return text;
}

void makeFolder(const TempDir& dir) {
    dir.write("plain.txt", "abc");
    dir.write(".hidden", "");
    dir.write("system.txt", "x");
    ASSERT_TRUE(fs::setAttributes(dir.file("system.txt"), fs::System | fs::ReadOnly).ok());
    dir.mkdir("folder");
    ASSERT_TRUE(fs::setAttributes(dir.file("folder"), fs::ReadOnly | fs::Hidden).ok());
    ASSERT_EQ(symlink("plain.txt", dir.file("link").c_str()), 0);
}

// What `say` answers in a child process, which it may change as it likes (filters, mounts).
std::string childSays(const std::function<std::string()>& say) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child < 0) {
        return "no child";
    }
    if (child == 0) {
        close(pipeFds[0]);
        const std::string text = say();
        const ssize_t put = write(pipeFds[1], text.data(), text.size());
        _exit(put == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got;
}

TEST(OlderKernels, AttributesAndFolderReadsAnswerAlike) {
    if (testsupport::kSyscallArch == 0) {
        GTEST_SKIP() << "no filter for this architecture";
    }
    TempDir with;
    TempDir without;
    makeFolder(with);
    makeFolder(without);
    const std::string expected = survey(with);

    const std::string got =
        childSays([&] { return withoutNewerCalls() ? survey(without) : std::string("no filter"); });
    if (got == "no filter") {
        GTEST_SKIP() << "a system call filter cannot be installed here";
    }
    EXPECT_EQ(got, expected);
    EXPECT_NE(expected.find("plain.txt read written 33"), std::string::npos) << expected;
}

// Without /proc, on a kernel before fchmodat2, a file's read-only bit changes through a handle
// opened on the file itself, never by its name: the calls that reach an entry by a path follow
// a link put at the name meanwhile, out of the folder. Here those calls find nothing, so only
// a change through the file's own handle can succeed; an entry that cannot be opened for
// reading (a FIFO is never opened) is refused with the reason and left as it is, and so is a
// FIFO asked for a bit that only a file or folder can carry.
TEST(OlderKernels, WithoutProcAModeChangesThroughTheEntryItself) {
    if (testsupport::kSyscallArch == 0) {
        GTEST_SKIP() << "no filter for this architecture";
    }
    TempDir dir;
    const std::string plain = dir.write("plain.txt", "abc");
    ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
    const std::string said = childSays([&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            umount2("/proc", MNT_DETACH) != 0 || access("/proc/self/fd", F_OK) == 0) {
            return "no mount namespace";
        }
        const std::uint32_t byPath[] = {
#ifdef SYS_chmod
            SYS_chmod,
#endif
            SYS_fchmodat};
        if (!withoutNewerCalls()) {
            return "no filter";
        }
        for (const std::uint32_t call : byPath) {
            if (!testsupport::filterSyscalls({call}, SECCOMP_RET_ERRNO | ENOENT)) {
                return "no filter";
            }
        }
        const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        std::string text;
        const struct {
            const char* name;
            std::uint32_t bits;
        } asked[] = {{"plain.txt", fs::ReadOnly}, {"pipe", fs::ReadOnly}, {"pipe", fs::System}};
        for (const auto& [name, bits] : asked) {
            const fs::AttributeChange change = fs::changeAttributesAt(
                folder, name, [&](const fs::EntryState&) { return std::optional(bits); });
            text +=
                std::string(name) + ": " + (change.written ? "written" : change.written.reason());
            struct stat look {};
            fstatat(folder, name, &look, AT_SYMLINK_NOFOLLOW);
            text += " " + std::to_string(look.st_mode & 07777);
            if (change.written) {
                const platform::Status back =
                    fs::restoreEntryAt(folder, name, change.after, std::nullopt, 0644);
                fstatat(folder, name, &look, AT_SYMLINK_NOFOLLOW);
                text += (back ? " restored " : " " + back.reason() + " ") +
                        std::to_string(look.st_mode & 07777);
            }
            text += "\n";
        }
        close(folder);
        return text;
    });
    if (said == "no mount namespace" || said == "no filter") {
        GTEST_SKIP() << said;
    }
    EXPECT_NE(said.find("plain.txt: written 292 restored 420\n"), std::string::npos) << said;
    EXPECT_NE(said.find("pipe: cannot make \"pipe\" read-only: without /proc"), std::string::npos)
        << said;
    EXPECT_NE(said.find(" 420\n", said.find("pipe:")), std::string::npos) << said;
    // Not for want of /proc: no FIFO carries those bits on Linux.
    EXPECT_NE(said.find("pipe: Linux keeps the hidden, system and archive attributes of files and "
                        "folders only"),
              std::string::npos)
        << said;
}

}  // namespace
