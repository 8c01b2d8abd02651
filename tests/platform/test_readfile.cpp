// Reading a file: what may be opened, reads at offsets, the kept head and whole files.
#include "platform/files/filesystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "tests/support/tempdir.h"

namespace {

namespace fs = platform::fs;
using testsupport::TempDir;

// Reading ------------------------------------------------------------------------------

TEST(ReadFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe without a writer would block here forever.
    const auto fromPipe = fs::ReadFile::open(pipe);
    EXPECT_FALSE(fromPipe.ok());
    EXPECT_NE(fromPipe.reason().find("not a regular file"), std::string::npos) << fromPipe.reason();
    EXPECT_FALSE(fs::readWholeFile(pipe).ok());

    ASSERT_EQ(symlink("pipe", dir.file("to-pipe").c_str()), 0);
    EXPECT_FALSE(fs::ReadFile::open(dir.file("to-pipe")).ok());

    const auto fromFolder = fs::ReadFile::open(dir.mkdir("folder"));
    EXPECT_FALSE(fromFolder.ok());
    EXPECT_NE(fromFolder.reason().find("folder"), std::string::npos) << fromFolder.reason();

    EXPECT_FALSE(fs::ReadFile::open(dir.file("absent")).ok());
    EXPECT_FALSE(fs::ReadFile::open("/dev/null").ok());
}

TEST(ReadFile, ReadsAtOffsets) {
    TempDir dir;
    const std::string file = dir.write("data.bin", std::string("0123456789", 10));
    auto opened = fs::ReadFile::open(file);
    ASSERT_TRUE(opened.ok()) << opened.reason();
    fs::ReadFile reader = std::move(opened.value());
    EXPECT_EQ(reader.size(), 10u);

    const struct {
        std::uint64_t offset;
        std::size_t count;
        std::string expected;
    } cases[] = {
        {0, 4, "0123"},      {3, 4, "3456"},
        {7, 10, "789"},      {9, 1, "9"},
        {10, 4, ""},         {11, 4, ""},
        {1ull << 40, 4, ""}, {UINT64_MAX, 4, ""},
        {0, 0, ""},          {0, 100, "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        std::string buffer(c.count, '?');
        const auto got = reader.readAt(c.offset, buffer.data(), c.count);
        ASSERT_TRUE(got.ok()) << got.reason();
        EXPECT_EQ(buffer.substr(0, got.value()), c.expected);
    }

    // Moving hands the open file over.
    fs::ReadFile moved = std::move(reader);
    fs::ReadFile target = std::move(opened.value());
    target = std::move(moved);
    char c = 0;
    EXPECT_EQ(target.readAt(5, &c, 1).valueOr(0), 1u);
    EXPECT_EQ(c, '5');
    EXPECT_EQ(target.size(), 10u);
}

// A kept head, and the last small read, answer only what lies wholly inside them; every other
// read goes to the file, so each read gives what the file itself gives. The reads follow one
// another as a reader's do: pieces of a window, and pieces that reach just past it.
TEST(ReadFile, AKeptHeadAnswersAsTheFileWould) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 300; ++i) {
        content += static_cast<char>('a' + i % 26);
    }
    const std::string path = dir.write("data.bin", content);
    for (const std::size_t head :
         {std::size_t{0}, std::size_t{100}, std::size_t{300}, std::size_t{1000}}) {
        SCOPED_TRACE(head);
        auto opened = fs::ReadFile::open(path);
        ASSERT_TRUE(opened.ok()) << opened.reason();
        fs::ReadFile reader = std::move(opened.value());
        reader.keepHead(head);
        const struct {
            std::uint64_t offset;
            std::size_t count;
        } cases[] = {{0, 0},   {0, 10},   {90, 10},    {95, 10},  {100, 5},       {120, 40},
                     {121, 4}, {156, 4},  {157, 4},    {119, 2},  {160, 0},       {250, 100},
                     {299, 1}, {290, 20}, {300, 1},    {200, 40}, {239, 1},       {240, 1},
                     {0, 300}, {0, 400},  {150, 8193}, {151, 4},  {UINT64_MAX, 4}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.offset);
            std::string buffer(c.count, '?');
            const auto got = reader.readAt(c.offset, buffer.data(), c.count);
            ASSERT_TRUE(got.ok()) << got.reason();
            const std::string expected =
                c.offset < content.size() ? content.substr(c.offset, c.count) : std::string();
            EXPECT_EQ(buffer.substr(0, got.value()), expected);
        }
        // Moved, it keeps answering the same.
        fs::ReadFile moved = std::move(reader);
        char byte = 0;
        EXPECT_EQ(moved.readAt(42, &byte, 1).valueOr(0), 1u);
        EXPECT_EQ(byte, content[42]);
    }
}

TEST(ReadFile, ReadsWholeFiles) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 100000; ++i) {
        content += static_cast<char>(i * 7);
    }
    EXPECT_EQ(fs::readWholeFile(dir.write("big.bin", content)).valueOr(""), content);
    const auto empty = fs::readWholeFile(dir.write("empty.txt", ""));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), "");
    EXPECT_FALSE(fs::readWholeFile(dir.file("absent")).ok());
}

}  // namespace
