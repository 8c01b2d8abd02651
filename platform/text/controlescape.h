// What a terminal, a pager or a viewer acts on instead of showing it: the control characters
// (C0, DEL and C1), the line and paragraph separators, the marks that turn the direction of
// text, and a name's lone bytes 0x80..0x9F (8-bit terminals read them as C1 controls). The
// logs and standard error show each of them as an escape, so that no name can end a line,
// move the cursor or recolour the screen. One table for both, free of Qt.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The escape shown for the UTF-16 unit text[i] of a text decoded by the path codec, or an
// empty view when it is shown as it is: \t, \r and \n; \xNN for the other C0 controls, DEL
// and a name's byte 0x80..0x9F that is not UTF-8 (the codec's stand-in U+DC80..U+DC9F); \uNNNN
// for the C1 controls, U+2028, U+2029 and the direction marks (U+061C, U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069). The low half of a surrogate pair is never a stand-in.
std::string_view controlEscape(std::u16string_view text, std::size_t i);

// Whether some unit of `text` has an escape: most texts have none.
bool hasControlEscape(std::u16string_view text);

// Writes the units of `text` as bytes to `out` (room for text.size() bytes) and returns true
// when every one is printable ASCII other than the backslash: a text that no escape changes
// and whose bytes are its units, nearly every line of a log. For any other text, what `out`
// holds is unspecified. One pass, several units a step.
bool copyPlainAscii(std::u16string_view text, char* out);

}  // namespace platform
