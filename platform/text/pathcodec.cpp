#include "platform/text/pathcodec.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte (0x80..0xFF) = U+DC80..U+DCFF

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none; the
// decoded code point goes to `point`. Strict: no overlong forms, no surrogates, nothing past
// U+10FFFF.
size_t validSequence(std::string_view bytes, size_t at, char32_t& point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i))) {
            return 0;
        }
        point = (point << 6) | (byte(i) & 0x3F);
    }
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Eight bytes at a time: a run of ASCII, nearly every name, is copied without looking at each
// character.
constexpr std::uint64_t kHighBytes = 0x8080808080808080u;

}  // namespace

std::size_t decodePathBytesInto(std::string_view bytes, char16_t* out) {
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < size) {
        if (at + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, sizeof word);
            if ((word & kHighBytes) == 0) {
                for (std::size_t i = 0; i < 8; ++i) {
                    out[written + i] = static_cast<unsigned char>(bytes[at + i]);
                }
                at += 8;
                written += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            out[written++] = lead;
            ++at;
            continue;
        }
        char32_t point = 0;
        const std::size_t length = validSequence(bytes, at, point);
        if (length == 0) {
            out[written++] = static_cast<char16_t>(kEscapeBase + lead);
            ++at;
        } else if (point < 0x10000) {
            out[written++] = static_cast<char16_t>(point);
            at += length;
        } else {
            point -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (point >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
            at += length;
        }
    }
    return written;
}

std::u16string decodePathBytes(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    out.resize(decodePathBytesInto(bytes, out.data()));
    return out;
}

std::string encodePathText(std::u16string_view text) {
    std::string out;
    appendPathText(out, text);
    return out;
}

void appendPathText(std::string& out, std::u16string_view text) {
    const std::size_t size = text.size();
    const std::size_t base = out.size();
    // The ASCII beginning goes straight in; from the first other unit on, room for the longest
    // form of every unit left (three bytes: a pair of two units takes four).
    out.resize(base + size);
    std::size_t i = narrowUnits(text, out.data() + base, 0, 0x7F);
    if (i == size) {
        return;
    }
    out.resize(base + i + (size - i) * 3);
    char* put = out.data() + base + i;
    const auto putUtf8 = [&put](char32_t point) {
        if (point < 0x80) {
            *put++ = static_cast<char>(point);
        } else if (point < 0x800) {
            *put++ = static_cast<char>(0xC0 | (point >> 6));
            *put++ = static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            *put++ = static_cast<char>(0xE0 | (point >> 12));
            *put++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *put++ = static_cast<char>(0x80 | (point & 0x3F));
        } else {
            *put++ = static_cast<char>(0xF0 | (point >> 18));
            *put++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *put++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *put++ = static_cast<char>(0x80 | (point & 0x3F));
        }
    };
    for (; i < size; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            putUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                    (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            *put++ = static_cast<char>(unit - kEscapeBase);
        } else {
            putUtf8(unit);
        }
    }
    out.resize(static_cast<std::size_t>(put - out.data()));
}

std::size_t narrowUnits(std::u16string_view text, char* out, char16_t low, char16_t high,
                        char16_t except) {
    const std::size_t size = text.size();
    const char16_t* const units = text.data();
    const char16_t span = static_cast<char16_t>(high - low);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units a step: each lies in low..high when its distance from low, less the span
    // (saturated at 0), is 0; the bytes are the units packed. True when all eight from `at`
    // fitted and were written.
    const __m128i lows = _mm_set1_epi16(static_cast<short>(low));
    const __m128i spans = _mm_set1_epi16(static_cast<short>(span));
    const __m128i excepts = _mm_set1_epi16(static_cast<short>(except));
    const __m128i zero = _mm_setzero_si128();
    const auto step = [&](std::size_t at) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const __m128i beyond = _mm_subs_epu16(_mm_sub_epi16(eight, lows), spans);
        const __m128i fit =
            _mm_andnot_si128(_mm_cmpeq_epi16(eight, excepts), _mm_cmpeq_epi16(beyond, zero));
        if (_mm_movemask_epi8(fit) != 0xFFFF) {
            return false;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(eight, zero));
        return true;
    };
    while (i + 8 <= size && step(i)) {
        i += 8;
    }
    // The rest of a text of eight units or more as its last eight, which the steps before have
    // partly seen already: a short name or piece is one or two steps, not a unit at a time.
    if (i < size && size >= 8 && i + 8 > size && step(size - 8)) {
        return size;
    }
#endif
    for (; i < size; ++i) {
        const char16_t unit = units[i];
        if (static_cast<char16_t>(unit - low) > span || unit == except) {
            break;
        }
        out[i] = static_cast<char>(unit);
    }
    return i;
}

}  // namespace platform
