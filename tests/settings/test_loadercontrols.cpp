// The values each kind of control takes from the settings: numbers, check boxes, options, the
// tab strip, texts, the path history, dates and times.
#include <gtest/gtest.h>

#include "tests/settings/loadertest.h"

namespace loadertests {
namespace {

TEST_F(LoaderTest, NumbersRoundHalvesToEvenAndFailingOnesLeaveTheTarget) {
    // Halves round to even: 3720.5 becomes 3720, 3721.5 becomes 3722 and -7.5 becomes -8. Spaces
    // around a number are allowed.
    put("Main_Height", "3720.5");
    put("Main_Width", "3721.5");
    put("thumbsWidth", " 12 ");
    put("thumbsHeight", "1e3");
    put("dirColWidth3", "40000");
    put("dragColWidth8", "-7.5");
    put("totNumberOfFilesRenamedNew", "2147483647");
    put("totNumberOfDirsRenamedNew", "2147483648");
    put("mpegBytesToRead", "");
    put("enableRenameAllIfNoneSelected", "0");
    put("dragDropAddPath", QString::fromUtf8("/home/zoë/Drop, here/"));
    const ProgramSettings s = load().settings;
    // A value that fails to load sets its field to 0 instead of its default. This covers an
    // exponent, an empty text, 40000 in a 16-bit width and 2147483648 in a 32-bit count; the
    // unstored dirColWidth4 keeps its 1000.
    EXPECT_EQ(s.Main_Height, 3720);
    EXPECT_EQ(s.Main_Width, 3722);
    EXPECT_EQ(s.thumbsWidth, 12);
    EXPECT_EQ(s.thumbsHeight, 0) << "an exponent is not a whole number";
    EXPECT_EQ(s.dirColWidth[2], 0);
    EXPECT_EQ(s.dirColWidth[3], 1000);
    EXPECT_EQ(s.dragColWidth[7], -8);
    EXPECT_EQ(s.totNumberOfFilesRenamedNew, 2147483647);
    EXPECT_EQ(s.totNumberOfDirsRenamedNew, 0);
    EXPECT_EQ(s.mpegBytesToRead, 0);
    EXPECT_FALSE(s.enableRenameAllIfNoneSelected);
    EXPECT_EQ(s.dragDropAddPath, QString::fromUtf8("/home/zoë/Drop, here/"));
}

TEST_F(LoaderTest, CheckBoxesGetOnlyValuesTheyCanShow) {
    // A value a box cannot show is refused with the loader's one error line; 2 greys any box.
    const struct {
        // The stored text is rounded before it is checked: 0.4 gives 0 and 1.5 gives 2, while
        // 40000, an empty text and letters fail.
        const char* key;
        const char* stored;
        int expected;  // -1: the box is not set and the load reports an error
    } cases[] = {
        {"chkFiles", "0", 0},   {"chkFiles", "1", 1},      {"chkFiles", "2", 2},
        {"chkFiles", "5", -1},  {"chkFiles", "-1", -1},    {"chkFiles", "0.4", 0},
        {"chkFiles", "1.5", 2}, {"chkFiles", "40000", -1}, {"chkFiles", "", -1},
        {"chkFiles", "x", -1},  {"chkR", "2", 2},          {"chkR", "3", -1},
        {"chkA", "-2", -1},     {"chkS", "0", 0},          {"chkDirs", "-1", -1},
    };
    // Each case gets a fresh sink and an emptied errors.txt, so the single error line it counts is
    // its own. Its key is removed at the end, so the next case starts from the default.
    for (const auto& c : cases) {
        put(c.key, c.stored);
        sink_ = FakeSink();
        program_.write("errors.txt", "");
        load();
        if (c.expected < 0) {
            EXPECT_FALSE(sink_.checks.contains(c.key)) << c.key << "=" << c.stored;
            EXPECT_EQ(errorMessages().filter(QStringLiteral("Error loading settings!")).size(), 1)
                << c.key << "=" << c.stored;
        } else {
            EXPECT_EQ(sink_.checks.value(c.key, -1), c.expected) << c.key << "=" << c.stored;
        }
        store_.remove(c.key);
    }
}

TEST_F(LoaderTest, OptionKeysCompareAsNumbers) {
    // Case1 has seven members, Case1_0 to Case1_6, so only 0 to 6 choose one.
    const QStringList case1 = groupOf("Case1");
    ASSERT_EQ(case1.size(), 7);
    const struct {
        const char* stored;
        const char* chosen;  // "" : no option of the group is chosen
        bool everyOneInTurn;
    } cases[] = {
        {"0", "Case1_0", false},   {"6", "Case1_6", false}, {" 3 ", "Case1_3", false},
        {"1.0", "Case1_1", false}, {"7", "", false},        {"-1", "", false},
        {"1.5", "", false},        {"x", "Case1_6", true},  {"", "Case1_6", true},
        {"3abc", "Case1_6", true},
    };
    // " 3 " and "1.0" read as 3 and 1. A number outside 0 to 6 or a fraction chooses nothing,
    // while letters or an empty text choose each member in turn, which leaves Case1_6 chosen last.
    for (const auto& c : cases) {
        put("Case1", c.stored);
        sink_ = FakeSink();
        load();
        EXPECT_EQ(sink_.chosenOf(case1), c.chosen) << '"' << c.stored << '"';
        QStringList chosenInGroup;
        // chosenOptions keeps every choice made, so counting this group's members in it tells one
        // choice apart from all seven.
        for (const QString& name : sink_.chosenOptions) {
            if (case1.contains(name)) {
                chosenInGroup << name;
            }
        }
        if (c.everyOneInTurn) {
            EXPECT_EQ(chosenInGroup, case1) << '"' << c.stored << '"';
        } else {
            EXPECT_LE(chosenInGroup.size(), 1) << '"' << c.stored << '"';
        }
        // The neighbouring group is untouched.
        EXPECT_EQ(sink_.chosenOf(groupOf("Case2")), "Case2_2");
    }
}

TEST_F(LoaderTest, TabStripTakesTheNumericValue) {
    // With filetypes.txt present, failures during the control steps are logged. Without it, the
    // default file is written after those steps and they go unlogged, as the failures test shows.
    withFileTypes();
    // The tab comes from the text's leading number: "3abc" gives 3, "2.5" gives 2 and "&H4" reads
    // as a hex 4. Anything outside 1 to 8 selects no tab and logs error 9.
    const struct {
        const char* stored;
        int tab;  // 0: none selected
    } cases[] = {
        {"1", 1}, {"8", 8}, {"3abc", 3}, {" 5", 5}, {"2.5", 2}, {"&H4", 4},
        {"0", 0}, {"9", 0}, {"-1", 0},   {"", 0},   {"x", 0},
    };
    for (const auto& c : cases) {
        put("tabStrip", c.stored);
        sink_ = FakeSink();
        program_.write("errors.txt", "");
        load();
        if (c.tab == 0) {
            EXPECT_TRUE(sink_.tabs.isEmpty()) << '"' << c.stored << '"';
            EXPECT_EQ(errorMessages(),
                      QStringList{"Error 9 (Subscript out of range) Error loading settings!"})
                << '"' << c.stored << '"';
        } else {
            EXPECT_EQ(sink_.tabs, QList<int>{c.tab}) << '"' << c.stored << '"';
            EXPECT_EQ(errorMessages(), QStringList()) << '"' << c.stored << '"';
        }
    }
}

TEST_F(LoaderTest, EmptyTextEmptiesATextBoxButFailsACheckBox) {
    withFileTypes();
    put("txtFind", "");
    put("txtMp3Format", "");
    put("chkFiles", "");
    load();
    EXPECT_EQ(sink_.texts.value("txtFind", "unset"), "");
    EXPECT_EQ(sink_.texts.value("txtMp3Format", "unset"), "");
    // A check box given an empty text is never set at all.
    EXPECT_EQ(sink_.indexOf("check chkFiles="), -1);
    EXPECT_EQ(errorMessages(), QStringList{"Error 13 (Type mismatch) Error loading settings!"});
}

TEST_F(LoaderTest, SubfolderBoxIsClearedOnlyWhenAskedWithOne) {
    const struct {
        const char* uncheck;  // nullptr: missing (default 1)
        int expected;
    } cases[] = {{nullptr, 0}, {"1", 0}, {"2", 1}, {"0", 1}, {"-1", 1}};
    // chkSub is stored as 1, so only a value of exactly 1 clears it; 2, 0 and -1 leave it checked.
    put("chkSub", "1");
    for (const auto& c : cases) {
        store_.remove("uncheckSubsdirsAtStartup");
        if (c.uncheck) {
            put("uncheckSubsdirsAtStartup", c.uncheck);
        }
        sink_ = FakeSink();
        load();
        EXPECT_EQ(sink_.checks.value("chkSub", -1), c.expected) << (c.uncheck ? c.uncheck : "-");
    }
}

TEST_F(LoaderTest, PatternBoxIsDisabledWhenNeitherPatternSettingIsOn) {
    const struct {
        // Any value other than 0 counts as on, so -3 enables the box, and the stored pattern text
        // loads in every case.
        const char* files;
        const char* dirs;
        bool enabled;
    } cases[] = {{"0", "0", false}, {"1", "0", true}, {"0", "1", true}, {"0", "-3", true}};
    put("txtPattern", "*.mp3");
    for (const auto& c : cases) {
        put("usePatternForFiles", c.files);
        put("usePatternForDirs", c.dirs);
        sink_ = FakeSink();
        load();
        EXPECT_EQ(sink_.enabled.value("txtPattern"), c.enabled) << c.files << "," << c.dirs;
        EXPECT_EQ(sink_.texts.value("txtPattern"), "*.mp3");
    }
}

TEST_F(LoaderTest, PathHistoryHoldsSizePlusOneTexts) {
    put("pathHistory0", "/a/");
    put("pathHistory1", "/b, c/");
    // The list has size + 1 slots, but only the keys 0 to size - 1 are read, so with size 2 this
    // key stays unread and the last slot stays empty.
    put("pathHistory2", "/not read/");
    const struct {
        const char* size;
        qint16 loadedSize;
        QStringList history;  // empty: checked by count below
        qsizetype count;
    } cases[] = {
        {"2", 2, {"/a/", "/b, c/", ""}, 3},
        {"0", 0, {""}, 1},
        {"-1", -1, {""}, 1},
        {"-32768", -32768, {""}, 1},
        {"x", 0, {""}, 1},
        // 32767 + 1 texts would not fit: the largest size that fits stands in.
        {"32767", 32766, {}, 32767},
    };
    // A size of 0 or below still gives one empty slot, and "x" fails to load and counts as 0.
    for (const auto& c : cases) {
        put("pathHistorySize", c.size);
        const ProgramSettings s = load().settings;
        EXPECT_EQ(s.pathHistorySize, c.loadedSize) << c.size;
        ASSERT_EQ(s.pathHistory.size(), c.count) << c.size;
        if (!c.history.isEmpty()) {
            EXPECT_EQ(s.pathHistory, c.history) << c.size;
        } else {
            EXPECT_EQ(s.pathHistory.mid(0, 3), QStringList({"/a/", "/b, c/", "/not read/"}));
            EXPECT_EQ(s.pathHistory.last(), "");
        }
    }
}
TEST_F(LoaderTest, DatesAndTimesLoadInIsoAndInTheLocaleForm) {
    const struct {
        const char* date;
        QDate expected;
    } dates[] = {
        {"2023-07-04", QDate(2023, 7, 4)},
        {" 1999-12-31 ", QDate(1999, 12, 31)},
        {"7/4/23", QDate(2023, 7, 4)},  // the locale's short form, two-digit year
        {"12/31/99", QDate(1999, 12, 31)},
        {"7/4/2023", QDate(2023, 7, 4)},
        {"Tuesday, July 4, 2023", QDate(2023, 7, 4)},
        {"2023/7/4", QDate(2023, 7, 4)},
        {"4.7.2023", QDate(2023, 7, 4)},
        {"1800-01-01", QDate(1800, 1, 1)},
    };
    // Each date loads alone into a fresh sink and must give the same day, whatever its form.
    for (const auto& c : dates) {
        put("dtDate", c.date);
        sink_ = FakeSink();
        load();
        EXPECT_EQ(sink_.dates.value("dtDate"), c.expected) << c.date;
    }
    const struct {
        const char* time;
        QTime expected;
    } times[] = {
        {"08:05:09", QTime(8, 5, 9)},    {"23:59:59", QTime(23, 59, 59)},
        {"8:05:09 PM", QTime(20, 5, 9)},  // the locale's long form
        {"8:05 AM", QTime(8, 5)},         // and its short form
        {"8:05", QTime(8, 5)},
    };
    for (const auto& c : times) {
        put("dtTime", c.time);
        sink_ = FakeSink();
        load();
        EXPECT_EQ(sink_.times.value("dtTime"), c.expected) << c.time;
    }
    // An empty, unknown, out-of-range or incomplete value leaves both boxes unset.
    for (const char* bad : {"", "someday", "2023-13-01", "7/4"}) {
        put("dtDate", bad);
        put("dtTime", bad);
        sink_ = FakeSink();
        load();
        EXPECT_FALSE(sink_.dates.contains("dtDate")) << bad;
        EXPECT_FALSE(sink_.times.contains("dtTime")) << bad;
    }
}

TEST_F(LoaderTest, DatesInAnotherLocaleShortFormLoad) {
    const QLocale saved;
    // The German locale is set only for the load and is restored before the checks, so later tests
    // still see the previous default.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // In the German short form this reads day, month and two-digit year, which is 4 July 2023.
    put("dtDate", "04.07.23");
    put("dtTime", "20:05:09");
    load();
    QLocale::setDefault(saved);
    EXPECT_EQ(sink_.dates.value("dtDate"), QDate(2023, 7, 4));
    EXPECT_EQ(sink_.times.value("dtTime"), QTime(20, 5, 9));
}

}  // namespace
}  // namespace loadertests
