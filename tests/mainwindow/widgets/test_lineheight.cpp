// One-line labels measured once: every label gets the height its own size hint gives, whatever
// its caption, font or set-up, also when captions that cannot share a measure come between.
#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>

#include <memory>
#include <vector>

#include "mainwindow/widgets/lineheight.h"

namespace {

std::unique_ptr<QLabel> label(const QString& text, const QFont& font) {
    auto made = std::make_unique<QLabel>(text);
    made->setFont(font);
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return made;
}

TEST(OneLineHeights, EveryLabelGetsItsOwnSizeHintsHeight) {
    QFont small;
    small.setPixelSize(11);
    QFont large;
    large.setPixelSize(23);
    const QString captions[] = {
        QStringLiteral("Include:"),
        QStringLiteral("Zero Padding:          Digits"),
        QStringLiteral("gyp jq"),
        QString(),
        QStringLiteral("Two\nlines"),
        QStringLiteral("<b>Rich</b> text"),
        QStringLiteral("Caf\u00e9 \u2192 \u65e5\u672c"),
        QStringLiteral("Tab\there"),
        QStringLiteral("   "),
        QStringLiteral("A && B"),
        QStringLiteral("Start:"),
    };
    mainwindow::OneLineHeights heights;
    std::vector<std::unique_ptr<QLabel>> labels;
    // The fonts take turns, so a measure is taken again whenever the set-up changes.
    for (const QFont& font : {small, large, small}) {
        for (const QString& caption : captions) {
            labels.push_back(label(caption, font));
            SCOPED_TRACE(caption.toStdString() + " at " + std::to_string(font.pixelSize()));
            EXPECT_EQ(heights.of(*labels.back()), labels.back()->sizeHint().height());
        }
    }
    // A set-up of its own besides the font: a margin and a frame.
    auto framed = label(QStringLiteral("Include:"), small);
    framed->setMargin(5);
    framed->setFrameStyle(QFrame::Box);
    EXPECT_EQ(heights.of(*framed), framed->sizeHint().height());
    auto wrapped = label(QStringLiteral("Start:"), small);
    wrapped->setWordWrap(true);
    EXPECT_EQ(heights.of(*wrapped), wrapped->sizeHint().height());
}

}  // namespace
