// ASCII letter case for names that are ASCII by nature: only A-Z fold, every other byte and
// character stays as it is.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/text/asciicase.h"

namespace {

TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
    EXPECT_EQ(platform::asciiLower('A'), 'a');
    EXPECT_EQ(platform::asciiLower('Z'), 'z');
    EXPECT_EQ(platform::asciiLower('a'), 'a');
    EXPECT_EQ(platform::asciiLower('@'), '@');  // just before "A"
    EXPECT_EQ(platform::asciiLower('['), '[');  // just after "Z"
    EXPECT_EQ(platform::asciiLower(static_cast<char>(0xC4)), static_cast<char>(0xC4));
    EXPECT_EQ(platform::asciiLower(char32_t{0xC4}), char32_t{0xC4});  // not Latin-1 letters
    EXPECT_EQ(platform::asciiLower(char32_t{'Q'}), char32_t{'q'});
}

TEST(AsciiCase, EqualIgnoringCaseNeedsTheSameLength) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"CLSID\\{ABC}", "clsid\\{abc}", true},
        {"<HTML", "<html", true},
        {"<html", "<htm", false},
        {"", "", true},
        {"a[", "A{", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::equalIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    }
}

TEST(AsciiCase, StartsWithAKeywordInEitherCaseAndNothingElseFolded) {
    const struct {
        std::u16string_view text;
        const char* keyword;
        bool starts;
    } cases[] = {
        {u"<size>.txt", "<SIZE>", true},
        {u"<SiZe>", "<SIZE>", true},
        {u"<SIZE", "<SIZE>", false},  // cut short by the end of the text
        {u"<SIZES>", "<SIZE>", false},
        {u"<\u017FIZE>", "<SIZE>", false},    // long s
        {u"<TRAC\u212A>", "<TRACK>", false},  // Kelvin sign
        {u"<%1>", "<%1>", true},
        {u"anything", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::startsWithIgnoringAsciiCase(c.text, c.keyword), c.starts) << c.keyword;
    }
    // Narrow texts too: the keyword's letters fold, the text's other bytes do not.
    EXPECT_TRUE(platform::startsWithIgnoringAsciiCase(std::string_view("ID3v2"), "id3"));
    EXPECT_FALSE(platform::startsWithIgnoringAsciiCase(std::string_view("\xC5\xBFize"), "SIZE"));
}

}  // namespace
