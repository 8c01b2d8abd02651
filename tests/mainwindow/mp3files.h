// The bytes of small MP3 files for the window's tag tests: MPEG audio frames and an ID3v2.3 tag
// put in front of them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Four MPEG-1 Layer III frames.
inline std::string mpegFrames() {
    std::string frames;
    for (int i = 0; i < 4; ++i) {
        frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\x11');
    }
    return frames;
}

// An ID3v2.3 tag of Latin-1 text frames, in the order given (an ID may come twice).
inline std::string id3v23(const std::vector<std::pair<std::string, std::string>>& frames) {
    const auto bigEndian = [](std::size_t value, int bytes, int bits) {
        std::string out;
        for (int i = bytes - 1; i >= 0; --i) {
            out += static_cast<char>((value >> (i * bits)) & ((1u << bits) - 1));
        }
        return out;
    };
    std::string body;
    for (const auto& [id, text] : frames) {
        body += id + bigEndian(text.size() + 1, 4, 8) + std::string(3, '\0') + text;
    }
    return std::string("ID3\x03\x00\x00", 6) + bigEndian(body.size(), 4, 7) + body;
}

}  // namespace testsupport
