#include <gtest/gtest.h>

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/patterns/dirinfo.h"
#include "tests/support/fifoguard.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

class DirInfoTest : public testing::Test {
protected:
    QString path(const std::string& name) const { return QString::fromStdString(dir_.file(name)); }
    std::string errors() const { return testsupport::readAll(program_.file("errors.txt")); }

    testsupport::TempDir dir_;
    testsupport::TempDir program_;
    testsupport::ProgramFolderOverride programFolder_{program_.path()};
};

TEST_F(DirInfoTest, CountsDirectlyAndInTheWholeSubtree) {
    dir_.mkdir("top");
    dir_.write("top/a", std::string(10, 'a'));
    dir_.write("top/.hidden", std::string(20, 'b'));
    dir_.mkdir("top/sub");
    dir_.write("top/sub/c", std::string(5, 'c'));
    dir_.mkdir("top/sub/empty");
    const std::string locked = dir_.write("top/sub/locked", "1");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);

    engine::DirInfo record;
    int yields = 0;
    ASSERT_TRUE(engine::getDirInfo(path("top"), record, [&yields] { ++yields; }));
    EXPECT_EQ(record.path, path("top"));
    EXPECT_EQ(record.files, 2);
    EXPECT_EQ(record.dirs, 1);
    EXPECT_EQ(record.size, 30);
    EXPECT_EQ(record.subFiles, 4);
    EXPECT_EQ(record.subDirs, 2);
    EXPECT_EQ(record.subSize, 36);
    // One after each of the six entries and one after each folder but the last.
    EXPECT_EQ(yields, 6 + 2);

    // The record answers again without walking: a change since is not seen.
    dir_.write("top/new", "x");
    ASSERT_TRUE(engine::getDirInfo(path("top"), record, {}));
    EXPECT_EQ(record.files, 2);
}

TEST_F(DirInfoTest, FilesMissingItemsAndEmptyFolders) {
    dir_.write("file.txt", "x");
    engine::DirInfo record;
    EXPECT_FALSE(engine::getDirInfo(path("file.txt"), record, {}));
    EXPECT_EQ(record.path, "");
    EXPECT_FALSE(engine::getDirInfo(path("missing"), record, {}));
    dir_.mkdir("empty");
    ASSERT_TRUE(engine::getDirInfo(path("empty"), record, {}));
    EXPECT_EQ(record.subFiles + record.subDirs + record.subSize, 0);
}

TEST_F(DirInfoTest, LinksAreNeverEntered) {
    testsupport::TempDir outside;
    outside.write("far", std::string(1000, 'f'));
    dir_.mkdir("top");
    dir_.write("top/a", "12");
    ASSERT_EQ(::symlink(outside.path().c_str(), dir_.file("top/out").c_str()), 0);
    ASSERT_EQ(::symlink("..", dir_.file("top/cycle").c_str()), 0);
    ASSERT_EQ(::symlink(".", dir_.file("top/self").c_str()), 0);

    engine::DirInfo record;
    ASSERT_TRUE(engine::getDirInfo(path("top"), record, {}));
    // The links count as entries of no length; nothing behind them is counted.
    EXPECT_EQ(record.subDirs, 0);
    EXPECT_EQ(record.subFiles, 4);
    EXPECT_EQ(record.subSize, 2);
    // A link to a folder, as the item, is not a folder.
    EXPECT_FALSE(engine::getDirInfo(path("top/out"), record, {}));
}

// The walk lets the window answer between entries; a sub-folder may become a link meanwhile,
// before the walk enters it or after it listed it, while the folders below it are still to
// come. What the link leads to is never counted.
TEST_F(DirInfoTest, AFolderThatBecomesALinkDuringTheWalkIsNotEntered) {
    testsupport::TempDir outside;
    outside.mkdir("deeper");
    outside.write("deeper/far1", std::string(1000, 'f'));
    outside.write("deeper/far2", std::string(1000, 'f'));
    // The first yield comes after the entry "sub" of "top"; the third after the entry "deeper"
    // of "sub".
    for (const int swapAt : {1, 3}) {
        dir_.mkdir("top");
        dir_.mkdir("top/sub");
        dir_.mkdir("top/sub/deeper");
        dir_.write("top/sub/deeper/near", "12");
        const std::string sub = dir_.file("top/sub");
        int yields = 0;
        const auto swap = [&] {
            if (++yields == swapAt) {
                ASSERT_EQ(::rename(sub.c_str(), (sub + ".away").c_str()), 0);
                ASSERT_EQ(::symlink(outside.path().c_str(), sub.c_str()), 0);
            }
        };
        engine::DirInfo record;
        engine::getDirInfo(path("top"), record, swap);
        ASSERT_GE(yields, swapAt);
        EXPECT_LT(record.subSize, 1000) << swapAt;
        EXPECT_LT(record.subFiles, 2) << swapAt;
        ASSERT_EQ(std::system(("rm -rf '" + dir_.file("top") + "'").c_str()), 0);
    }
}

TEST_F(DirInfoTest, AFolderThatCannotBeReadFailsTheCount) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    dir_.mkdir("top");
    const std::string closed = dir_.mkdir("top/closed");
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
    engine::DirInfo record;
    EXPECT_FALSE(engine::getDirInfo(path("top"), record, {}));
    EXPECT_EQ(record.path, "");
    EXPECT_NE(errors().find("getDirInfo: DIR=" + dir_.file("top")), std::string::npos);
    ::chmod(closed.c_str(), 0700);
}

TEST_F(DirInfoTest, HtmlTitles) {
    const struct {
        const char* name;
        const char* content;
        const char* title;
    } cases[] = {
        {"page.html", "<html><head><TITLE>My Page</TITLE></head>", "My Page"},
        {"tabs.htm", "<title>\t a\tb </title>", "  a b "},
        {"lines.txt", "<Title>one\r\ntwo</tITLE>", "onetwo"},
        {"empty.php", "<title></title>", ""},
        {"backwards.xml", "</title>x<title>", ""},
        {"attribute.asp", "<title lang=en>x</title>", ""},
        {"nothing.cgi", "", ""},
        {"page.HTML", "<title>Upper</title>", "Upper"},
        {"page.shtml", "<title>S</title>", "S"},
        {"page.aspx", "<title>no</title>", ""},
        {"page.jsp", "<title>no</title>", ""},
        {"latin.html", "<title>caf\xe9</title>", "caf\xc3\xa9"},
        // In the charset the page declares; with none, UTF-8 when its bytes are UTF-8.
        {"meta.html",
         "<html><head><meta charset=\"utf-8\"><title>Train Timetable \xe2\x80\x93 Summer "
         "2024</title>",
         "Train Timetable \xe2\x80\x93 Summer 2024"},
        {"equiv.htm",
         "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
         "charset=UTF-8\"><TITLE>\xe6\x99\x82\xe5\x88\xbb\xe8\xa1\xa8</TITLE>",
         "\xe6\x99\x82\xe5\x88\xbb\xe8\xa1\xa8"},
        {"bom.html", "\xef\xbb\xbf<title>Caf\xc3\xa9 \xe2\x80\x93 Men\xc3\xbc</title>",
         "Caf\xc3\xa9 \xe2\x80\x93 Men\xc3\xbc"},
        {"undeclared.html",
         "<title>Stra\xc3\x9f"
         "e \xe2\x80\x93 Plan</title>",
         "Stra\xc3\x9f"
         "e \xe2\x80\x93 Plan"},
        {"cjk.html", "<title>\xe6\x99\x82\xe5\x88\xbb\xe8\xa1\xa8</title>",
         "\xe6\x99\x82\xe5\x88\xbb\xe8\xa1\xa8"},
        // Latin-1 and Windows-1252 pages keep their names, declared or not.
        {"win.html",
         "<title>\x93"
         "Caf\xe9\x94 \x96 Men\xfc</title>",
         "\xe2\x80\x9c"
         "Caf\xc3\xa9\xe2\x80\x9d \xe2\x80\x93 Men\xc3\xbc"},
        {"latin1.html",
         "<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">"
         "<title>Men\xfc \x96 caf\xe9</title>",
         "Men\xc3\xbc \xe2\x80\x93 caf\xc3\xa9"},
        // Declared Windows-1252 wins over bytes that happen to be valid UTF-8.
        {"declared1252.html", "<meta charset=windows-1252><title>\xc3\xa9</title>",
         "\xc3\x83\xc2\xa9"},
        // An XML declaration declares too: after a byte-order mark, before a meta element.
        {"xml.xhtml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><title>\xc3\xa9</title>",
         "\xc3\x83\xc2\xa9"},
        {"xmlsingle.html",
         "<?xml version='1.0' encoding = 'KOI8-R' ?><title>\xf0\xd2\xc1\xd7</title>",
         "\xd0\x9f\xd1\x80\xd0\xb0\xd0\xb2"},
        {"xmlmeta.html",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><meta charset=\"utf-8\">"
         "<title>\xc3\xa9</title>",
         "\xc3\x83\xc2\xa9"},
        {"xmlbom.html",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><title>\xc3\xa9</title>",
         "\xc3\xa9"},
        {"xmlnoencoding.html",
         "<?xml version=\"1.0\"?><meta charset=iso-8859-1><title>\xc3\xa9</title>",
         "\xc3\x83\xc2\xa9"},
        // Bytes that spell the declaration in ASCII cannot be UTF-16.
        {"xmlutf16.html", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><title>\xc3\xa9</title>",
         "\xc3\xa9"},
        // Nor UTF-32, nor UTF-16 by its other names: the page is read as one without a declaration.
        {"unicode.html", "<meta charset=\"unicode\"><title>Caf\xc3\xa9</title>", "Caf\xc3\xa9"},
        {"ucs2.htm",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ucs-2\">"
         "<title>Men\xfc</title>",
         "Men\xc3\xbc"},
        {"utf32.html", "<meta charset=utf-32><title>Plan</title>", "Plan"},
        // UTF-7 is no page's charset: "+" stays a plus sign.
        {"utf7.html", "<meta charset=utf-7><title>C+AGA-D</title>", "C+AGA-D"},
        // GB2312 pages read as GBK, which holds the characters they use beyond GB2312; Latin-5
        // as Windows-1254, like Latin-1 as Windows-1252: never a control character.
        {"gb.html", "<meta charset=gb2312><title>\xd6\xd0\xce\xc4\x81\x40</title>",
         "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\x82"},
        {"latin5.html", "<meta charset=iso-8859-9><title>\xdeu \x80 \x93x\x94</title>",
         "\xc5\x9eu \xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d"},
        // Only at the very start is it a declaration.
        {"xmllate.html", " <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><title>\xc3\xa9</title>",
         "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write(c.name, c.content);
        EXPECT_EQ(engine::getHtmlTitle(path(c.name), 2048), QString::fromUtf8(c.title));
    }
    // Only the first bytes are searched.
    dir_.write("long.html", "<title>" + std::string(3000, 'x') + "</title>");
    EXPECT_EQ(engine::getHtmlTitle(path("long.html"), 2048), "");
    EXPECT_EQ(engine::getHtmlTitle(path("missing.html"), 2048), "");
    dir_.mkdir("folder.html");
    EXPECT_EQ(engine::getHtmlTitle(path("folder.html"), 2048), "");
}

TEST_F(DirInfoTest, AFifoNamedLikeAPageIsNeverOpened) {
    const std::string fifo = dir_.file("pipe.html");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QString title = "unset";
    EXPECT_TRUE(testsupport::returnsWithoutHangingOn(
        fifo, false, [&] { title = engine::getHtmlTitle(QString::fromStdString(fifo), 2048); }));
    EXPECT_EQ(title, "");
}

}  // namespace
