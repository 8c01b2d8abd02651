// The program as scripts and scheduled jobs start it: "QuenzaRen /p FOLDER /e MODE /x" as a
// process of its own, offscreen, with a home, settings and program folder of its own. Each
// start must end by itself, with the status that tells the caller what happened (0 a clean
// run, 1 a run with errors or warnings or a log or settings file that could not be written,
// 2 no run, 128 + n ended by signal n) and a line on standard error saying why; the settings
// are saved at the end as after a close by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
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
        Start start;
        putOldFiles(start, c.files);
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
        EXPECT_EQ(start.status(), 128 + c.signal) << start.standardError().toStdString();

        std::vector<int> changed;
        for (int n = 0; n < c.files; ++n) {
            if (c.changed(start, n)) {
                changed.push_back(n);
            }
        }
        EXPECT_GT(changed.size(), 0u);
        EXPECT_LT(changed.size(), static_cast<std::size_t>(c.files)) << "the run ended first";

        // One whole line per change: each ends with CR LF, and names its file once.
        const std::string text = testsupport::readAll(log);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line is torn";
        std::vector<int> lines(static_cast<std::size_t>(c.files), 0);
        std::size_t lineCount = 0;
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = std::min(text.find("\r\n", from), text.size());
            const std::string line = text.substr(from, end - from);
            from = end + 2;
            ++lineCount;
            const std::size_t at = line.find("file");
            ASSERT_NE(at, std::string::npos) << line;
            const int n = std::atoi(line.c_str() + at + 4);
            ASSERT_TRUE(n >= 0 && n < c.files) << line;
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
        EXPECT_NE(saved.find("totNumberOfFilesRenamedNew=" + std::to_string(changed.size()) + "\n"),
                  std::string::npos)
            << saved;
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

}  // namespace
