/*
 * Tests the icon lookup that gives each row of a file list an index into a pair of image lists, a
 * small one and a large one, each keyed by text. The first tests cover how keys, picture-file
 * checks and options come from a path or the settings. The fixture tests fill both lists with
 * three starting entries and check which index a lookup returns, what it adds and, in a thumbnail
 * run, what thumbnail it draws. Failed reads are checked through the lines they append to
 * errors.txt. The last tests check thumbnail placement, composed pixels, and that rows looked up
 * in turn through RowIcons match separate lookups.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSet>

#include "engine/log.h"
#include "filelists/pictures/imagelist.h"
#include "filelists/pictures/sysicons.h"
#include "platform/process/programfolder.h"
#include "settings/programsettings.h"
#include "tests/support/tempdir.h"

namespace {

using filelists::IconOptions;
using filelists::SourceImages;

// Converts the std::string paths handed out by TempDir, read as UTF-8 by fromStdString.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A missing log counts as no lines, so a freshly cleared log and an empty one look the same. The
// log separates lines with CRLF, and empty pieces are dropped.
QStringList errorLines() {
    QFile file(platform::programFile(QStringLiteral("errors.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A one-colour picture of the given size, saved in the given format; empty when this Qt
// cannot write the format.
QString savePicture(const testsupport::TempDir& dir, const std::string& name, QSize size,
                    const char* format, QColor colour = Qt::red) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = qs(dir.file(name));
    // An empty result lets callers either skip the format or report it as a failure.
    return image.save(path, format) ? path : QString();
}

// A 1 x 1 GIF (Qt reads GIF but cannot write it).
const char kTinyGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";

// Each test gets its own temp folder and two freshly initialised lists: the main list and the one
// used by the Free Select variant.
class SysIcons : public ::testing::Test {
protected:
    // The log is deleted and the logged flag cleared before any lookup, so a test that expects
    // errors sees only the lines its own lookups wrote. Both lists get 64 x 64 large pictures;
    // their small pictures come out 16 x 16.
    void SetUp() override {
        QFile::remove(platform::programFile(QStringLiteral("errors.txt")));
        engine::setErrorsLogged(false);
        filelists::initSysIcons(images, QSize(64, 64));
        filelists::initSysIconsFreeSel(freeSelect, QSize(64, 64));
    }

    // The default one-byte content is enough wherever only the name decides the key.
    QString file(const std::string& name, const std::string& bytes = "x") const {
        return qs(dir.write(name, bytes));
    }
    QString folder(const std::string& name) const { return qs(dir.mkdir(name)); }

    // The small and large indexes one lookup returns; the two lists are filled separately, so they
    // can differ.
    struct Looked {
        int small;
        int large;
    };
    // large starts at -99 so that a lookup which never writes it fails the comparison instead of
    // passing by chance.
    Looked look(const QString& path, bool isDirectory, const IconOptions& options = {}) {
        int large = -99;
        const int small = filelists::sysIcons(path, isDirectory, images, options, large);
        return {small, large};
    }
    // The same lookup through the Free Select entry point, filling the separate freeSelect list.
    Looked lookFree(const QString& path, bool isDirectory, const IconOptions& options = {}) {
        int large = -99;
        const int small = filelists::sysIconsFreeSel(path, isDirectory, freeSelect, options, large);
        return {small, large};
    }
    // A thumbnail run differs from a plain lookup only in makeThumbnails; every other option keeps
    // its default.
    static IconOptions thumbnailRun() {
        IconOptions options;
        options.makeThumbnails = true;
        return options;
    }

    // Files made here live for one test; the lookups below read them by path.
    testsupport::TempDir dir;
    SourceImages images;
    SourceImages freeSelect;
};

// A plain file's key is its last extension, upper-cased and with its dot; a name that starts with
// a dot counts as all extension. No extension gives an empty key. Program, icon and cursor files,
// in any letter case, and every folder are keyed by their full path instead.
TEST(SysIconKeys, ExtensionOrPathByKindOfEntry) {
    const struct {
        const char* path;
        bool isDirectory;
        const char* key;  // "=" stands for the path itself
    } cases[] = {
        {"/d/a.txt", false, ".TXT"},
        {"/d/B.TxT", false, ".TXT"},
        {"/d/archive.tar.gz", false, ".GZ"},
        {"/d/.bashrc", false, ".BASHRC"},
        {"/d/README", false, ""},
        {"/d.x/README", false, ""},  // a "." in the folder is not the name's
        {"/d/Setup.EXE", false, "="},
        {"/d/app.ico", false, "="},
        {"/d/arrow.Cur", false, "="},
        {"/d/photo.jpg", false, ".JPG"},
        {"/d/old.stuff", true, "="},
        {"/d/plain", true, "="},
        {"/", true, "="},
    };
    // The "=" marker is swapped for the path itself before comparing.
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const QString expected = qstrcmp(c.key, "=") == 0 ? path : QString::fromUtf8(c.key);
        EXPECT_EQ(filelists::iconKey(path, c.isDirectory), expected) << c.path;
    }
}

// Rows ask for their keys in turn, mostly one extension after another of the same: whatever
// was asked before, each path gets the key it gets alone.
TEST(SysIconKeys, AskedInTurnEachGetsItsOwnKey) {
    // The order mixes repeats of one extension, letter-case changes, path-keyed entries, a dotted
    // folder and a folder named like a file. A trailing "." yields the key ".", and the sharp s
    // upper-cases to ".SS", as Qt's toUpper gives.
    const struct {
        const char* path;
        bool isDirectory;
        const char* key;  // "=" stands for the path itself
    } turns[] = {
        {"/d/a.txt", false, ".TXT"},
        {"/d/b.txt", false, ".TXT"},
        {"/d/c.TXT", false, ".TXT"},
        {"/d/x.exe", false, "="},
        {"/d/y.exe", false, "="},
        {"/d/y.txt", false, ".TXT"},
        {"/d.txt/README", false, ""},
        {"/d/z.txt", false, ".TXT"},
        {"/d/h.txt", true, "="},
        {"/d/i.txt", false, ".TXT"},
        {"/d/e.", false, "."},
        {"/d/f.", false, "."},
        {"/d/g", false, ""},
        {"/d/Z.\xC3\x9F", false, ".SS"},
        {"/d/q.\xC3\x9F", false, ".SS"},
        {"/d/w.Exe", false, "="},
        {"/d/v.txt", false, ".TXT"},
    };
    // The second round runs the same list again, so every case also meets whatever the first round
    // left behind.
    for (int round = 0; round < 2; ++round) {
        for (const auto& turn : turns) {
            const QString path = QString::fromUtf8(turn.path);
            const QString expected =
                qstrcmp(turn.key, "=") == 0 ? path : QString::fromUtf8(turn.key);
            EXPECT_EQ(filelists::iconKey(path, turn.isDirectory), expected) << turn.path;
        }
    }
    // More extensions in turn than are kept at once.
    const QStringList extensions{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "Z"};
    // Stepping by 7 through 12 extensions visits all 12 before any repeats, in the order 0, 7, 2,
    // 9, 4, 11, 6, 1, 8, 3, 10, 5, across five rounds of 60 lookups.
    for (int i = 0; i < 5 * extensions.size(); ++i) {
        const QString extension = extensions.at((i * 7) % extensions.size());
        EXPECT_EQ(filelists::iconKey(QStringLiteral("/d/n.") + extension, false),
                  QLatin1Char('.') + extension.toUpper())
            << i;
    }
}

// Only the final extension counts, in any letter case: jpg, jpeg, gif, bmp, rle and png. A bare
// "jpg" name, a dotted folder, ico, wmf and a trailing .txt do not.
TEST(SysIconKeys, PictureFilesByExtension) {
    for (const char* path :
         {"/d/a.jpg", "/d/a.JPEG", "/d/a.gif", "/d/a.Bmp", "/d/a.rle", "/d/a.png"}) {
        EXPECT_TRUE(filelists::isThumbnailFile(QString::fromUtf8(path))) << path;
    }
    for (const char* path :
         {"/d/a.txt", "/d/a.ico", "/d/jpg", "/d.jpg/readme", "/d/a.jpg.txt", "/d/a.wmf"}) {
        EXPECT_FALSE(filelists::isThumbnailFile(QString::fromUtf8(path))) << path;
    }
}

// With every setting at 1, all four switches come on. makeThumbnails stays false here; thumbnail
// runs set it themselves, as thumbnailRun does.
TEST(SysIconOptions, FromTheSettings) {
    settings::ProgramSettings settings;
    settings.useSysIcons = 1;
    settings.alwaysShowDirs = 1;
    settings.thumbsAspect = 1;
    settings.thumbsBorder = 1;
    IconOptions options = filelists::iconOptions(settings, false);
    EXPECT_TRUE(options.useSysIcons);
    EXPECT_TRUE(options.ghostDirs);
    EXPECT_TRUE(options.thumbsAspect);
    EXPECT_TRUE(options.thumbsBorder);
    EXPECT_FALSE(options.makeThumbnails);
    // The second argument set to true turns faded folders off even while alwaysShowDirs is 1.
    EXPECT_FALSE(filelists::iconOptions(settings, true).ghostDirs);

    // Only exactly 1 switches aspect, border and faded folders on; any value but 0 the icons.
    settings.useSysIcons = 2;
    settings.alwaysShowDirs = 2;
    settings.thumbsAspect = -1;
    settings.thumbsBorder = 2;
    options = filelists::iconOptions(settings, false);
    EXPECT_TRUE(options.useSysIcons);
    EXPECT_FALSE(options.ghostDirs);
    EXPECT_FALSE(options.thumbsAspect);
    EXPECT_FALSE(options.thumbsBorder);
    settings.useSysIcons = 0;
    EXPECT_FALSE(filelists::iconOptions(settings, false).useSysIcons);
}

// Index 1 in both lists serves a file without an extension, with or without a run. The counts stay
// at the three starting entries, so the lookup added nothing.
TEST_F(SysIcons, FileWithoutExtensionGetsTheDefaultWithoutListAccess) {
    const QString readme = file("README");
    for (const IconOptions& options : {IconOptions{}, thumbnailRun()}) {
        const Looked got = look(readme, false, options);
        EXPECT_EQ(got.small, 1);
        EXPECT_EQ(got.large, 1);
    }
    EXPECT_EQ(images.small.count(), 3);
    EXPECT_EQ(images.large.count(), 3);
}

// Indexes count from 1: the three starting entries are 1 to 3, so the first new key lands at 4 in
// both lists. The small copy is 16 x 16 and the large one 64 x 64.
TEST_F(SysIcons, OneEntryPerExtension) {
    const Looked first = look(file("a.txt"), false);
    EXPECT_EQ(first.small, 4);
    EXPECT_EQ(first.large, 4);
    EXPECT_EQ(images.small.key(4), QStringLiteral(".TXT"));
    EXPECT_EQ(images.large.pixmap(4).size(), QSize(64, 64));
    EXPECT_EQ(images.small.pixmap(4).size(), QSize(16, 16));

    const Looked second = look(file("B.TXT"), false);
    EXPECT_EQ(second.small, first.small);
    EXPECT_EQ(second.large, first.large);
    // Not even a file on disk is needed for an extension that is known.
    EXPECT_EQ(look(qs(dir.file("gone.txt")), false).small, 4);
    EXPECT_EQ(images.small.count(), 4);
    EXPECT_EQ(images.large.count(), 4);

    // The two lists fill independently, so a key may stand at different indexes.
    images.large.add(QStringLiteral("filler"), QPixmap()).value();
    const Looked other = look(file("c.dat"), false);
    EXPECT_EQ(other.small, 5);
    EXPECT_EQ(other.large, 6);
}

// Each program, icon and cursor file gets an entry of its own under its path, even when two share
// an extension. That makes four new entries, so the count reaches 3 + 4 = 7, and the repeated
// lookup adds none.
TEST_F(SysIcons, IconProgramAndCursorFilesHaveTheirOwnEntries) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    const QString ico = qs(dir.file("app.ico"));
    const bool wroteIco = icon.save(ico, "ICO");
    // When this Qt cannot write ICO, a stub file still tests the keying, and the pixel checks
    // below are skipped.
    if (!wroteIco) {
        file("app.ico");
    }
    const QString setup = file("Setup.EXE");
    const QString other = file("other.exe");
    const QString cursor = file("arrow.cur", "not a cursor");

    const Looked a = look(setup, false);
    const Looked b = look(other, false);
    const Looked c = look(ico, false);
    const Looked d = look(cursor, false);
    EXPECT_EQ(images.small.key(a.small), setup);
    EXPECT_EQ(images.small.key(b.small), other);
    EXPECT_EQ(images.small.key(c.small), ico);
    EXPECT_EQ(images.small.key(d.small), cursor);
    EXPECT_EQ(images.large.key(c.large), ico);
    EXPECT_EQ(QSet<int>({a.small, b.small, c.small, d.small}).size(), 4);
    // A readable icon file shows its own picture, read at the lookup: by the time the row is
    // drawn the file may be renamed or gone.
    if (wroteIco) {
        // The file is removed before the pixels are read, so green can only come from a copy made
        // during the lookup. (8, 8) and (32, 32) are the middles of the 16 and 64 pictures.
        ASSERT_TRUE(QFile::remove(ico));
        EXPECT_EQ(images.small.pixmap(c.small).toImage().pixelColor(8, 8), QColor(Qt::green));
        EXPECT_EQ(images.large.pixmap(c.large).toImage().pixelColor(32, 32), QColor(Qt::green));
    }
    // Looked up again: found under the path, nothing new.
    const Looked again = look(setup, false);
    EXPECT_EQ(again.small, a.small);
    EXPECT_EQ(again.large, a.large);
    EXPECT_EQ(images.small.count(), 7);
}

// With an icon theme the type's icon comes from it (without one, as offscreen, the style's
// file and folder icons stand in).
TEST_F(SysIcons, IconsComeFromTheIconTheme) {
    // Builds a minimal icon theme with fixed 16 and 32 mimetypes folders, each holding a green
    // generic document icon.
    const std::string theme = dir.mkdir("icons") + "/quenzatest";
    dir.mkdir("icons/quenzatest");
    dir.write("icons/quenzatest/index.theme",
              "[Icon Theme]\nName=quenzatest\nDirectories=16x16/mimetypes,32x32/mimetypes\n\n"
              "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n"
              "[32x32/mimetypes]\nSize=32\nType=Fixed\n");
    for (int side : {16, 32}) {
        const std::string folder =
            theme + "/" + std::to_string(side) + "x" + std::to_string(side) + "/mimetypes";
        QDir().mkpath(qs(folder));
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        ASSERT_TRUE(picture.save(qs(folder + "/x-office-document.png"), "PNG"));
    }
    // The global theme settings are saved here and put back before any check runs, so a failed
    // expectation cannot leave later tests on the test theme.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({qs(dir.file("icons"))});
    QIcon::setThemeName(QStringLiteral("quenzatest"));

    // An OpenDocument text has no icon of its own in the theme; its generic one is used.
    const Looked got = look(QStringLiteral("/nowhere/letter.odt"), false);
    const QImage small = images.small.pixmap(got.small).toImage();
    const QImage large = images.large.pixmap(got.large).toImage();

    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);
    EXPECT_EQ(small.pixelColor(8, 8), QColor(Qt::green));
    // The 32 x 32 icon centred on the 64 x 64 canvas covers 16 to 47 on each axis. Pixels at 15
    // and 48 fall outside it and stay transparent.
    EXPECT_EQ(large.pixelColor(16, 16), QColor(Qt::green));  // the 32 x 32 icon in the middle
    EXPECT_EQ(large.pixelColor(47, 47), QColor(Qt::green));
    EXPECT_EQ(large.pixelColor(15, 15).alpha(), 0);
    EXPECT_EQ(large.pixelColor(48, 48).alpha(), 0);
}

// A folder is keyed by its path even when its name looks like an extension; indexOf returning 0
// shows no ".STUFF" entry was made.
TEST_F(SysIcons, FoldersAreKeyedByPathAndShareOnePicture) {
    const QString stuff = folder("old.stuff");
    const Looked got = look(stuff, true);
    EXPECT_EQ(images.small.key(got.small), stuff);
    EXPECT_EQ(images.large.key(got.large), stuff);
    EXPECT_EQ(images.small.indexOf(QStringLiteral(".STUFF")), 0);

    QSet<qint64> smallBitmaps;
    QSet<qint64> largeBitmaps;
    // The 200 subfolders are only paths, never created. Each one still adds an entry, giving 3 +
    // 201, yet all the entries share a single pixmap, shown by one cacheKey per list.
    for (int i = 0; i < 200; ++i) {
        const Looked entry = look(qs(dir.file("sub" + std::to_string(i))), true);
        smallBitmaps.insert(images.small.pixmap(entry.small).cacheKey());
        largeBitmaps.insert(images.large.pixmap(entry.large).cacheKey());
    }
    EXPECT_EQ(images.small.count(), 3 + 201);
    EXPECT_EQ(smallBitmaps.size(), 1);
    EXPECT_EQ(largeBitmaps.size(), 1);
}

// Faded folders get index 3 whether or not system icons are on, but files are left alone. With
// icons off, folders get 2 and files get 1, and a run makes no thumbnail. Free Select ignores the
// faded-folder option and keys the folder by path.
TEST_F(SysIcons, GhostFoldersAndSystemIconsOff) {
    const QString sub = folder("sub");
    const QString text = file("a.txt");
    IconOptions ghost;
    ghost.ghostDirs = true;
    IconOptions ghostOff = ghost;
    ghostOff.useSysIcons = false;
    IconOptions off;
    off.useSysIcons = false;
    IconOptions offRun = off;
    offRun.makeThumbnails = true;
    const QString jpg = savePicture(dir, "p.jpg", QSize(20, 20), "JPG");

    const struct {
        const char* what;
        bool freeSel;
        QString path;
        bool isDirectory;
        IconOptions options;
        // A value of 0 means the lookup should make a new entry under the path in the Free Select
        // list.
        int small, large;  // 0: an entry of its own
    } cases[] = {
        {"ghost folder", false, sub, true, ghost, 3, 3},
        {"ghost folder, icons off", false, sub, true, ghostOff, 3, 3},
        {"ghost rule leaves files alone", false, text, false, ghostOff, 1, 1},
        {"icons off: folder", false, sub, true, off, 2, 2},
        {"icons off: file", false, text, false, off, 1, 1},
        {"icons off: no thumbnail in a run", false, jpg, false, offRun, 1, 1},
        {"Free Select: icons off", true, sub, true, ghostOff, 2, 2},
        {"Free Select: no ghost folders", true, sub, true, ghost, 0, 0},
    };
    for (const auto& c : cases) {
        const Looked got = c.freeSel ? lookFree(c.path, c.isDirectory, c.options)
                                     : look(c.path, c.isDirectory, c.options);
        if (c.small == 0) {
            EXPECT_EQ(freeSelect.small.key(got.small), c.path) << c.what;
            EXPECT_EQ(freeSelect.large.key(got.large), c.path) << c.what;
        } else {
            EXPECT_EQ(got.small, c.small) << c.what;
            EXPECT_EQ(got.large, c.large) << c.what;
        }
    }
    // Only the Free Select case may add entries, and it adds them to freeSelect, so the main list
    // still holds just its three.
    EXPECT_EQ(images.small.count(), 3);
    EXPECT_EQ(images.large.count(), 3);
}

// Outside a run, the large entry is keyed by the extension. During a run it is a new path-keyed
// thumbnail. The 128 x 96 picture shrinks to 64 x 48 at y 8, so (0, 8) is frame, (32, 32) is
// picture and (32, 4) is above it.
TEST_F(SysIcons, PicturesGetThumbnailsOnlyDuringARun) {
    const QString photo = savePicture(dir, "photo.png", QSize(128, 96), "PNG");
    ASSERT_FALSE(photo.isEmpty());

    const Looked outside = look(photo, false);
    EXPECT_EQ(images.large.key(outside.large), QStringLiteral(".PNG"));

    const Looked during = look(photo, false, thumbnailRun());
    EXPECT_EQ(during.small, outside.small);  // the small picture stays the extension's
    EXPECT_EQ(images.large.key(during.large), photo);
    const QImage thumb = images.large.pixmap(during.large).toImage();
    EXPECT_EQ(thumb.size(), QSize(64, 64));
    EXPECT_EQ(thumb.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(thumb.pixelColor(0, 8), QColor(Qt::black));  // frame of the 64 x 48 picture
    EXPECT_EQ(thumb.pixelColor(32, 4).alpha(), 0);

    // Found again by its path without reading the file (which is gone now), in this run or
    // a later one with the same list; outside a run the extension's icon again.
    ASSERT_TRUE(QFile::remove(photo));
    EXPECT_EQ(look(photo, false, thumbnailRun()).large, during.large);
    EXPECT_EQ(look(photo, false).large, outside.large);
    EXPECT_TRUE(errorLines().isEmpty());
}

// Each 200 x 100 picture shrinks to 64 x 32 at y 16, so row 10 lies above it. The colour checks
// use ranges because JPEG is lossy, and .rle is written with the BMP writer.
TEST_F(SysIcons, EveryReadableFormatMakesAThumbnail) {
    struct Format {
        const char* name;
        const char* writer;
    };
    const Format formats[] = {
        {"p.png", "PNG"}, {"p.jpg", "JPG"}, {"p.jpeg", "JPEG"}, {"p.bmp", "BMP"}, {"p.rle", "BMP"}};
    for (const Format& format : formats) {
        const QString path = savePicture(dir, format.name, QSize(200, 100), format.writer);
        if (path.isEmpty()) {
            ADD_FAILURE() << "cannot write " << format.writer;
            continue;
        }
        const Looked got = look(path, false, thumbnailRun());
        // Above 3 means a new entry rather than a fallback to one of the starting entries.
        ASSERT_GT(got.large, 3) << format.name;
        const QImage thumb = images.large.pixmap(got.large).toImage();
        const QColor middle = thumb.pixelColor(32, 32);
        EXPECT_GT(middle.red(), 200) << format.name;
        EXPECT_LT(middle.green(), 60) << format.name;
        EXPECT_EQ(thumb.pixelColor(32, 10).alpha(), 0) << format.name;  // 64 x 32 at y 16
    }
    // GIF: read, never written by Qt.
    const QString gif = file("tiny.gif", std::string(kTinyGif, sizeof kTinyGif - 1));
    const Looked got = look(gif, false, thumbnailRun());
    ASSERT_EQ(images.large.key(got.large), gif);
    const QImage thumb = images.large.pixmap(got.large).toImage();
    // The 1 x 1 picture fits and is not scaled; it sits at (64 - 1) / 2 = 31 on each axis, with
    // its frame one pixel outside.
    EXPECT_EQ(thumb.pixelColor(31, 31), QColor(Qt::red));    // natural size, centred
    EXPECT_EQ(thumb.pixelColor(30, 30), QColor(Qt::black));  // its frame
    EXPECT_EQ(thumb.pixelColor(29, 29).alpha(), 0);
    EXPECT_TRUE(errorLines().isEmpty());
}

// A file that is not a picture, a folder named like one and a missing file each fall back to index
// 1 in both lists. Each appends exactly one log line with the number expected for its case, ending
// with the path.
TEST_F(SysIcons, UnreadablePicturesLogAndFallBackToTheDefault) {
    const QString broken = file("broken.jpg", "no picture in here");
    const QString holiday = folder("holiday.jpg");
    const QString missing = qs(dir.file("missing.gif"));

    const struct {
        QString path;
        bool isDirectory;
        int number;
    } cases[] = {{broken, false, 481}, {holiday, true, 75}, {missing, false, 53}};
    for (const auto& c : cases) {
        // The count is taken before each case so that each case is held to adding exactly one
        // line.
        const int before = static_cast<int>(errorLines().size());
        const Looked got = look(c.path, c.isDirectory, thumbnailRun());
        EXPECT_EQ(got.small, 1) << c.path.toStdString();
        EXPECT_EQ(got.large, 1) << c.path.toStdString();
        const QStringList lines = errorLines();
        ASSERT_EQ(lines.size(), before + 1) << c.path.toStdString();
        EXPECT_TRUE(lines.last().contains(QStringLiteral("Error %1 (").arg(c.number)))
            << lines.last().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(") sysIcons: File=") + c.path))
            << lines.last().toStdString();
    }
    EXPECT_TRUE(engine::errorsLogged());
    // The small entries made on the way stay; nothing was added to the large list.
    EXPECT_GT(images.small.indexOf(QStringLiteral(".JPG")), 3);
    EXPECT_GT(images.small.indexOf(holiday), 3);
    EXPECT_EQ(images.large.count(), 3);

    // The next lookup tries again; the Free Select variant names itself.
    look(broken, false, thumbnailRun());
    lookFree(broken, false, thumbnailRun());
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("sysIcons: File=") + broken));
    EXPECT_TRUE(lines.at(4).endsWith(QStringLiteral(") sysIcons FreeSel: ") + broken));
}

// A picture that fits keeps its natural size, centred, with its frame one pixel outside it, so 64
// x 64 gives -1..64. A larger picture is scaled by its longer side with the frame on its edge
// pixels: 128 x 96 becomes 64 x 48 at y = 8. Without a border, every frame is null.
TEST(ThumbnailPlacement, SizesPositionsAndFrames) {
    const struct {
        QSize picture;
        QSize canvas;
        bool aspect;
        QRect drawn;
        QRect frame;  // corners inclusive
    } cases[] = {
        // Fits: natural size, centred, whatever the aspect setting; frame outside it.
        {{40, 30}, {64, 64}, true, {12, 17, 40, 30}, {QPoint(11, 16), QPoint(52, 47)}},
        {{40, 30}, {64, 64}, false, {12, 17, 40, 30}, {QPoint(11, 16), QPoint(52, 47)}},
        {{64, 64}, {64, 64}, true, {0, 0, 64, 64}, {QPoint(-1, -1), QPoint(64, 64)}},
        // Larger, aspect kept by the picture's own orientation.
        {{128, 96}, {64, 64}, true, {0, 8, 64, 48}, {QPoint(0, 8), QPoint(63, 55)}},
        {{96, 128}, {64, 64}, true, {8, 0, 48, 64}, {QPoint(8, 0), QPoint(55, 63)}},
        {{100, 100}, {64, 64}, true, {0, 0, 64, 64}, {QPoint(0, 0), QPoint(63, 63)}},
        // A canvas that is not square: the other side reaches outside and is cut off.
        {{100, 80}, {128, 32}, true, {0, -35, 128, 102}, {QPoint(0, -35), QPoint(127, 66)}},
        // Stretched over the whole canvas.
        {{128, 96}, {64, 64}, false, {0, 0, 64, 64}, {QPoint(0, 0), QPoint(63, 63)}},
    };
    for (const auto& c : cases) {
        const auto place = filelists::placeThumbnail(c.picture, c.canvas, c.aspect, true);
        EXPECT_EQ(place.picture, c.drawn) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(place.frame, c.frame) << c.picture.width() << "x" << c.picture.height();
        EXPECT_TRUE(filelists::placeThumbnail(c.picture, c.canvas, c.aspect, false).frame.isNull());
    }
}

// These pixel checks confirm what the placement cases predict. The frame replaces the picture's
// outermost pixels when it is scaled, and sits just outside a picture that fits. Without a border,
// the picture runs to the edge. A small picture keeps its place even without aspect, leaving (11,
// 17) empty.
TEST(Thumbnail, ComposedPixels) {
    testsupport::TempDir dir;
    const QString wide = savePicture(dir, "wide.png", QSize(128, 96), "PNG", Qt::blue);
    const QString small = savePicture(dir, "small.png", QSize(40, 30), "PNG", Qt::blue);
    ASSERT_FALSE(wide.isEmpty());
    const QColor blue(Qt::blue);
    const QColor black(Qt::black);
    const QColor none(0, 0, 0, 0);
    const struct {
        QString path;
        bool aspect, border;
        QPoint at;
        QColor colour;
    } cases[] = {
        {wide, true, true, {0, 8}, black},    {wide, true, true, {63, 55}, black},
        {wide, true, true, {1, 9}, blue},     {wide, true, true, {32, 7}, none},
        {wide, true, false, {0, 8}, blue},    {wide, false, true, {0, 0}, black},
        {wide, false, true, {1, 1}, blue},    {wide, false, false, {0, 0}, blue},
        {small, true, true, {12, 17}, blue},  {small, true, true, {11, 16}, black},
        {small, true, true, {52, 47}, black}, {small, true, true, {51, 46}, blue},
        {small, true, true, {10, 16}, none},  {small, false, false, {11, 17}, none},
    };
    for (const auto& c : cases) {
        const auto made = filelists::makeThumbnail(c.path, QSize(64, 64), c.aspect, c.border);
        ASSERT_TRUE(made.ok()) << made.reason();
        const QImage image = made->toImage();
        EXPECT_EQ(image.size(), QSize(64, 64));
        EXPECT_EQ(image.pixelColor(c.at), c.colour)
            << c.path.toStdString() << " " << c.aspect << c.border << " (" << c.at.x() << ","
            << c.at.y() << ")";
    }
    // A file that is not a picture gives a failed result that still carries a reason.
    const auto broken =
        filelists::makeThumbnail(qs(dir.write("x.jpg", "nope")), QSize(64, 64), true, true);
    EXPECT_FALSE(broken.ok());
    EXPECT_FALSE(broken.reason().empty());
}

// The rows of a list asked in turn get exactly what each would get asked alone, whatever
// follows what: one extension in two letter cases, names without an extension or ending in ".",
// program files with pictures of their own, a folder between files of one extension, and the
// picture files of a thumbnail run, each with a thumbnail of its own.
TEST_F(SysIcons, RowsAskedInTurnGetWhatEachGetsAlone) {
    // Two pictures of different colours, so a thumbnail handed to the wrong row would be caught.
    const QString png = savePicture(dir, "a.png", QSize(8, 8), "PNG", Qt::blue);
    const QString png2 = savePicture(dir, "b.png", QSize(8, 8), "PNG", Qt::green);
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(png2.isEmpty());
    const struct {
        QString path;
        bool isDirectory;
    } rows[] = {
        {file("a.txt"), false},  {file("b.txt"), false},     {file("C.TXT"), false},
        {file("d.txt"), false},  {file("Setup.exe"), false}, {file("tool.exe"), false},
        {file("README"), false}, {file("notes."), false},    {file("more."), false},
        {folder("e.txt"), true}, {file("f.txt"), false},     {png, false},
        {png2, false},           {file("g.png"), false},     {file("h.txt"), false},
    };
    for (const IconOptions& options : {IconOptions{}, thumbnailRun()}) {
        SCOPED_TRACE(options.makeThumbnails ? "thumbnail run" : "list");
        // Each mode gets two fresh lists, so the same lookups must give the same indexes in both.
        // inTurn is filled through RowIcons, alone through separate sysIcons calls, and the final
        // counts must match too.
        SourceImages inTurn;
        SourceImages alone;
        filelists::initSysIcons(inTurn, QSize(64, 64));
        filelists::initSysIcons(alone, QSize(64, 64));
        filelists::RowIcons icons(inTurn, options);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.path.toStdString());
            int large = -99;
            const int small = icons.lookup(row.path, row.isDirectory, large);
            int largeAlone = -99;
            const int smallAlone =
                filelists::sysIcons(row.path, row.isDirectory, alone, options, largeAlone);
            EXPECT_EQ(small, smallAlone);
            EXPECT_EQ(large, largeAlone);
        }
        EXPECT_EQ(inTurn.small.count(), alone.small.count());
        EXPECT_EQ(inTurn.large.count(), alone.large.count());
    }
}

// The 30,000 file paths spread over 10 extensions in 300 missing folders add one entry per
// extension. The 30,000 folder paths add one entry each: 3 + 10 + 30000.
TEST_F(SysIcons, ThirtyThousandRowsShareTheirExtensionEntries) {
    const char* extensions[] = {"txt", "jpg", "mp3", "pdf", "doc", "cpp", "h", "zip", "png", "ini"};
    for (int i = 0; i < 30000; ++i) {
        const QString path = QStringLiteral("/nowhere/folder%1/file%2.%3")
                                 .arg(i / 100)
                                 .arg(i)
                                 .arg(QLatin1String(extensions[i % 10]));
        const Looked got = look(path, false);
        ASSERT_GT(got.small, 3);
    }
    for (int i = 0; i < 30000; ++i) {
        look(QStringLiteral("/nowhere/folder%1").arg(i), true);
    }
    EXPECT_EQ(images.small.count(), 3 + 10 + 30000);
}

}  // namespace
