// Which captions leave a gap for a box: a run of two or more blanks between two texts, as the
// label finds it again when it draws the text around the gap.
#include <gtest/gtest.h>

#include <QString>

#include "mainwindow/widgets/gaplabel.h"

namespace {

TEST(GapLabel, AGapIsTwoOrMoreBlanksBetweenTwoTexts) {
    const struct {
        QString caption;
        bool gap;
    } cases[] = {
        {QStringLiteral("Zero Padding:          Digits"), true},
        {QStringLiteral("a  b"), true},
        {QStringLiteral("one gap  here, one  there"), true},
        {QStringLiteral("a\u00a0  b"), true},  // a no-break space is text, not a blank
        {QStringLiteral("a b c"), false},
        {QStringLiteral("  leading"), false},
        {QStringLiteral("trailing  "), false},
        {QStringLiteral("a \t  b"), false},  // the blanks after a tab follow no text
        {QStringLiteral("a  \tb"), false},
        {QStringLiteral("a\t\tb"), false},
        {QString(), false},
        {QStringLiteral("   "), false},
    };
    for (const auto& [caption, gap] : cases) {
        EXPECT_EQ(mainwindow::GapLabel::hasGap(caption), gap) << caption.toStdString();
    }
}

}  // namespace
