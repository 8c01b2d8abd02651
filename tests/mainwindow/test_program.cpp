// The program as scripts and scheduled jobs start it: "QuenzaRen /p FOLDER /e MODE /x" as a
// process of its own, offscreen, with a home, settings and program folder of its own. Each
// start must end by itself, with the status that tells the caller what happened (0 a clean
// run, 1 a run with errors or warnings or a log or settings file that could not be written,
// 2 no run, 128 + n ended by signal n) and a line on standard error saying why; the settings
// are saved at the end as after a close by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/mainwindow/programstart.h"
#include "tests/support/deepfolder.h"
#include "tests/support/tempdir.h"

namespace {

using programtest::arg;
using programtest::kStartTimeoutMs;
using programtest::replaceRun;
using programtest::Start;
using testsupport::DeepFolder;
using testsupport::TempDir;

struct Case {
    const char* what;
    // Files and settings before the start; returns the arguments.
    std::function<QStringList(Start&)> prepare;
    int status;
    // Texts standard error holds (empty: it holds no "no run" line).
    std::vector<const char*> said;
    // Names in the working folder afterwards, and names that must be gone.
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // Names whose content must be as before (nothing overwritten).
    std::vector<std::pair<std::string, std::string>> contents = {};
};

// The working folder holds "file1.txt" and the last session's settings name it; the start
// asks for a replace run with `path` after "/p".
std::function<QStringList(Start&)> replaceRunAfterP(const QString& path) {
    return [path](Start& s) {
        s.put("file1.txt");
        s.saveSettings({});
        return QStringList{QStringLiteral("/p"), path, QStringLiteral("/e"),
                           QStringLiteral("modereplace"), QStringLiteral("/x")};
    };
}

TEST(ProgramTest, AStartThatEndsByItselfTellsHowItWent) {
    // Lives until the end of the test: the folder of the run with errors.
    std::vector<std::unique_ptr<DeepFolder>> deep;
    const std::vector<Case> cases = {
        {"a clean run",
         [](Start& s) {
             s.put("file1.txt");
             s.put("file2.txt");
             s.put("keep.txt");
             s.saveSettings({});
             return replaceRun(s);
         },
         0,
         {},
         {"item1.txt", "item2.txt", "keep.txt"},
         {"file1.txt", "file2.txt"}},
        {"a name clash leaves one item as it was",
         [](Start& s) {
             s.put("file1.txt", "old");
             s.put("file2.txt");
             s.put("item1.txt", "there before");
             s.saveSettings({});
             return replaceRun(s);
         },
         1,
         {"the run logged 1 warning line to ", "/program/log.txt"},
         {"file1.txt", "item1.txt", "item2.txt"},
         {"file2.txt"},
         {{"file1.txt", "old"}, {"item1.txt", "there before"}}},
        {"a run that logs errors (a sub-folder beyond PATH_MAX)",
         [&deep](Start& s) {
             s.put("file1.txt");
             deep.push_back(
                 std::make_unique<DeepFolder>(s.work().substr(0, s.work().size() - 1), "deep"));
             s.saveSettings({{"chkSub", "1"}, {"uncheckSubsdirsAtStartup", "0"}});
             return replaceRun(s);
         },
         1,
         {"There were errors during execution!", "the run logged ", " error line",
          "/program/errors.txt"},
         {"item1.txt"},
         {"file1.txt"}},
        {"the Mp3 tab without its tag library warns and runs",
         [](Start& s) {
             s.put("file1.txt");
             s.saveSettings({});
             return QStringList{QStringLiteral("/p"), arg(s.work()), QStringLiteral("/e"),
                                QStringLiteral("modemp3"), QStringLiteral("/x")};
         },
         0,
         {"The Mp3 library failed to initialize!"},
         {"file1.txt"},
         {}},
        {"too many files",
         [](Start& s) {
             const int folder = ::open(s.work().c_str(), O_RDONLY | O_DIRECTORY);
             char name[32];
             for (int i = 0; i < 32768; ++i) {
                 std::snprintf(name, sizeof name, "file%05d.txt", i);
                 ::close(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644));
             }
             ::close(folder);
             s.saveSettings({});
             return replaceRun(s);
         },
         2,
         {"no run: too many files in ", "Too many files!"},
         {"file00000.txt", "file32767.txt"},
         {"item00000.txt"}},
        {"a mode word that does not exist",
         [](Start& s) {
             s.put("file1.txt");
             s.saveSettings({});
             return QStringList{QStringLiteral("/p"), arg(s.work()), QStringLiteral("/e"),
                                QStringLiteral("modenum"), QStringLiteral("/x")};
         },
         2,
         {"no run: unknown mode word \"modenum\"", "modeenum"},
         {"file1.txt"},
         {"item1.txt"}},
        {"/e without a word",
         [](Start& s) {
             s.put("file1.txt");
             s.saveSettings({});
             return QStringList{QStringLiteral("/p"), arg(s.work()), QStringLiteral("/e"),
                                QStringLiteral("/x")};
         },
         2,
         {"no run: no mode word"},
         {"file1.txt"},
         {"item1.txt"}},
        {"/x alone",
         [](Start& s) {
             s.put("file1.txt");
             s.saveSettings({});
             return QStringList{QStringLiteral("/x")};
         },
         2,
         {"no run: no /e MODE given"},
         {"file1.txt"},
         {"item1.txt"}},
        // A script's empty variable after "/p": the last session's folder is not the one
        // named, so nothing runs there; nor for the root alone, which names no folder.
        {"an empty path after /p",
         replaceRunAfterP(QString()),
         2,
         {"no run: no folder to work in"},
         {"file1.txt"},
         {"item1.txt"}},
        {"the root alone after /p",
         replaceRunAfterP(QStringLiteral("/")),
         2,
         {"no run: no folder to work in"},
         {"file1.txt"},
         {"item1.txt"}},
        {"options not valid (an empty find text)",
         [](Start& s) {
             s.put("file1.txt");
             s.saveSettings({{"txtFind", ""}});
             return replaceRun(s);
         },
         2,
         {"no run: the saved options of the tab \"Find & Replace\" are not valid"},
         {"file1.txt"},
         {"item1.txt"}},
        {"nothing matches the pattern",
         [](Start& s) {
             s.put("file1.txt");
             s.saveSettings({});
             return QStringList{QStringLiteral("/p"), arg(s.work() + "Typo"), QStringLiteral("/e"),
                                QStringLiteral("modereplace"), QStringLiteral("/x")};
         },
         2,
         {"no run: nothing to rename in ", "(pattern \"Typo\")"},
         {"file1.txt"},
         {"item1.txt"}},
        {"a folder that cannot be read",
         [&deep](Start& s) {
             s.put("file1.txt");
             s.saveSettings({});
             std::string folder;
             if (::geteuid() != 0) {
                 s.root().mkdir("work/locked");
                 folder = s.work() + "locked/";
                 ::chmod(folder.c_str(), 0);
             } else {
                 // Root reads every folder whatever its permissions.
                 deep.push_back(std::make_unique<DeepFolder>(s.root().path(), "deep"));
                 folder = deep.back()->bottom();
             }
             return QStringList{QStringLiteral("/p"), arg(folder), QStringLiteral("/e"),
                                QStringLiteral("modereplace"), QStringLiteral("/x")};
         },
         2,
         // The folder, then the system's reason.
         {"no run: cannot read the folder \"", "\": "},
         {"file1.txt"},
         {"item1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        const QStringList arguments = c.prepare(start);
        ASSERT_TRUE(start.run(arguments)) << "did not end by itself";
        EXPECT_EQ(start.status(), c.status) << start.standardError().toStdString();
        const QString said = start.standardError();
        for (const char* text : c.said) {
            EXPECT_TRUE(said.contains(QString::fromUtf8(text))) << said.toStdString();
        }
        const qsizetype noRunLines = said.count(QStringLiteral("no run: "));
        EXPECT_EQ(noRunLines, c.status == 2 ? 1 : 0) << said.toStdString();
        for (const std::string& name : c.present) {
            EXPECT_TRUE(start.exists(name)) << name;
        }
        for (const std::string& name : c.absent) {
            EXPECT_FALSE(start.exists(name)) << name;
        }
        for (const auto& [name, bytes] : c.contents) {
            EXPECT_EQ(start.read(name), bytes) << name;
        }
        // Saved at the end: the saver writes every key, also those the test did not write.
        EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
    }
}

// Starts where nobody can see a window, each ending by itself as offscreen: neither DISPLAY
// nor WAYLAND_DISPLAY nor a platform chosen; an X display that does not answer (a closed
// session); the minimal platform, which activates the window before the event loop runs.
TEST(ProgramTest, WithoutAWindowToShowTheStartStillEndsByItself) {
    const struct {
        const char* what;
        const char* platform;
        const char* display;
        const char* mode;  // null: "/x" alone
        int status;
    } cases[] = {
        {"no display", "", "", "modeenum", 0},
        {"an X display that does not answer", "", ":77", "modeenum", 0},
        {"an X display that does not answer, no run", "", ":77", nullptr, 2},
        {"the minimal platform", "minimal", "", "modereplace", 0},
        {"the minimal platform, no run", "minimal", "", nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.display) == ":77" && ::access("/tmp/.X11-unix/X77", F_OK) == 0) {
            continue;  // that display is there after all
        }
        Start start;
        start.put("file1.txt");
        start.put("file2.txt");
        start.saveSettings({});
        Start::Setting setting;
        setting.platform = QString::fromUtf8(c.platform);
        setting.display = QString::fromUtf8(c.display);
        const QStringList arguments =
            c.mode ? QStringList{QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
                                 QString::fromUtf8(c.mode), QStringLiteral("/x")}
                   : QStringList{QStringLiteral("/x")};
        ASSERT_TRUE(start.run(arguments, setting)) << "did not end by itself";
        EXPECT_EQ(start.status(), c.status) << start.standardError().toStdString();
        EXPECT_EQ(start.exists("file1.txt"), c.status != 0);
        EXPECT_EQ(testsupport::entriesOf(start.work()).size(), 2u);
        EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
    }
}

// ---- Signals ----

// The modified time the files of a run start with: 2001-01-01 00:00:00 UTC.
constexpr time_t kOldTime = 978307200;

// Files "file00000.txt" ... modified at kOldTime.
void putOldFiles(const Start& start, int count) {
    const int folder = ::open(start.work().c_str(), O_RDONLY | O_DIRECTORY);
    const struct timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "file%05d.txt", i);
        ::close(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644));
        ::utimensat(folder, name, times, 0);
    }
    ::close(folder);
}

std::string numberedName(const char* stem, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d.txt", stem, number);
    return name;
}

// Waits until `path` has bytes (at most kStartTimeoutMs).
void waitForBytes(const std::string& path) {
    QElapsedTimer waited;
    waited.start();
    struct stat info {};
    while ((::stat(path.c_str(), &info) != 0 || info.st_size == 0) &&
           waited.elapsed() < kStartTimeoutMs) {
        ::usleep(200);
    }
}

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

// ---- Standard error ----

// A log or settings file that cannot be written: the run goes on, ends with status 1 and says on
// standard error which file and why; the registry's message stays for the registry.
TEST(ProgramTest, AFileOfItsOwnThatCannotBeWrittenIsSaid) {
    const struct {
        const char* what;
        std::function<void(const Start&)> prepare;
        std::optional<rlim_t> fileSizeLimit;
        std::vector<const char*> said;
        std::vector<const char*> notSaid;
        bool settingsSaved;
    } cases[] = {
        {"log.txt cannot be opened (a folder in its place)",
         [](const Start& s) { s.root().mkdir("program/log.txt"); },
         std::nullopt,
         {"/program/log.txt\": it is a folder"},
         {"registry", "settings"},
         true},
        {"a full disk",
         [](const Start&) {},
         0,
         {"/program/log.txt\": File too large", "/program/errors.txt\": File too large",
          "Quenza Renamer.ini\": File too large"},
         {},
         false},
        {"a settings folder that takes no more",
         [](const Start&) {},
         2048,
         {"The settings could not be saved: ", "Quenza Renamer.ini\": File too large"},
         {"registry", "log.txt"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        start.put("file1.txt");
        start.put("file2.txt");
        start.saveSettings({});
        c.prepare(start);
        Start::Setting setting;
        setting.fileSizeLimit = c.fileSizeLimit;
        ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
        EXPECT_EQ(start.status(), 1) << start.standardError().toStdString();
        // The run itself went on.
        EXPECT_TRUE(start.exists("item1.txt"));
        EXPECT_TRUE(start.exists("item2.txt"));
        const QByteArray said = start.ownLines().join('\n');
        for (const char* text : c.said) {
            EXPECT_TRUE(said.contains(text)) << text << "\n" << said.toStdString();
        }
        for (const char* text : c.notSaid) {
            EXPECT_FALSE(said.contains(text)) << text << "\n" << said.toStdString();
        }
        // Each once, also where the run and the closing meet the same failure.
        QList<QByteArray> lines = start.ownLines();
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end())
            << said.toStdString();
        EXPECT_EQ(start.savedSettings().find("Main_Width=") != std::string::npos, c.settingsSaved);
    }
}

// What goes to standard error is one line whatever a name holds: here a folder name that is not
// UTF-8, with a line break and a terminal's escape sequence in it.
TEST(ProgramTest, ALineOnStandardErrorStaysOneLineForAnyName) {
    Start start;
    const std::string name = "bad\xff\nname\x1b[31m";
    ASSERT_EQ(::mkdir((start.work() + name).c_str(), 0755), 0);
    start.saveSettings({});
    Start::Setting setting;
    // The shell passes the name's bytes, which a QString argument could not hold.
    setting.program = QStringLiteral("/bin/sh");
    ASSERT_TRUE(start.run(
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" /p \"$(printf '%b' \"$1\")\" /e modereplace /x"),
         QStringLiteral(QUENZA_TEST_PROGRAM), arg(start.work() + "bad\\0377\\nname\\033[31m/")},
        setting))
        << "did not end by itself";
    EXPECT_EQ(start.status(), 2) << start.standardError().toStdString();
    const QByteArray bytes = start.standardErrorBytes();
    EXPECT_FALSE(bytes.contains('\x1b'));
    const QList<QByteArray> lines = start.ownLines();
    ASSERT_EQ(lines.size(), 1) << bytes.toStdString();
    EXPECT_TRUE(lines.front().contains("no run: nothing to rename in "));
    EXPECT_TRUE(lines.front().contains("bad\xff name\\x1b[31m/")) << bytes.toStdString();
}

// ---- The chosen folder ----

// What a test does while a start runs: `change`, once the start's first listing of `folder` (its
// read) is over, seen by the access the listing makes and the folder's closing after it. The
// watch is made now, before the start.
std::function<void(QProcess&)> afterFirstListing(const std::string& folder,
                                                 std::function<void()> change) {
    const std::shared_ptr<int> held(new int(::inotify_init1(IN_CLOEXEC)), [](const int* fd) {
        if (*fd >= 0) {
            ::close(*fd);
        }
        delete fd;
    });
    EXPECT_GE(*held, 0);
    EXPECT_GE(::inotify_add_watch(*held, folder.c_str(), IN_ACCESS | IN_CLOSE_NOWRITE), 0);
    return [held, change = std::move(change)](QProcess&) {
        const int watch = *held;
        bool listed = false;
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            struct pollfd ready {};
            ready.fd = watch;
            ready.events = POLLIN;
            if (::poll(&ready, 1, kStartTimeoutMs) <= 0) {
                break;
            }
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            bool done = false;
            for (ssize_t at = 0; at < got && !done;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                listed = listed || (event->mask & IN_ACCESS) != 0;
                done = listed && (event->mask & IN_CLOSE_NOWRITE) != 0;
            }
            if (done) {
                change();
                break;
            }
        }
    };
}

// The chosen folder renamed away and a link to another folder put at its name once the program
// has read it: the run changes nothing, neither in the other folder nor in the one it read, and
// ends with status 1 and one error line naming the folder.
TEST(ProgramTest, AChosenFolderSwappedForALinkAfterTheReadIsLeftAlone) {
    Start start;
    // Enough files that reading and showing them keeps the run from starting at once.
    putOldFiles(start, 3000);
    start.saveSettings({});
    const std::string elsewhere = start.root().mkdir("elsewhere");
    start.root().write("elsewhere/file1.txt", "other");
    const std::string work = start.work().substr(0, start.work().size() - 1);
    const std::string moved = start.root().file("moved");

    bool swapped = false;
    Start::Setting setting;
    setting.meanwhile = afterFirstListing(work, [&] {
        swapped = ::rename(work.c_str(), moved.c_str()) == 0 &&
                  ::symlink(elsewhere.c_str(), work.c_str()) == 0;
    });
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    ASSERT_TRUE(swapped);

    EXPECT_EQ(start.status(), 1) << start.standardError().toStdString();
    EXPECT_EQ(testsupport::entriesOf(elsewhere + "/"), std::vector<std::string>{"file1.txt"});
    EXPECT_EQ(testsupport::readAll(elsewhere + "/file1.txt"), "other");
    const std::vector<std::string> kept = testsupport::entriesOf(moved + "/");
    EXPECT_EQ(kept.size(), 3000u);
    EXPECT_TRUE(std::all_of(kept.cbegin(), kept.cend(),
                            [](const std::string& name) { return name.starts_with("file"); }));
    EXPECT_TRUE(testsupport::readAll(start.programFile("log.txt")).empty());
    const std::string errors = testsupport::readAll(start.programFile("errors.txt"));
    // One line about the folder (beside whatever else the start logged, such as a tag library
    // that is not registered in the sandbox).
    const std::string said = "the folder \"" + work;
    const std::size_t at = errors.find(said);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(said, at + 1), std::string::npos) << errors;
    EXPECT_NE(errors.find("nothing is done in it", at), std::string::npos) << errors;
    EXPECT_TRUE(start.ownLines().join('\n').contains(" error line"))
        << start.standardError().toStdString();
}

// Entries changed once the start has read the folder: one renamed away, one replaced by a folder
// of the same name, one made. The run does what a run on a fresh read of the folder does: the
// folder is not renamed as if it were the file, the entry renamed away is not followed, and the
// log, the exit status and standard error are those of a clean run.
TEST(ProgramTest, EntriesChangedAfterTheStartsReadAreNotActedOnAsRead) {
    Start start;
    putOldFiles(start, 3000);
    start.saveSettings({});
    const std::string work = start.work();
    bool changed = false;
    Start::Setting setting;
    setting.meanwhile = afterFirstListing(work, [&] {
        changed = ::rename((work + "file00001.txt").c_str(), (work + "away.txt").c_str()) == 0 &&
                  ::unlink((work + "file00002.txt").c_str()) == 0 &&
                  ::mkdir((work + "file00002.txt").c_str(), 0755) == 0;
        start.put("file00002.txt/inside.txt", "inside");
        start.put("file99999.txt", "made after the read");
    });
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    ASSERT_TRUE(changed);

    EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
    EXPECT_TRUE(start.ownLines().isEmpty()) << start.standardError().toStdString();
    EXPECT_TRUE(start.exists("away.txt"));
    EXPECT_FALSE(start.exists("item00001.txt"));
    EXPECT_EQ(start.read("file00002.txt/inside.txt"), "inside");
    EXPECT_FALSE(start.exists("item00002.txt"));
    EXPECT_TRUE(start.exists("item00003.txt"));
    EXPECT_FALSE(start.exists("file00003.txt"));
    const std::string log = testsupport::readAll(start.programFile("log.txt"));
    EXPECT_EQ(log.find("file00001.txt"), std::string::npos);
    EXPECT_EQ(log.find("file00002.txt"), std::string::npos);
    EXPECT_NE(log.find("file00003.txt --> " + work + "item00003.txt"), std::string::npos);
    EXPECT_EQ(std::count(log.cbegin(), log.cend(), '\n'),
              static_cast<long>(testsupport::entriesOf(work).size()) - 2)
        << "one line for every file renamed";
}

// A settings folder whose path is not UTF-8 is reached by its exact bytes: the start reads the
// settings there, and saves them there, making no other folder.
TEST(ProgramTest, ASettingsFolderThatIsNotUtf8IsReadAndSaved) {
    Start start;
    start.put("file1.txt");
    start.saveSettings({});
    const std::string config = start.root().mkdir("caf\xE9-\xFF");
    start.root().mkdir("caf\xE9-\xFF/Tessaly");
    const std::string ini = config + "/Tessaly/Quenza Renamer.ini";
    ASSERT_EQ(::rename(start.settingsFile().c_str(), ini.c_str()), 0);
    Start::Setting setting;
    setting.rawEnvironment = {{"XDG_CONFIG_HOME", config}};
    ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
    EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
    // The Replace tab's settings were read from there.
    EXPECT_TRUE(start.exists("item1.txt"));
    const std::string saved = testsupport::readAll(ini);
    EXPECT_NE(saved.find("Main_Width="), std::string::npos) << saved;
    EXPECT_NE(saved.find("txtFind=file"), std::string::npos) << saved;
    for (const std::string& name : testsupport::entriesOf(start.root().path())) {
        EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
    }
    // Nothing of the save is left beside it.
    for (const std::string& name : testsupport::entriesOf(config + "/Tessaly")) {
        EXPECT_FALSE(name.starts_with("Quenza Renamer.ini.")) << name;
    }
}

// Sets or clears a file's immutable flag (which stops root too); false where the file system
// has none.
bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

// The line after a run counts the lines its logs hold: a date run whose file refuses both
// times writes two warning lines for it; a log that takes no line holds none, and its lines are
// said once as lines it lacks.
TEST(ProgramTest, TheRunsLineCountsTheLinesItsLogsHold) {
    for (const bool logWritable : {true, false}) {
        SCOPED_TRACE(logWritable ? "a writable log" : "an immutable log");
        Start start;
        putOldFiles(start, 3);
        const std::string refusing = start.work() + numberedName("file", 1);
        const std::string log = start.programFile("log.txt");
        start.root().write("program/log.txt");
        if (!setImmutable(refusing, true) || (!logWritable && !setImmutable(log, true))) {
            setImmutable(refusing, false);
            GTEST_SKIP() << "no immutable files here";
        }
        start.saveSettings({{"optAttrib", "1"},
                            {"chkDateCreated", "0"},
                            {"chkDateAccessed", "1"},
                            {"chkDateModified", "1"},
                            {"chkDateDate", "1"},
                            {"dtDate", "2020-05-17"}});
        const bool ended = start.run({QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
                                      QStringLiteral("modedate"), QStringLiteral("/x")});
        setImmutable(refusing, false);
        setImmutable(log, false);
        ASSERT_TRUE(ended) << "did not end by itself";
        EXPECT_EQ(start.status(), 1);
        const QByteArray said = start.ownLines().join('\n');
        const std::string text = testsupport::readAll(log);
        if (logWritable) {
            std::size_t warnings = 0;
            for (std::size_t at = 0; (at = text.find("WARNING", at)) != std::string::npos; ++at) {
                ++warnings;
            }
            EXPECT_EQ(warnings, 2u) << text;
            EXPECT_TRUE(said.contains("the run logged 2 warning lines to ")) << said.toStdString();
            EXPECT_FALSE(said.contains("could not be written")) << said.toStdString();
        } else {
            EXPECT_EQ(text, "");
            EXPECT_FALSE(said.contains("the run logged")) << said.toStdString();
            EXPECT_TRUE(said.contains("6 lines of the log could not be written: "))
                << said.toStdString();
            EXPECT_EQ(said.count("log.txt"), 1) << said.toStdString();
        }
    }
}

// Nothing a terminal acts on reaches it raw: not on standard error (C1 controls as a name's
// lone byte 0x9B or as characters, NEL, the separators, a direction mark) and not in log.txt,
// which `cat` or `tail -f` hand to a terminal (a name's ESC and BEL).
TEST(ProgramTest, NothingATerminalActsOnReachesItRaw) {
    Start start;
    const std::string folder =
        "c1\x9b"
        "41mX\xc2\x9b\xe2\x80\xae\xc2\x85\xe2\x80\xa8";
    ASSERT_EQ(::mkdir((start.work() + folder).c_str(), 0755), 0);
    start.saveSettings({});
    Start::Setting setting;
    setting.program = QStringLiteral("/bin/sh");
    ASSERT_TRUE(start.run(
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" /p \"$(printf '%b' \"$1\")\" /e modereplace /x"),
         QStringLiteral(QUENZA_TEST_PROGRAM),
         arg(start.work() + "c1\\0233"
                            "41mX\\0302\\0233\\0342\\0200\\0256\\0302\\0205\\0342\\0200\\0250/")},
        setting))
        << "did not end by itself";
    EXPECT_EQ(start.status(), 2) << start.standardError().toStdString();
    const QList<QByteArray> lines = start.ownLines();
    ASSERT_EQ(lines.size(), 1) << start.standardErrorBytes().toStdString();
    EXPECT_TRUE(lines.front().contains("/c1\\x9b41mX\\u009b\\u202e\\u0085\\u2028/"))
        << lines.front().toStdString();
    for (const char* raw : {"\x9b", "\xc2", "\xe2"}) {
        EXPECT_FALSE(lines.front().contains(raw)) << lines.front().toStdString();
    }

    Start named;
    named.put("x\x1b]0;owned\x07\x1b[2Kfile.txt");
    named.saveSettings({});
    ASSERT_TRUE(named.run(replaceRun(named))) << "did not end by itself";
    // The new name keeps the control characters of the old one, so the rename takes place and
    // its line names both names, escaped.
    EXPECT_EQ(named.status(), 0) << named.standardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(named.work() + "x\x1b]0;owned\x07\x1b[2Kitem.txt"));
    const std::string text = testsupport::readAll(named.programFile("log.txt"));
    EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(x\x1b]0;owned\x07\x1b[2Kitem.txt)"), std::string::npos) << text;
}

}  // namespace
