// The program as scripts and scheduled jobs start it: "QuenzaRen /p FOLDER /e MODE /x" as a
// process of its own, offscreen, with a home, settings and program folder of its own. Each
// start must end by itself, with the status that tells the caller what happened (0 a clean
// run, 1 a run with errors or warnings or a log or settings file that could not be written,
// 2 no run, 128 + n ended by signal n) and a line on standard error saying why; the settings
// are saved at the end as after a close by hand.
#include <gtest/gtest.h>

#include "tests/mainwindow/programfiles.h"

namespace programtests {
namespace {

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

}  // namespace
}  // namespace programtests
