/*
 * Tests the number rules: rounding halves to even, whole and at a number of decimals; `vbVal`,
 * which reads the leading number of a text with blanks ignored, `&H`/`&O` prefixes and `D`
 * exponents; `boxNumber`, which reads a text that way, rounds it and clamps it into the caller's
 * bounds; and `numberText`, which writes up to 15 significant digits and switches to the E form
 * for very large or small values.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>

#include "platform/text/numberrules.h"
#include "tests/support/defaultlocale.h"

namespace {

using platform::numberText;
using platform::roundHalfEven;
using platform::vbVal;

using testsupport::DefaultLocale;

const QLocale kGerman(QLocale::German, QLocale::Germany);

// Ties go to the even neighbour on both signs: 2.5 gives 2 and -3.5 gives -4. 4503599627370497 is
// 2^52+1, an odd whole number with no fraction to round, so it must come back unchanged.
TEST(RoundHalfEven, WholeNumbers) {
    const struct {
        double value, expected;
    } cases[] = {
        {2.5, 2},   {3.5, 4},   {0.5, 0},       {1.5, 2},
        {-2.5, -2}, {-3.5, -4}, {2.4999999, 2}, {2.500001, 3},
        {-2.6, -3}, {7, 7},     {1e300, 1e300}, {4503599627370497.0, 4503599627370497.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
    }
    // -0.5 rounds to zero, and the sign must not survive.
    EXPECT_FALSE(std::signbit(roundHalfEven(-0.5))) << "no negative zero";
    EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""))));
}

// Text too large for the bounds is clamped rather than overflowing: "1e300" in the int range gives
// INT_MAX. "&HFF" reads as 255, which lies inside 16..256.
TEST(BoxNumber, LeadingNumberRoundedIntoTheCallersBounds) {
    const struct {
        const char* text;
        qint64 low, high, expected;
    } cases[] = {
        {"12", 0, 999, 12},
        {"12abc", 0, 999, 12},   // the leading number, as Val reads it
        {"abc", 5, 999, 5},      // no number: 0, then the bounds
        {"", -32768, 32767, 0},  // an empty box holds 0
        {"2.5", 0, 999, 2},      // halves to even
        {"3.5", 0, 999, 4},
        {"-7", 0, 32767, 0},  // below: the lower bound
        {"-7", -32768, 32767, -7},
        {"40000", -32768, 32767, 32767},  // above: the upper bound
        {"1e300", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max()},
        {"-1e300", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::min()},
        {"1e300", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
         std::numeric_limits<qint64>::max()},
        {"&HFF", 16, 256, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::boxNumber(QString::fromUtf8(c.text), c.low, c.high), c.expected)
            << c.text << " in " << c.low << ".." << c.high;
    }
}

// 2.675 is stored just below 2.675, yet it gives 2.68, so rounding follows the shortest decimal
// form of the value. Negative decimals round to tens: 15 becomes 1.5 tens, which gives 2 tens
// (20); 25 becomes 2.5 tens, which also gives 20. 9.995 becomes 999.5 hundredths and rounds to the
// even 1000, giving 10.0.
TEST(RoundHalfEven, DecimalPlacesRoundTheValueAsWritten) {
    // 2.675, 1.005 and friends are stored a hair below their decimal; the half still counts.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.675, 2, 2.68},
        {2.665, 2, 2.66},
        {1.005, 2, 1.0},
        {1.015, 2, 1.02},
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {-2.675, 2, -2.68},
        {-0.125, 2, -0.12},
        {9.995, 2, 10.0},
        {0.15, 1, 0.2},
        {0.05, 1, 0.0},
        {0.051, 1, 0.1},
        {0.0049, 2, 0.0},
        {0.1 + 0.2, 1, 0.3},
        {1234.5, 0, 1234},
        {1235.5, 0, 1236},
        {15, -1, 20},
        {25, -1, 20},
        {123.456, 10, 123.456},
        {1e-20, 2, 0.0},
        {1e300, 2, 1e300},
        {2.5, 0, 2},
        {0.6, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals << " decimals";
    }
    // -0.001 at 2 decimals rounds to 0, which must be +0.
    EXPECT_FALSE(std::signbit(roundHalfEven(-0.001, 2))) << "no negative zero";
}

// Blanks, tabs and newlines count for nothing ("1 2 3" gives 123), but "\r" stops the read at
// once. An unfinished exponent is dropped, and an out-of-range result gives 0. Hex and octal
// values up to 16 bits read as signed 16-bit (&HFFFF gives -1), wider ones as signed 32-bit
// (&H10000 gives 65536, &HFFFFFFFF gives -1), and hex digits after the eighth are ignored.
TEST(VbVal, ReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"-3.5x", -3.5},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"  12", 12},
        {"\t\n12", 12},
        {"1 2 3", 123},
        {"- 3", -3},
        {"+5", 5},
        {"007", 7},
        {"1e3", 1000},
        {"1D2", 100},
        {"1d-2", 0.01},
        {"1E+2", 100},
        {"2.5E 2", 250},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {"-", 0},
        {".", 0},
        {"-.", 0},
        {"1,5", 1},
        {"\r12", 0},
        {"1_000", 1},
        {"-0", 0},
        {"1e400", 0},
        {"1e-400", 0},
        {"&H1F", 31},
        {"&h1f", 31},
        {"&O17", 15},
        {"&o17", 15},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H80000000", -2147483648.0},
        {"&H123456789", 0x12345678},
        {"&O177777", -1},
        {"&O8", 0},
        {"&H", 0},
        {"&HG", 0},
        {"&", 0},
        {"&X1", 0},
        {" &H1F zz", 31},
        {"&H1 F", 31},
        // Blanks count for nothing wherever they stand, between "&" and its letter too.
        {"& H1F", 31},
        {"&\tO17", 15},
        {" & h 1f", 31},
        {"& ", 0},
        {"& X1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vbVal(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
    }
    // "-0" must give +0 as well.
    EXPECT_FALSE(std::signbit(vbVal("-0")));
    // Arabic-Indic digits are not numbers here, so the result is 0.
    EXPECT_EQ(vbVal(QStringLiteral("١٢")), 0) << "only ASCII digits count";
}

// Under German the point is still the decimal separator, and a comma ends the number.
TEST(VbVal, DecimalPointIgnoresTheLocale) {
    const DefaultLocale german(kGerman);
    EXPECT_EQ(vbVal("1.5"), 1.5);
    EXPECT_EQ(vbVal("1,5"), 1);
}

// Values are written to 15 significant digits (2/3 gives ...667, and 0.9999999999999999 gives 1).
// A value below 1e16 is written in full, even the 16-digit 9999999999999998. From 1e16 up, and for
// 1e-20, the E form is used. -0 is written "0".
TEST(NumberText, WholeAndFractionalValues) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1234567, "1234567"},
        {-5, "-5"},
        {1e15, "1000000000000000"},
        {9999999999999998, "9999999999999998"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3, "0.666666666666667"},
        {-2.0 / 3, "-0.666666666666667"},
        {1.5, "1.5"},
        {1234567.891, "1234567.891"},
        {0.001, "0.001"},
        {0.9999999999999999, "1"},
        {0.1234567890123456, "0.123456789012346"},
        {1e-15, "0.000000000000001"},
        // Far outside everyday magnitudes the exponent form takes over.
        {1e16, "1E+16"},
        {1e20, "1E+20"},
        {-1.5e20, "-1.5E+20"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e300, "1E+300"},
        {1e-20, "1E-20"},
        {-1.25e-20, "-1.25E-20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.expected) << c.value;
    }
}

// The locale's decimal comma appears in plain and E forms alike.
TEST(NumberText, UsesTheLocaleDecimalSeparator) {
    const DefaultLocale german(kGerman);
    EXPECT_EQ(numberText(1.5), "1,5");
    EXPECT_EQ(numberText(1234567.25), "1234567,25");
    EXPECT_EQ(numberText(-1.25e-20), "-1,25E-20");
    EXPECT_EQ(numberText(-5), "-5");
}

}  // namespace
