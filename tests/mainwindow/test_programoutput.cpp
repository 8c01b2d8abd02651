// What the program started as a process says: on standard error, in the line after a run, and
// nothing a terminal acts on.
#include <gtest/gtest.h>

#include "tests/mainwindow/programfiles.h"

namespace programtests {
namespace {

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
}  // namespace programtests
