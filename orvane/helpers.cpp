/*
 * Turns file bytes into the numbers and text that the tag readers need. File positions are
 * 1-based, so position 1 is the first byte. Reads fail with an empty optional instead of returning
 * a partial result, while the converters return 0 or empty text for out-of-range input. The
 * existence check first asks the file system directly, then falls back to listing the folder,
 * where the last path part may hold wildcards.
 */
#include "orvane/helpers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/genretable.h"
#include "platform/text/win1252.h"

namespace orvane {

namespace {

// "*" matches any run of characters, "?" exactly one; nothing else is special, so names with
// "[" or "\" match themselves as a find-first search would match them.
bool matchesPattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    // starAt keeps the last '*' seen and resumeAt the name position it has swallowed up to; on a
    // mismatch the star takes one more character and matching restarts behind it, e.g. "a*c"
    // against "abc": the star first takes nothing, 'c' fails on 'b', then the star takes 'b' and
    // 'c' matches.
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// GenreName bounds codes by kGenreCount, so the table must hold exactly that many names.
static_assert(platform::id3::kGenreNames.size() == kGenreCount);

}  // namespace

bool FileExists(const std::string& native) {
    if (native.empty() || native.find('\0') != std::string::npos) {
        return false;
    }
    if (platform::fs::kindOf(native) != platform::fs::Kind::Missing) {
        return true;
    }
    // Also a dangling symbolic link is an entry of its folder; kindOf follows links.
    const std::size_t slash = native.rfind('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string(1, '/')
                                                          : native.substr(0, slash);
    // Wildcards are only honoured in the last part; a folder part with them is not expanded and
    // counts as missing.
    if (name.empty() || folder.find_first_of("*?") != std::string::npos) {
        return false;
    }
    const bool isPattern = name.find_first_of("*?") != std::string::npos;
    const auto entries = platform::fs::readFolder(folder);
    if (!entries) {
        return false;
    }
    return std::any_of(entries->begin(), entries->end(), [&](const platform::fs::Entry& e) {
        return isPattern ? matchesPattern(name, e.name) : e.name == name;
    });
}

std::optional<Bytes> ReadBytes(const platform::fs::ReadFile& file, std::int64_t position,
                               std::size_t count) {
    if (position < 1) {
        return std::nullopt;
    }
    const auto offset = static_cast<std::uint64_t>(position - 1);
    // Checked before anything is allocated: sizes read from a damaged file can be huge.
    if (offset > file.size() || count > file.size() - offset) {
        return std::nullopt;
    }
    Bytes out(count);
    const auto got = file.readAt(offset, out.data(), count);
    // A short read fails the whole call; no partial buffer is returned.
    if (!got || got.value() != count) {
        return std::nullopt;
    }
    return out;
}

std::optional<Bytes> ReadBytesPadded(const platform::fs::ReadFile& file, std::int64_t position,
                                     std::size_t count) {
    if (position < 1) {
        return std::nullopt;
    }
    // Bytes past the end of the file stay zero, so only a failing read fails, e.g. 128 bytes asked
    // with 100 left give 100 bytes and 28 zeros.
    Bytes out(count, 0);
    const auto got = file.readAt(static_cast<std::uint64_t>(position - 1), out.data(), count);
    if (!got) {
        return std::nullopt;
    }
    return out;
}

std::int32_t BytesToLong(ByteView bytes, std::int32_t start, std::int32_t count) {
    if (start < 0 || count <= 0 ||
        static_cast<std::int64_t>(start) + count > static_cast<std::int64_t>(bytes.size())) {
        return 0;
    }
    std::uint32_t result = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Big-endian: bytes 01 02 give 258.
        result = (result << 8) + bytes[static_cast<std::size_t>(start + i)];
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t SyncSafeToLong(ByteView bytes) {
    std::uint32_t result = 0;
    for (const std::uint8_t b : bytes) {
        // Seven bits per byte: bytes 00 00 02 01 give 2 × 128 + 1 = 257.
        result = (result << 7) + b;
    }
    return static_cast<std::int32_t>(result);
}

std::u16string BytesToString(ByteView bytes, std::int32_t start, std::int32_t length) {
    if (start < 0 || static_cast<std::size_t>(start) >= bytes.size()) {
        return {};
    }
    const std::size_t first = static_cast<std::size_t>(start);
    std::size_t count = bytes.size() - first;
    // A length of zero or less takes everything from start; a length running past the end gives
    // empty text, not a shortened one.
    if (length > 0) {
        if (static_cast<std::size_t>(length) > count) {
            return {};
        }
        count = static_cast<std::size_t>(length);
    }
    return AnsiToText(bytes.subspan(first, count));
}

std::u16string AnsiToText(ByteView bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        // Each byte becomes one UTF-16 unit by the Windows-1252 table.
        out += platform::win1252::decodeByte(b);
    }
    return out;
}

std::u16string TrimNull(std::u16string_view text) {
    return std::u16string(text.substr(0, text.find(u'\0')));
}

std::u16string TrimTrailingBlanks(std::u16string_view text) {
    // Only spaces are trimmed; text of spaces alone becomes empty.
    const std::size_t last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? std::u16string()
                                             : std::u16string(text.substr(0, last + 1));
}

Bytes CopyBytes(ByteView bytes, std::size_t start, std::size_t count) {
    if (start >= bytes.size()) {
        return {};
    }
    // Count is clamped to the bytes that remain after start.
    const std::size_t n = std::min(count, bytes.size() - start);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(start + n));
}

std::u16string GenreName(std::int32_t code) {
    // Negative and too-large codes both give "Unknown".
    if (code < 0 || code >= kGenreCount) {
        return u"Unknown";
    }
    return platform::id3::kGenreNames[static_cast<std::size_t>(code)];
}

}  // namespace orvane
