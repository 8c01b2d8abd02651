// Stored DOS attribute values in the layouts other programs write, never as this program
// writes them: for tests that the undo gives such values back byte for byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// `text` (the hex text and its NUL), then the version number twice and that version's fields,
// little-endian and aligned as they are: version 1 has no field of valid fields; versions 1
// and 3 keep four times, 4 keeps two, every other version one.
inline std::string foreignDosAttributeValue(std::string text, unsigned version, std::uint32_t bits,
                                            std::uint64_t when, std::uint32_t validFields = 0x11) {
    const auto put = [&text](std::uint64_t field, std::size_t bytes) {
        while (text.size() % std::min<std::size_t>(bytes, 4) != 0) {
            text.push_back('\0');
        }
        for (std::size_t i = 0; i < bytes; ++i) {
            text.push_back(static_cast<char>((field >> (8 * i)) & 0xFF));
        }
    };
    put(version, 2);
    put(version, 2);
    if (version != 1) {
        put(validFields, 4);
    }
    put(bits, 4);
    if (version == 1 || version == 3) {
        put(0, 4);
    }
    const int times = version == 1 || version == 3 ? 4 : version == 4 ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        put(when + static_cast<std::uint64_t>(i), 8);
    }
    return text;
}

}  // namespace testsupport
