// A name's bytes as a failure message shows them: printable ASCII as it is, every other byte
// (a control character, a byte of UTF-8 or of no encoding) as "\xNN".
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

inline std::string shownBytes(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

}  // namespace testsupport
