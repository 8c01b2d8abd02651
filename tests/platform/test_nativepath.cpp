#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "platform/text/basename.h"
#include "platform/text/nativepath.h"

namespace {

using platform::fromNativePath;
using platform::nativePath;

TEST(NativePath, RoundTripsNonAsciiNames) {
    const QString path = QStringLiteral("/tmp/\u00E4\u00DF \u4E2D\u6587/\U0001F600.txt");
    const std::string native = nativePath(path);
    EXPECT_EQ(native, "/tmp/\xC3\xA4\xC3\x9F \xE4\xB8\xAD\xE6\x96\x87/\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(fromNativePath(native), path);
    EXPECT_EQ(nativePath(""), "");
    EXPECT_EQ(fromNativePath(""), "");
}

TEST(WithTrailingSlash, EndsAFolderWithExactlyOneAddedSlash) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/home/a", "/home/a/"}, {"/home/a/", "/home/a/"}, {"/", "/"}, {"", "/"},
        {"a//", "a//"},          {"/x/\\", "/x/\\/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::withTrailingSlash(QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.expected))
            << c.folder;
    }
}

// The byte paths of the runs and the texts of the window drop a path's final slashes alike:
// the root survives any number of them, and a name's own bytes are never touched.
TEST(WithoutTrailingSlashes, KeepTheRootAndTheBytesBeforeTheSlashes) {
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"a", "a"},
        {"a/", "a"},
        {"a///", "a"},
        {"/home/a/b//", "/home/a/b"},
        {"/home//a", "/home//a"},
        {"/x\\/", "/x\\"},
        {"/caf\xe9 \xff/", "/caf\xe9 \xff"},  // not UTF-8: its bytes kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::fs::withoutTrailingSlashes(c.path), c.expected) << c.path;
        EXPECT_EQ(platform::nativePath(
                      platform::withoutTrailingSlashes(platform::fromNativePath(c.path))),
                  c.expected)
            << c.path;
    }
}

}  // namespace
