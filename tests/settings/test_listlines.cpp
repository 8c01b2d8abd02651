// The lines of the two lists the program writes back, as a person wrote them: each entry left
// alone keeps its own line and line end through an edit of the list, notes stay beside their
// items, the file keeps its form, and lines that are no entry are named in the error log
// without flooding it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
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

// A person's note stands above the item it speaks of. An edit of the list keeps it there: a note
// moves with its item, and stays where it stood when its item is removed; the notes above the
// first item head the file, those after the last one follow the items the file had. A removal
// takes away that item's line alone, line ends included.
TEST(BatchReplace, NotesStayBesideTheirItemsThroughAnEdit) {
    const std::string file =
        "# my list\r\n"
        "a/1/0/0/0/0\r\n"
        "# colours\r\n"
        "red/rot/0/0/0/0\r\n"
        "# animals\r\n"
        "dog/Hund/0/0/0/0\r\n"
        "cat/Katze/0/0/0/0\r\n"
        "# end";
    const engine::BatchReplaceItem added{"new", "neu", 0, 0, 0, 0};
    const struct {
        const char* label;
        std::function<void(QList<engine::BatchReplaceItem>&)> edit;
        std::string expected;
    } cases[] = {
        {"the first item removed",
         [](QList<engine::BatchReplaceItem>& list) { list.removeFirst(); },
         "# my list\r\n# colours\r\nred/rot/0/0/0/0\r\n# animals\r\ndog/Hund/0/0/0/0\r\n"
         "cat/Katze/0/0/0/0\r\n# end"},
        {"an item with a note removed",
         [](QList<engine::BatchReplaceItem>& list) { list.removeAt(2); },
         "# my list\r\na/1/0/0/0/0\r\n# colours\r\nred/rot/0/0/0/0\r\n# animals\r\n"
         "cat/Katze/0/0/0/0\r\n# end"},
        {"the last item removed", [](QList<engine::BatchReplaceItem>& list) { list.removeLast(); },
         "# my list\r\na/1/0/0/0/0\r\n# colours\r\nred/rot/0/0/0/0\r\n# animals\r\n"
         "dog/Hund/0/0/0/0\r\n# end"},
        {"an item moved to the end", [](QList<engine::BatchReplaceItem>& list) { list.move(1, 3); },
         "# my list\r\na/1/0/0/0/0\r\n# animals\r\ndog/Hund/0/0/0/0\r\ncat/Katze/0/0/0/0\r\n"
         "# colours\r\nred/rot/0/0/0/0\r\n# end"},
        {"the first item moved down",
         [](QList<engine::BatchReplaceItem>& list) { list.move(0, 1); },
         "# my list\r\n# colours\r\nred/rot/0/0/0/0\r\na/1/0/0/0/0\r\n# animals\r\n"
         "dog/Hund/0/0/0/0\r\ncat/Katze/0/0/0/0\r\n# end"},
        {"an item added in the middle and at the end",
         [&](QList<engine::BatchReplaceItem>& list) {
             list.insert(2, added);
             list.append(added);
         },
         "# my list\r\na/1/0/0/0/0\r\n# colours\r\nred/rot/0/0/0/0\r\nnew/neu/0/0/0/0\r\n"
         "# animals\r\ndog/Hund/0/0/0/0\r\ncat/Katze/0/0/0/0\r\n# end\r\nnew/neu/0/0/0/0\r\n"},
        {"every item removed", [](QList<engine::BatchReplaceItem>& list) { list.clear(); },
         "# my list\r\n# colours\r\n# animals\r\n# end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("replace.txt", file);
        settings::ErrorMemory errors;
        engine::TextLists lists;
        lists.batchReplaceList = settings::readBatchReplace(
            folderOf(dir), errors, nullptr, &lists.batchReplaceKept, &lists.batchReplaceForm);
        lists.batchReplaceOnFile = lists.batchReplaceList;
        ASSERT_EQ(lists.batchReplaceList.size(), 4);
        c.edit(lists.batchReplaceList);
        ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
        EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")), c.expected);
        EXPECT_EQ(settings::readBatchReplace(folderOf(dir), errors), lists.batchReplaceList);
    }
}

// A list edited and saved keeps the form its file had: the byte order mark a Windows editor
// put first, and LF alone where the file ended its lines so (CR LF where it had no line end).
TEST(SaveLists, AnEditedListKeepsItsFilesByteOrderMarkAndLineEnds) {
    const struct {
        const char* label;
        const char* exceptions;
        const char* replace;
        const char* exceptionsAfter;
        const char* replaceAfter;
    } cases[] = {
        {"byte order mark, LF", "\xEF\xBB\xBFIBM\n",
         "\xEF\xBB\xBF"
         "a/b/0/0/0/0\n",
         "\xEF\xBB\xBFIBM\nNASA\n",
         "\xEF\xBB\xBF"
         "a/b/0/0/0/0\nc/d/0/0/0/0\n"},
        {"CR LF", "IBM\r\n", "a/b/0/0/0/0\r\n", "IBM\r\nNASA\r\n",
         "a/b/0/0/0/0\r\nc/d/0/0/0/0\r\n"},
        {"no line end, LF before a note", "IBM", "a/b/0/0/0/0\n# mine", "IBM\r\nNASA\r\n",
         "a/b/0/0/0/0\n# mine\nc/d/0/0/0/0\n"},
        // As old Mac editors saved them.
        {"CR alone", "IBM\rMcDonald\r", "a/b/0/0/0/0\r# mine\r", "IBM\rMcDonald\rNASA\r",
         "a/b/0/0/0/0\r# mine\rc/d/0/0/0/0\r"},
        {"CR alone, no end on the last line", "IBM", "a/b/0/0/0/0\r# mine", "IBM\r\nNASA\r\n",
         "a/b/0/0/0/0\r# mine\rc/d/0/0/0/0\r"},
        // Lines added by another editor keep the end it gave them.
        {"mixed line ends", "IBM\r\nMcDonald\nQuenza", "a/b/0/0/0/0\n\r\n# mine\r",
         "IBM\r\nMcDonald\nQuenza\r\nNASA\r\n", "a/b/0/0/0/0\n\r\n# mine\rc/d/0/0/0/0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("exceptions.txt", c.exceptions);
        dir.write("replace.txt", c.replace);
        settings::ErrorMemory errors;
        engine::TextLists lists;
        lists.exceptionsList = settings::readExceptions(
            folderOf(dir), errors, nullptr, &lists.exceptionsKept, &lists.exceptionsForm);
        lists.exceptionsOnFile = lists.exceptionsList;
        lists.batchReplaceList = settings::readBatchReplace(
            folderOf(dir), errors, nullptr, &lists.batchReplaceKept, &lists.batchReplaceForm);
        lists.batchReplaceOnFile = lists.batchReplaceList;

        lists.exceptionsList.append(QStringLiteral("NASA"));
        engine::BatchReplaceItem item;
        item.find = QStringLiteral("c");
        item.replace = QStringLiteral("d");
        lists.batchReplaceList.append(item);
        ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
        EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")), c.exceptionsAfter);
        EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")), c.replaceAfter);
    }
}

}  // namespace
