// The boxes that re-read or rebuild the main window's folder views: the include boxes and
// Thumbnails.
#include <gtest/gtest.h>

#include "tests/mainwindow/sources/foldertest.h"

namespace foldertests {
namespace {

// ---- Include boxes ----

TEST_F(FolderTest, TheIncludeBoxesKeepOneTickedAndReadOnlyAnotherFolder) {
    const auto window = open(folder());
    // Unticking the only ticked box ticks the other one.
    box(*window, "chkFiles")->setChecked(false);
    EXPECT_EQ(vbValue(box(*window, "chkDirs")), 1);
    EXPECT_EQ(rows(*window), (QStringList{"sub", "zdir"}));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("0 Files, 2 Directories"));

    // The folder shown is the folder last read: the view is rebuilt, not read again.
    put(dir, "c.txt");
    box(*window, "chkFiles")->setChecked(true);
    EXPECT_EQ(rows(*window), (QStringList{"sub", "zdir", "a.txt", "b.txt"}));
    box(*window, "chkDirs")->setChecked(false);
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));

    // Subdirectories always read again.
    box(*window, "chkSub")->setChecked(true);
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt", "c.txt", "deep.txt", "in-sub.txt"}));
}

TEST_F(FolderTest, FilesStayTickedWhileDirectoriesAreDisabled) {
    const auto window = open(folder());
    box(*window, "chkDirs")->setEnabled(false);
    box(*window, "chkFiles")->setChecked(false);
    EXPECT_EQ(vbValue(box(*window, "chkFiles")), 1);
    EXPECT_EQ(vbValue(box(*window, "chkDirs")), 0);
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
}

// A tab that takes files only, chosen while Free Select was shown, leaves the "Directories" box
// as it was there; back in the Directory source the box is cleared with the folders it listed,
// not left ticked where the user cannot untick it.
TEST_F(FolderTest, BackFromFreeSelectOnAFilesOnlyTabTheFoldersGo) {
    const auto window = open(folder(), {{"chkDirs", "1"}});
    window->state().mp3LibraryMissing = false;
    ASSERT_EQ(rows(*window), (QStringList{"sub", "zdir", "a.txt", "b.txt"}));
    auto* sources = window->control<QTabBar>(QStringLiteral("TabStripFilemode"));
    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    sources->setCurrentIndex(1);
    for (int i = 0; i < modes->count(); ++i) {
        if (modes->tabKey(i) == QLatin1String("Mp3")) {
            modes->setCurrentIndex(i);
        }
    }
    ASSERT_EQ(modes->currentKey(), QStringLiteral("Mp3"));
    ASSERT_EQ(vbValue(box(*window, "chkDirs")), 1);

    sources->setCurrentIndex(0);
    EXPECT_FALSE(box(*window, "chkDirs")->isEnabled());
    EXPECT_EQ(vbValue(box(*window, "chkDirs")), 0);
    EXPECT_EQ(vbValue(box(*window, "chkFiles")), 1);
    EXPECT_EQ(rows(*window), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("2 Files, 0 Directories"));
}

// ---- Thumbnails ----

TEST_F(FolderTest, ThumbnailsOnAndOff) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("pic.png"))));
    const auto window = open(folder(), {{"enableTreeview", "1"}});
    ASSERT_EQ(rows(*window), (QStringList{"a.txt", "b.txt", "pic.png"}));
    const filelists::SourceImages& images = window->sourceImages(filelists::Source::Directory);
    EXPECT_FALSE(images.thumbsComplete);

    QCheckBox* thumbnails = box(*window, "chkThumbnails");
    thumbnails->setChecked(true);
    EXPECT_EQ(directory(*window)->view(), ListView::View::LargeIcon);
    EXPECT_FALSE(box(*window, "chkPreview")->isEnabled());
    EXPECT_FALSE(box(*window, "chkShowTreeview")->isEnabled());
    EXPECT_TRUE(images.thumbsComplete);
    const int thumbnail = images.large.indexOf(folder() + QStringLiteral("pic.png"));
    EXPECT_GT(thumbnail, 3);
    EXPECT_EQ(directory(*window)->row(2).largeImage, thumbnail);
    EXPECT_EQ(panel(*window, "main"), QStringLiteral("3 Files, 0 Directories"));
    EXPECT_TRUE(window->isEnabled());

    thumbnails->setChecked(false);
    EXPECT_EQ(directory(*window)->view(), ListView::View::Report);
    EXPECT_TRUE(box(*window, "chkPreview")->isEnabled());
    EXPECT_TRUE(box(*window, "chkShowTreeview")->isEnabled());

    // A new read drops the thumbnails; while the box is ticked the build makes them again.
    thumbnails->setChecked(true);
    window->folderSource().cmdRefreshClick();
    EXPECT_TRUE(images.thumbsComplete);
    EXPECT_EQ(directory(*window)->view(), ListView::View::LargeIcon);
}

TEST_F(FolderTest, TheFreeSelectThumbnailsBoxCannotBeTickedOverItsPlaceholder) {
    const auto window = open(folder());
    window->control<QTabBar>(QStringLiteral("TabStripFilemode"))->setCurrentIndex(1);
    QCheckBox* thumbnails = box(*window, "chkThumbnailsFreeSelect");
    thumbnails->setChecked(true);
    EXPECT_EQ(vbValue(thumbnails), 0);
    EXPECT_TRUE(box(*window, "chkPreview")->isEnabled());
    EXPECT_EQ(window->control<ListView>(QStringLiteral("lwDragDrop"))->view(),
              ListView::View::SmallIcon);
}

}  // namespace
}  // namespace foldertests
