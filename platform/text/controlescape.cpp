#include "platform/text/controlescape.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text/pathcodec.h"

namespace platform {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// "\xNN" for 0x00..0x9F (C0, DEL, and the stand-ins' bytes), "\u00NN" for 0x80..0x9F.
struct Tables {
    std::array<std::string, 0xA0> byteEscapes;
    std::array<std::string, 0x20> c1Escapes;
    Tables() {
        for (unsigned code = 0; code < byteEscapes.size(); ++code) {
            byteEscapes[code] = std::string("\\x") + kDigits[code >> 4] + kDigits[code & 0x0F];
        }
        for (unsigned code = 0; code < c1Escapes.size(); ++code) {
            const unsigned c1 = 0x80 + code;
            c1Escapes[code] = std::string("\\u00") + kDigits[c1 >> 4] + kDigits[c1 & 0x0F];
        }
    }
};

const Tables& tables() {
    static const Tables kTables;
    return kTables;
}

bool isDirectionMark(char16_t unit) {
    return unit == 0x061C || unit == 0x200E || unit == 0x200F ||
           (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

// Every unit that may have an escape is below 0x00A0, a separator or direction mark, or a
// stand-in: a quick test for the common case.
bool mayHaveEscape(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || unit == 0x061C ||
           (unit >= 0x200E && unit <= 0x206F) || (unit >= 0xDC80 && unit <= 0xDC9F);
}

}  // namespace

std::string_view controlEscape(std::u16string_view text, std::size_t i) {
    const char16_t unit = text[i];
    if (!mayHaveEscape(unit)) {
        return {};
    }
    switch (unit) {
        case u'\t':
            return "\\t";
        case u'\r':
            return "\\r";
        case u'\n':
            return "\\n";
        case 0x2028:
            return "\\u2028";
        case 0x2029:
            return "\\u2029";
        default:
            break;
    }
    if (unit < 0x20 || unit == 0x7F) {
        return tables().byteEscapes[unit];
    }
    if (unit >= 0x80 && unit < 0xA0) {
        return tables().c1Escapes[unit - 0x80];
    }
    if (unit >= 0xDC80 && unit <= 0xDC9F) {
        // After a high surrogate it is the second half of a character, not a name's byte.
        if (i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) {
            return {};
        }
        return tables().byteEscapes[unit - 0xDC00];
    }
    if (isDirectionMark(unit)) {
        static const std::string kMarks[] = {"\\u061c", "\\u200e", "\\u200f", "\\u202a",
                                             "\\u202b", "\\u202c", "\\u202d", "\\u202e",
                                             "\\u2066", "\\u2067", "\\u2068", "\\u2069"};
        switch (unit) {
            case 0x061C:
                return kMarks[0];
            case 0x200E:
                return kMarks[1];
            case 0x200F:
                return kMarks[2];
            default:
                return unit <= 0x202E ? kMarks[3 + (unit - 0x202A)] : kMarks[8 + (unit - 0x2066)];
        }
    }
    return {};
}

bool hasControlEscape(std::u16string_view text) {
    std::size_t i = 0;
    // Four units at a time while they are all printable ASCII, nearly all of every log line: a
    // unit below 0x80 is one when adding 0x60 carries into its bit 0x80 and adding 1 does not
    // (DEL). No sum carries out of its unit.
    constexpr std::uint64_t kHigh = 0x0080008000800080u;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        const std::uint64_t other = (word & 0xFF80FF80FF80FF80u) |
                                    (~(word + 0x0060006000600060u) & kHigh) |
                                    ((word + 0x0001000100010001u) & kHigh);
        if (other != 0) {
            break;
        }
    }
    for (; i < text.size(); ++i) {
        // Printable ASCII, nearly all of every log line, in one comparison.
        if (static_cast<char16_t>(text[i] - 0x20) < 0x5F) {
            continue;
        }
        if (mayHaveEscape(text[i]) && !controlEscape(text, i).empty()) {
            return true;
        }
    }
    return false;
}

bool copyPlainAscii(std::u16string_view text, char* out) {
    return narrowUnits(text, out, 0x20, 0x7E, u'\\') == text.size();
}

}  // namespace platform
