/*
 * Table-driven tests for applyAddCrop, which either inserts text into a name or removes characters
 * from it, at a position counted from the beginning or from the end. The add and crop helpers
 * build options with only one of the two operations set. The position and count are passed as
 * text, as typed into a box. Each row holds a label, an input name, the options and the expected
 * name, and PrintTo shows only the label when gtest prints a parameter.
 */
#include <gtest/gtest.h>

#include <QString>

#include <ostream>

#include "engine/transforms/addcrop.h"

namespace {

engine::AddCropOptions add(const QString& text, const QString& position, bool fromEnd) {
    engine::AddCropOptions options;
    options.add = text;
    options.addPos = position;
    options.addFromEnd = fromEnd;
    return options;
}

engine::AddCropOptions crop(const QString& position, const QString& count, bool fromEnd) {
    engine::AddCropOptions options;
    options.crop = true;
    options.cropPos = position;
    options.cropNumber = count;
    options.cropFromEnd = fromEnd;
    return options;
}

constexpr bool kBeginning = false;
constexpr bool kEnd = true;

struct AddCropCase {
    const char* label;
    QString name;
    engine::AddCropOptions options;
    QString expected;
};

// gtest finds this overload through argument-dependent lookup and uses it to print a row, so
// failures show the readable label instead of raw bytes.
void PrintTo(const AddCropCase& c, std::ostream* out) {
    *out << c.label;
}

class AddCropTable : public testing::TestWithParam<AddCropCase> {};

// Worked rows: crop("2", "3", kEnd) on abcdefgh keeps the last two characters gh, removes the
// three before them (def) and gives abcgh; crop("6", "5", kEnd) keeps cdefgh, finds only ab in
// front of it, and removes just those two.
TEST_P(AddCropTable, GivesExpectedName) {
    const AddCropCase& c = GetParam();
    // A position past the length leaves the name unchanged, and a surrogate pair counts as one
    // character, so an insertion never splits one.
    EXPECT_EQ(engine::applyAddCrop(c.name, c.options), c.expected) << c.label;
}

// Most rows work on abcdefgh, eight characters long.
// clang-format off
const AddCropCase kAddCropCases[] = {
    {"add from the beginning",                 "abcdefgh", add("X", "3", kBeginning), "abcXdefgh"},
    {"add from the end",                       "abcdefgh", add("X", "3", kEnd), "abcdeXfgh"},
    {"add at 0 from the beginning: in front",  "abcdefgh", add("X", "0", kBeginning), "Xabcdefgh"},
    {"add at 0 from the end: appended",        "abcdefgh", add("X", "0", kEnd), "abcdefghX"},
    {"add at length from the beginning",       "abcdefgh", add("X", "8", kBeginning), "abcdefghX"},
    {"add at length from the end",             "abcdefgh", add("X", "8", kEnd), "Xabcdefgh"},
    {"add beyond length from the beginning",   "abcdefgh", add("X", "9", kBeginning), "abcdefgh"},
    {"add beyond length from the end",         "abcdefgh", add("X", "9", kEnd), "abcdefgh"},
    {"add to an empty name adds nothing",      "", add("X", "0", kBeginning), ""},
    {"empty position box counts as 0",         "abc", add("X", "", kBeginning), "Xabc"},
    {"position is the leading number",         "abcdefgh", add("-", "2 and more", kBeginning),
                                                "ab-cdefgh"},
    {"negative position counts as 0",          "abc", add("X", "-2", kEnd), "abcX"},
    {"a long text",                            "ab", add("123", "1", kBeginning), "a123b"},
    {"crop from the beginning",                "abcdefgh", crop("3", "2", kBeginning), "abcfgh"},
    {"crop from the end",                      "abcdefgh", crop("2", "3", kEnd), "abcgh"},
    {"crop from the end runs out in front",    "abcdefgh", crop("6", "5", kEnd), "cdefgh"},
    {"crop from the end, only p kept",         "abcdefgh", crop("7", "5", kEnd), "bcdefgh"},
    {"crop at 0 from the beginning",           "abcdefgh", crop("0", "2", kBeginning), "cdefgh"},
    {"crop at 0 from the end",                 "abcdefgh", crop("0", "2", kEnd), "abcdef"},
    {"crop running past the end",              "abcdefgh", crop("5", "10", kBeginning), "abcde"},
    {"crop at length from the beginning",      "abcdefgh", crop("8", "1", kBeginning), "abcdefgh"},
    {"crop at length from the end",            "abcdefgh", crop("8", "1", kEnd), "abcdefgh"},
    {"crop beyond length",                     "abcdefgh", crop("20", "1", kEnd), "abcdefgh"},
    {"count 0 removes nothing",                "abcdefgh", crop("2", "0", kBeginning), "abcdefgh"},
    {"empty count box removes nothing",        "abcdefgh", crop("2", "", kEnd), "abcdefgh"},
    {"crop of an empty name",                  "", crop("0", "3", kBeginning), ""},
    {"crop everything",                        "abc", crop("0", "3", kBeginning), ""},
    {"a surrogate pair is one character",      "a\U0001F600b", crop("1", "1", kBeginning), "ab"},
    {"an insertion never splits a pair",       "\U0001F600b", add("X", "1", kBeginning),
                                                "\U0001F600Xb"},
    {"position counted in characters from end","a\U0001F600b", add("X", "2", kEnd),
                                                "aX\U0001F600b"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Engine, AddCropTable, testing::ValuesIn(kAddCropCases));

}  // namespace
