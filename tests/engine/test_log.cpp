#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/log.h"
#include "platform/errortext.h"
#include "platform/process/stopsignals.h"
#include "platform/text/localetext.h"
#include "tests/support/lostatclose.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

// Each test gets its own program folder, so the logs start out missing.
class LogTest : public testing::Test {
protected:
    void SetUp() override { engine::setErrorsLogged(false); }

    std::string read(const char* name) const { return testsupport::readAll(folder_.file(name)); }

    testsupport::TempDir folder_;
    testsupport::ProgramFolderOverride programFolder_{folder_.path()};
};

// The lines of a log, each without its CR LF, after checking that every line ends with one.
QStringList linesOf(const std::string& content) {
    QString text = QString::fromStdString(content);
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
}

// Takes the write failures and checks them, log by log (errors.txt, then log.txt): how many
// lines each lacks and a text its reason holds.
QList<engine::WriteFailure> expectFailures(
    std::initializer_list<std::pair<int, const char*>> expected) {
    const QList<engine::WriteFailure> failures = engine::takeWriteFailures();
    EXPECT_EQ(failures.size(), static_cast<qsizetype>(expected.size()));
    qsizetype i = 0;
    for (const auto& [lines, reason] : expected) {
        if (i == failures.size()) {
            break;
        }
        EXPECT_EQ(failures[i].lines, lines);
        EXPECT_TRUE(failures[i].reason.contains(QLatin1String(reason)))
            << failures[i].reason.toStdString();
        ++i;
    }
    return failures;
}

TEST_F(LogTest, ErrorLineCarriesTheDateTimePrefixAndCreatesTheFile) {
    const QString before = platform::dateTimeText(QDateTime::currentDateTime());
    engine::logError("Error 5 (Invalid procedure call or argument) Test: FILE=a b");
    const QString after = platform::dateTimeText(QDateTime::currentDateTime());

    const QStringList lines = linesOf(read("errors.txt"));
    ASSERT_EQ(lines.size(), 1);
    const QString message = ") Error 5 (Invalid procedure call or argument) Test: FILE=a b";
    EXPECT_TRUE(lines[0] == "(" + before + message || lines[0] == "(" + after + message)
        << lines[0].toStdString();
    EXPECT_TRUE(engine::errorsLogged());
    EXPECT_EQ(read("log.txt"), "");
}

TEST_F(LogTest, LinesAppendInCallOrder) {
    const qint64 secondBefore = QDateTime::currentSecsSinceEpoch();
    engine::logRun("first");
    engine::logRun("second");
    const bool sameSecond = QDateTime::currentSecsSinceEpoch() == secondBefore;
    engine::logRun("");
    const QStringList lines = linesOf(read("log.txt"));
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression prefix(R"(^\([^)]+\) )");
    EXPECT_TRUE(lines[0].endsWith(") first") && prefix.match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[1].endsWith(") second"));
    EXPECT_TRUE(lines[2].endsWith(") ")) << "an empty message leaves the prefix alone";
    // Both lines of the same second carry the same prefix (the clock may tick between them).
    if (sameSecond) {
        EXPECT_EQ(lines[0].section(')', 0, 0), lines[1].section(')', 0, 0));
    }
}

TEST_F(LogTest, RunLogLeavesTheErrorFlagAlone) {
    engine::logRun("File Renamed: /a -> /b");
    EXPECT_FALSE(engine::errorsLogged());
    engine::setErrorsLogged(true);
    engine::logRun("again");
    EXPECT_TRUE(engine::errorsLogged());
}

// A line break inside a message would forge a second entry: it is shown, not written.
TEST_F(LogTest, LineBreaksInAMessageAreShownSoOneEntryIsOneLine) {
    engine::logError("one\r\ntwo");
    const std::string content = read("errors.txt");
    EXPECT_NE(content.find(") one\\r\\ntwo\r\n"), std::string::npos) << content;
}

// A run keeps log.txt open between its lines, yet every line is on disk as it happens, in order,
// and after the run the next line opens the file afresh.
TEST_F(LogTest, ARunsLinesGoOutAsTheyHappenThroughOneOpenFile) {
    {
        const engine::RunLogSession outer;
        engine::logRun("first");
        EXPECT_EQ(linesOf(read("log.txt")).size(), 1);
        {
            const engine::RunLogSession nested;
            engine::logRun("second");
        }
        engine::logRun("third");
        const QStringList lines = linesOf(read("log.txt"));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[2].endsWith(") third"));
    }
    // The run is over: a log moved away meanwhile gets a new file, not the old one's lines.
    std::rename(folder_.file("log.txt").c_str(), folder_.file("old.txt").c_str());
    engine::logRun("after");
    EXPECT_EQ(linesOf(read("log.txt")).size(), 1);
    EXPECT_EQ(linesOf(read("old.txt")).size(), 3);
}

// The file a run holds open is no longer log.txt once something else took its name (it was
// deleted, moved away, or a link or a folder was put there): a line written to it would reach
// nobody's log yet count as written. The next line goes to whatever log.txt is now, on the
// same terms as any open: a new file where none is, never through a link, never into a folder;
// a line that cannot go there is counted as unwritten, with the reason.
TEST_F(LogTest, ALogReplacedDuringARunIsFollowedAndNeverWrittenThrough) {
    const std::string log = folder_.file("log.txt");
    const std::string elsewhere = folder_.write("elsewhere.txt", "kept\n");
    const struct {
        const char* what;
        std::function<void()> replace;
        bool written;
        const char* reason;
    } cases[] = {
        {"deleted", [&] { std::remove(log.c_str()); }, true, ""},
        {"moved away", [&] { std::rename(log.c_str(), folder_.file("rotated.txt").c_str()); }, true,
         ""},
        {"a link",
         [&] {
             std::remove(log.c_str());
             ASSERT_EQ(::symlink(elsewhere.c_str(), log.c_str()), 0);
         },
         false, "symbolic link"},
        {"a folder",
         [&] {
             std::remove(log.c_str());
             ::mkdir(log.c_str(), 0755);
         },
         false, "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(folder_.file("rotated.txt").c_str());
        ::rmdir(log.c_str());
        std::remove(log.c_str());
        (void)engine::takeWriteFailures();
        const int unwrittenBefore = engine::runLinesUnwritten();
        {
            const engine::RunLogSession session;
            engine::logRun("File Renamed: a -> b");
            c.replace();
            engine::logRun("File Renamed: c -> d");
            {
                const engine::RunLogBatch batch;
                engine::logRun("File Renamed: e -> f");
            }
        }
        EXPECT_EQ(testsupport::readAll(elsewhere), "kept\n");
        const QList<engine::WriteFailure> failures = engine::takeWriteFailures();
        if (c.written) {
            EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 0);
            EXPECT_TRUE(failures.isEmpty());
            const QStringList lines = linesOf(read("log.txt"));
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].endsWith(") File Renamed: c -> d")) << lines[0].toStdString();
            EXPECT_TRUE(lines[1].endsWith(") File Renamed: e -> f")) << lines[1].toStdString();
        } else {
            EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 2);
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures[0].lines, 2);
            EXPECT_TRUE(failures[0].reason.contains(QLatin1String(c.reason)))
                << failures[0].reason.toStdString();
        }
    }
}

TEST_F(LogTest, UnwritableLogDropsTheLineButStillFlagsTheError) {
    // A folder where the log file should be: no process, root included, can append to it.
    folder_.mkdir("errors.txt");
    folder_.mkdir("log.txt");
    engine::logError("lost");
    engine::logRun("lost too");
    EXPECT_TRUE(engine::errorsLogged());
}

// What the end of a run reports: the lines that reached each log, counted as they did (a
// batch of a run's lines is one write, and so all written or none), the warning lines among
// them, and once per log the lines that did not, with the first reason.
TEST_F(LogTest, LinesAreCountedAsWrittenOrNot) {
    (void)engine::takeWriteFailures();
    const int errorsBefore = engine::errorLinesWritten();
    const int warningsBefore = engine::warningLinesWritten();
    const int unwrittenBefore = engine::runLinesUnwritten();
    {
        const engine::RunLogSession session;
        engine::logRun("File Renamed: a -> b");
        engine::logRun("WARNING: Couldn't rename file <c>");
        engine::logError("Error 53 (File not found) d");
        {
            const engine::RunLogBatch batch;
            engine::logRun("WARNING! Change File Modified Date Failed: e");
            engine::logRun("WARNING! Change File Accessed Date Failed: e");
        }
    }
    EXPECT_EQ(engine::errorLinesWritten() - errorsBefore, 1);
    EXPECT_EQ(engine::warningLinesWritten() - warningsBefore, 3);
    EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 0);
    EXPECT_TRUE(engine::takeWriteFailures().isEmpty());

    std::remove(folder_.file("log.txt").c_str());
    std::remove(folder_.file("errors.txt").c_str());
    folder_.mkdir("errors.txt");
    folder_.mkdir("log.txt");
    {
        const engine::RunLogSession session;
        engine::logError("Error 53 (File not found) lost");
        engine::logRun("WARNING: Couldn't rename file <lost>");
        const engine::RunLogBatch batch;
        engine::logRun("File Renamed: lost -> too");
        engine::logRun("WARNING! Change File Modified Date Failed: lost");
    }
    EXPECT_EQ(engine::errorLinesWritten() - errorsBefore, 1);
    EXPECT_EQ(engine::warningLinesWritten() - warningsBefore, 3);
    EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 3);
    expectFailures({{1, "errors.txt"}, {3, "log.txt"}});
    EXPECT_TRUE(engine::runLinesUnwrittenNote(3).contains("3 lines"));
    EXPECT_TRUE(engine::takeWriteFailures().isEmpty());
}

// A line whose loss the file system reports only at the close (NFS, FUSE, a quota) is a line
// not written, and said at the end of the run like any other.
TEST_F(LogTest, ALineLostAtTheCloseCountsAsNotWritten) {
    (void)engine::takeWriteFailures();
    const int errorsBefore = engine::errorLinesWritten();
    const int unwrittenBefore = engine::runLinesUnwritten();
    {
        const testsupport::LostAtClose lost;
        engine::logError("Error 53 (File not found) lost");
        engine::logRun("File Renamed: lost -> too");
    }
    EXPECT_EQ(engine::errorLinesWritten(), errorsBefore);
    EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 1);
    expectFailures({{1, "errors.txt"}, {1, "log.txt"}});
}

// A run keeps log.txt open: where the file system says only at its close that what was written
// is lost, every line written through that open file counts as not written (its warning as no
// warning written), in one failure with the close's reason, whichever close it is; the lines of
// a later open are not touched.
TEST_F(LogTest, ARunsLinesLostAtTheLogsCloseCountAsNotWritten) {
    const std::string log = folder_.file("log.txt");
    const std::string rotated = folder_.file("rotated.txt");
    const struct {
        const char* what;
        // Ends the open file (or the session) while every close fails.
        std::function<void(std::optional<engine::RunLogSession>&)> close;
    } cases[] = {
        {"at the session's end", [](auto& session) { session.reset(); }},
        {"before the run's report, the session going on", [](auto&) { engine::closeRunLog(); }},
        {"for a log.txt moved away meanwhile",
         [&](auto&) {
             ASSERT_EQ(std::rename(log.c_str(), rotated.c_str()), 0);
             engine::logRun("File Renamed: g -> h");  // to the new log.txt, kept
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(log.c_str());
        std::remove(rotated.c_str());
        (void)engine::takeWriteFailures();
        const int warningsBefore = engine::warningLinesWritten();
        const int unwrittenBefore = engine::runLinesUnwritten();
        {
            std::optional<engine::RunLogSession> session;
            session.emplace();
            engine::logRun("File Renamed: a -> b");
            engine::logRun("WARNING: Couldn't rename file <c>");
            {
                const engine::RunLogBatch batch;
                engine::logRun("File Renamed: e -> f");
                engine::logRun("File Renamed: f -> g");
            }
            {
                const testsupport::LostAtClose lost;
                c.close(session);
            }
            engine::logRun("File Renamed: i -> j");
        }
        EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 4);
        EXPECT_EQ(engine::warningLinesWritten() - warningsBefore, 0);
        const QString reason = expectFailures({{4, "log.txt"}}).value(0).reason;
        EXPECT_TRUE(reason.contains(QString::fromStdString(platform::systemErrorText(EIO))))
            << reason.toStdString();
        EXPECT_TRUE(linesOf(read("log.txt")).last().endsWith(") File Renamed: i -> j"));
    }
}

// A disk that fills part way through a batch's write keeps the lines that fit, whole, and counts
// exactly the others as not written (a warning among them as no warning written).
TEST_F(LogTest, ABatchCutShortKeepsTheLinesThatFitAndCountsTheRest) {
    (void)engine::takeWriteFailures();
    const int warningsBefore = engine::warningLinesWritten();
    const int unwrittenBefore = engine::runLinesUnwritten();
    // Long lines: the date's text may differ by a character or two from line to line.
    const QString tail(1000, u'x');
    const engine::RunLogSession session;
    engine::logRun(QStringLiteral("File Renamed: ") + tail);
    struct stat written {};
    ASSERT_EQ(::stat(folder_.file("log.txt").c_str(), &written), 0);
    const auto line = static_cast<rlim_t>(written.st_size);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = line + 2 * line + line / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    {
        const engine::RunLogBatch batch;
        engine::logRun(QStringLiteral("File Renamed: ") + tail);
        engine::logRun(QStringLiteral("WARNING: Couldn't rename file <") + tail);
        engine::logRun(QStringLiteral("WARNING: Couldn't rename file <") + tail);
        engine::logRun(QStringLiteral("File Renamed: ") + tail);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    const QStringList lines = linesOf(read("log.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(tail));
    EXPECT_TRUE(lines[2].endsWith(tail));
    EXPECT_EQ(engine::warningLinesWritten() - warningsBefore, 1);
    EXPECT_EQ(engine::runLinesUnwritten() - unwrittenBefore, 2);
    const QList<engine::WriteFailure> failures = engine::takeWriteFailures();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].lines, 2);
}

// A second stop signal while a run's lines wait (a block of changes made, their lines not yet
// written) ends the program only once they are: no change goes without its line.
TEST_F(LogTest, ASecondStopSignalStillLeavesEveryWaitingLineInTheLog) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            platform::installStopSignals();
            const engine::RunLogSession session;
            {
                const engine::RunLogBatch batch;
                engine::logRun("File Renamed: a -> b");
                std::raise(SIGTERM);
                engine::logRun("File Renamed: c -> d");
                std::raise(SIGTERM);
                engine::logRun("File Renamed: e -> f");
            }
            engine::logRun("File Renamed: g -> h");
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    const QStringList lines = linesOf(read("log.txt"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(") File Renamed: a -> b"));
    EXPECT_TRUE(lines[2].endsWith(") File Renamed: e -> f"));
    EXPECT_TRUE(lines[3].endsWith(") File Renamed: g -> h"));
}

TEST_F(LogTest, MissingProgramFolderDropsTheLine) {
    setenv("QUENZA_PROGRAM_DIR", folder_.file("does-not-exist").c_str(), 1);
    engine::logError("lost");
    EXPECT_TRUE(engine::errorsLogged());
}

TEST_F(LogTest, NonAsciiTextIsKept) {
    engine::logRun("Grüße → 東京");
    const QStringList lines = linesOf(read("log.txt"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(") Grüße → 東京")));
}

TEST(ErrorLine, ComposesNumberDescriptionAndContext) {
    EXPECT_EQ(engine::errorLine(engine::kOverflow, "Number Normalize: 12%1"),
              QString("Error 6 (Overflow) Number Normalize: 12%1"));
}

}  // namespace
