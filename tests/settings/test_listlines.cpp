// The lines of the two lists the program writes back, as a person wrote them: each entry left
// alone keeps its own line through an edit of the list, and lines that are no entry are named
// in the error log without flooding it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>

#include "engine/lists.h"
#include "settings/errormemory.h"
#include "settings/external/textlists.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::TempDir;

// The folder the lists lie in, as the program names it.
QString folderOf(const TempDir& dir) {
    return QString::fromStdString(dir.path()) + "/";
}

// An edit of one entry rewrites the file, and every entry the user did not touch goes back as
// the line it came from: blanks around a word, a number written "007", a note after the sixth
// field, even when entries were moved or repeat.
TEST(SaveLists, EntriesNobodyChangedKeepTheirLinesWhenTheListIsEdited) {
    TempDir dir;
    TempDir program;
    testsupport::ScopedEnv redirect("QUENZA_PROGRAM_DIR", program.path().c_str());
    dir.write("exceptions.txt", "  IBM \r\nNASA\r\nMcDonald\t\r\n IBM\r\n");
    dir.write("replace.txt",
              "a/b/1/0/007/0/my note\r\n"
              "c/d/0/0/0/0\r\n"
              "e/f/0/1/1.0/2\r\n"
              "a/b/1/0/7/0\r\n");
    settings::ErrorMemory errors;
    engine::TextLists lists;
    lists.exceptionsList = settings::readExceptions(folderOf(dir), errors, nullptr,
                                                    &lists.exceptionsKept, &lists.exceptionsForm);
    lists.exceptionsOnFile = lists.exceptionsList;
    lists.batchReplaceList = settings::readBatchReplace(
        folderOf(dir), errors, nullptr, &lists.batchReplaceKept, &lists.batchReplaceForm);
    lists.batchReplaceOnFile = lists.batchReplaceList;
    ASSERT_EQ(lists.exceptionsList, QStringList({"IBM", "NASA", "McDonald\t", "IBM"}));
    ASSERT_EQ(lists.batchReplaceList.size(), 4);

    lists.exceptionsList.removeAt(1);
    lists.exceptionsList.append(QStringLiteral("Quenza"));
    lists.batchReplaceList.removeAt(1);
    lists.batchReplaceList.move(1, 0);
    lists.batchReplaceList.append({"g", "h", 0, 0, 0, 0});
    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")),
              "  IBM \r\nMcDonald\t\r\n IBM\r\nQuenza\r\n");
    EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")),
              "e/f/0/1/1.0/2\r\n"
              "a/b/1/0/007/0/my note\r\n"
              "a/b/1/0/7/0\r\n"
              "g/h/0/0/0/0\r\n");
}

// A file of many such lines (another text saved as replace.txt) names the first ten and counts
// the rest in one line, at every start: the log does not grow by the file's size each time.
TEST(BatchReplace, ManyLinesThatAreNoItemsAreCountedBeyondTheFirstFew) {
    TempDir dir;
    TempDir program;
    testsupport::ScopedEnv redirect("QUENZA_PROGRAM_DIR", program.path().c_str());
    std::string content = "a/b/0/0/0/0\r\n";
    for (int i = 0; i < 5000; ++i) {
        content += "prose line " + std::to_string(i) + "\r\n";
    }
    dir.write("replace.txt", content);
    settings::ErrorMemory errors;
    EXPECT_EQ(settings::readBatchReplace(folderOf(dir), errors),
              QList<engine::BatchReplaceItem>({{"a", "b", 0, 0, 0, 0}}));
    const QStringList log = QString::fromStdString(testsupport::readAll(program.file("errors.txt")))
                                .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 11);
    EXPECT_TRUE(log[0].contains("\"prose line 0\"")) << log[0].toStdString();
    EXPECT_TRUE(log[9].contains("\"prose line 9\"")) << log[9].toStdString();
    EXPECT_TRUE(
        log[10].endsWith("replace.txt: 4990 more lines are no batch items and are not "
                         "used; they stay in the file"))
        << log[10].toStdString();
}

}  // namespace
