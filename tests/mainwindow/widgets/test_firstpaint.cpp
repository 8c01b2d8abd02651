// A label's picture made at its first paint: that paint already shows it, as if it had been
// set from the start, and it is made once.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "mainwindow/widgets/firstpaint.h"

namespace {

QPixmap picture() {
    QPixmap pixmap(20, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(2, 2, 14, 8, Qt::darkGreen);
    return pixmap;
}

TEST(PixmapAtFirstPaint, TheFirstPaintShowsThePictureMadeOnce) {
    QLabel direct;
    direct.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    direct.setGeometry(0, 0, 40, 30);
    direct.setPixmap(picture());

    QLabel later;
    later.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    later.setGeometry(0, 0, 40, 30);
    int made = 0;
    mainwindow::setPixmapAtFirstPaint(&later, [&made] {
        ++made;
        return picture();
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(later.pixmap().isNull());

    EXPECT_EQ(later.grab().toImage(), direct.grab().toImage());
    EXPECT_EQ(later.grab().toImage(), direct.grab().toImage());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(later.pixmap().toImage(), picture().toImage());
}

}  // namespace
