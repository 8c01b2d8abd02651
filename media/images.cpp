#include "media/images.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "media/numbertext.h"
#include "platform/files/filesystem.h"

namespace media::detail {

namespace {

std::uint32_t le16(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8));
}
std::int32_t le32signed(const std::uint8_t* bytes) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}
std::uint32_t be16(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>((bytes[0] << 8) | bytes[1]);
}
std::uint32_t be32(const std::uint8_t* bytes) {
    return (static_cast<std::uint32_t>(bytes[0]) << 24) |
           (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

// The first 128 bytes of a file, or as many as it has. Bytes past `known` were not read: a
// field that lies there is none.
struct PictureBlock {
    std::array<std::uint8_t, 128> bytes{};
    std::size_t known = 0;

    std::optional<std::uint32_t> le16At(std::size_t at) const {
        return at + 2 <= known ? std::optional(le16(&bytes[at])) : std::nullopt;
    }
};

PictureBlock firstBlock(const std::string& path) {
    PictureBlock block;
    auto file = platform::fs::ReadFile::open(path);
    if (!file) {
        return block;
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), block.bytes.size()));
    const auto got = file->readAt(0, block.bytes.data(), wanted);
    if (got) {
        block.known = std::min(*got, wanted);
    }
    return block;
}

template <std::size_t N>
std::ptrdiff_t findText(const std::array<std::uint8_t, N>& bytes, std::string_view text) {
    const auto* begin = bytes.data();
    const auto* end = begin + N;
    const auto* at = std::search(begin, end, text.begin(), text.end(), [](std::uint8_t a, char b) {
        return a == static_cast<std::uint8_t>(b);
    });
    return at == end ? -1 : at - begin;
}

}  // namespace

// Width and height are 32-bit signed; a top-down picture stores its height negative. The
// oldest form of the header (12 bytes long, as OS/2 wrote it) keeps them as 16-bit values
// and the bits per pixel at 24: read as the later form, its width took the height into its
// upper half and its height the planes and bits, a picture of 37 by 21 showing as 1376293 by
// 1572865.
bool readBmp(const Header& header, MediaProperties& record) {
    if (le32signed(&header[14]) == 12) {
        record.width = wholeText(le16(&header[18]));
        record.height = wholeText(le16(&header[20]));
        record.depth = wholeText(le16(&header[24]));
        return true;
    }
    const std::int64_t width = le32signed(&header[18]);
    const std::int64_t height = le32signed(&header[22]);
    record.width = wholeText(width < 0 ? -width : width);
    record.height = wholeText(height < 0 ? -height : height);
    record.depth = wholeText(header[28]);
    return true;
}

namespace {

// A file read forwards in blocks, so that the byte-by-byte walk of a JPEG costs one read per
// block, not one per byte: a file that begins like a JPEG and then holds megabytes without a
// marker (zeros, another format's data) was read one system call a byte, for minutes.
class ForwardBytes {
public:
    explicit ForwardBytes(const platform::fs::ReadFile& file) : file_(file) {}

    std::uint64_t size() const { return file_.size(); }

    bool byteAt(std::uint64_t at, std::uint8_t& out) {
        if (!holds(at) && !fill(at)) {
            return false;
        }
        out = block_[static_cast<std::size_t>(at - start_)];
        return true;
    }

    // The position of the first FF at `from` or after, before `end`; nothing when there is
    // none or the file cannot be read.
    std::optional<std::uint64_t> findFF(std::uint64_t from, std::uint64_t end) {
        while (from < end) {
            if (!holds(from) && !fill(from)) {
                return std::nullopt;
            }
            const auto offset = static_cast<std::size_t>(from - start_);
            const std::size_t span =
                static_cast<std::size_t>(std::min<std::uint64_t>(length_ - offset, end - from));
            const void* found = std::memchr(block_.data() + offset, 0xFF, span);
            if (found != nullptr) {
                return from + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) -
                                                         (block_.data() + offset));
            }
            from += span;
        }
        return std::nullopt;
    }

private:
    bool holds(std::uint64_t at) const { return at >= start_ && at - start_ < length_; }

    bool fill(std::uint64_t at) {
        length_ = 0;
        const auto got = file_.readAt(at, block_.data(), block_.size());
        if (!got || *got == 0) {
            return false;
        }
        start_ = at;
        length_ = *got;
        return true;
    }

    const platform::fs::ReadFile& file_;
    std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(64 * 1024);
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
};

}  // namespace

// Walks the segments from the start of image to the first frame header. Every step moves on
// (a length below 2 ends the walk), and the walk ends at the file's end, so no file can keep
// it going.
bool readJpeg(const std::string& path, MediaProperties& record) {
    auto file = platform::fs::ReadFile::open(path);
    if (!file) {
        return false;
    }
    ForwardBytes bytes(*file);
    const std::uint64_t size = bytes.size();
    std::uint64_t position = 1;  // the byte after the first FF
    const auto readBytes = [&](std::uint64_t at, std::uint8_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!bytes.byteAt(at + i, out[i])) {
                return false;
            }
        }
        return true;
    };
    if (size == 0) {
        return false;
    }
    for (;;) {
        // Search for the next FF; the last byte of the file can start no marker.
        const auto ff = bytes.findFF(position, size - 1);
        if (!ff) {
            return false;
        }
        position = *ff + 1;
        std::uint8_t marker = 0;
        if (!bytes.byteAt(position, marker)) {
            return false;
        }
        ++position;
        if (marker >= 0xC0 && marker <= 0xC3) {
            std::array<std::uint8_t, 7> frame{};
            if (!readBytes(position, frame.data(), frame.size())) {
                return false;
            }
            record.height = wholeText(be16(&frame[3]));
            record.width = wholeText(be16(&frame[5]));
            record.depth = "24";
            return true;
        }
        if (marker == 0xDA) {
            return false;  // image data before any frame header
        }
        std::array<std::uint8_t, 2> length{};
        if (!readBytes(position, length.data(), length.size())) {
            return false;
        }
        // Unsigned: an ICC profile or XMP packet of 32 KB and more is skipped like any other.
        const std::uint32_t segment = be16(length.data());
        if (segment < 2) {
            return false;
        }
        position += segment;
    }
}

bool readGif(const Header& header, MediaProperties& record) {
    record.width = wholeText(le16(&header[6]));
    record.height = wholeText(le16(&header[8]));
    record.depth = wholeText(((header[10] & 0x70) >> 4) + 1);
    return true;
}

// Width and height are the full 32-bit values of the header chunk.
bool readPng(const Header& header, MediaProperties& record) {
    const std::ptrdiff_t at = findText(header, "IHDR");
    if (at < 0) {
        return false;
    }
    const auto p = static_cast<std::size_t>(at);
    if (p + 14 > header.size()) {
        return true;  // the fields lie beyond the bytes read: nothing to take
    }
    record.width = wholeText(be32(&header[p + 4]));
    record.height = wholeText(be32(&header[p + 8]));
    const unsigned bits = header[p + 12];
    switch (header[p + 13]) {
        case 0:
        case 3:
            record.depth = wholeText(bits);
            break;
        case 2:
            record.depth = wholeText(3 * bits);
            break;
        case 4:
            record.depth = wholeText(2 * bits);
            break;
        case 6:
            record.depth = wholeText(4 * bits);
            break;
        default:
            break;
    }
    return true;
}

bool readFpbd(const std::string& path, const Header&, MediaProperties& record) {
    const PictureBlock block = firstBlock(path);
    record.depth = "32";
    const std::ptrdiff_t width = findText(block.bytes, "width");
    if (width < 0) {
        return false;
    }
    const auto widthValue = block.le16At(static_cast<std::size_t>(width) + 6);
    if (!widthValue) {
        return false;
    }
    record.width = wholeText(*widthValue);
    const std::ptrdiff_t height = findText(block.bytes, "height");
    if (height < 0) {
        return false;
    }
    const auto heightValue = block.le16At(static_cast<std::size_t>(height) + 7);
    if (!heightValue) {
        return false;
    }
    record.height = wholeText(*heightValue);
    return true;
}

// Known by the name alone, so the file may be anything, even empty: each field only from bytes
// the file has.
bool readPcx(const std::string& path, const Header&, MediaProperties& record) {
    const PictureBlock block = firstBlock(path);
    const auto xmin = block.le16At(4);
    const auto ymin = block.le16At(6);
    const auto xmax = block.le16At(8);
    const auto ymax = block.le16At(10);
    if (xmin && xmax) {
        record.width = wholeText(static_cast<std::int64_t>(*xmax) - *xmin + 1);
    }
    if (ymin && ymax) {
        record.height = wholeText(static_cast<std::int64_t>(*ymax) - *ymin + 1);
    }
    if (block.known > 65) {
        record.depth = wholeText(static_cast<std::int64_t>(block.bytes[3]) * block.bytes[65]);
    }
    return !record.width.empty();
}

}  // namespace media::detail
