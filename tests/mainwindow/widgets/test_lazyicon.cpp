// Icons made at their first use: nothing is built before a picture is asked for, once for all
// copies, and every answer is the one the made icon gives.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "platform/widgets/lazyicon.h"

namespace {

QPixmap square(int side, QColor colour) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(2, 2, side - 4, side - 4, colour);
    return pixmap;
}

QIcon twoSizes() {
    QIcon icon;
    icon.addPixmap(square(16, Qt::red));
    icon.addPixmap(square(32, Qt::blue));
    return icon;
}

TEST(LazyIcon, IsMadeAtTheFirstPictureOnceForEveryCopy) {
    int made = 0;
    const QIcon icon = platform::lazyIcon([&made] {
        ++made;
        return twoSizes();
    });
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(copy.pixmap(16, 16).isNull());
    EXPECT_FALSE(icon.pixmap(32, 32, QIcon::Disabled).isNull());
    EXPECT_EQ(made, 1);
}

TEST(LazyIcon, AnswersAsTheIconItStandsFor) {
    const QIcon real = twoSizes();
    const QIcon lazy = platform::lazyIcon(twoSizes);
    EXPECT_EQ(lazy.availableSizes(), real.availableSizes());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (const int side : {8, 16, 24, 32, 48}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", side " << side);
            const QSize size(side, side);
            EXPECT_EQ(lazy.actualSize(size, mode), real.actualSize(size, mode));
            EXPECT_EQ(lazy.pixmap(size, mode).toImage(), real.pixmap(size, mode).toImage());
            // Drawn into a larger place, as a button draws it: aligned alike.
            QImage drawnLazy(64, 40, QImage::Format_ARGB32_Premultiplied);
            drawnLazy.fill(Qt::white);
            QImage drawnReal = drawnLazy;
            {
                QPainter painter(&drawnLazy);
                lazy.paint(&painter, QRect(3, 5, 50, side), Qt::AlignCenter, mode);
            }
            {
                QPainter painter(&drawnReal);
                real.paint(&painter, QRect(3, 5, 50, side), Qt::AlignCenter, mode);
            }
            EXPECT_EQ(drawnLazy, drawnReal);
        }
    }
}

// A view lays its rows out by the size of their icons: an icon of one picture answers that
// from the size it was given, without drawing the picture, as the drawn one would answer.
TEST(LazyIcon, OnePictureAnswersItsSizeWithoutBeingDrawn) {
    for (const QSize pictureSize : {QSize(16, 16), QSize(64, 40), QSize(20, 48)}) {
        int drawn = 0;
        const auto draw = [&drawn, pictureSize] {
            ++drawn;
            QPixmap pixmap(pictureSize);
            pixmap.fill(Qt::green);
            return pixmap;
        };
        const QIcon real(draw());
        drawn = 0;
        const QIcon lazy = platform::lazyPicture(draw, pictureSize);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
            for (const QSize asked : {QSize(8, 8), QSize(16, 16), QSize(32, 24), QSize(256, 256)}) {
                SCOPED_TRACE(testing::Message()
                             << "picture " << pictureSize.width() << "x" << pictureSize.height()
                             << ", mode " << mode << ", asked " << asked.width() << "x"
                             << asked.height());
                EXPECT_EQ(lazy.actualSize(asked, mode), real.actualSize(asked, mode));
            }
        }
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(lazy.pixmap(pictureSize, QIcon::Disabled).toImage(),
                  real.pixmap(pictureSize, QIcon::Disabled).toImage());
        EXPECT_EQ(lazy.pixmap(QSize(8, 8)).toImage(), real.pixmap(QSize(8, 8)).toImage());
        EXPECT_EQ(drawn, 1);
    }
}

}  // namespace
