// The tokens of the naming patterns, one table per family: what the user types, what the
// token picker shows, and how the token expands. The pickers, the check that enables
// "Rename!" and the expansion all read these tables, so a row added here is offered, accepted
// and expanded alike. Each table lives beside the code that expands it (pattern.cpp,
// mp3name.cpp, numbers.cpp).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>
#include <string_view>

#include "platform/text/asciicase.h"

namespace engine {

class FormatExpansion;  // pattern.cpp: what one item gives the Format tab's tokens
class Mp3Values;        // mp3name.cpp: what one file gives the Mp3 tab's tokens
struct EnumValues;      // numbers.cpp: what one numbered item gives the Enum tab's tokens

// What a token counts for when a pattern is checked.
enum class TokenRole {
    Value,   // names a value: alone it makes a pattern usable
    Part,    // "<%1>" to "<%9>": usable when the parts pattern defines the part
    SubDir,  // "<\>": never expanded; the rename step makes a folder where it stands
};

// Whether the token (in capitals) begins `text`. Tokens are ASCII keywords, their letters
// matched in either case and nothing else folded: not by Unicode, which would take "<ſIZE>"
// (long s) for "<SIZE>", nor by the user's language, whose Turkish upper case makes
// "<bitrate>" "<BİTRATE>". Each expansion and the check that enables "Rename!" match by this
// rule alone, so a pattern passes the check only with a token its expansion expands.
inline bool tokenAt(QStringView text, std::string_view token) {
    return platform::startsWithIgnoringAsciiCase(
        std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())), token);
}

// Whether `text` holds the token anywhere.
inline bool holdsToken(QStringView text, std::string_view token) {
    for (qsizetype at = 0; at + static_cast<qsizetype>(token.size()) <= text.size(); ++at) {
        if (tokenAt(text.sliced(at), token)) {
            return true;
        }
    }
    return false;
}

// A text read from a file (a tag, a header field, a page title) as far as a name takes it:
// up to its first NUL or line break. A name on disk would end at the NUL, and a name holding a
// line break shows as two lines in every listing and shell. The tag library joins repeated
// frames with CR LF, so a tag's first frame stands, as tag readers show it.
inline QStringView firstLineOf(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
            case u'\0':
            case u'\n':
            case u'\v':
            case u'\f':
            case u'\r':
            case u'\u0085':  // next line
            case u'\u2028':  // line separator
            case u'\u2029':  // paragraph separator
                return text.first(i);
            default:
                break;
        }
    }
    return text;
}

// A token's text, or nothing when its value is missing.
using TokenValue = std::optional<QString>;

// A text that counts as missing when empty.
inline TokenValue filledValue(const QString& text) {
    return text.isEmpty() ? std::nullopt : TokenValue(text);
}

template <class Source>
struct PatternToken {
    const char* token;    // in capitals; the patterns match it by tokenAt
    const char* caption;  // the picker shows the caption, one blank and the token
    // The token's text, or nothing when its value is missing; null for "<\>", which stays as
    // written.
    TokenValue (*expand)(Source&);
    TokenRole role;
};

using FormatToken = PatternToken<FormatExpansion>;
using Mp3Token = PatternToken<Mp3Values>;
using EnumToken = PatternToken<EnumValues>;

// Each in the order of its picker.
std::span<const FormatToken> formatTokens();
std::span<const Mp3Token> mp3Tokens();
std::span<const EnumToken> enumTokens();

// The picker's entries of the tokens (all of them, or those of one role): "Artist <ARTIST>".
template <class Source>
QStringList pickerEntries(std::span<const PatternToken<Source>> tokens,
                          std::optional<TokenRole> role = std::nullopt) {
    QStringList entries;
    for (const PatternToken<Source>& token : tokens) {
        if (!role || token.role == *role) {
            entries << QString::fromUtf8(token.caption) + u' ' + QLatin1StringView(token.token);
        }
    }
    return entries;
}

}  // namespace engine
