/*
 * Checks engine::processSpaces against a table: each SpaceCase pairs a name and three switches
 * with the name expected back, and the one parameterized test runs every row. The rows pin down
 * that trailing blanks are also cut before the last dot, that only spaces count as blanks (tabs
 * stay), and that shrinking turns each run into one space.
 */
#include <gtest/gtest.h>

#include <QString>

#include <ostream>

#include "engine/transforms/spaces.h"

namespace {

struct SpaceCase {
    const char* label;
    QString name;
    // Given in the same order as the braced options in the test: leading, trailing, shrink.
    bool leading, trailing, shrink;
    QString expected;
};

// Found by gtest when it prints a parameter, so failures show the row's label rather than its
// strings.
void PrintTo(const SpaceCase& c, std::ostream* out) {
    *out << c.label;
}

class SpacesTable : public testing::TestWithParam<SpaceCase> {};

TEST_P(SpacesTable, GivesExpectedName) {
    const SpaceCase& c = GetParam();
    EXPECT_EQ(engine::processSpaces(c.name, {c.leading, c.trailing, c.shrink}), c.expected)
        << c.label;
}

// clang-format off
const SpaceCase kSpaceCases[] = {
    {"all three together",                "  my   file  .txt  ", true, true, true, "my file.txt"},
    {"leading only",                      "  a  b  ", true, false, false, "a  b  "},
    {"trailing only",                     "  a  b  ", false, true, false, "  a  b"},
    {"shrink only",                       "  a   b  ", false, false, true, " a b "},
    {"none of them",                      "  a  ", false, false, false, "  a  "},
    {"trailing before the extension",     "name   .txt", false, true, false, "name.txt"},
    {"blank after the dot stays",         "file. txt", true, true, true, "file. txt"},
    {"a run after the dot only shrinks",  "file.  txt", false, true, true, "file. txt"},
    {"only the last dot splits",          "a  .b  .c  ", false, true, false, "a  .b.c"},
    {"trailing dot after blanks",         "name .  ", false, true, false, "name."},
    {"tabs are no blanks",                "\tname\t .txt\t", true, true, true, "\tname\t.txt\t"},
    {"blanks only, leading removed",      "   ", true, false, false, ""},
    {"blanks only, trailing removed",     "   ", false, true, false, ""},
    {"blanks only, shrunk",               "   ", false, false, true, " "},
    {"empty name",                        "", true, true, true, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Engine, SpacesTable, testing::ValuesIn(kSpaceCases));

}  // namespace
