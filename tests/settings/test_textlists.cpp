// Finding the lists beside the program, whatever the case of their names, and reading
// exceptions.txt.
#include <gtest/gtest.h>

#include "tests/settings/textliststest.h"

namespace textliststests {
namespace {

// ---------------------------------------------------------------------------------------------
// Finding the files

TEST(ListFiles, FoundByNameWithoutRegardToCaseAndOnlyAsRegularFiles) {
    // Each case builds its own folder of files and subfolders and then asks findListFile for
    // filetypes.txt; expected names the file that should win inside that folder.
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        const char* expected;  // name found, or "" for none
    };
    // The expectations show how case variants rank: the exact name wins, otherwise the first by
    // name order, so in the fourth case FILETYPES.TXT beats Filetypes.txt because upper-case
    // letters sort first, even though it was written second.
    const Case cases[] = {
        {"exact name", {"filetypes.txt"}, {}, "filetypes.txt"},
        {"other case", {"FileTypes.TXT"}, {}, "FileTypes.TXT"},
        {"exact wins over others",
         {"FILETYPES.TXT", "filetypes.txt", "Filetypes.txt"},
         {},
         "filetypes.txt"},
        {"several others: first in name order",
         {"Filetypes.txt", "FILETYPES.TXT"},
         {},
         "FILETYPES.TXT"},
        {"a folder of that name", {}, {"filetypes.txt"}, ""},
        {"a folder of that name beside a file in other case",
         {"FILETYPES.txt"},
         {"filetypes.txt"},
         "FILETYPES.txt"},
        {"only similar names", {"filetypes.txt.bak", "filetypes.tx", "xfiletypes.txt"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const auto& name : c.files) {
            dir.write(name, "1,X,y\r\n");
        }
        for (const auto& name : c.folders) {
            dir.mkdir(name);
        }
        // A folder with the exact name is passed over, so the fifth case finds nothing and the
        // sixth falls back to the file in another case.
        const QString found = settings::findListFile(folderOf(dir), "filetypes.txt");
        // An empty expected name means nothing is found, and findListFile then returns an empty
        // string rather than a path.
        EXPECT_EQ(found.toStdString(), *c.expected ? dir.file(c.expected) : "");
    }
    // A folder without the trailing "/" and a folder that is not there.
    TempDir dir;
    dir.write("replace.txt");
    // A folder given without its trailing slash still yields the full path of the file inside it.
    EXPECT_EQ(
        settings::findListFile(QString::fromStdString(dir.path()), "replace.txt").toStdString(),
        dir.file("replace.txt"));
    // A folder that does not exist gives an empty result, not an error.
    EXPECT_TRUE(settings::findListFile(folderOf(dir) + "missing/", "replace.txt").isEmpty());
}

TEST(ListFiles, EveryListIsReadUnderANameInOtherCaseAndFiletypesIsNotReplaced) {
    TempDir dir;
    const std::string fileTypes = "# mine\r\n7,ABC,abc\r\n";
    dir.write("EXCEPTIONS.TXT", "IBM\r\n");
    dir.write("FileTypes.Txt", fileTypes);
    dir.write("Codecs.TXT", "XVID\tXvid\r\n");
    dir.write("WaveFormats.txt", "1\tPCM\r\n");
    dir.write("Replace.TXT", "a/b/0/0/0/0\r\n");
    ErrorMemory errors;
    const QString folder = folderOf(dir);

    // Every reader finds its list under a name in another case and parses it, whatever the list's
    // form: one word per line, comma rows, tab-separated code and name, or slash-separated fields.
    EXPECT_EQ(settings::readExceptions(folder, errors), QStringList{"IBM"});
    EXPECT_EQ(settings::readFileSignatures(folder, errors),
              QList<FileSignature>({{7, "ABC", "abc"}}));
    EXPECT_EQ(settings::readCodecs(folder, errors), QList<CodecEntry>({{"XVID", "Xvid"}}));
    EXPECT_EQ(settings::readWaveFormats(folder, errors), QList<WaveFormatEntry>({{1, "PCM"}}));
    EXPECT_EQ(settings::readBatchReplace(folder, errors),
              QList<BatchReplaceItem>({{"a", "b", 0, 0, 0, 0}}));
    // None of these reads records an error.
    EXPECT_FALSE(errors.last().has_value());

    // Because filetypes.txt was found under another case, it counts as present: its bytes are
    // untouched and no default file is written under the exact name.
    EXPECT_EQ(testsupport::readAll(dir.file("FileTypes.Txt")), fileTypes);
    EXPECT_FALSE(std::filesystem::exists(dir.file("filetypes.txt")));
}

TEST(ListFiles, MissingFilesGiveTheEmptyForms) {
    TempDir dir;
    ErrorMemory errors;
    const QString folder = folderOf(dir);
    // Without a file, each list except batch replace comes back as one empty entry, not as an
    // empty list; batch replace alone comes back empty.
    EXPECT_EQ(settings::readExceptions(folder, errors), QStringList{QString()});
    EXPECT_EQ(settings::readCodecs(folder, errors), QList<CodecEntry>{CodecEntry{}});
    EXPECT_EQ(settings::readWaveFormats(folder, errors), QList<WaveFormatEntry>{WaveFormatEntry{}});
    EXPECT_TRUE(settings::readBatchReplace(folder, errors).isEmpty());
    // A missing list is not an error, so nothing is recorded.
    EXPECT_FALSE(errors.last().has_value());
}

// A regular file that even root cannot read: a link to this process's memory, whose first
// page is never mapped, so reading from its start fails with an I/O error.
TEST(ListFiles, AFileThatCannotBeReadKeepsTheEmptyFormAndIsRemembered) {
    TempDir dir;
    std::error_code ec;
    std::filesystem::create_symlink("/proc/self/mem", dir.file("exceptions.txt"), ec);
    std::filesystem::create_symlink("/proc/self/mem", dir.file("filetypes.txt"), ec);
    // The test runs only if both links exist and platform::readLines really fails on one, so it
    // never asserts on a file that can be read.
    if (ec || platform::readLines(QString::fromStdString(dir.file("exceptions.txt"))).ok()) {
        GTEST_SKIP() << "no unreadable regular file available here";
    }
    const QString folder = folderOf(dir);

    ErrorMemory errors;
    // The read fails, yet the list keeps its empty form, and the failure is recorded as a path or
    // file access error.
    EXPECT_EQ(settings::readExceptions(folder, errors), QStringList{QString()});
    ASSERT_TRUE(errors.last().has_value());
    EXPECT_EQ(errors.last()->number, engine::kPathFileAccessError.number);

    // Present but unreadable is not missing: no default rows, no default file.
    ErrorMemory typeErrors;
    EXPECT_EQ(settings::readFileSignatures(folder, typeErrors),
              QList<FileSignature>{FileSignature{}});
    EXPECT_TRUE(typeErrors.last().has_value());
    // The link still stands in place of filetypes.txt.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("filetypes.txt")));
}

// ---------------------------------------------------------------------------------------------
// exceptions.txt

TEST(Exceptions, LinesAreTrimmedOfBlanksAndEmptyOnesSkipped) {
    struct Case {
        const char* label;
        std::string content;
        QStringList expected;
    };
    // The cases show that trimming removes only spaces, so tabs around a word stay, that neither #
    // nor // starts a comment, and that \r\r\n ends the word MacOS without adding an entry.
    const Case cases[] = {
        {"empty file", "", {QString()}},
        {"blank line skipped, # line is a word", "   \r\n#note\r\n", {"#note"}},
        {"one word: index 0 only", "Word\r\n", {"Word"}},
        {"line ends of every kind, last without one",
         "  McDonald  \r\nIBM\nMacOS\r\r\nLast",
         {"McDonald", "IBM", "MacOS", "Last"}},
        {"only blanks count as blanks", "\tTab\t\r\n", {"\tTab\t"}},
        {"UTF-8 text", "Caf\xC3\xA9\r\n", {QString::fromUtf8("Caf\xC3\xA9")}},
        {"no comment rule", "//x\r\n\r\n", {"//x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("exceptions.txt", c.content);
        ErrorMemory errors;
        // An empty file, or one of blank lines only, gives one empty string, the same form a
        // missing file gives.
        EXPECT_EQ(settings::readExceptions(folderOf(dir), errors), c.expected);
    }
}

// The blank lines a person put between the words hold no word, and come back where they stood
// when the list is saved after an edit; emptying the list and filling it again adds none.
TEST(Exceptions, BlankLinesAreKeptWhenTheListIsSaved) {
    TempDir dir;
    dir.write("exceptions.txt", "IBM\r\n\r\n  \r\nMcDonald\r\n\r\n");
    ErrorMemory errors;
    engine::TextLists lists;
    // The extra argument collects the blank lines the file held, and the saves below put them back
    // where they stood.
    lists.exceptionsList =
        settings::readExceptions(folderOf(dir), errors, nullptr, &lists.exceptionsKept);
    lists.exceptionsOnFile = lists.exceptionsList;
    EXPECT_EQ(lists.exceptionsList, QStringList({"IBM", "McDonald"}));

    lists.exceptionsList.append(QStringLiteral("NASA"));
    // The new word NASA goes after the kept blank lines at the end, and every line ends in CRLF.
    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")),
              "IBM\r\n\r\n  \r\nMcDonald\r\n\r\nNASA\r\n");

    // An emptied list takes the one-empty-string form, and the save then writes only the blank
    // lines.
    lists.exceptionsList = QStringList{QString()};
    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")), "\r\n  \r\n\r\n");
    // Reading the blanks-only file gives the empty form again and refreshes the kept blanks from
    // that file.
    lists.exceptionsList =
        settings::readExceptions(folderOf(dir), errors, nullptr, &lists.exceptionsKept);
    lists.exceptionsOnFile = lists.exceptionsList;
    EXPECT_EQ(lists.exceptionsList, QStringList{QString()});
    lists.exceptionsList = QStringList{QStringLiteral("IBM")};
    ASSERT_TRUE(settings::saveLists(folderOf(dir), lists));
    // Filling the list again appends IBM after the three blank lines and adds no further blank
    // line.
    EXPECT_EQ(testsupport::readAll(dir.file("exceptions.txt")), "\r\n  \r\n\r\nIBM\r\n");
}

}  // namespace
}  // namespace textliststests
