/*
 * Tests the ID3v2.3 tag and frame readers against byte fixtures that are built in memory. The
 * builders put together frame headers, tag headers, unsynchronised bodies and zlib payloads as
 * Bytes vectors. readTag writes a fixture to a real temporary file, parses the ten-byte header
 * found at the given 1-based position and hands both to cID3V23Tag::ReadTag. The tables cover tag
 * flags and the extended header, padding, frame format flags, the cap on inflated sizes, text
 * decoding, lookups by ID and by index, and truncated or randomly damaged input.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "orvane/id3v2/id3v23.h"
#include "platform/files/filesystem.h"
#include "tests/support/tempdir.h"

using orvane::Bytes;
using orvane::cID3V23Frame;
using orvane::cID3V23Tag;
using orvane::ID3V2Header;

namespace {

// Fixture builders --------------------------------------------------------------------------

Bytes bytes(std::initializer_list<int> values) {
    // The cast keeps only the low eight bits of each value, so callers pass values from 0 to 255.
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The left operand is taken by value, so chained sums such as ascii(id) + bigEndian(n) build a new
// vector and leave the named fixtures unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Four bytes, most significant first; for example 0x01020304 gives 01 02 03 04. This encoding is
// used for frame sizes, extended-header sizes and declared decompressed sizes.
Bytes bigEndian(std::uint32_t value) {
    return bytes({static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
                  static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)});
}

// Seven bits per byte with the top bit clear; for example 200 gives 00 00 01 48, because 200 >> 7
// is 1 and 200 & 0x7F is 0x48. Bits above the 28th are lost.
Bytes synchsafe(std::uint32_t value) {
    return bytes({static_cast<int>((value >> 21) & 0x7F), static_cast<int>((value >> 14) & 0x7F),
                  static_cast<int>((value >> 7) & 0x7F), static_cast<int>(value & 0x7F)});
}

// A frame whose size field counts `added` and `payload`, as the format flags would have it.
Bytes frame(std::string_view id, const Bytes& payload, int formatFlags = 0,
            const Bytes& added = {}) {
    // The layout is a four-byte ID, a four-byte size, a zero status byte, the format-flag byte,
    // the added bytes and then the payload. The size leaves out the ten header bytes, so
    // textFrame("TIT2", "Song") is 15 bytes long.
    return ascii(id) + bigEndian(static_cast<std::uint32_t>(added.size() + payload.size())) +
           bytes({0, formatFlags}) + added + payload;
}

// A text frame with encoding 0 (ANSI).
Bytes textFrame(std::string_view id, std::string_view text) {
    // The leading zero is the encoding byte, so the size counts one more byte than the text
    // itself.
    return frame(id, bytes({0}) + ascii(text));
}

// The header is "ID3", major version 3, revision 0, the flags byte and the synchsafe body size.
// That size leaves out the ten header bytes.
Bytes tag(const Bytes& body, int flags = 0) {
    return ascii("ID3") + bytes({3, 0, flags}) +
           synchsafe(static_cast<std::uint32_t>(body.size())) + body;
}

// A 00 is inserted after every FF, not only before bytes that would form a sync pattern; for
// example FF E0 becomes FF 00 E0.
Bytes unsynchronise(const Bytes& plain) {
    Bytes out;
    for (std::uint8_t b : plain) {
        out.push_back(b);
        if (b == 0xFF) {
            out.push_back(0x00);
        }
    }
    return out;
}

// compressBound gives room for the worst case. compress then lowers length to the real output
// size, and resize trims the buffer to it.
Bytes zlibCompress(const Bytes& plain) {
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(length);
    EXPECT_EQ(compress(out.data(), &length, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
    out.resize(length);
    return out;
}

// Reading -----------------------------------------------------------------------------------

struct ReadOutcome {
    // ReadTag's return value; the tag is kept even when reading fails.
    bool ok = false;
    cID3V23Tag tag;
};

// Writes `content` to a real file and lets a tag reader read the tag that stands at the 1-based
// `position`, the way the locator hands it over. `claimedLength` stands in for the file length
// when given.
ReadOutcome readTag(const Bytes& content, std::int64_t position = 1,
                    std::int64_t claimedLength = -1) {
    // Each call gets a fresh temporary directory, so no fixture sees a file left over from
    // another.
    testsupport::TempDir dir;
    const std::string path = dir.write("tagged.mp3", std::string(content.begin(), content.end()));
    auto file = platform::fs::ReadFile::open(path);
    EXPECT_TRUE(file.ok()) << file.reason();
    ReadOutcome outcome;
    const auto header =
        ID3V2Header::fromBytes(content.data() + static_cast<std::size_t>(position - 1));
    const std::int64_t length =
        claimedLength >= 0 ? claimedLength : static_cast<std::int64_t>(content.size());
    outcome.ok = outcome.tag.ReadTag(file.value(), length, position, header);
    return outcome;
}

// Tag structure -----------------------------------------------------------------------------

struct StructureCase {
    const char* name;
    Bytes file;
    bool ok;
    // Left null in the cases that must fail, because it is only compared when ok is true.
    const char16_t* frameList;  // when ok
};

TEST(Id3v23Tag, StructureTable) {
    const Bytes title = textFrame("TIT2", "Song");
    const Bytes artist = textFrame("TPE1", "Band");
    // A four-byte size of 6 followed by six zero bytes; with flag 0x40 the frames start ten bytes
    // into the body.
    const Bytes extended = bigEndian(6) + bytes({0, 0, 0, 0, 0, 0});
    // A single stray byte after the last frame is accepted, while three non-zero bytes ("XYZ")
    // reject the tag. Sizes of 0xFFFFFFF6 and 0x80000000 are negative when read as signed 32-bit
    // values. Tag flags 0x02, 0x04 and 0x08 reject the tag, and 0x01, 0x10 and 0x20 are ignored.
    const std::vector<StructureCase> cases = {
        {"body ends after last frame", tag(title + artist), true, u"TIT2;TPE1;"},
        {"one stray byte after last frame", tag(title + bytes({0x55})), true, u"TIT2;"},
        {"zero padding of 10 bytes", tag(title + Bytes(10, 0)), true, u"TIT2;"},
        {"long padding starting with zero", tag(title + bytes({0}) + Bytes(40, 0xAA)), true,
         u"TIT2;"},
        {"only padding", tag(Bytes(64, 0)), true, u""},
        {"non-zero tail that is no frame", tag(title + ascii("XYZ")), false, nullptr},
        {"frame larger than the body",
         tag(title + ascii("TALB") + bigEndian(100) + bytes({0, 0}) + Bytes(20, 1)), false,
         nullptr},
        {"frame size 0", tag(title + frame("TALB", {}) + Bytes(10, 0)), false, nullptr},
        {"negative frame size",
         tag(title + ascii("TALB") + bigEndian(0xFFFFFFF6) + bytes({0, 0}) + Bytes(10, 1)), false,
         nullptr},
        {"absurd frame size", tag(title + ascii("TALB") + bigEndian(0x7FFFFFFF) + bytes({0, 0})),
         false, nullptr},
        {"a bad frame rejects the frames before it",
         tag(title + artist + ascii("TALB") + bigEndian(0) + bytes({0, 0, 1, 2})), false, nullptr},
        {"duplicate IDs listed as often as they occur",
         tag(title + artist + textFrame("TIT2", "Other")), true, u"TIT2;TPE1;TIT2;"},
        {"empty body", tag({}), false, nullptr},
        {"tag flag 0x02", tag(title, 0x02), false, nullptr},
        {"tag flag 0x04", tag(title, 0x04), false, nullptr},
        {"tag flag 0x08", tag(title, 0x08), false, nullptr},
        {"tag flag 0x01 ignored", tag(title, 0x01), true, u"TIT2;"},
        {"tag flag 0x10 ignored", tag(title, 0x10), true, u"TIT2;"},
        {"tag flag 0x20 ignored", tag(title, 0x20), true, u"TIT2;"},
        {"extended header of size 6", tag(extended + title, 0x40), true, u"TIT2;"},
        {"extended header of size 0", tag(bigEndian(0) + title, 0x40), false, nullptr},
        {"negative extended header size", tag(bigEndian(0x80000000) + title, 0x40), false, nullptr},
        {"extended header flagged, body too short for it", tag(bytes({0, 0, 6}), 0x40), false,
         nullptr},
        // The frames would start past the end of the body: a tag without frames.
        {"extended header larger than the body", tag(bigEndian(0x7FFFFFFF) + title, 0x40), true,
         u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sixteen 0xEE bytes after the tag stand for audio data; reading must stop at the body
        // size given in the header and not treat them as frames.
        const ReadOutcome outcome = readTag(c.file + Bytes(16, 0xEE));
        // ASSERT stops the loop at the first wrong outcome, so frameList is never compared for a
        // case that failed.
        ASSERT_EQ(outcome.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(outcome.tag.FrameList(), c.frameList);
        }
    }
}

// Padding shorter than a frame header used to fail the bounds test of the next frame and take
// the whole tag down with it.
TEST(Id3v23Tag, ShortZeroPaddingIsPadding) {
    const Bytes title = textFrame("TIT2", "Song");
    // Each of these lengths is shorter than the ten-byte frame header, so none of them can hold a
    // frame.
    for (std::size_t padding = 2; padding <= 9; ++padding) {
        SCOPED_TRACE(padding);
        const ReadOutcome outcome = readTag(tag(title + Bytes(padding, 0)));
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.tag.Title(), u"Song");
        EXPECT_EQ(outcome.tag.FrameCount(), 1);

        // Non-zero bytes of the same length are damage, not padding.
        EXPECT_FALSE(readTag(tag(title + Bytes(padding, 0x41))).ok);
    }
}

TEST(Id3v23Tag, TagMustEndWithinTheFile) {
    // A whole tag whose last byte is the file's last byte; the cases below cut or misreport the
    // file length.
    const Bytes whole = tag(textFrame("TIT2", "Song"));
    // Ending on the file's last byte is fine.
    EXPECT_TRUE(readTag(whole).ok);
    // One byte short: the file ends before the tag does.
    EXPECT_FALSE(readTag(Bytes(whole.begin(), whole.end() - 1)).ok);
    // A locator that claims more file than there is still gets no tag out of missing bytes.
    EXPECT_FALSE(
        readTag(Bytes(whole.begin(), whole.end() - 1), 1, static_cast<std::int64_t>(whole.size()))
            .ok);
}

TEST(Id3v23Tag, TagAfterLeadingBytesIsReadAtItsPosition) {
    // A hundred leading bytes put "ID3" at 1-based position 101; the trailing FF bytes lie past
    // the tag.
    const Bytes file = Bytes(100, 0) + tag(textFrame("TALB", "Record")) + Bytes(4, 0xFF);
    const ReadOutcome outcome = readTag(file, 101);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.tag.Album(), u"Record");
}

TEST(Id3v23Tag, TotalSizeAndHeaderAreKept) {
    // The body is 15 bytes of frame plus 200 bytes of padding, 215 in all, so TotalSize is
    // expected to be 225.
    const Bytes body = textFrame("TIT2", "Song") + Bytes(200, 0);
    const ReadOutcome outcome = readTag(tag(body, 0x20));
    ASSERT_TRUE(outcome.ok);
    // TotalSize counts the ten header bytes along with the body.
    EXPECT_EQ(outcome.tag.TotalSize(), static_cast<std::int32_t>(body.size()) + 10);
    EXPECT_EQ(outcome.tag.Header().majorVersion, 3);
    // Flag 0x20 is ignored while reading, yet it is still kept in the stored header.
    EXPECT_EQ(outcome.tag.Header().flags, 0x20);
    // A TIT2 frame holding "Song" has a five-byte payload, the encoding byte and four letters,
    // behind its ten-byte header.
    EXPECT_EQ(outcome.tag.GetFrameByIndex(1)->TotalSize(), 10 + 5);
}

// Unsynchronisation -------------------------------------------------------------------------

TEST(Id3v23Tag, RemoveUnsyncTable) {
    // Each FF 00 pair loses its 00. An FF followed by anything else, or at the end, stays as it
    // is; FF FF 00 E0 keeps the first FF and collapses only the second pair.
    const struct {
        Bytes input;
        Bytes output;
    } cases[] = {
        {bytes({0xFF, 0x00}), bytes({0xFF})},
        {bytes({0xFF, 0x00, 0x00}), bytes({0xFF, 0x00})},
        {bytes({0xFF, 0x00, 0xFF, 0x00}), bytes({0xFF, 0xFF})},
        {bytes({0x41, 0xFF}), bytes({0x41, 0xFF})},
        {bytes({0xFF, 0xFF, 0x00, 0xE0}), bytes({0xFF, 0xFF, 0xE0})},
        {bytes({0x00, 0xFF, 0x01, 0x00}), bytes({0x00, 0xFF, 0x01, 0x00})},
        {bytes({0x00}), bytes({0x00})},
    };
    for (const auto& c : cases) {
        Bytes out;
        ASSERT_TRUE(cID3V23Tag::RemoveUnsync(c.input, out));
        EXPECT_EQ(out, c.output);
    }
    // out is filled beforehand, so the check below shows that a failed call empties it rather than
    // leaving old bytes behind.
    Bytes out = bytes({1});
    // Empty input is the one case in the table that returns false.
    EXPECT_FALSE(cID3V23Tag::RemoveUnsync({}, out));
    EXPECT_TRUE(out.empty());
}

TEST(Id3v23Tag, UnsynchronisedBodyIsRestoredBeforeFramesAreWalked) {
    // The frame sizes count the restored bytes, so a walk over the stored bytes would go astray.
    const Bytes plain = frame("TIT2", bytes({0, 0x41, 0xFF, 0x42})) +
                        frame("APIC", bytes({0xFF, 0xFB, 0x90, 0x64, 0xFF, 0x00})) +
                        textFrame("TPE1", "Band");
    // The APIC payload ends in FF 00, which is stored as FF 00 00; removing the unsynchronisation
    // must give back exactly FF 00.
    const ReadOutcome outcome = readTag(tag(unsynchronise(plain), 0x80));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.tag.FrameList(), u"TIT2;APIC;TPE1;");
    // The 0xFF inside the encoding-0 payload decodes to U+00FF.
    EXPECT_EQ(outcome.tag.Title(), u"A\u00FFB");
    EXPECT_EQ(outcome.tag.GetFrameByID(u"APIC")->RawData(),
              bytes({0xFF, 0xFB, 0x90, 0x64, 0xFF, 0x00}));
    EXPECT_EQ(outcome.tag.Artist(), u"Band");
}

// Frame flags -------------------------------------------------------------------------------

TEST(Id3v23Frame, AddedBytesAndFlags) {
    const Bytes text = bytes({0}) + ascii("Hello");
    const Bytes packed = zlibCompress(text);
    // The four added bytes of a compressed frame give the inflated length, here 6.
    const Bytes size = bigEndian(static_cast<std::uint32_t>(text.size()));
    // Added bytes come in the order size, encryption byte, group byte, and the frame size counts
    // them all. None of them shows up in RawData. Encrypted frames keep their stored bytes, are
    // not inflated and give no text. Format bits 0x1F have no effect.
    const struct {
        const char* name;
        Bytes frame;
        Bytes rawData;
        std::u16string textData;
        bool encrypted;
    } cases[] = {
        {"plain", frame("TIT2", text), text, u"Hello", false},
        {"grouping only: the group byte is not payload", frame("TIT2", text, 0x20, bytes({0x07})),
         text, u"Hello", false},
        {"compressed", frame("TIT2", packed, 0x80, size), text, u"Hello", false},
        {"compressed and grouped", frame("TIT2", packed, 0xA0, size + bytes({0x07})), text,
         u"Hello", false},
        {"encrypted: kept as stored", frame("TIT2", text, 0x40, bytes({0x80})), text, u"", true},
        {"compressed and encrypted: not inflated", frame("TIT2", packed, 0xC0, size + bytes({1})),
         packed, u"", true},
        {"all three added bytes", frame("TIT2", packed, 0xE0, size + bytes({1, 2})), packed, u"",
         true},
        {"other format bits ignored", frame("TIT2", text, 0x1F), text, u"Hello", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cID3V23Frame f;
        // ReadFrame takes the bytes of a single frame, starting at its ID.
        ASSERT_TRUE(f.ReadFrame(c.frame));
        EXPECT_EQ(f.ID(), u"TIT2");
        EXPECT_EQ(f.RawData(), c.rawData);
        EXPECT_EQ(f.TextData(), c.textData);
        EXPECT_EQ(f.IsEncrypted(), c.encrypted);
        // TotalSize covers the whole frame: header, added bytes and payload.
        EXPECT_EQ(f.TotalSize(), static_cast<std::int32_t>(c.frame.size()));

        // The same frame inside a tag is listed and found like any other.
        const ReadOutcome outcome = readTag(tag(c.frame + textFrame("TPE1", "Band")));
        // The frame after the flagged one is still found, so the walk must step by the full frame
        // size, added bytes included.
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.tag.FrameList(), u"TIT2;TPE1;");
        EXPECT_EQ(outcome.tag.Title(), c.textData);
    }
}

TEST(Id3v23Frame, RejectedFrames) {
    const Bytes packed = zlibCompress(ascii("data"));
    // padding is expected to be true only when the frame's first byte is zero, whatever follows. A
    // declared size of 0xFFFFFFFF is -1 as a signed value, and 0x7FFFFFFF is just under 2 GiB.
    const struct {
        const char* name;
        Bytes frame;
        bool padding;
    } cases[] = {
        {"fewer than 10 bytes", bytes({'T', 'I', 'T', '2', 0, 0, 0, 1, 0}), false},
        {"zero first byte marks padding", Bytes(12, 0), true},
        {"padding mark whatever its size says", bytes({0, 'I', 'T', '2', 0, 0, 0, 2, 0, 0, 1, 2}),
         true},
        {"size 0", frame("TIT2", {}), false},
        {"added bytes leave no payload", frame("TIT2", {}, 0x80, bigEndian(4)), false},
        {"grouping byte is the whole frame", frame("TIT2", {}, 0x20, bytes({1})), false},
        {"payload runs past the given bytes", ascii("TIT2") + bigEndian(8) + bytes({0, 0, 0, 'A'}),
         false},
        {"decompressed size 0", frame("TIT2", packed, 0x80, bigEndian(0)), false},
        {"decompressed size negative", frame("TIT2", packed, 0x80, bigEndian(0xFFFFFFFF)), false},
        {"decompressed size above 16 MiB",
         frame("TIT2", packed, 0x80, bigEndian(orvane::id3v2::kMaxDecompressedSize + 1)), false},
        {"decompressed size of 2 GiB", frame("TIT2", packed, 0x80, bigEndian(0x7FFFFFFF)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cID3V23Frame f;
        EXPECT_FALSE(f.ReadFrame(c.frame));
        // IsPadding is reported even though ReadFrame returned false; the tag walk relies on this
        // to tell the end of the frames from damage.
        EXPECT_EQ(f.IsPadding(), c.padding);
        // Padding cases are skipped here because inside a tag they would end the walk, not fail
        // it. Fixtures under ten bytes are skipped too, because inside a tag they would be
        // leftover bytes rather than a frame.
        if (!c.padding && c.frame.size() >= 10) {
            // Inside a tag, a frame that fails without being padding rejects the whole tag.
            EXPECT_FALSE(readTag(tag(textFrame("TIT2", "ok") + c.frame)).ok);
        }
    }
}

// A declared size equal to kMaxDecompressedSize is still accepted.
TEST(Id3v23Frame, DecompressedSizeAtTheCapIsInflated) {
    const Bytes text = bytes({0}) + ascii("Big");
    const Bytes f =
        frame("TIT2", zlibCompress(text), 0x80, bigEndian(orvane::id3v2::kMaxDecompressedSize));
    cID3V23Frame parsed;
    ASSERT_TRUE(parsed.ReadFrame(f));
    const Bytes raw = parsed.RawData();
    // RawData takes the declared size, not the size zlib produced: a few inflated bytes followed
    // by zeros up to the cap.
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(orvane::id3v2::kMaxDecompressedSize));
    EXPECT_TRUE(std::equal(text.begin(), text.end(), raw.begin()));
    // Zero at the end shows that the bytes past the inflated data read as zeros.
    EXPECT_EQ(raw.back(), 0);
}

// Damaged streams were accepted all along; what zlib could not produce reads as zeros.
TEST(Id3v23Frame, DamagedCompressedStreamIsAcceptedZeroFilled) {
    const Bytes text = bytes({0}) + ascii("Hi");
    // The first case gives eight zero bytes for input that does not inflate. The second declares 6
    // bytes while the text is 3 ("\0Hi"), so three zeros follow it.
    const struct {
        const char* name;
        Bytes stream;
        std::uint32_t declared;
        Bytes expected;
    } cases[] = {
        {"not a zlib stream", ascii("garbage!"), 8, Bytes(8, 0)},
        {"declared size larger than the data", zlibCompress(text), 6, text + Bytes(3, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cID3V23Frame f;
        // The 0x80 flag puts the declared size as the four added bytes in front of the stream.
        ASSERT_TRUE(f.ReadFrame(frame("TIT2", c.stream, 0x80, bigEndian(c.declared))));
        EXPECT_EQ(f.RawData(), c.expected);
    }
}

// The cap bounds the whole tag, not only each frame: a few bytes per frame may announce 16 MiB
// each, and a small damaged file holding many such frames must not make the reader hold them all.
TEST(Id3v23Tag, InflatingIsCappedForTheWholeTag) {
    // Inflates to four bytes, so every declared size above four comes back mostly as zeros.
    const Bytes packed = zlibCompress(bytes({0}) + ascii("Big"));
    const auto compressed = [&](std::uint32_t declared) {
        return frame("TIT2", packed, 0x80, bigEndian(declared));
    };
    // Cast once, so the halves and sums below are unsigned 32-bit arithmetic.
    constexpr auto kCap = static_cast<std::uint32_t>(orvane::id3v2::kMaxDecompressedSize);
    // Two halves add up to at most the cap and are accepted. Two halves plus 1024 bytes each come
    // to the cap plus 2048 and are rejected. Four frames at the cap come to four times the cap and
    // are rejected as well.
    const struct {
        const char* name;
        Bytes frames;
        bool ok;
    } cases[] = {
        {"one frame at the cap beside plain frames",
         textFrame("TPE1", "Band") + compressed(kCap) + textFrame("TALB", "Record"), true},
        {"two frames sharing the cap", compressed(kCap / 2) + compressed(kCap / 2), true},
        {"two frames over the cap together",
         compressed(kCap / 2 + 1024) + compressed(kCap / 2 + 1024), false},
        {"many tiny frames each announcing the cap",
         compressed(kCap) + compressed(kCap) + compressed(kCap) + compressed(kCap), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight zero bytes of padding end the frame walk after the last frame.
        const ReadOutcome outcome = readTag(tag(c.frames + Bytes(8, 0)));
        EXPECT_EQ(outcome.ok, c.ok);
        if (outcome.ok) {
            // Only the first three characters are compared, since the text is padded with zeros up
            // to the declared size, and two TIT2 frames are joined behind the first.
            EXPECT_EQ(outcome.tag.Title().substr(0, 3), u"Big");
        }
    }
}

// Text decoding -----------------------------------------------------------------------------

TEST(Id3v23Frame, TextDecodingTable) {
    using namespace std::string_literals;
    // A trailing NUL is kept in encoding 0. In encoding 1, an odd last byte is dropped and a
    // byte-order mark is removed and switches the order of the pairs after it. A pair 00 00 stays
    // as a NUL character. Encodings 2 and 3 give nothing. TXXX decodes its whole payload, NULs
    // included, while COMM and a lower-case tIT2 give no text.
    const struct {
        const char* id;
        Bytes payload;
        std::u16string text;
    } cases[] = {
        {"TIT2", bytes({0, 0x41, 0x42, 0x00}), u"AB\0"s},
        {"TIT2", bytes({0, 0x80, 0xE9, 0x9F}), u"\u20AC\u00E9\u0178"},
        {"TIT2", bytes({0}), u""},
        {"TIT2", bytes({1, 0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), u"AB"},
        {"TIT2", bytes({1, 0xFE, 0xFF, 0x00, 0x41}), u"A"},
        {"TIT2", bytes({1, 0x41, 0x00, 0x42}), u"A"},
        {"TIT2", bytes({1, 0xFF, 0xFE}), u""},
        {"TIT2", bytes({1}), u""},
        // Without a BOM the pairs read little-endian.
        {"TIT2", bytes({1, 0x3A, 0x04}), u"\u043A"},
        // A BOM anywhere switches the order of the pairs after it.
        {"TIT2", bytes({1, 0xFF, 0xFE, 0x41, 0x00, 0xFE, 0xFF, 0x00, 0x42}), u"AB"},
        {"TIT2", bytes({1, 0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00, 0xFF, 0xFE, 0x42, 0x00}), u"A\0B"s},
        {"TIT2", bytes({2, 0x00, 0x41}), u""},
        {"TIT2", bytes({3, 0x41}), u""},
        {"TXXX", bytes({0, 'd', 0, 'v'}), u"d\0v"s},
        {"COMM", bytes({0, 'e', 'n', 'g', 0, 'x'}), u""},
        {"tIT2", bytes({0, 0x41}), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        cID3V23Frame f;
        // Every payload here makes a valid frame; only the decoded text differs between cases.
        ASSERT_TRUE(f.ReadFrame(frame(c.id, c.payload)));
        EXPECT_EQ(f.TextData(), c.text);
    }
}

// Lookups -----------------------------------------------------------------------------------

TEST(Id3v23Tag, LookupsAndProperties) {
    // Two TPE1 frames and one non-text APIC frame; 32 zero bytes of padding follow when the tag is
    // built.
    const Bytes body = textFrame("TPE1", "A") + textFrame("TALB", "Record") +
                       textFrame("TIT2", "Song") + textFrame("TCON", "(13)") +
                       textFrame("TRCK", "3/12") + textFrame("TYER", "1999") +
                       textFrame("TPE1", "B") + frame("APIC", bytes({1, 2, 3}));
    const ReadOutcome outcome = readTag(tag(body + Bytes(32, 0)));
    ASSERT_TRUE(outcome.ok);
    const cID3V23Tag& t = outcome.tag;
    EXPECT_EQ(t.FrameList(), u"TPE1;TALB;TIT2;TCON;TRCK;TYER;TPE1;APIC;");
    EXPECT_EQ(t.FrameCount(), 8);
    // Matches are joined in file order with CRLF between them.
    EXPECT_EQ(t.Artist(), u"A\r\nB");
    EXPECT_EQ(t.Album(), u"Record");
    EXPECT_EQ(t.Title(), u"Song");
    EXPECT_EQ(t.Genre(), u"(13)");
    EXPECT_EQ(t.Track(), u"3/12");
    EXPECT_EQ(t.Year(), u"1999");
    // Lookup by ID ignores letter case, as frameIdEquals does.
    EXPECT_EQ(t.GetText(u"tit2"), u"Song");
    // APIC has no text, so its ID gives an empty string rather than its raw bytes.
    EXPECT_EQ(t.GetText(u"APIC"), u"");
    EXPECT_EQ(t.GetText(u"TCOM"), u"");
    // A prefix of an ID matches nothing.
    EXPECT_EQ(t.GetText(u"TIT"), u"");

    ASSERT_NE(t.GetFrameByID(u"tpe1"), nullptr);
    // With two TPE1 frames, lookup by ID returns the first one in file order.
    EXPECT_EQ(t.GetFrameByID(u"tpe1")->TextData(), u"A");
    EXPECT_EQ(t.GetFrameByID(u"APIC")->RawData(), bytes({1, 2, 3}));
    EXPECT_EQ(t.GetFrameByID(u"TCOM"), nullptr);

    // Indexes run from 1 to FrameCount(); 0, negative values and FrameCount() + 1 give null.
    EXPECT_EQ(t.GetFrameByIndex(0), nullptr);
    EXPECT_EQ(t.GetFrameByIndex(-1), nullptr);
    EXPECT_EQ(t.GetFrameByIndex(9), nullptr);
    ASSERT_NE(t.GetFrameByIndex(1), nullptr);
    EXPECT_EQ(t.GetFrameByIndex(1)->ID(), u"TPE1");
    EXPECT_EQ(t.GetFrameByIndex(t.FrameCount())->ID(), u"APIC");
    // Index 7 is the second TPE1, which holds "B".
    EXPECT_EQ(t.GetFrameByIndex(7)->TextData(), u"B");
}

TEST(Id3v23Tag, JoinedTextStartsWithSeparatorWhenFirstMatchIsEmpty) {
    const ReadOutcome outcome =
        readTag(tag(frame("TPE1", bytes({0})) + textFrame("TPE1", "B") + textFrame("TPE1", "C")));
    ASSERT_TRUE(outcome.ok);
    // The empty first match still adds a separator, so the result starts with CRLF.
    EXPECT_EQ(outcome.tag.Artist(), u"\r\nB\r\nC");
}

// A default-constructed tag that was never read answers every lookup with empty or null.
TEST(Id3v23Tag, EmptyTagAnswersEmpty) {
    const cID3V23Tag t;
    EXPECT_EQ(t.FrameList(), u"");
    EXPECT_EQ(t.FrameCount(), 0);
    EXPECT_EQ(t.GetFrameByIndex(1), nullptr);
    EXPECT_EQ(t.GetFrameByID(u"TIT2"), nullptr);
    EXPECT_EQ(t.Title(), u"");
}

// Damaged input -----------------------------------------------------------------------------

TEST(Id3v23Tag, TruncatedFilesAreRejected) {
    // The TALB frame declares 7 bytes, the length of "\0Record", and twelve zero bytes of padding
    // follow.
    const Bytes whole =
        tag(textFrame("TIT2", "Song") +
            frame("TALB", zlibCompress(bytes({0}) + ascii("Record")), 0x80, bigEndian(7)) +
            Bytes(12, 0));
    ASSERT_TRUE(readTag(whole).ok);
    // The loop starts at 10 because readTag parses the header from the content itself, which needs
    // the full header.
    for (std::size_t length = 10; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(readTag(Bytes(whole.begin(), whole.begin() + length)).ok);
    }
}

// Random bodies and random damage to a good tag: the reader may accept or reject, but never
// crashes, and what it accepts answers its lookups.
TEST(Id3v23Tag, RandomDamageNeverCrashes) {
    // A fixed seed makes every run use the same bodies and damage.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // The good body has a plain frame, a compressed frame and a grouped UTF-16 frame with group
    // byte 3, followed by padding.
    const Bytes good =
        textFrame("TIT2", "Song") +
        frame("TALB", zlibCompress(bytes({0}) + ascii("Record")), 0x80, bigEndian(7)) +
        frame("TPE1", bytes({1, 0xFF, 0xFE, 0x41, 0}), 0x20, bytes({3})) + Bytes(10, 0);
    // Even rounds use a random body of 1 to 256 bytes. Odd rounds overwrite three random positions
    // of the good body, and these may coincide.
    for (int round = 0; round < 300; ++round) {
        Bytes body;
        if (round % 2 == 0) {
            body.resize(static_cast<std::size_t>(1 + byte(random)));
            for (auto& b : body) {
                b = static_cast<std::uint8_t>(byte(random));
            }
        } else {
            body = good;
            for (int hits = 0; hits < 3; ++hits) {
                // The modulo keeps the position inside the body, since the random byte can be
                // larger than the body's last index.
                body[static_cast<std::size_t>(byte(random)) % body.size()] =
                    static_cast<std::uint8_t>(byte(random));
            }
        }
        // Multiples of 3 get 0x80, other multiples of 5 get 0x40, and the rest get no flag; for
        // example round 15 gets 0x80 and round 10 gets 0x40.
        const int flags = (round % 3 == 0) ? 0x80 : (round % 5 == 0 ? 0x40 : 0);
        const ReadOutcome outcome = readTag(tag(body, flags));
        if (outcome.ok) {
            const cID3V23Tag& t = outcome.tag;
            // Every index from 1 to FrameCount() must give a frame, and decoding its text must not
            // crash.
            for (std::int32_t i = 1; i <= t.FrameCount(); ++i) {
                ASSERT_NE(t.GetFrameByIndex(i), nullptr);
                (void)t.GetFrameByIndex(i)->TextData();
            }
            (void)t.Title();
        }
    }
}

}  // namespace
