// How the program starts where nobody is at the screen, started as a process of its own: what
// reaches Qt of its command line, which platform it falls back to, what standard error holds,
// and what the files of its own that fail to be written make of the exit status.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/mainwindow/programstart.h"
#include "tests/support/tempdir.h"

namespace {

using programtest::arg;
using programtest::replaceRun;
using programtest::Start;

namespace fs = std::filesystem;

// Every line of standard error is one of the program's own.
void expectOnlyOwnLines(const Start& start) {
    for (const QByteArray& line : start.standardErrorBytes().split('\n')) {
        EXPECT_TRUE(line.isEmpty() || line.startsWith("QuenzaRen: ")) << line.toStdString();
    }
}

// ---- The command line ----

// Qt acts on the arguments it knows wherever they stand ("-platform X" chooses a platform,
// "-style X" a style): here they are the names of the folder to rename, started from the folder
// above it as a shell would.
TEST(StartTest, ArgumentsThatQtKnowsAreTheProgramsOwn) {
    for (const char* name : {"-platform", "-style", "-reverse", "-session", "-qwindowgeometry"}) {
        SCOPED_TRACE(name);
        Start start;
        start.root().mkdir(name);
        start.root().write(std::string(name) + "/file1.txt", "x");
        start.saveSettings({});
        ASSERT_TRUE(
            start.run({QStringLiteral("/p"), QString::fromLatin1(name), QStringLiteral("/e"),
                       QStringLiteral("modereplace"), QStringLiteral("/x")}))
            << "did not end by itself";
        EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
        const std::string folder = start.root().file(name) + "/";
        EXPECT_TRUE(fs::exists(folder + "item1.txt"));
        EXPECT_FALSE(fs::exists(folder + "file1.txt"));
    }
}

// The form of the file manager's command: the switch and the folder in one pair of double
// quotes, passed on as one argument with the quotes in it.
TEST(StartTest, TheQuotedSwitchFormIsRecognised) {
    const struct {
        const char* what;
        std::function<QStringList(const Start&)> arguments;
    } cases[] = {
        {"\"/p F\"",
         [](const Start& s) {
             return QStringList{QStringLiteral("\"/p ") + arg(s.work()) + QStringLiteral("\""),
                                QStringLiteral("/e"), QStringLiteral("modereplace"),
                                QStringLiteral("/x")};
         }},
        {"\"/p F\" \"/e MODE\" \"/x\"",
         [](const Start& s) {
             return QStringList{QStringLiteral("\"/p ") + arg(s.work()) + QStringLiteral("\""),
                                QStringLiteral("\"/e modereplace\""), QStringLiteral("\"/x\"")};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        start.put("file1.txt");
        // The last folder is elsewhere: only the quoted path can open the working folder.
        start.saveSettings({{"txtPath", start.root().path() + "/home/"}});
        ASSERT_TRUE(start.run(c.arguments(start))) << "did not end by itself";
        EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
        EXPECT_TRUE(start.exists("item1.txt"));
    }
}

// A file named on the command line is the one file renamed, by its exact name: "FILE.TXT" is
// another file than "file.txt" here, and "?" or a last "." in a name are part of it. A path
// that names no entry is still a pattern, letter case ignored.
TEST(StartTest, AFileNamedOnTheCommandLineIsTheOnlyOneRenamed) {
    // Each name and what Replace "file" -> "item" makes of it ("?" cannot stay in a new name).
    const std::vector<std::pair<std::string, std::string>> names = {
        {"file.txt", "item.txt"},     {"FILE.TXT", "item.TXT"}, {"file?1.txt", "item1.txt"},
        {"fileX1.txt", "itemX1.txt"}, {"file.", "item."},       {"file", "item"}};
    const struct {
        const char* given;
        std::vector<std::string> renamed;
    } cases[] = {
        {"file.txt", {"file.txt"}},
        {"FILE.TXT", {"FILE.TXT"}},
        {"file?1.txt", {"file?1.txt"}},
        {"file.", {"file."}},
        {"FILE*.TXT", {"file.txt", "FILE.TXT", "file?1.txt", "fileX1.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Start start;
        for (const auto& [name, renamedTo] : names) {
            start.put(name, name);
        }
        start.saveSettings({});
        ASSERT_TRUE(
            start.run({QStringLiteral("/p"), arg(start.work() + c.given), QStringLiteral("/e"),
                       QStringLiteral("modereplace"), QStringLiteral("/x")}))
            << "did not end by itself";
        EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
        for (const auto& [name, renamedTo] : names) {
            const bool renamed =
                std::find(c.renamed.cbegin(), c.renamed.cend(), name) != c.renamed.cend();
            EXPECT_EQ(start.read(renamed ? renamedTo : name), name) << name;
            EXPECT_EQ(start.exists(name), !renamed) << name;
        }
    }
}

// A start told to end by itself without "/e" says what is missing as it is, and only "/e"
// without its word speaks of a word given with "/e". Standard error holds the program's lines
// alone (no plugin's warnings).
TEST(StartTest, WithoutAModeTheNoRunLineSaysWhatIsMissing) {
    const struct {
        const char* what;
        std::function<QStringList(const Start&)> arguments;
        const char* said;
    } cases[] = {
        {"/x alone", [](const Start&) { return QStringList{QStringLiteral("/x")}; },
         "QuenzaRen: no run: no /e MODE given"},
        {"/p F /x",
         [](const Start& s) {
             return QStringList{QStringLiteral("/p"), arg(s.work()), QStringLiteral("/x")};
         },
         "QuenzaRen: no run: no /e MODE given"},
        {"F /x",
         [](const Start& s) {
             return QStringList{arg(s.work()), QStringLiteral("/x")};
         },
         "QuenzaRen: no run: no /e MODE given"},
        {"/p F /e /x",
         [](const Start& s) {
             return QStringList{QStringLiteral("/p"), arg(s.work()), QStringLiteral("/e"),
                                QStringLiteral("/x")};
         },
         "QuenzaRen: no run: no mode word given with /e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        ASSERT_TRUE(start.run(c.arguments(start))) << "did not end by itself";
        EXPECT_EQ(start.status(), 2) << start.standardError().toStdString();
        const QList<QByteArray> lines = start.ownLines();
        ASSERT_EQ(lines.size(), 1) << start.standardError().toStdString();
        EXPECT_TRUE(lines.front().startsWith(c.said)) << lines.front().toStdString();
        expectOnlyOwnLines(start);
        EXPECT_TRUE(start.exists("file1.txt"));
    }
}

// "/e" without "/x" where nobody can see the window: nobody could close it after the run, so the
// program ends by itself as with "/x", says so, and its status tells how the run went.
TEST(StartTest, ARunWithoutXWhereNobodyCanSeeTheWindowEndsAfterIt) {
    const struct {
        const char* what;
        const char* platform;
        QStringList mode;  // after "/e"
        int status;
        const char* said;  // a further line, or null
        bool renamed;
    } cases[] = {
        {"a clean run", "offscreen", {QStringLiteral("modereplace")}, 0, nullptr, true},
        {"the minimal platform", "minimal", {QStringLiteral("modereplace")}, 0, nullptr, true},
        {"an unknown mode word",
         "offscreen",
         {QStringLiteral("modereplase")},
         2,
         "QuenzaRen: no run: unknown mode word \"modereplase\"",
         false},
        {"no mode word",
         "offscreen",
         {},
         2,
         "QuenzaRen: no run: no mode word given with /e",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        Start::Setting setting;
        setting.platform = QString::fromLatin1(c.platform);
        ASSERT_TRUE(start.run(
            QStringList{QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e")} + c.mode,
            setting))
            << "did not end by itself";
        EXPECT_EQ(start.status(), c.status) << start.standardError().toStdString();
        const QList<QByteArray> lines = start.ownLines();
        ASSERT_EQ(lines.size(), c.said ? 2 : 1) << start.standardError().toStdString();
        EXPECT_TRUE(
            lines.front().startsWith("QuenzaRen: no /x given, but nobody can see the window"))
            << lines.front().toStdString();
        if (c.said) {
            EXPECT_TRUE(lines.back().startsWith(c.said)) << lines.back().toStdString();
        }
        EXPECT_EQ(start.exists("item1.txt"), c.renamed);
        EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
    }
}

// ---- Platforms ----

// A Wayland session that has ended leaves WAYLAND_DISPLAY naming a socket nobody listens on:
// a start that ends by itself runs offscreen, as with an X display that does not answer.
TEST(StartTest, AWaylandDisplayThatDoesNotAnswerFallsBackToOffscreen) {
    const struct {
        const char* what;
        const char* wayland;  // WAYLAND_DISPLAY, "" for none
        bool socketLeftBehind;
        const char* display;  // DISPLAY, "" for none
        const char* session;  // XDG_SESSION_TYPE, "" for none
    } cases[] = {
        {"a socket that is gone", "wayland-9", false, "", ""},
        {"a socket left behind", "wayland-9", true, "", "wayland"},
        {"with a dead X display beside it", "wayland-9", true, ":77", ""},
        {"a Wayland session without a socket", "", false, "", "wayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.display && ::access("/tmp/.X11-unix/X77", F_OK) == 0) {
            continue;  // that display is there after all
        }
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        const std::string runtime = start.root().mkdir("runtime");
        ::chmod(runtime.c_str(), 0700);
        if (c.socketLeftBehind) {
            // Bound, then closed: the file stays, and a connect is refused.
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            struct sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const std::string path = runtime + "/" + c.wayland;
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(socket);
        }
        Start::Setting setting;
        setting.platform.clear();
        setting.display = QString::fromLatin1(c.display);
        setting.environment = {{QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.wayland)},
                               {QStringLiteral("XDG_SESSION_TYPE"), QString::fromLatin1(c.session)},
                               {QStringLiteral("XDG_RUNTIME_DIR"), arg(runtime)}};
        ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
        EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
        EXPECT_TRUE(start.exists("item1.txt"));
        expectOnlyOwnLines(start);
    }
}

// A platform that cannot start (chosen, or Qt's own choice, without its display) ends the start
// with one line saying so and the status of a start that ran nothing, never with Qt's abort:
// nothing read, renamed or saved.
TEST(StartTest, APlatformThatCannotStartSaysSoAndEnds) {
    const struct {
        const char* what;
        const char* platform;  // "" for none chosen
        bool exitSwitch;
        const char* said;
    } cases[] = {
        {"X chosen without a display", "xcb", false,
         "QuenzaRen: cannot start: no window platform could be started (QT_QPA_PLATFORM=\"xcb\", "
         "DISPLAY not set, WAYLAND_DISPLAY not set)"},
        {"X chosen without a display, with /x", "xcb", true,
         "QuenzaRen: cannot start: no window platform could be started (QT_QPA_PLATFORM=\"xcb\""},
        {"none chosen, no display", "", false,
         "QuenzaRen: cannot start: no window platform could be started (QT_QPA_PLATFORM not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        const std::string before = start.savedSettings();
        Start::Setting setting;
        setting.platform = QString::fromLatin1(c.platform);
        setting.environment = {{QStringLiteral("DISPLAY"), QString()},
                               {QStringLiteral("WAYLAND_DISPLAY"), QString()}};
        QStringList arguments = {QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
                                 QStringLiteral("modereplace")};
        if (c.exitSwitch) {
            arguments.append(QStringLiteral("/x"));
        }
        ASSERT_TRUE(start.run(arguments, setting)) << "did not end by itself";
        EXPECT_EQ(start.status(), 2) << start.standardError().toStdString();
        const QList<QByteArray> lines = start.ownLines();
        ASSERT_EQ(lines.size(), 1) << start.standardError().toStdString();
        EXPECT_TRUE(lines.front().startsWith(c.said)) << lines.front().toStdString();
        EXPECT_TRUE(start.exists("file1.txt"));
        EXPECT_EQ(start.savedSettings(), before);
    }
}

// ---- Signals ----

// A signal at any moment of a start: while the system is still loading the program it ends it
// by the signal's default action, with nothing read or written; from the first instruction of
// the program on it closes it as by hand, saved, with status 128 + the signal, and a run it
// let start has its log lines; a start already over when it comes ended as without it. Never
// anything between.
TEST(StartTest, ASignalEarlyInAStartEndsItWholeOrNotAtAll) {
    for (const int delayMs : {0, 5, 15, 30, 60, 120, 250}) {
        SCOPED_TRACE(delayMs);
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        const std::string before = start.savedSettings();
        Start::Setting setting;
        setting.meanwhile = [delayMs](QProcess& process) {
            ::usleep(static_cast<useconds_t>(delayMs) * 1000);
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        };
        ASSERT_TRUE(start.run(replaceRun(start), setting)) << "did not end by itself";
        const std::string log = testsupport::readAll(start.programFile("log.txt"));
        if (start.status() == -1) {
            EXPECT_EQ(start.savedSettings(), before);
            EXPECT_TRUE(testsupport::entriesOf(start.root().file("program")).empty());
            EXPECT_TRUE(start.exists("file1.txt"));
        } else if (start.status() == 0) {
            // A quick start can be over before the signal comes: the run whole and saved.
            EXPECT_TRUE(start.exists("item1.txt"));
            EXPECT_NE(log.find("item1.txt"), std::string::npos) << log;
            EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
        } else {
            EXPECT_EQ(start.status(), 128 + SIGTERM) << start.standardError().toStdString();
            EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
            EXPECT_EQ(start.exists("item1.txt"), log.find("item1.txt") != std::string::npos) << log;
        }
    }
}

// ---- Standard error ----

// Standard error into a pipe nobody reads any more (a closed terminal's tee, "| head -n 1"):
// the lines are lost, but the run, its status and the saving are not.
TEST(StartTest, AClosedPipeOnStandardErrorEndsNothing) {
    const struct {
        const char* what;
        const char* mode;
        std::function<void(const Start&)> prepare;
        int status;
        const char* renamed;  // the total of renamed files saved
    } cases[] = {
        // Its warning line comes after the run.
        {"a run with a name clash", "modereplace",
         [](const Start& s) {
             s.put("file1.txt");
             s.put("item1.txt", "there before");
             s.put("file2.txt");
         },
         1, "totNumberOfFilesRenamedNew=1\n"},
        // Its box comes before the run.
        {"the Mp3 tab without its tag library", "modemp3",
         [](const Start& s) { s.put("file1.txt"); }, 0, "totNumberOfFilesRenamedNew=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        c.prepare(start);
        start.saveSettings({});
        Start::Setting setting;
        setting.standardErrorClosed = true;
        ASSERT_TRUE(start.run({QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
                               QString::fromLatin1(c.mode), QStringLiteral("/x")},
                              setting))
            << "did not end by itself";
        EXPECT_EQ(start.status(), c.status);
        const std::string saved = start.savedSettings();
        EXPECT_NE(saved.find("Main_Width="), std::string::npos);
        EXPECT_NE(saved.find(c.renamed), std::string::npos) << saved;
    }
}

// A line that comes from a message box names the program once, as every other line does.
TEST(StartTest, ALineFromABoxNamesTheProgramOnce) {
    Start start;
    start.put("file1.txt");
    start.saveSettings({});
    ASSERT_TRUE(start.run({QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
                           QStringLiteral("modemp3"), QStringLiteral("/x")}))
        << "did not end by itself";
    EXPECT_EQ(start.status(), 0) << start.standardError().toStdString();
    const QList<QByteArray> lines = start.ownLines();
    ASSERT_FALSE(lines.isEmpty());
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(line.contains("Quenza Renamer: ")) << line.toStdString();
    }
    EXPECT_TRUE(lines.front().startsWith("QuenzaRen: The Mp3 library failed to initialize!"))
        << lines.front().toStdString();
}

// ---- The program's own files ----

// The file manager's entries that cannot be written count as the settings do: the run goes on,
// one line names the file and the system's reason, errors.txt holds a line, and the status is 1.
TEST(StartTest, AFileManagerEntryThatCannotBeWrittenIsSaid) {
    const struct {
        const char* what;
        std::function<void(const Start&)> prepare;
        const char* named;  // in the line, after the sandbox
        const char* reason;
    } cases[] = {
        {"the kio folder is a file", [](const Start& s) { s.root().write("data/kio", "a file"); },
         "/data/kio/servicemenus/quenza-renamer.desktop\"", "already exists"},
        {"the nemo folder is a file", [](const Start& s) { s.root().write("data/nemo", "a file"); },
         "/data/nemo/actions/quenza-renamer.nemo_action\"", "already exists"},
        {"an entry is a link",
         [](const Start& s) {
             s.root().mkdir("data/nemo");
             s.root().mkdir("data/nemo/actions");
             fs::create_symlink(s.root().write("elsewhere", "not ours"),
                                s.root().file("data/nemo/actions/quenza-renamer.nemo_action"));
         },
         "/data/nemo/actions/quenza-renamer.nemo_action\"", "symbolic link"},
        {"the registry's lock is a link",
         [](const Start& s) {
             fs::create_symlink(s.root().file("elsewhere"),
                                s.root().file("config/Tessaly/registry.txt.lock"));
         },
         "/config/Tessaly/registry.txt.lock\"", "symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start;
        start.put("file1.txt");
        start.saveSettings({});
        c.prepare(start);
        ASSERT_TRUE(start.run(replaceRun(start))) << "did not end by itself";
        EXPECT_EQ(start.status(), 1) << start.standardError().toStdString();
        EXPECT_TRUE(start.exists("item1.txt"));
        const QList<QByteArray> lines = start.ownLines();
        ASSERT_EQ(lines.size(), 1) << start.standardError().toStdString();
        const QByteArray& line = lines.front();
        EXPECT_TRUE(line.startsWith("QuenzaRen: Error creating keys in registry! "))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QByteArray::fromStdString(start.root().path()) + c.named))
            << line.toStdString();
        EXPECT_TRUE(line.contains(c.reason)) << line.toStdString();
        const std::string errors = testsupport::readAll(start.programFile("errors.txt"));
        EXPECT_NE(errors.find("Error creating keys in registry!"), std::string::npos) << errors;
        EXPECT_NE(start.savedSettings().find("Main_Width="), std::string::npos);
        if (fs::exists(start.root().file("elsewhere"))) {
            EXPECT_EQ(testsupport::readAll(start.root().file("elsewhere")), "not ours");
        }
    }
}

}  // namespace
