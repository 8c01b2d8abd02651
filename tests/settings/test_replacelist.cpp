// replace.txt: the lines that are items of the batch replace list, and the lines that are not.
#include <gtest/gtest.h>

#include "tests/settings/textliststest.h"

namespace textliststests {
namespace {

// ---------------------------------------------------------------------------------------------
// replace.txt

TEST(BatchReplace, LinesNeedSixFieldsAFindTextAndNumbersInRange) {
    struct Case {
        const char* line;
        std::optional<BatchReplaceItem> expected;  // {find, replace, cs, swap, count, start}
    };
    const Case cases[] = {
        {"a/b/0/1/2/3", BatchReplaceItem{"a", "b", 0, 1, 3, 2}},
        {"a//1/0/999/0", BatchReplaceItem{"a", "", 1, 0, 0, 999}},
        {"a/b/1/0/5/7/extra/more", BatchReplaceItem{"a", "b", 1, 0, 7, 5}},
        {"a/b/ 1 / 0 /+5/ 7 ", BatchReplaceItem{"a", "b", 1, 0, 7, 5}},
        {"a/b/0.4/0.5/2.5/998.5", BatchReplaceItem{"a", "b", 0, 0, 998, 2}},
        {"a/b/-0.4/1./.5/3.5", BatchReplaceItem{"a", "b", 0, 1, 4, 0}},
        {" #a/b/0/0/0/0", BatchReplaceItem{" #a", "b", 0, 0, 0, 0}},
        {" / /0/0/0/0", BatchReplaceItem{" ", " ", 0, 0, 0, 0}},
        {"a/b/2/0/0/0", std::nullopt},
        {"a/b/-1/0/0/0", std::nullopt},
        {"a/b/x/0/0/0", std::nullopt},
        {"a/b//0/0/0", std::nullopt},
        {"a/b/0/2/0/0", std::nullopt},
        {"a/b/0/-1/0/0", std::nullopt},
        {"a/b/0/y/0/0", std::nullopt},
        {"a/b/0/0/1000/0", std::nullopt},
        {"a/b/0/0/-1/0", std::nullopt},
        {"a/b/0/0/999.5/0", std::nullopt},
        {"a/b/0/0/0/1000", std::nullopt},
        {"a/b/0/0/0/-1", std::nullopt},
        {"a/b/0/0/0/", std::nullopt},
        {"a/b/0/0/0/1e2", std::nullopt},
        {"a/b/0/0/0/&H1", std::nullopt},
        {"a/b/0/0/0/1 2", std::nullopt},
        {"a/b/0/0/0/.", std::nullopt},
        {"a/b/0/0/0", std::nullopt},
        {"/b/0/0/0/0", std::nullopt},
        {"#a/b/0/0/0/0", std::nullopt},
        {"//a/b/0/0/0/0", std::nullopt},
        {"", std::nullopt},
    };
    // All lines in one file: the valid ones load in order, the others are no items.
    std::string content;
    QList<BatchReplaceItem> expected;
    for (const Case& c : cases) {
        content += std::string(c.line) + "\r\n";
        if (c.expected) {
            expected.append(*c.expected);
        }
    }
    TempDir dir;
    dir.write("replace.txt", content);
    ErrorMemory errors;
    EXPECT_EQ(settings::readBatchReplace(folderOf(dir), errors), expected);
    EXPECT_FALSE(errors.last().has_value());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir single;
        single.write("replace.txt", std::string(c.line) + "\n");
        const auto items = settings::readBatchReplace(folderOf(single), errors);
        EXPECT_EQ(items,
                  c.expected ? QList<BatchReplaceItem>{*c.expected} : QList<BatchReplaceItem>{});
    }
}

// A line that is no item does not take part in a run, and the error log names it; the notes,
// blank lines and such lines of the file come back where they stood when the list is saved
// after an edit, so that nothing the person wrote there is lost.
TEST(BatchReplace, LinesThatAreNoItemsAreNamedAndKeptWhenTheListIsSaved) {
    TempDir dir;
    TempDir program;
    ProgramFolderOverride redirect(program.path());
    dir.write("replace.txt",
              "# my replacements\r\n"
              "a/b/0/0/0/0\r\n"
              "M\xFCller/Mueller/0/0/0/1000\r\n"
              "\r\n"
              "// more\r\n"
              "c/d/1/0/0/0\r\n"
              "unfinished\r\n");
    ErrorMemory errors;
    engine::TextLists lists;
    lists.batchReplaceList =
        settings::readBatchReplace(folderOf(dir), errors, nullptr, &lists.batchReplaceKept);
    lists.batchReplaceOnFile = lists.batchReplaceList;
    EXPECT_EQ(lists.batchReplaceList,
              QList<BatchReplaceItem>({{"a", "b", 0, 0, 0, 0}, {"c", "d", 1, 0, 0, 0}}));
    EXPECT_FALSE(errors.last().has_value());
    const std::string log = testsupport::readAll(program.file("errors.txt"));
    EXPECT_NE(log.find("\"M\xFCller/Mueller/0/0/0/1000\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"unfinished\""), std::string::npos) << log;
    EXPECT_EQ(log.find("my replacements"), std::string::npos) << log;
    EXPECT_EQ(log.find("more"), std::string::npos) << log;

    // An item added at the end, then the first one removed.
    lists.batchReplaceList.append({"e", "f", 0, 0, 0, 0});
    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")),
              "# my replacements\r\n"
              "a/b/0/0/0/0\r\n"
              "M\xFCller/Mueller/0/0/0/1000\r\n"
              "\r\n"
              "// more\r\n"
              "c/d/1/0/0/0\r\n"
              "unfinished\r\n"
              "e/f/0/0/0/0\r\n");
    // Only the item's own line goes: the others stay beside the items they stood beside.
    lists.batchReplaceList.removeFirst();
    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")),
              "# my replacements\r\n"
              "M\xFCller/Mueller/0/0/0/1000\r\n"
              "\r\n"
              "// more\r\n"
              "c/d/1/0/0/0\r\n"
              "unfinished\r\n"
              "e/f/0/0/0/0\r\n");
}

TEST(BatchReplace, CaptionCountsItems) {
    EXPECT_EQ(settings::batchReplaceCaption(0), "0 items in batch replace list...");
    EXPECT_EQ(settings::batchReplaceCaption(1), "1 item in batch replace list...");
    EXPECT_EQ(settings::batchReplaceCaption(2), "2 items in batch replace list...");
    EXPECT_EQ(settings::batchReplaceCaption(120), "120 items in batch replace list...");
}

}  // namespace
}  // namespace textliststests
