// The address a file is opened by: the path's own bytes, whatever they are.
#include <gtest/gtest.h>

#include <QUrl>

#include "platform/text/nativepath.h"
#include "platform/widgets/dialogs/documents.h"

namespace {

TEST(DocumentUrlTest, EveryByteOfThePathReachesTheDesktop) {
    const struct {
        const char* path;
        const char* address;
    } cases[] = {
        {"/tmp/a.txt", "file:///tmp/a.txt"},
        // Latin-1 bytes that are not UTF-8, and characters an address gives a meaning to.
        {"/tmp/caf\xE9 #1?.txt", "file:///tmp/caf%E9%20%231%3F.txt"},
        {"/tmp/\xC3\xA9t\xC3\xA9%41.txt", "file:///tmp/%C3%A9t%C3%A9%2541.txt"},
    };
    for (const auto& c : cases) {
        const QUrl url = platform::documentUrl(platform::fromNativePath(c.path));
        EXPECT_EQ(url.toEncoded().toStdString(), c.address) << c.path;
        EXPECT_TRUE(url.isLocalFile()) << c.path;
    }
}

}  // namespace
