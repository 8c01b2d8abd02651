// The text files under failing writes, links, oversized input and names that are not UTF-8.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errortext.h"
#include "platform/text/textfile.h"
#include "tests/support/lostatclose.h"
#include "tests/support/tempdir.h"
#include "tests/support/withoutrights.h"

namespace {

using platform::appendLine;
using platform::readLines;
using platform::writeLines;
using testsupport::entriesOf;
using testsupport::readAll;
using testsupport::TempDir;

QString q(const std::string& path) {
    return QString::fromStdString(path);
}

// Puts a write call of the test's own in place of the system's for a scope.
class ScopedWriteCall {
public:
    explicit ScopedWriteCall(platform::WriteCall call) : old_(platform::setWriteCall(call)) {}
    ~ScopedWriteCall() { platform::setWriteCall(old_); }
    ScopedWriteCall(const ScopedWriteCall&) = delete;
    ScopedWriteCall& operator=(const ScopedWriteCall&) = delete;

private:
    platform::WriteCall old_;
};

// What the failing writers below have let through so far, and how many calls they saw.
std::size_t g_written = 0;
int g_calls = 0;

ssize_t failAtOnce(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
// A disk that fills up part way: the first bytes go through, then the space is gone.
ssize_t failAfterThreeBytes(int fd, const void* data, std::size_t size) {
    if (g_written >= 3) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t put = ::write(fd, data, std::min<std::size_t>(size, 3 - g_written));
    g_written += static_cast<std::size_t>(put);
    return put;
}
// A disk with room for g_room bytes, taken as they come.
std::size_t g_room = 0;
ssize_t fillsUp(int fd, const void* data, std::size_t size) {
    if (g_written >= g_room) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t put = ::write(fd, data, std::min(size, g_room - g_written));
    g_written += static_cast<std::size_t>(put);
    return put;
}
// Slow but sound: one byte a call, interrupted every other call.
ssize_t trickles(int fd, const void* data, std::size_t size) {
    if (++g_calls % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    const ssize_t put = ::write(fd, data, std::min<std::size_t>(size, 1));
    g_written += put > 0 ? static_cast<std::size_t>(put) : 0;
    return put;
}
// The same, until an I/O error after ten bytes.
ssize_t tricklesThenBreaks(int fd, const void* data, std::size_t size) {
    if (g_written >= 10) {
        errno = EIO;
        return -1;
    }
    return trickles(fd, data, size);
}
ssize_t countsCalls(int fd, const void* data, std::size_t size) {
    ++g_calls;
    return ::write(fd, data, size);
}

TEST(WriteAll, ReportsTheFailureOfADeviceThatIsAlwaysFull) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const platform::Status status = platform::writeAll(fd, "some text");
    ::close(fd);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.reason().find(std::strerror(ENOSPC)), std::string::npos) << status.reason();
}

TEST(WriteLines, AFailedWriteLeavesTheOldFileWholeAndIsReported) {
    const struct {
        const char* what;
        platform::WriteCall call;
    } cases[] = {
        {"no space at all", failAtOnce},
        {"space runs out part way", failAfterThreeBytes},
        {"short and interrupted writes, then an I/O error", tricklesThenBreaks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string old = "old line\r\n";
        const auto path = dir.write("list.txt", old);
        g_written = 0;
        g_calls = 0;
        platform::Status status = platform::Status::success();
        {
            ScopedWriteCall failing(c.call);
            status = writeLines(q(path), {"a new line that is longer", "and another"});
            // A new file is not left behind empty either.
            EXPECT_FALSE(writeLines(q(dir.file("new.txt")), {"x"}).ok());
        }
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.reason().find("list.txt"), std::string::npos) << status.reason();
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"list.txt"})
            << "no temporary file and no new file left";
    }
}

TEST(TextFileClose, AWriteLostAtTheCloseIsAFailedWrite) {
    TempDir dir;
    const std::string old = "old line\r\n";
    const auto list = dir.write("list.txt", old);
    const auto log = dir.file("log.txt");
    platform::Status appended = platform::Status::success();
    platform::Status replaced = platform::Status::success();
    {
        // A file system that reports only at the close that the bytes were not kept.
        const testsupport::LostAtClose lost;
        appended = appendLine(q(log), "a line");
        replaced = writeLines(q(list), {"a new line"});
    }
    EXPECT_FALSE(appended.ok());
    EXPECT_NE(appended.reason().find("log.txt"), std::string::npos) << appended.reason();
    EXPECT_NE(appended.reason().find(platform::systemErrorText(EIO)), std::string::npos)
        << appended.reason();
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(readAll(list), old);
    std::vector<std::string> entries = entriesOf(dir.path());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"list.txt", "log.txt"}))
        << "no temporary file left";
}

TEST(WriteLines, ShortAndInterruptedWritesStillWriteEverything) {
    TempDir dir;
    const auto path = dir.write("list.txt", "old\r\n");
    g_calls = 0;
    {
        ScopedWriteCall slow(trickles);
        ASSERT_TRUE(writeLines(q(path), {"one", "two"}).ok());
    }
    EXPECT_EQ(readAll(path), "one\r\ntwo\r\n");
}

// A real write failure from the kernel, without a small file system to fill: the process's file
// size limit makes every write past it fail (with EFBIG, once the signal is ignored).
TEST(WriteLines, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir.write("list.txt", "old\r\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto status = writeLines(q(path), {"far more than eight bytes", "of text"});
    const auto fresh = writeLines(q(dir.file("fresh.txt")), {"also more than eight bytes"});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(fresh.ok());
    EXPECT_EQ(readAll(path), "old\r\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"list.txt"});
}

TEST(WriteLines, TheReplacedFileKeepsItsPermissions) {
    TempDir dir;
    const auto path = dir.write("list.txt", "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeLines(q(path), {"new"}).ok());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A new file gets what the umask allows, as any file the program creates.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeLines(q(dir.file("new.txt")), {"n"}).ok());
    ::umask(mask);
    ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// A file its owner made read-only is not replaced, though its folder would let a new file take
// its place: the writer says why, and the file stays as it was. Root, whom permissions do not
// stop, is tried as another user.
TEST(WriteLines, AFileMadeReadOnlyIsNotReplaced) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const auto path = dir.write("list.txt", "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const int status = testsupport::withoutOwnRights([&] {
        const platform::Status written = writeLines(q(path), {"new"});
        return written.ok() ? 1 : written.reason().find("Permission denied") == std::string::npos;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(path), "old\r\n");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"list.txt"});
}

// A link that the program did not make is neither written through nor replaced.
TEST(TextFileLinks, NeitherWriterFollowsASymbolicLink) {
    TempDir dir;
    const auto victim = dir.write("victim", "mine\n");
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("link.txt").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("created").c_str(), dir.file("dangling.txt").c_str()), 0);

    for (const char* name : {"link.txt", "dangling.txt"}) {
        SCOPED_TRACE(name);
        const QString path = q(dir.file(name));
        EXPECT_FALSE(writeLines(path, {"forged"}).ok());
        EXPECT_FALSE(appendLine(path, "forged").ok());
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name)));
    }
    EXPECT_EQ(readAll(victim), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("created")));
}

TEST(AppendLine, WritesTheWholeLineWithOneCall) {
    TempDir dir;
    const auto path = dir.file("log.txt");
    const QString line(100000, u'x');
    g_calls = 0;
    {
        ScopedWriteCall counting(countsCalls);
        ASSERT_TRUE(appendLine(q(path), line).ok());
    }
    EXPECT_EQ(g_calls, 1) << "a line in pieces could interleave with another writer's";
    EXPECT_EQ(readAll(path).size(), 100002u);
}

// A line is on a log whole or not at all: a write that the disk cuts short is cut back to where
// the file ended, and the reason is the system's. The next line that fits is written whole.
TEST(AppendLine, ALineCutShortIsTakenBackWithTheSystemsReason) {
    const struct {
        const char* what;
        platform::WriteCall call;
        const char* reason;
    } cases[] = {
        {"the disk fills after three bytes", failAfterThreeBytes, "No space left on device"},
        {"interrupted, then an I/O error after ten bytes", tricklesThenBreaks,
         "Input/output error"},
        {"no byte fits", failAtOnce, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir.write("log.txt", "(1) old\r\n");
        platform::AppendFile file;
        ASSERT_TRUE(file.open(q(path)).ok());
        g_written = 0;
        g_calls = 0;
        {
            ScopedWriteCall failing(c.call);
            const platform::Status status =
                file.append(QStringLiteral("(2) a line that does not fit"));
            ASSERT_FALSE(status.ok());
            EXPECT_NE(status.reason().find(c.reason), std::string::npos) << status.reason();
            EXPECT_NE(status.reason().find("log.txt"), std::string::npos) << status.reason();
        }
        EXPECT_EQ(readAll(path), "(1) old\r\n");
        ASSERT_TRUE(file.append(QStringLiteral("(3) next")).ok());
        EXPECT_EQ(readAll(path), "(1) old\r\n(3) next\r\n");
    }
}

// A block of lines that the disk fills part way through keeps every whole line that fit and
// nothing of the line it was writing, and tells how many stayed; the next write goes on from
// the last whole line.
TEST(AppendLine, ABlockCutShortKeepsTheWholeLinesThatFit) {
    const std::string block = "(2) a\r\n(3) bc\r\n(4) d\r\n";
    const struct {
        const char* what;
        std::string before;
        std::size_t room;
        std::string kept;
        std::size_t lines;
    } cases[] = {
        {"no byte fits", "(1) x\r\n", 0, "(1) x\r\n", 0},
        {"within the first line", "(1) x\r\n", 4, "(1) x\r\n", 0},
        {"between CR and LF", "(1) x\r\n", 6, "(1) x\r\n", 0},
        {"just the first line", "(1) x\r\n", 7, "(1) x\r\n(2) a\r\n", 1},
        {"within the second line", "(1) x\r\n", 12, "(1) x\r\n(2) a\r\n", 1},
        {"all but the last line end", "(1) x\r\n", block.size() - 1, "(1) x\r\n(2) a\r\n(3) bc\r\n",
         2},
        // A cut-off last line left before gets its end first, which stays with what fits.
        {"after a cut-off line", "(1) x", 2 + 7 + 3, "(1) x\r\n(2) a\r\n", 1},
        {"only the cut-off line's end", "(1) x", 2 + 3, "(1) x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir.write("log.txt", c.before);
        platform::AppendFile file;
        ASSERT_TRUE(file.open(q(path)).ok());
        g_written = 0;
        g_room = c.room;
        std::size_t kept = 99;
        {
            ScopedWriteCall failing(fillsUp);
            const platform::Status status = file.appendLineBlock(block, kept);
            ASSERT_FALSE(status.ok());
            EXPECT_NE(status.reason().find("No space left on device"), std::string::npos);
        }
        EXPECT_EQ(readAll(path), c.kept);
        EXPECT_EQ(kept, c.lines);
        // On a line of its own, also after a cut-off line that is still without its end.
        ASSERT_TRUE(file.appendLineBlock("(5) e\r\n", kept).ok());
        EXPECT_EQ(readAll(path), c.kept + (c.kept.ends_with('\n') ? "" : "\r\n") + "(5) e\r\n");
    }
    // The system's own limit on a file's size cuts the write short the same way.
    TempDir dir;
    const auto path = dir.write("log.txt", "(1) x\r\n");
    platform::AppendFile file;
    ASSERT_TRUE(file.open(q(path)).ok());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 7 + 7 + 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    std::size_t kept = 99;
    const platform::Status status = file.appendLineBlock(block, kept);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(readAll(path), "(1) x\r\n(2) a\r\n");
}

// A log that another writer left with a cut-off last line (it ran out of room or was killed):
// the next line starts a line of its own instead of continuing that one.
TEST(AppendLine, ALineNeverContinuesACutOffLastLine) {
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"a cut-off date", "(1) a\r\n(12 Dec 2026 0", "(1) a\r\n(12 Dec 2026 0\r\n(2) b\r\n"},
        {"a line cut between CR and LF", "(1) a\r", "(1) a\r\n(2) b\r\n"},
        {"a whole last line", "(1) a\r\n", "(1) a\r\n(2) b\r\n"},
        {"a line ended by LF alone", "(1) a\n", "(1) a\n(2) b\r\n"},
        {"an empty file", "", "(2) b\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir.write("log.txt", c.before);
        ASSERT_TRUE(appendLine(q(path), QStringLiteral("(2) b")).ok());
        EXPECT_EQ(readAll(path), c.after);
    }
    // A line of its own even when the first try to write after the cut-off line failed.
    TempDir dir;
    const auto path = dir.write("log.txt", "(1) a");
    platform::AppendFile file;
    ASSERT_TRUE(file.open(q(path)).ok());
    {
        g_written = 0;
        ScopedWriteCall failing(failAfterThreeBytes);
        EXPECT_FALSE(file.append(QStringLiteral("(2) b")).ok());
    }
    EXPECT_EQ(readAll(path), "(1) a");
    ASSERT_TRUE(file.append(QStringLiteral("(3) c")).ok());
    ASSERT_TRUE(file.append(QStringLiteral("(4) d")).ok());
    EXPECT_EQ(readAll(path), "(1) a\r\n(3) c\r\n(4) d\r\n");
    // A line of bytes too.
    const auto bytesPath = dir.write("bytes.txt", "(1) a\r");
    platform::AppendFile bytesFile;
    ASSERT_TRUE(bytesFile.open(q(bytesPath)).ok());
    ASSERT_TRUE(bytesFile.appendBytes("(2) b").ok());
    EXPECT_EQ(readAll(bytesPath), "(1) a\r\n(2) b\r\n");
}

// A line given with a head of bytes (a log's date) is one line, whole or not at all, after a
// cut-off last line too; and a shorter line after a longer one keeps nothing of that one.
TEST(AppendLine, AHeadAndItsLineAreOneWholeLine) {
    TempDir dir;
    const auto path = dir.write("log.txt", "(1) a");
    platform::AppendFile file;
    ASSERT_TRUE(file.open(q(path)).ok());
    const QString name = QStringLiteral("a longer line, caf") + QChar(0xDCE9) + u'!';
    ASSERT_TRUE(file.append("(2) ", name).ok());
    ASSERT_TRUE(file.append("(3) ", QStringLiteral("b")).ok());
    ASSERT_TRUE(file.appendLines({QStringLiteral("(4) c"), QStringLiteral("(4) d")}).ok());
    {
        g_written = 0;
        ScopedWriteCall failing(failAfterThreeBytes);
        EXPECT_FALSE(file.append("(5) ", QStringLiteral("e")).ok());
    }
    ASSERT_TRUE(file.append("(6) ", QStringLiteral("f")).ok());
    // A line of bytes the caller made: the same whole line or nothing.
    {
        g_written = 0;
        ScopedWriteCall failing(failAfterThreeBytes);
        EXPECT_FALSE(file.appendBytes("(7) bytes").ok());
    }
    ASSERT_TRUE(file.appendBytes("(8) caf\xe9 h").ok());
    file.close();
    EXPECT_FALSE(file.append("(9) ", QStringLiteral("g")).ok());
    EXPECT_FALSE(file.appendBytes("(9) g").ok());
    EXPECT_EQ(readAll(path),
              "(1) a\r\n(2) a longer line, caf\xe9!\r\n(3) b\r\n(4) c\r\n(4) d\r\n(6) "
              "f\r\n(8) caf\xe9 h\r\n");
}

// A reason names the file by its own bytes, as every other reason does, not with "?" for a byte
// that is not UTF-8.
TEST(AppendLine, AReasonNamesTheFileByItsBytes) {
    TempDir dir;
    dir.mkdir("pd2x\xff y");
    dir.mkdir("pd2x\xff y/log.txt");
    const QString path =
        q(dir.path()) + QStringLiteral("/pd2x") + QChar(0xDCFF) + QStringLiteral(" y/log.txt");
    const platform::Status status = appendLine(path, QStringLiteral("line"));
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.reason().find("pd2x\xff y/log.txt"), std::string::npos) << status.reason();
}

// Bytes of a name that are not UTF-8 travel as U+DC80..U+DCFF and are written back as they were.
TEST(TextFile, UndecodableNameBytesAreWrittenAsTheOriginalBytes) {
    TempDir dir;
    const QString name = QStringLiteral("caf") + QChar(0xDCE9) + QChar(0xDCFF) + u'!';
    ASSERT_TRUE(appendLine(q(dir.file("log.txt")), name).ok());
    EXPECT_EQ(readAll(dir.file("log.txt")), "caf\xE9\xFF!\r\n");
    ASSERT_TRUE(writeLines(q(dir.file("list.txt")), {name}).ok());
    EXPECT_EQ(readAll(dir.file("list.txt")), "caf\xE9\xFF!\r\n");
}

TEST(ReadLines, AFileLargerThanAListMayBeIsRefused) {
    TempDir dir;
    const std::string line = "1,PK,zip\r\n";
    std::string content;
    while (content.size() + line.size() <= static_cast<std::size_t>(platform::kMaxTextFileBytes)) {
        content += line;
    }
    content.append(static_cast<std::size_t>(platform::kMaxTextFileBytes) - content.size(), 'x');
    ASSERT_EQ(content.size(), static_cast<std::size_t>(platform::kMaxTextFileBytes));

    const auto atLimit = readLines(q(dir.write("limit.txt", content)));
    ASSERT_TRUE(atLimit.ok()) << atLimit.reason();
    EXPECT_EQ(atLimit->size(), static_cast<qsizetype>(content.size() / line.size() + 1));

    const auto over = readLines(q(dir.write("over.txt", content + "y")));
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.reason().find("over.txt"), std::string::npos) << over.reason();
}

}  // namespace
