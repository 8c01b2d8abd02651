/*
 * Tests numberNormalize, which trims spaces at both ends and pads or cuts every ASCII digit run to
 * a width, and enumFilename, which expands a pattern's tokens with a number counted from a start,
 * a step and an item index. A bad width makes numberNormalize set the errors-logged flag and write
 * a line to errors.txt in the folder QUENZA_PROGRAM_DIR names. A bad box instead makes
 * enumFilename return a failed Result whose reason carries the error text, with nothing logged.
 * Tests clear the flag with setErrorsLogged(false) before a call, so errorsLogged afterwards
 * reports that call alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

#include "engine/log.h"
#include "engine/patterns/numbers.h"

namespace {

// ---- numberNormalize ----

struct NormalizeCase {
    // Printed with each failure so a row of the table can be found.
    const char* label;
    QString text;
    int width;
    QString expected;
};

class NumberNormalizeTable : public testing::TestWithParam<NormalizeCase> {};

// One run per row of kNormalizeCases.
TEST_P(NumberNormalizeTable, RewritesEveryDigitRun) {
    const NormalizeCase& c = GetParam();
    // Cleared first so a flag left by an earlier case cannot make the check below fail.
    engine::setErrorsLogged(false);
    EXPECT_EQ(engine::numberNormalize(c.text, c.width), c.expected) << c.label;
    // Every row uses a valid width, so none may log.
    EXPECT_FALSE(engine::errorsLogged()) << c.label;
}

// clang-format off
const NormalizeCase kNormalizeCases[] = {
    {"leading zeros are cut to the width",     "photo-0001", 3,      "photo-001"},
    {"every run is padded",                    "Track 7 of 12", 3,   "Track 007 of 012"},
    {"runs of zeros shrink to the width",      "a0b00c", 1,          "a0b0c"},
    {"a longer run is never cut",              "file 123", 2,        "file 123"},
    {"width 0 drops the runs, not the blanks", "2004 - 07", 0,       " - "},
    {"a run of zeros only with width 2",       "x000y", 2,           "x00y"},
    {"a run of zeros only with width 0",       "x000y", 0,           "xy"},
    {"the size sort key",                      "1536", 11,           "00000001536"},
    {"a run at the very start and end",        "7x8", 2,             "07x08"},
    {"blanks are trimmed at both ends",        "  12 a  ", 3,        "012 a"},
    {"only the space is a blank",              "\t12\t", 3,          "\t012\t"},
    {"blanks only give the empty text",        "   ", 3,             ""},
    {"empty text",                             "", 3,                ""},
    {"no digits: unchanged",                   "readme.txt", 4,      "readme.txt"},
    {"only ASCII digits form runs",            "a\u0663\uFF15", 3,   "a\u0663\uFF15"},
    {"letters around runs keep their case",    "IMG_0042.JPG", 5,    "IMG_00042.JPG"},
    {"other characters split runs",            "1.5-2", 2,           "01.05-02"},
    {"surrogate pairs pass unchanged",         "\U0001F600 9", 2,    "\U0001F600 09"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Engine, NumberNormalizeTable, testing::ValuesIn(kNormalizeCases));

class NumbersLogTest : public testing::Test {
protected:
    // Each test starts with the flag cleared.
    void SetUp() override { engine::setErrorsLogged(false); }
    // Reads all of errors.txt from the program folder, or gives the empty text when the file
    // cannot be opened.
    QString errors() const {
        QFile file(QDir(QString::fromLocal8Bit(std::getenv("QUENZA_PROGRAM_DIR")))
                       .filePath(QStringLiteral("errors.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }
};

// Widths below 0 or above 32767 are rejected. The log line names the error, the text as given and
// the width, and the result is only trimmed: "01" keeps its two digits.
TEST_F(NumbersLogTest, ABadWidthIsLoggedAndTheTrimmedTextComesBack) {
    const struct {
        int width;
        const char* line;
    } cases[] = {
        {-1, "Error 5 (Invalid procedure call or argument) Number Normalize: a 01 @ -1"},
        {32768, "Error 6 (Overflow) Number Normalize: a 01 @ 32768"},
    };
    // errors.txt is not cleared between rows, so each check looks for its own line with contains
    // rather than comparing the whole file.
    for (const auto& c : cases) {
        engine::setErrorsLogged(false);
        EXPECT_EQ(engine::numberNormalize(QStringLiteral(" a 01 "), c.width), QString("a 01"));
        EXPECT_TRUE(engine::errorsLogged()) << c.width;
        EXPECT_TRUE(errors().contains(QLatin1String(c.line))) << c.width;
    }
    // The widest 16-bit width still works.
    engine::setErrorsLogged(false);
    // "5" at width 32767 becomes 32766 zeros and a 5, for a size of 32767.
    EXPECT_EQ(engine::numberNormalize(QStringLiteral("5"), 32767).size(), 32767);
    EXPECT_FALSE(engine::errorsLogged());
}

// ---- enumFilename ----

engine::EnumOptions enumOptions(const QString& format, const QString& start = "1",
                                const QString& step = "1", const QString& zeros = "3",
                                bool autoZeros = false) {
    // With the defaults, numbering starts at 1, steps by 1, pads to 3 digits and leaves the
    // automatic width off.
    engine::EnumOptions options;
    options.format = format;
    options.start = start;
    options.step = step;
    options.zeros = zeros;
    options.autoZeros = autoZeros;
    return options;
}

// rows, selected and onlySelected matter only to the automatic width; they default to no rows and
// no selection in force.
struct EnumCase {
    const char* label;
    engine::EnumOptions options;
    QString name;
    qint64 index;
    QString expected;
    qint64 rows = 0;
    qint64 selected = 0;
    bool onlySelected = false;
};

class EnumFilenameTable : public testing::TestWithParam<EnumCase> {};

TEST_P(EnumFilenameTable, ExpandsThePattern) {
    const EnumCase& c = GetParam();
    const platform::Result<QString> result =
        engine::enumFilename(c.name, c.index, c.options, c.rows, c.selected, c.onlySelected);
    // ASSERT stops the case here so *result is never read from a failed Result.
    ASSERT_TRUE(result.ok()) << c.label << ": " << result.reason();
    EXPECT_EQ(*result, c.expected) << c.label;
}

// The number for an index is start + (index - 1) * step: index 4 with start 1 and step 1 gives 4,
// padded to "004"; the 64-bit row gives 999999999 + 4999 * 999999 = 5998995000.
const QString kPattern = QStringLiteral("<NAME>-<ENUM>.<EXT>");

// clang-format off
const EnumCase kEnumCases[] = {
    {"the worked example",                  enumOptions(kPattern), "holiday.jpg", 4, "holiday-004.jpg"},
    {"tokens match in any case",            enumOptions("Photo <enum>"), "holiday.jpg", 4, "Photo 004"},
    {"mixed-case tokens",                   enumOptions("<Name>.<eXt>"), "a.b", 1, "a.b"},
    {"full name token",                     enumOptions("<ENUM> <FULLNAME>"), "a.tar.gz", 2, "002 a.tar.gz"},
    {"split at the last dot",               enumOptions("<NAME>|<EXT>"), "a.tar.gz", 1, "a.tar|gz"},
    {"no extension gives a trailing dot",   enumOptions("<NAME>.<EXT>"), "README", 1, "README."},
    {"a leading dot is all extension",      enumOptions("[<NAME>][<EXT>]"), ".profile", 1, "[][.profile]"},
    {"a trailing dot: empty extension",     enumOptions("[<NAME>][<EXT>]"), "file.", 1, "[file][]"},
    {"adjacent tokens both expand",         enumOptions("<NAME><ENUM>"), "a.txt", 5, "a005"},
    {"unknown tokens stay as typed",        enumOptions("<SIZE> <ENUM>"), "a.txt", 1, "<SIZE> 001"},
    {"a token cut short stays literal",     enumOptions("x<NAM"), "a.txt", 1, "x<NAM"},
    {"a lone < stays literal",              enumOptions("<<ENUM>>"), "a.txt", 1, "<001>"},
    {"inserted text is not expanded again", enumOptions("<NAME>"), "<ENUM>.txt", 1, "<ENUM>"},
    // Only the pattern's own sub-folder marker makes a folder; one from the old name does not.
    {"a marker in the name is no marker",   enumOptions(kPattern), "a<\\>b.txt", 2, "a[-]b-002.txt"},
    {"the pattern's own marker stays",      enumOptions("<ENUM><\\><FULLNAME>"), "a<\\>b", 2, "002<\\>a[-]b"},
    {"a marker made with the pattern's text", enumOptions("<FULLNAME>\\>"), "x<", 1, "x[-]"},
    {"a name given back whole stays",       enumOptions("<FULLNAME>"), "a<\\>b", 1, "a<\\>b"},
    {"start and step",                      enumOptions("<ENUM>", "10", "5", "3"), "a", 3, "020"},
    {"a longer number is never cut",        enumOptions("<ENUM>", "1234", "1", "2"), "a", 1, "1234"},
    {"zero width drops the number",         enumOptions("n<ENUM>", "1", "1", "0"), "a", 1, "n"},
    {"no token: the pattern alone",         enumOptions("fixed"), "a.txt", 9, "fixed"},
    {"a negative start keeps its sign",     enumOptions("<ENUM>", "-5", "1", "3"), "a", 1, "-005"},
    {"a fractional start rounds to even",   enumOptions("<ENUM>", "2.5", "1", "1"), "a", 1, "2"},
    // The automatic width: the fewest digits d with rows * step + start <= 10^d.
    {"auto: 9 rows, top 10, 1 digit",       enumOptions("<ENUM>", "1", "1", "3", true), "a", 1, "1", 9},
    {"auto: 10 rows, top 11, 2 digits",     enumOptions("<ENUM>", "1", "1", "3", true), "a", 1, "01", 10},
    {"auto counts top, not the last number", enumOptions("<ENUM>", "2", "3", "3", true), "a", 1, "02", 3},
    {"auto counts the selection in force",  enumOptions("<ENUM>", "1", "1", "3", true), "a", 1, "1", 500, 3, true},
    {"auto ignores the selection otherwise", enumOptions("<ENUM>", "1", "1", "3", true), "a", 1, "001", 500, 3, false},
    {"auto with no rows still 1 digit",     enumOptions("<ENUM>", "1", "1", "3", true), "a", 1, "1", 0},
    {"auto ignores the zeros box",          enumOptions("<ENUM>", "1", "1", "", true), "a", 1, "001", 200},
    // A nine-digit start with a six-digit step passes 32 bits.
    {"64-bit number",                       enumOptions("<ENUM>", "999999999", "999999", "3"), "a", 5000, "5998995000"},
    {"64-bit automatic width",              enumOptions("<ENUM>", "999999999", "999999", "3", true), "a", 1, "0999999999", 5000},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Engine, EnumFilenameTable, testing::ValuesIn(kEnumCases));

// The number is padded without a text made for it first: it reads as the normalizer pads the
// number's text, at either sign, at width 0 and past the digits, and at the ends of 64 bits.
TEST(EnumFilename, TheNumberIsPaddedAsTheNormalizerPadsItsText) {
    // Zero, both signs, a number longer than some widths, the 64-bit minimum and a large positive
    // start.
    const char* const starts[] = {
        "0", "7", "-7", "120", "-9223372036854775808", "9223372036854774784"};
    for (const char* start : starts) {
        // Width 0 drops the number, 1 is shorter than most of these starts, and 25 pads past any
        // 64-bit value.
        for (const int width : {0, 1, 3, 25}) {
            const auto result = engine::enumFilename(
                "a.txt", 1, enumOptions("<ENUM>", start, "1", QString::number(width)), 0, 0, false);
            ASSERT_TRUE(result.ok()) << start << " @ " << width;
            const qint64 number = QString::fromLatin1(start).toLongLong();
            // The expected text is the normalizer's output for the number's plain decimal text at
            // the same width, so the two code paths must agree digit for digit.
            EXPECT_EQ(*result, engine::numberNormalize(QString::number(number), width))
                << start << " @ " << width;
        }
    }
}

TEST(EnumFilename, AnEmptyPatternGivesTheEmptyText) {
    // With the pattern empty, the result is the empty text, and the call does not fail.
    const auto result = engine::enumFilename("a.txt", 1, enumOptions(""), 10, 0, false);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QString());
    // Even with boxes that would fail the arithmetic.
    EXPECT_TRUE(engine::enumFilename("a.txt", 1, enumOptions("", "", ""), 10, 0, false).ok());
}

TEST(EnumFilename, TheSameIndexGivesTheSameName) {
    const engine::EnumOptions options = enumOptions(kPattern);
    // The pattern gives "x-007.png" for index 7; calling twice shows the result depends on the
    // inputs alone.
    const auto first = engine::enumFilename("x.png", 7, options, 0, 0, false);
    const auto again = engine::enumFilename("x.png", 7, options, 0, 0, false);
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(*first, *again);
}

TEST(EnumFilename, BoxesWithoutANumberOrTooLargeFailWithALogLine) {
    const struct {
        const char* label;
        engine::EnumOptions options;
        qint64 index;
        const char* reason;
    } cases[] = {
        {"empty start", enumOptions("<ENUM>", "", "1"), 1,
         "Error 13 (Type mismatch) Enum Filename: "},
        {"blank step", enumOptions("<ENUM>", "1", "  "), 1, "Error 13 (Type mismatch) "},
        {"empty zeros", enumOptions("<ENUM>", "1", "1", ""), 1, "Error 13 (Type mismatch) "},
        {"start beyond 64 bits", enumOptions("<ENUM>", "1e30"), 1, "Error 6 (Overflow) "},
        {"number beyond 64 bits", enumOptions("<ENUM>", "1", "9e18"), 3, "Error 6 (Overflow) "},
        {"auto width beyond 64 bits", enumOptions("<ENUM>", "1", "9e18", "3", true), 1,
         "Error 6 (Overflow) "},
    };
    for (const auto& c : cases) {
        engine::setErrorsLogged(false);
        // Five rows are passed. With a step of 9e18, index 3 makes the number 1 + 2 * 9e18, and
        // the automatic width needs 5 * 9e18 + 1; both are past 64 bits.
        const auto result = engine::enumFilename("a.txt", c.index, c.options, 5, 0, false);
        ASSERT_FALSE(result.ok()) << c.label;
        // rfind(prefix, 0) == 0 tests only that the reason starts with the prefix; text after it,
        // such as the options echoed, is not checked.
        EXPECT_EQ(result.reason().rfind(c.reason, 0), 0u) << c.label << ": " << result.reason();
        // The caller decides what to do with it: nothing is logged here.
        EXPECT_FALSE(engine::errorsLogged()) << c.label;
    }
}

}  // namespace
