// The program started as a process and stopped by a signal: a run in flight, a full program
// folder, and a signal while nothing runs.
#include <gtest/gtest.h>

#include "tests/mainwindow/programfiles.h"

namespace programtests {
namespace {

// A run of many files stopped by a signal midway: the item or block in flight completes, every
// change has one whole line in log.txt and no line speaks of a file left alone, the lifetime
// total counts the changes, the settings are saved, and the status is 128 + the signal.
TEST(ProgramTest, ASignalStopsARunWithEveryChangeLoggedAndEverythingSaved) {
    const struct {
        const char* what;
        const char* mode;
        std::vector<std::pair<std::string, std::string>> settings;
        int files;
        int signal;
        // Whether file n was changed by the run.
        std::function<bool(const Start&, int)> changed;
    } cases[] = {
        {"a date run",
         "modedate",
         {{"optAttrib", "1"},
          {"chkDateCreated", "0"},
          {"chkDateAccessed", "0"},
          {"chkDateModified", "1"},
          {"chkDateDate", "1"},
          {"chkDateTime", "1"},
          {"dtDate", "2020-05-17"},
          {"dtTime", "13:45:10"}},
         20000,
         SIGTERM,
         [](const Start& s, int n) {
             struct stat info {};
             return ::stat((s.work() + numberedName("file", n)).c_str(), &info) == 0 &&
                    info.st_mtime != kOldTime;
         }},
        {"a rename run",
         "modereplace",
         {},
         5000,
         SIGINT,
         [](const Start& s, int n) { return s.exists(numberedName("item", n)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On a loaded machine the run can end before the signal lands: such an attempt shows
        // nothing of a stop, so it is made again with twice the files, up to three times.
        int files = c.files;
        for (int attempt = 1;; ++attempt, files *= 2) {
            Start start;
            putOldFiles(start, files);
            start.saveSettings(c.settings);
            const std::string log = start.programFile("log.txt");
            Start::Setting setting;
            // Lines in the log: the run is under way.
            setting.meanwhile = [&log, signal = c.signal](QProcess& process) {
                waitForBytes(log);
                ::kill(static_cast<pid_t>(process.processId()), signal);
            };
            ASSERT_TRUE(start.run({QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
                                   QString::fromUtf8(c.mode), QStringLiteral("/x")},
                                  setting))
                << "did not end by itself";
            std::vector<int> changed;
            for (int n = 0; n < files; ++n) {
                if (c.changed(start, n)) {
                    changed.push_back(n);
                }
            }
            if (changed.size() == static_cast<std::size_t>(files) && attempt < 3) {
                continue;
            }
            EXPECT_EQ(start.status(), 128 + c.signal) << start.standardError().toStdString();
            EXPECT_GT(changed.size(), 0u);
            EXPECT_LT(changed.size(), static_cast<std::size_t>(files)) << "the run ended first";

            // One whole line per change: each ends with CR LF, and names its file once.
            const std::string text = testsupport::readAll(log);
            ASSERT_GE(text.size(), 2u);
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line is torn";
            std::vector<int> lines(static_cast<std::size_t>(files), 0);
            std::size_t lineCount = 0;
            for (std::size_t from = 0; from < text.size();) {
                const std::size_t end = std::min(text.find("\r\n", from), text.size());
                const std::string line = text.substr(from, end - from);
                from = end + 2;
                ++lineCount;
                const std::size_t at = line.find("file");
                ASSERT_NE(at, std::string::npos) << line;
                const int n = std::atoi(line.c_str() + at + 4);
                ASSERT_TRUE(n >= 0 && n < files) << line;
                ++lines[static_cast<std::size_t>(n)];
            }
            EXPECT_EQ(lineCount, changed.size());
            std::vector<std::string> unlogged;
            for (const int n : changed) {
                if (lines[static_cast<std::size_t>(n)] != 1) {
                    unlogged.push_back(numberedName("file", n));
                }
            }
            EXPECT_TRUE(unlogged.empty()) << unlogged.size() << " changed files without one line, "
                                          << "the first " << unlogged.front();

            const std::string saved = start.savedSettings();
            EXPECT_NE(saved.find("Main_Width="), std::string::npos);
            EXPECT_NE(
                saved.find("totNumberOfFilesRenamedNew=" + std::to_string(changed.size()) + "\n"),
                std::string::npos)
                << saved;
            break;
        }
    }
}

// A small file system of its own (tmpfs) on a folder while it lives; not mounted where the test
// may not mount (not root, or a container that forbids it).
class SmallDisk {
public:
    SmallDisk(std::string folder, std::size_t bytes) : folder_(std::move(folder)) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

    // Fills the disk with a file of its own but for about `room` bytes.
    void fill(std::size_t room) const {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string block(4096, 'f');
        off_t size = 0;
        for (ssize_t put = 0; (put = ::write(fd, block.data(), block.size())) > 0;) {
            size += put;
        }
        ASSERT_GT(size, static_cast<off_t>(room));
        ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(room)), 0);
        ::close(fd);
    }
    void empty() const { ::unlink(filler().c_str()); }

private:
    std::string filler() const { return folder_ + "/filler"; }
    std::string folder_;
    bool mounted_ = false;
};

// The program folder fills while a run writes its log: the line that does not fit is taken
// back whole, so log.txt ends in a whole line and every line tells of a change that happened;
// the run goes on, ends with status 1 and says once which log lacks lines and why. A later run
// (here after another writer left a cut-off line) starts its lines on lines of their own.
TEST(ProgramTest, AFullProgramFolderLeavesTheLogInWholeTrueLines) {
    const struct {
        const char* what;
        const char* mode;
        std::vector<std::pair<std::string, std::string>> settings;
        std::function<bool(const Start&, int)> changed;
        // How the whole line for file n ends.
        std::function<std::string(int)> ending;
    } cases[] = {
        {"a date run",
         "modedate",
         {{"optAttrib", "1"},
          {"chkDateCreated", "0"},
          {"chkDateAccessed", "0"},
          {"chkDateModified", "1"},
          {"chkDateDate", "1"},
          {"chkDateTime", "1"},
          {"dtDate", "2020-05-17"},
          {"dtTime", "13:45:10"}},
         [](const Start& s, int n) {
             struct stat info {};
             return ::stat((s.work() + numberedName("file", n)).c_str(), &info) == 0 &&
                    info.st_mtime != kOldTime;
         },
         [](int) { return std::string("[5/17/20 1:45:10 PM]"); }},
        {"a rename run",
         "modereplace",
         {},
         [](const Start& s, int n) { return s.exists(numberedName("item", n)); },
         [](int n) { return numberedName("item", n); }},
    };
    // Few enough that the lines go out one by one, not in blocks of thousands.
    constexpr int kFiles = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        const SmallDisk disk(start.root().file("program"), 1 << 20);
        if (!disk.mounted()) {
            GTEST_SKIP() << "cannot mount a small file system here";
        }
        putOldFiles(start, kFiles);
        start.saveSettings(c.settings);
        const QStringList arguments = {QStringLiteral("/p"), arg(start.work()),
                                       QStringLiteral("/e"), QString::fromUtf8(c.mode),
                                       QStringLiteral("/x")};
        // A first start without a run puts the program's own files in place; then the disk
        // keeps a few KiB, far less than the run's lines take.
        start.root().mkdir("empty");
        ASSERT_TRUE(
            start.run({QStringLiteral("/p"), arg(start.root().file("empty")), QStringLiteral("/e"),
                       QString::fromUtf8(c.mode), QStringLiteral("/x")}));
        disk.fill(6 * 1024);
        start.saveSettings(c.settings);

        ASSERT_TRUE(start.run(arguments)) << "did not end by itself";
        EXPECT_EQ(start.status(), 1) << start.standardError().toStdString();
        int said = 0;
        for (const QByteArray& line : start.ownLines()) {
            if (line.contains("log.txt")) {
                ++said;
                EXPECT_TRUE(line.contains("No space left on device")) << line.toStdString();
            }
        }
        EXPECT_EQ(said, 1) << start.standardError().toStdString();

        std::vector<int> changed;
        for (int n = 0; n < kFiles; ++n) {
            if (c.changed(start, n)) {
                changed.push_back(n);
            }
        }
        EXPECT_EQ(changed.size(), static_cast<std::size_t>(kFiles)) << "the run did not go on";
        const std::string log = start.programFile("log.txt");
        std::string text = testsupport::readAll(log);
        ASSERT_GE(text.size(), 2u) << start.standardError().toStdString();
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line is torn";
        std::size_t lines = 0;
        for (std::size_t from = 0; from < text.size(); ++lines) {
            const std::size_t end = std::min(text.find("\r\n", from), text.size());
            const std::string line = text.substr(from, end - from);
            from = end + 2;
            const std::size_t at = line.find("file");
            ASSERT_NE(at, std::string::npos) << line;
            const int n = std::atoi(line.c_str() + at + 4);
            ASSERT_TRUE(n >= 0 && n < kFiles) << line;
            EXPECT_TRUE(c.changed(start, n)) << line;
            const std::string ending = c.ending(n);
            EXPECT_TRUE(line.size() >= ending.size() &&
                        line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
                << "a cut-off line: " << line;
        }
        EXPECT_GT(lines, 0u);
        EXPECT_LT(lines, changed.size()) << "the disk did not fill";

        // Another writer ran out of room in the middle of a line; with room again, the next
        // run's first line starts a line of its own.
        disk.empty();
        const std::string cutOff = "(12 Dec 2026 0";
        {
            const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_EQ(::write(fd, cutOff.data(), cutOff.size()),
                      static_cast<ssize_t>(cutOff.size()));
            ::close(fd);
        }
        std::filesystem::remove_all(start.work());
        start.root().mkdir("work");
        putOldFiles(start, kFiles);
        ASSERT_TRUE(start.run(arguments)) << "did not end by itself";
        EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
        text = testsupport::readAll(log);
        const std::size_t at = text.find(cutOff);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.substr(at + cutOff.size(), 3), "\r\n(") << text.substr(at, 200);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    }
}

// A signal while nothing runs (a window left open, or one still starting) closes the program as
// a person closing it would: everything saved, status 128 + the signal.
TEST(ProgramTest, ASignalWhileNothingRunsClosesTheWindowAndSaves) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        Start::Setting setting;
        // The list beside the program is written as the window starts up.
        const std::string started = start.programFile("filetypes.txt");
        setting.meanwhile = [&started, signal](QProcess& process) {
            waitForBytes(started);
            ::usleep(200 * 1000);
            ::kill(static_cast<pid_t>(process.processId()), signal);
        };
        ASSERT_TRUE(start.run({QStringLiteral("/p"), arg(start.work())}, setting))
            << "did not end by itself";
        EXPECT_EQ(start.status(), 128 + signal) << start.standardError().toStdString();
        EXPECT_TRUE(start.exists("file1.txt"));
        EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
    }
}

}  // namespace
}  // namespace programtests
