// Saving exceptions.txt and replace.txt from the lists in memory.
#include <gtest/gtest.h>

#include "tests/settings/textliststest.h"

namespace textliststests {
namespace {

// ---------------------------------------------------------------------------------------------
// Saving

TEST(SaveLists, WritesBothFilesFromMemoryAndTheyLoadBack) {
    TempDir dir;
    TempDir program;
    ProgramFolderOverride redirect(program.path());
    engine::TextLists lists;
    lists.exceptionsList = {"IBM", "McDonald", QString::fromUtf8("Caf\xC3\xA9")};
    lists.batchReplaceList = {
        {"a", "b", 1, 0, 3, 7},    // count 3, start 7: the file holds start first
        {"", "lost", 0, 0, 0, 0},  // no find text: not written
        {"x", "0/1", 0, 0, 6, 5},  // "/" separates the fields: not written
        {"p/q", "r", 1, 1, 0, 0},
        {"#1", "one", 0, 0, 0, 0},  // would read back as a comment: not written
        {"line\nbreak", "x", 0, 0, 0, 0},
        {"mixed", "", 0, 1, 999, 0},
    };
    EXPECT_TRUE(settings::saveLists(folderOf(dir), lists));

    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")),
              "IBM\r\nMcDonald\r\nCaf\xC3\xA9\r\n");
    EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")),
              "a/b/1/0/7/3\r\n"
              "mixed//0/1/0/999\r\n");
    // Every item left out is named in the error log.
    const std::string log = testsupport::readAll(program.file("errors.txt"));
    for (const char* find : {"\"x\" -> \"0/1\"", "\"p/q\"", "\"#1\"", "\"line\\nbreak\""}) {
        EXPECT_NE(log.find(find), std::string::npos) << find << " in " << log;
    }

    ErrorMemory errors;
    EXPECT_EQ(settings::readExceptions(folderOf(dir), errors), lists.exceptionsList);
    EXPECT_EQ(settings::readBatchReplace(folderOf(dir), errors),
              QList<BatchReplaceItem>({{"a", "b", 1, 0, 3, 7}, {"mixed", "", 0, 1, 999, 0}}));
}

// The lists are the user's data: bytes that are not UTF-8 (a word typed in Windows-1252) come
// back from a load and a save unchanged, and read as the names with the same bytes read.
TEST(SaveLists, BytesOutsideUtf8SurviveALoadAndASaveAndMatchTheirNames) {
    TempDir dir;
    TempDir program;
    ProgramFolderOverride redirect(program.path());
    const std::string exceptions = "M\xFCller\r\nna\xEFve\r\n\xC3\r\nMcDonald\r\n";
    const std::string replace = "caf\xE9/cafe/0/0/0/0\r\n\x85/\xFF\xFE/1/1/2/3\r\n";
    dir.write("exceptions.txt", exceptions);
    dir.write("replace.txt", replace);

    ErrorMemory errors;
    engine::TextLists lists;
    lists.exceptionsList = settings::readExceptions(folderOf(dir), errors);
    lists.batchReplaceList = settings::readBatchReplace(folderOf(dir), errors);
    EXPECT_FALSE(errors.last().has_value());
    const auto name = [](const std::string& bytes) { return platform::fromNativePath(bytes); };
    EXPECT_EQ(lists.exceptionsList,
              QStringList({name("M\xFCller"), name("na\xEFve"), name("\xC3"), "McDonald"}));
    ASSERT_EQ(lists.batchReplaceList.size(), 2);
    EXPECT_EQ(lists.batchReplaceList[0].find, name("caf\xE9"));
    EXPECT_EQ(lists.batchReplaceList[1].replace, name("\xFF\xFE"));
    // The word spells the name it was written for: "m\xFCller.txt" made upper case, then the
    // exception, gives the word's own bytes back.
    engine::CaseOptions upper;
    upper.case1 = 1;
    upper.exceptionsEnabled = true;
    EXPECT_EQ(platform::nativePath(
                  engine::convertCase(name("m\xFCller.txt"), upper, lists.exceptionsList)),
              "M\xFCller.txt");

    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")), exceptions);
    EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")), replace);
}

TEST(SaveLists, EmptyListsWriteOneEmptyLineAndAnEmptyFileThatLoadBackEmpty) {
    TempDir dir;
    dir.write("replace.txt", "old/line/0/0/0/0\r\n");
    engine::TextLists lists;  // the empty forms
    EXPECT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")), "\r\n");
    EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")), "");

    ErrorMemory errors;
    EXPECT_EQ(settings::readExceptions(folderOf(dir), errors), QStringList{QString()});
    EXPECT_TRUE(settings::readBatchReplace(folderOf(dir), errors).isEmpty());
}

TEST(SaveLists, AFileNamedInOtherCaseIsTheOneRewritten) {
    TempDir dir;
    dir.write("Exceptions.TXT", "old\r\n");
    engine::TextLists lists;
    lists.exceptionsList = {"new"};
    EXPECT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("Exceptions.TXT")), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("exceptions.txt")));
}

TEST(SaveLists, FirstFailureStopsTheWritingAndLogsOneLineEachSave) {
    const std::string tail = ") Error 75 (Path/File access error) Error saving settings lists!";
    const auto logLines = [&](const TempDir& program) {
        const QString log =
            QString::fromStdString(testsupport::readAll(program.file("errors.txt")));
        QStringList lines = log.split("\r\n");
        EXPECT_EQ(lines.takeLast(), "");
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith('(') && line.endsWith(QString::fromStdString(tail)))
                << line.toStdString();
        }
        return lines.size();
    };
    engine::TextLists lists;
    lists.exceptionsList = {"IBM"};
    lists.batchReplaceList = {{"a", "b", 0, 0, 0, 0}};

    {
        // exceptions.txt cannot be replaced: replace.txt stays as it was.
        TempDir dir;
        TempDir program;
        ProgramFolderOverride redirect(program.path());
        dir.mkdir("exceptions.txt");
        dir.write("replace.txt", "old/x/0/0/0/0\r\n");
        EXPECT_FALSE(settings::saveLists(folderOf(dir), lists));
        EXPECT_FALSE(settings::saveLists(folderOf(dir), lists));
        EXPECT_EQ(logLines(program), 2);
        EXPECT_EQ(testsupport::readAll(dir.file("replace.txt")), "old/x/0/0/0/0\r\n");
    }
    {
        // replace.txt cannot be replaced: exceptions.txt was written before it.
        TempDir dir;
        TempDir program;
        ProgramFolderOverride redirect(program.path());
        dir.mkdir("replace.txt");
        EXPECT_FALSE(settings::saveLists(folderOf(dir), lists));
        EXPECT_EQ(logLines(program), 1);
        EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")), "IBM\r\n");
    }
    {
        // The folder itself is gone.
        TempDir dir;
        TempDir program;
        ProgramFolderOverride redirect(program.path());
        EXPECT_FALSE(settings::saveLists(folderOf(dir) + "missing/", lists));
        EXPECT_EQ(logLines(program), 1);
    }
}

}  // namespace
}  // namespace textliststests
